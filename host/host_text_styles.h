// What a host does with list styles before it outputs a text body: each
// paragraph takes the gaps of its properties from the matching level of the
// list styles that apply to it, nearest first, and each run the gaps of its
// character properties from its paragraph's default run properties.
#ifndef QV_HOST_TEXT_STYLES_H
#define QV_HOST_TEXT_STYLES_H

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "oa12_text.h"

// `styles` in order of precedence (the body's own a:lstStyle first); null
// entries and lists without levels are passed over. A paragraph of level 0 or
// 1 takes level 1 of a list, a paragraph of level n (2 to 9) level n.
void HostApplyListStyles(Oa12TextData *text, const Oa12StyleList *const *styles, size_t count);

// Which of a slide master's text styles a shape's text takes: the title style
// for title placeholders, the body style for the other placeholders, the
// other style for shapes that are no placeholder.
enum class HostTextStyle { Title, Body, Other };

// What a shape's p:ph says: its type and idx as written ("" when absent).
struct HostPlaceholder {
  bool isPlaceholder = false;
  std::u16string type;
  std::u16string idx;
  HostTextStyle style() const;
};

// The list style of one placeholder of a layout or master (its p:txBody's a:lstStyle).
struct HostPlaceholderStyle {
  std::u16string type;
  std::u16string idx;
  Oa12StyleList list{};
};

// A slide master's p:txStyles and the list styles of its placeholders, as
// read under one colour map; freed with the record.
struct HostMasterPartStyles {
  HostMasterPartStyles() = default;
  ~HostMasterPartStyles();
  HostMasterPartStyles(const HostMasterPartStyles &) = delete;
  HostMasterPartStyles &operator=(const HostMasterPartStyles &) = delete;

  Oa12StyleList title{};
  Oa12StyleList body{};
  Oa12StyleList other{};
  // A deque: a list style is some kilobytes, and a part's are read one by one.
  std::deque<HostPlaceholderStyle> placeholders;
};

// What the text of a slide's shapes takes from its layout and master: the
// list styles of the layout's placeholders, freed with the record, and the
// master's styles, which the layouts on one master read under the same
// colour map share.
struct HostMasterTextStyles {
  HostMasterTextStyles() = default;
  ~HostMasterTextStyles();
  HostMasterTextStyles(const HostMasterTextStyles &) = delete;
  HostMasterTextStyles &operator=(const HostMasterTextStyles &) = delete;
  const Oa12StyleList *style(HostTextStyle which) const;
  // The list styles that a shape's text takes after its own, nearest first:
  // the layout's placeholder (same idx, else the same kind), the master's
  // placeholder of that kind, then the master's text style. *count of 3.
  void stylesFor(const HostPlaceholder &placeholder, const Oa12StyleList *out[3], size_t *count) const;

  std::deque<HostPlaceholderStyle> layout;
  std::shared_ptr<const HostMasterPartStyles> master;  // null: no master
};

#endif
