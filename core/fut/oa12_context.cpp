/*
 * Sets up, changes and tears down the context that the other calls share. Oa12InitFunc copies the
 * host table, clears the leading state block and creates the chart variables; it has to run before
 * any other call, and Oa12DeInit releases what the context owns. In between, plain setters store
 * the host's choices, mostly unchecked, so range checks sit where a value is read. Saving and
 * restoring copy the leading block as raw bytes and a few fields behind it by name.
 */
#include <algorithm>
#include <cstring>

#include "fut_numbers.h"
#include "oa12_context_access.h"
#include "oa12_steps.h"
#include "oa12_tagmaps.h"
#include "oa12_theme.h"
#include "pkg.h"

namespace {

constexpr int16_t kBadIndex = 15;
constexpr size_t kSnapshotBlock = sizeof(Oa12StateSnapshot);
static_assert(kSnapshotBlock == offsetof(Oa12Context, currentTheme), "the snapshot copies the leading block");

void freeFonts(Oa12Context *c) {
  if (!c->fonts) return;
  // The name handles are stored inside the array, so they are freed while it is locked and before
  // its own block goes.
  if (auto *fonts = static_cast<Oa12FontEntry *>(SYSNativeLock(c->fonts))) {
    for (int32_t i = 0; i < c->fontCount; ++i) SYSNativeFree(fonts[i].nameHandle);
    SYSNativeUnlock(c->fonts);
  }
  SYSNativeFree(c->fonts);
  c->fonts = 0;
}

// Taking the handle and pointer by reference lets one routine reset the context's own fields, for
// themes and overrides alike. The format schemes are destroyed first, while the array can still be
// read.
void destroyThemes(SYSHANDLE &handle, Oa12Theme *&themes, int32_t count) {
  if (themes) {
    for (int32_t i = 0; i < count; ++i) Oa12DestroyFormatScheme(&themes[i]);
    SYSNativeUnlock(handle);
    themes = nullptr;
  }
  SYSNativeFree(handle);
  handle = 0;
}

void closeReaderSlots(Oa12Context *c) {
  if (c->readerSlotsHandle && c->readerSlots) {
    for (int32_t i = 0; i < c->readerSlotCount; ++i) {
      Oa12ReaderSlot &slot = c->readerSlots[i];
      // A slot without a part holds nothing open. In the others the reader is ended before its
      // part is closed.
      if (!slot.part) continue;
      UTXMLDeInit(&slot.reader);
      PKGCloseFile(slot.part);
    }
  }
  FUTFreeImp(&c->readerSlotsHandle, reinterpret_cast<void **>(&c->readerSlots));
}

}  // namespace

const Oa12Theme *oa12CurrentThemeOverride(const Oa12Context *c) {
  // Oa12InitFunc sets the index to -1, which lands here until the host chooses an override.
  if (!c->themeOverrides || c->currentThemeOverride < 0 || c->currentThemeOverride >= c->themeOverrideCount)
    return nullptr;
  return &c->themeOverrides[c->currentThemeOverride];
}

int32_t oa12EmuToTwips(int64_t emu) {
  // 317 EMU give 635 / 635 = 1 and 316 give 0; below zero, -953 gives -1 and -952 gives 0.
  return static_cast<int32_t>((emu + 318) / 635);
}

int32_t oa12ShapeTwips(const Oa12Shape &shape, int64_t value) {
  if (!shape.twipsFlag) return oa12EmuToTwips(value);
  return futClampToInt32(value);
}

extern "C" int16_t Oa12InitFunc(Oa12Context *c, uint16_t hostId, const HostFunctionTable *hostTable, HostWord hostWord1,
                                HostWord hostWord2) {
  std::memcpy(&c->hostTable, hostTable, sizeof c->hostTable);
  c->hostWord1 = hostWord1;
  c->hostWord2 = hostWord2;
  c->hostId = hostId;
  c->currentTheme = -1;
  c->currentThemeOverride = -1;
  // The block ends where currentTheme begins, so the -1 set above outlives this clear. A field
  // inside the block has to be set after it.
  std::memset(c, 0, kSnapshotBlock);
  // The store comes first because the five chart variables are created in it.
  FUTInitDynamicStore(&c->store);
  FUTCreateDynamicVar(&c->store, &c->chartRecordVar);
  FUTCreateDynamicVar(&c->store, &c->chartGroupsVar);
  FUTCreateDynamicVar(&c->store, &c->chartTextVar);
  FUTCreateDynamicVar(&c->store, &c->chartStringsVar);
  FUTCreateDynamicVar(&c->store, &c->chartCategoriesVar);
  c->nextObjectId = OA12_FIRST_OBJECT_ID;
  c->tagStack.topIndex = -1;
  c->vmlDrawing = OA12_NO_VML_DRAWING;
  c->defaultTableStyle = -1;
  c->slideNumber = 0;
  c->listResetMask = 0;
  c->defaultAltStringId = 0;
  c->colorMap = nullptr;
  c->currentShape = nullptr;
  c->pkgFile = nullptr;
  c->packageLocatorId = OA12_NO_PACKAGE_LOCATOR;
  c->callback = nullptr;
  c->callbackData = 0;
  c->hyperlinkCallback = nullptr;
  c->hyperlinkCallbackData = 0;
  return 0;
}

extern "C" void Oa12DeInit(Oa12Context *c) {
  freeFonts(c);
  destroyThemes(c->themesHandle, c->themes, c->themeCount);
  destroyThemes(c->themeOverridesHandle, c->themeOverrides, c->themeOverrideCount);
  closeReaderSlots(c);
  FUTDeinitDynamicStore(&c->store);
  oa12DestroyTableStyles(c);
  O12DestroyTagStack(&c->tagStack);
}

extern "C" Oa12Shape *Oa12GetCurrentShape(Oa12Context *c) {
  return c->currentShape;
}
extern "C" int32_t Oa12GetCurrentTheme(Oa12Context *c) {
  return c->currentTheme;
}
extern "C" int32_t Oa12GetCurrentThemeOverride(Oa12Context *c) {
  return c->currentThemeOverride;
}
extern "C" uint32_t Oa12GetDefaultAltStringId(Oa12Context *c) {
  return c->defaultAltStringId;
}
extern "C" PKGPart *Oa12GetPkgFile(Oa12Context *c) {
  return c->pkgFile;
}

extern "C" void Oa12SetAppVersion(uint32_t version, Oa12Context *c) {
  c->appVersion = version;
}
extern "C" void Oa12SetCallback(Oa12Callback callback, uintptr_t data, Oa12Context *c) {
  c->callback = callback;
  c->callbackData = data;
}
extern "C" void Oa12SetHyperlinkCallback(Oa12Callback callback, uintptr_t data, Oa12Context *c) {
  c->hyperlinkCallback = callback;
  c->hyperlinkCallbackData = data;
}
extern "C" void Oa12SetColorMap(Oa12ColorMap *map, Oa12Context *c) {
  c->colorMap = map;
}
extern "C" void Oa12SetCurrentShape(Oa12Shape *shape, Oa12Context *c) {
  c->currentShape = shape;
}
extern "C" int16_t Oa12SetCurrentTheme(int32_t index, Oa12Context *c) {
  // A refused index leaves the previous theme current, and a negative one cannot be set here.
  if (index < 0 || index >= c->themeCount) return kBadIndex;
  c->currentTheme = index;
  return 0;
}
extern "C" void Oa12SetCurrentThemeOverride(int32_t index, Oa12Context *c) {
  // Stored without a check; oa12CurrentThemeOverride turns an index outside the array into no
  // override.
  c->currentThemeOverride = index;
}
extern "C" void Oa12SetDefaultAltStringId(uint32_t id, Oa12Context *c) {
  c->defaultAltStringId = id;
}
extern "C" void Oa12SetEncrypted(uint16_t encrypted, Oa12Context *c) {
  c->encrypted = encrypted;
}
extern "C" void Oa12SetPackageLocatorId(uint32_t id, Oa12Context *c) {
  c->packageLocatorId = id;
}
extern "C" void Oa12SetPkgFile(PKGPart *part, Oa12Context *c) {
  c->pkgFile = part;
}
extern "C" void Oa12SetSlideNumber(uint32_t number, Oa12Context *c) {
  c->slideNumber = number;
}
extern "C" void Oa12SetTabFlags(uint16_t flags, Oa12Context *c) {
  c->tabFlags = flags;
}
extern "C" void Oa12SetVmlInfo(VMLHandle *handle, uint16_t drawingIndex, Oa12Context *c) {
  c->vmlHandle = handle;
  c->vmlDrawing = drawingIndex;
}
extern "C" void Oa12SetOptions(uint32_t bits, uint16_t on, Oa12Context *c) {
  // Only the bits of the mask change: options 5 with bits 4 switched off become 1.
  if (on)
    c->options |= bits;
  else
    c->options &= ~bits;
}

extern "C" void Oa12SaveState(Oa12StateSnapshot *snapshot, Oa12Context *c) {
  // This copy fills the whole snapshot, so the four named fields have to be stored after it.
  std::memcpy(snapshot, c, kSnapshotBlock);
  snapshot->currentTheme = c->currentTheme;
  snapshot->currentThemeOverride = c->currentThemeOverride;
  snapshot->nextObjectId = c->nextObjectId;
  snapshot->slideNumber = c->slideNumber;
}

extern "C" void Oa12RestoreState(Oa12StateSnapshot *snapshot, Oa12Context *c) {
  // The copy stops just short of currentTheme, which therefore needs its own assignment. For the
  // id counter the larger value wins: 40 saved against a font floor of 55 continues at 55.
  std::memcpy(c, snapshot, kSnapshotBlock);
  c->currentTheme = snapshot->currentTheme;
  c->currentThemeOverride = snapshot->currentThemeOverride;
  // Typefaces defined after the save keep their ids: the counter never goes
  // back below them, so that no later typeface or object shares an id.
  c->nextObjectId = std::max(snapshot->nextObjectId, oa12FontIdFloor(c));
  c->slideNumber = snapshot->slideNumber;
}
