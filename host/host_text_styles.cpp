/*
 * Decides which style lists apply to a text and lets its paragraphs and runs inherit from them.
 * stylesFor() picks up to three lists, from the layout's placeholder, the master's placeholder and
 * the master's text style, in that order. HostApplyListStyles() applies such a sequence to each
 * paragraph level and then passes the level's character properties to its runs. The destructors
 * destroy the lists their structs hold, so pointers from stylesFor() must not outlive those
 * structs.
 */
#include "host_text_styles.h"

void HostApplyListStyles(Oa12TextData *text, const Oa12StyleList *const *styles, size_t count) {
  auto *paras = static_cast<Oa12Para *>(text->paragraphs.items);
  for (uint32_t i = 0; paras != nullptr && i < text->paragraphs.count; ++i) {
    Oa12ListLevel &level = paras[i].paraLevel;
    // Level 0 and levels of OA12_STYLE_LEVELS or more use entry 1, which keeps the index inside
    // the array.
    const uint32_t index = level.levelNumber <= 1 ? 1 : (level.levelNumber < OA12_STYLE_LEVELS ? level.levelNumber : 1);
    for (size_t s = 0; s < count; ++s) {
      if (styles[s] == nullptr || styles[s]->hasLevels == 0) continue;
      const Oa12ListLevel &from = styles[s]->levels[index];
      if (from.levelHasProps == 0) continue;
      // Saved and put back so that inheriting cannot move the paragraph to another level.
      const uint32_t number = level.levelNumber;
      Oa12InheritStyle(&level, &from);
      Oa12InheritBulletProps(&level.paraProps, &from.paraProps);
      level.levelNumber = number;
    }
    // Runs come last because they inherit from defCharProps, which the loop above has to finish
    // first.
    auto *runs = static_cast<Oa12Run *>(paras[i].runs.items);
    for (uint32_t r = 0; runs != nullptr && r < paras[i].runs.count; ++r) {
      Oa12InheritCharProps(&runs[r].charProps, &level.defCharProps);
    }
  }
}

namespace {

// The kind under which a master holds a placeholder: titles as "title", the
// body kinds (and a placeholder without a type) as "body", others as written.
std::u16string masterKind(const std::u16string &type) {
  if (type == u"title" || type == u"ctrTitle") return u"title";
  if (type.empty() || type == u"obj" || type == u"body" || type == u"subTitle") return u"body";
  return type;
}

const HostPlaceholderStyle *findPlaceholder(const std::deque<HostPlaceholderStyle> &list, const std::u16string &type,
                                            const std::u16string &idx) {
  // An idx match wins over the kind. Without one, the first placeholder of the same kind is taken,
  // so "ctrTitle" finds "title".
  if (!idx.empty()) {
    for (const HostPlaceholderStyle &p : list) {
      if (p.idx == idx) return &p;
    }
  }
  for (const HostPlaceholderStyle &p : list) {
    if (masterKind(p.type) == masterKind(type)) return &p;
  }
  return nullptr;
}

}  // namespace

HostTextStyle HostPlaceholder::style() const {
  if (!isPlaceholder) return HostTextStyle::Other;
  return masterKind(type) == u"title" ? HostTextStyle::Title : HostTextStyle::Body;
}

HostMasterPartStyles::~HostMasterPartStyles() {
  Oa12DestroyStyleList(&title);
  Oa12DestroyStyleList(&body);
  Oa12DestroyStyleList(&other);
  for (HostPlaceholderStyle &p : placeholders) Oa12DestroyStyleList(&p.list);
}

HostMasterTextStyles::~HostMasterTextStyles() {
  for (HostPlaceholderStyle &p : layout) Oa12DestroyStyleList(&p.list);
}

const Oa12StyleList *HostMasterTextStyles::style(HostTextStyle which) const {
  // A shared empty list stands in when there is no master, so the result is never null.
  static const Oa12StyleList kNone{};
  if (master == nullptr) return &kNone;
  switch (which) {
    case HostTextStyle::Title:
      return &master->title;
    case HostTextStyle::Body:
      return &master->body;
    default:
      return &master->other;
  }
}

void HostMasterTextStyles::stylesFor(const HostPlaceholder &placeholder, const Oa12StyleList *out[3],
                                     size_t *count) const {
  *count = 0;
  if (placeholder.isPlaceholder) {
    const HostPlaceholderStyle *inLayout = findPlaceholder(layout, placeholder.type, placeholder.idx);
    if (inLayout != nullptr) out[(*count)++] = &inLayout->list;
    // A slide placeholder without a type takes its kind from the layout's.
    const std::u16string &type = placeholder.type.empty() && inLayout != nullptr ? inLayout->type : placeholder.type;
    const HostPlaceholderStyle *inMaster =
        master != nullptr ? findPlaceholder(master->placeholders, type, u"") : nullptr;
    if (inMaster != nullptr) out[(*count)++] = &inMaster->list;
  }
  // Added for text outside placeholders too, so the count ends between 1 and 3.
  out[(*count)++] = style(placeholder.style());
}
