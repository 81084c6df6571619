// What a host does with list styles before it outputs a text body: each
// paragraph takes the gaps of its properties from the matching level of the
// list styles that apply to it, nearest first, and each run the gaps of its
// character properties from its paragraph's default run properties.
#ifndef QV_HOST_TEXT_STYLES_H
#define QV_HOST_TEXT_STYLES_H

#include <cstddef>

#include "oa12_text.h"

// `styles` in order of precedence (the body's own a:lstStyle first); null
// entries and lists without levels are passed over. A paragraph of level 0 or
// 1 takes level 1 of a list, a paragraph of level n (2 to 9) level n.
void HostApplyListStyles(Oa12TextData *text, const Oa12StyleList *const *styles, size_t count);

// Which of a slide master's text styles a shape's text takes: the title style
// for title placeholders, the body style for the other placeholders, the
// other style for shapes that are no placeholder.
enum class HostTextStyle { Title, Body, Other };

// A slide master's p:txStyles, freed with the record.
struct HostMasterTextStyles {
  HostMasterTextStyles() = default;
  ~HostMasterTextStyles();
  HostMasterTextStyles(const HostMasterTextStyles &) = delete;
  HostMasterTextStyles &operator=(const HostMasterTextStyles &) = delete;
  const Oa12StyleList *style(HostTextStyle which) const;

  Oa12StyleList title{};
  Oa12StyleList body{};
  Oa12StyleList other{};
};

#endif
