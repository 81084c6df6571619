// The tolerant set-up of the reader: a pass over a part's bytes, before they
// are parsed, that mends the HTML-like markup that writers of VML parts leave
// in them, so that the strict parser reads every element after it.
#ifndef QV_XML_TOLERANT_H
#define QV_XML_TOLERANT_H

#include <cstddef>

namespace qvxml {

// Rewrites, outside comments, CDATA sections, processing instructions and
// tags: "<br>" and "<br >" (any case, any white space before the ">") as
// "<br/>", unless an end tag "</br>" follows; "<![...]>" markers (such as
// "<![if !vml]>" and "<![endif]>") are dropped. Everything else is copied.
// `bytes` (a malloc block of `size` bytes) is replaced by a new block when
// something changed. Text that is not in an 8-bit encoding (UTF-16 or
// UTF-32, told by its first bytes) is left as it is. False when the new
// block cannot be allocated; the old one is then kept.
bool TolerateHtmlMarkup(void **bytes, size_t *size);

}  // namespace qvxml

#endif
