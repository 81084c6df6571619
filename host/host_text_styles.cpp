#include "host_text_styles.h"

void HostApplyListStyles(Oa12TextData *text, const Oa12StyleList *const *styles, size_t count) {
  auto *paras = static_cast<Oa12Para *>(text->paragraphs.items);
  for (uint32_t i = 0; paras != nullptr && i < text->paragraphs.count; ++i) {
    Oa12ListLevel &level = paras[i].paraLevel;
    const uint32_t index = level.levelNumber <= 1 ? 1 : (level.levelNumber < OA12_STYLE_LEVELS ? level.levelNumber : 1);
    for (size_t s = 0; s < count; ++s) {
      if (styles[s] == nullptr || styles[s]->hasLevels == 0) continue;
      const Oa12ListLevel &from = styles[s]->levels[index];
      if (from.levelHasProps == 0) continue;
      const uint32_t number = level.levelNumber;
      Oa12InheritStyle(&level, &from);
      Oa12InheritBulletProps(&level.paraProps, &from.paraProps);
      level.levelNumber = number;
    }
    auto *runs = static_cast<Oa12Run *>(paras[i].runs.items);
    for (uint32_t r = 0; runs != nullptr && r < paras[i].runs.count; ++r) {
      Oa12InheritCharProps(&runs[r].charProps, &level.defCharProps);
    }
  }
}

HostMasterTextStyles::~HostMasterTextStyles() {
  Oa12DestroyStyleList(&title);
  Oa12DestroyStyleList(&body);
  Oa12DestroyStyleList(&other);
}

const Oa12StyleList *HostMasterTextStyles::style(HostTextStyle which) const {
  switch (which) {
    case HostTextStyle::Title:
      return &title;
    case HostTextStyle::Body:
      return &body;
    default:
      return &other;
  }
}
