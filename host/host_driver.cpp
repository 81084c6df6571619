#include "host_driver.h"

#include <string.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_driver_chart.h"
#include "host_driver_text.h"
#include "host_driver_vml.h"
#include "host_files.h"
#include "host_text_styles.h"
#include "oa12_color.h"
#include "oa12_fill.h"
#include "oa12_frame.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_shape.h"
#include "oa12_style.h"
#include "oa12_table.h"
#include "oa12_tagmaps.h"
#include "oa12_text.h"
#include "oa12_theme.h"

namespace {

// Ids of the host's presentation elements; those that stand for DrawingML ones
// carry the library's shared ids.
enum : uint32_t {
  kBlipFill = 0x10014,
  kCNvCxnSpPr = 1,
  kCNvGraphicFramePr,
  kCNvGrpSpPr,
  kCNvPicPr,
  kCNvPr = 0x10023,
  kCNvSpPr = 0x10024,
  kCSld = 5,
  kClrMap,
  kClrMapOvr,
  kCxnSp,
  kGraphicFrame,
  kGrpSp,
  kGrpSpPr,
  kNvCxnSpPr,
  kNvGraphicFramePr,
  kNvGrpSpPr,
  kNvPicPr = 0x10081,
  kNvPr = 15,
  kNvSpPr = 0x10082,
  kPic = 0x1008B,
  kPresentation = 16,
  kSld,
  kSldId,
  kSldIdLst,
  kSp,
  kSpPr = 0x100A0,
  kSpTree = 21,
  kBodyStyle,
  kOtherStyle,
  kPh,
  kTitleStyle,
  kTxStyles,
  kAnchor,  // xdr:twoCellAnchor, xdr:oneCellAnchor, xdr:absoluteAnchor
  kWsDr,
  kAnchorFrom,  // the markers and extent of an anchor
  kAnchorTo,
  kAnchorPos,
  kAnchorExt,
  kStyle = 0x100A8,
  kTxBody = 0x100C3,
  kXfrm = 0x100C8,
};

// Sorted by name in byte order, as the reader requires.
const XmlTagMapEntry kPresentationTags[] = {
    {kAnchor, 0, "absoluteAnchor"},
    {kBlipFill, 0, "blipFill"},
    {kBodyStyle, 0, "bodyStyle"},
    {kCNvCxnSpPr, 0, "cNvCxnSpPr"},
    {kCNvGraphicFramePr, 0, "cNvGraphicFramePr"},
    {kCNvGrpSpPr, 0, "cNvGrpSpPr"},
    {kCNvPicPr, 0, "cNvPicPr"},
    {kCNvPr, 0, "cNvPr"},
    {kCNvSpPr, 0, "cNvSpPr"},
    {kCSld, 0, "cSld"},
    {kClrMap, 0, "clrMap"},
    {kClrMapOvr, 0, "clrMapOvr"},
    {kCxnSp, 0, "cxnSp"},
    {kAnchorExt, 0, "ext"},
    {kAnchorFrom, 0, "from"},
    {kGraphicFrame, 0, "graphicFrame"},
    {kGrpSp, 0, "grpSp"},
    {kGrpSpPr, 0, "grpSpPr"},
    {kNvCxnSpPr, 0, "nvCxnSpPr"},
    {kNvGraphicFramePr, 0, "nvGraphicFramePr"},
    {kNvGrpSpPr, 0, "nvGrpSpPr"},
    {kNvPicPr, 0, "nvPicPr"},
    {kNvPr, 0, "nvPr"},
    {kNvSpPr, 0, "nvSpPr"},
    {kAnchor, 0, "oneCellAnchor"},
    {kOtherStyle, 0, "otherStyle"},
    {kPh, 0, "ph"},
    {kPic, 0, "pic"},
    {kAnchorPos, 0, "pos"},
    {kPresentation, 0, "presentation"},
    {kSld, 0, "sld"},
    {kSldId, 0, "sldId"},
    {kSldIdLst, 0, "sldIdLst"},
    {kSp, 0, "sp"},
    {kSpPr, 0, "spPr"},
    {kSpTree, 0, "spTree"},
    {kStyle, 0, "style"},
    {kTitleStyle, 0, "titleStyle"},
    {kAnchorTo, 0, "to"},
    {kAnchor, 0, "twoCellAnchor"},
    {kTxBody, 0, "txBody"},
    {kTxStyles, 0, "txStyles"},
    {kWsDr, 0, "wsDr"},
    {kXfrm, 0, "xfrm"},
};

constexpr char kPresentationNs[] = "http://schemas.openxmlformats.org/presentationml/2006/main";
// Spreadsheet drawings name their shape elements as presentations do.
constexpr char kSpreadsheetDrawingNs[] = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr char kOfficeDocumentRel[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr char kSlideLayoutRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout";
constexpr char kSlideMasterRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster";
constexpr char kThemeRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
constexpr char kTableStylesRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/tableStyles";

constexpr uint32_t kMarkupGroup = 0x170000;
enum : uint32_t { kAlternateContent = 1, kChoice = 2, kFallback = 3 };

// A shape whose output never reports done (a chart the host keeps suspending)
// must not keep the host here for ever.
constexpr int kMaxOutputCalls = 1 << 16;

bool IsHost(const XmlTagRecord &tag, uint32_t id) {
  return tag.namespaceGroup == kOa12GroupHost && tag.elementId == id;
}

std::string PartName(PKGPart *part) {
  PKGRelAttr attr{};
  if (PKGGetRelAttrByHandle(&attr, part) != 0) return "?";
  return "/" + hostUtf8(attr.targetText, attr.targetUnits);
}

// A part's XML reader with the library's and the host's tag maps.
class PartReader {
 public:
  explicit PartReader(PKGPart *part) : PartReader(PKGGetHIOFILE(part)) {}
  explicit PartReader(HIOFILE stream) { AddTagMaps(UTXMLInit(&reader_, stream)); }
  explicit PartReader(HostMainPart *main) { AddTagMaps(main->InitReader(&reader_)); }
  explicit PartReader(const std::string &bytes) { AddTagMaps(HostInitReaderOn(&reader_, bytes)); }
  // No reader: what UTXMLInit answered for a stream that could not be read.
  explicit PartReader(int16_t status) : status_(status) {}
  ~PartReader() { UTXMLDeInit(&reader_); }
  PartReader(const PartReader &) = delete;
  PartReader &operator=(const PartReader &) = delete;
  UTXMLReader *reader() { return &reader_; }
  int16_t status() const { return status_; }
  // Back to the start of the part, for another pass over it.
  void Rewind() {
    if (status_ == 0) UTXMLRestoreStateInfo(&reader_, &start_);
  }

 private:
  void AddTagMaps(int16_t initialised) {
    status_ = initialised;
    if (status_ == 0) status_ = Oa12AddTagMaps(&reader_);
    if (status_ == 0) status_ = HostAddPresentationTagMaps(&reader_);
    if (status_ == 0) status_ = HostAddSpreadsheetDrawingTagMaps(&reader_);
    if (status_ == 0) status_ = UTXMLGetStateInfo(&reader_, &start_);
  }

  UTXMLReader reader_{};
  XmlReaderState start_{};
  int16_t status_ = 0;
};

// What the pass over a slide master to its p:clrMap saw of the master's
// shapes, so that reading its text styles afterwards goes straight to their
// list styles (through the reader's saved states) rather than over the shapes
// again, and on from p:clrMap as ReadPartTextStyles goes.
struct MasterShapes {
  // An a:lstStyle of a shape's text body: its start tag, and the elements
  // open there (what the tag stack holds when it is read), outermost first.
  struct ListStyle {
    XmlReaderState at{};
    std::vector<XmlTagRecord> open;
  };
  struct Shape {
    bool placeholder = false;
    std::u16string type, idx;
    std::vector<ListStyle> lists;
  };
  bool complete = false;      // p:clrMap was reached outside any shape
  std::vector<Shape> shapes;  // in the order they close
  ListStyle resume;           // p:clrMap's start tag
};

// A part of the presentation that the walk comes back to (a slide, a layout,
// a master): opened once, its bytes inflated once and parsed once, and its
// reader rewound for every later pass.
class KeptPart {
 public:
  explicit KeptPart(PKGPart *part) : part_(part) {}
  ~KeptPart() {
    reader_.reset();
    PKGCloseFile(part_);
  }
  KeptPart(const KeptPart &) = delete;
  KeptPart &operator=(const KeptPart &) = delete;
  PKGPart *part() const { return part_; }

  // The part's bytes; false when its stream could not be read to its end.
  bool Bytes(const std::string **bytes) {
    if (!read_) {
      read_ = true;
      failed_ = !hostReadStream(PKGGetHIOFILE(part_), &bytes_);
    }
    *bytes = &bytes_;
    return !failed_;
  }

  // The part's reader at the start of the part.
  PartReader &Reader() {
    if (reader_ != nullptr) {
      reader_->Rewind();
      return *reader_;
    }
    if (!read_) {
      // From the start: the part may have been read before its reader was let go.
      HIOFILE stream = PKGGetHIOFILE(part_);
      stream->seek(stream, IO_SEEK_SET, 0);
      reader_ = std::make_unique<PartReader>(part_);
      return *reader_;
    }
    // Read already: the reader takes the bytes, or the stream's failure.
    reader_ = failed_ ? std::make_unique<PartReader>(static_cast<int16_t>(UTXML_E_STREAM))
                      : std::make_unique<PartReader>(bytes_);
    return *reader_;
  }

  // Lets the parsed part go once what is read from it is kept: it is parsed
  // again in the rare case of another pass (another colour map for the same
  // layout), rather than held for the whole walk.
  void Release() {
    reader_.reset();
    shapes_ = MasterShapes{};
  }

  // What the first pass over a master saw of its shapes; its saved states are
  // states of the reader held now (none once it is let go).
  MasterShapes &Shapes() { return shapes_; }

 private:
  MasterShapes shapes_;
  PKGPart *part_;
  bool read_ = false, failed_ = false;
  std::string bytes_;
  std::unique_ptr<PartReader> reader_;
};

// The relationship ids of the slides, in the order of p:sldIdLst.
int16_t SlideIds(HostMainPart *presentation, std::vector<std::u16string> *ids) {
  PartReader part(presentation);
  if (part.status() != 0) return part.status();
  bool first = true;
  for (;;) {
    XmlTagRecord tag{};
    const int16_t event = UTXMLReadNextTag(part.reader(), &tag, nullptr);
    if (event == UTXML_END_OF_DOCUMENT) return 0;
    if (event == UTXML_TEXT) continue;
    if (event != UTXML_TAG) return event;
    if (Oa12IsEndTag(tag)) continue;
    if (first && !IsHost(tag, kPresentation)) return PKG_E_NOT_FOUND;
    first = false;
    const uint16_t *value = nullptr;
    uint32_t length = 0;
    if (IsHost(tag, kSldId) &&
        UTXMLGetAttribute(part.reader(), UTXML_GROUP_RELATIONSHIPS, "id", &value, &length) == UTXML_OK) {
      ids->emplace_back(reinterpret_cast<const char16_t *>(value));
    }
  }
}

// A part related to `part` by type, closed when it goes out of scope.
class RelatedPart {
 public:
  RelatedPart(PKGPart *part, const char *type) {
    if (part != nullptr) status_ = PKGOpenFileByType(&part_, nullptr, type, part);
  }
  ~RelatedPart() { PKGCloseFile(part_); }
  RelatedPart(const RelatedPart &) = delete;
  RelatedPart &operator=(const RelatedPart &) = delete;
  PKGPart *get() const { return part_; }
  int16_t status() const { return status_; }

 private:
  PKGPart *part_ = nullptr;
  int16_t status_ = PKG_E_NOT_FOUND;
};

// Makes the theme of a slide master current, reading it the first time; its
// index in the context's themes to *index when set.
int16_t UseTheme(PKGPart *master, Oa12Context *context, uint32_t *index = nullptr) {
  RelatedPart theme(master, kThemeRel);
  if (theme.get() == nullptr) return theme.status();
  const std::string name = PartName(theme.get());
  const std::u16string wide(name.begin(), name.end());
  const auto *units = reinterpret_cast<const uint16_t *>(wide.c_str());
  uint32_t found = Oa12FindTheme(units, context);
  int16_t status = 0;
  if (found != OA12_NO_THEME) {
    status = Oa12SetCurrentTheme(static_cast<int32_t>(found), context);
  } else {
    PartReader part(theme.get());
    status = part.status() != 0 ? part.status() : Oa12ParseTheme(part.reader(), units, context);
    found = Oa12FindTheme(units, context);
  }
  if (index != nullptr) *index = found;
  return status;
}

// Reads the colour mapping attributes of the first element of the part that
// `wanted` accepts into `map`; true when there was one.
template <class Wanted>
bool ReadColorMapping(PartReader &reader, Oa12ColorMap *map, Oa12Context *context, Wanted wanted) {
  if (reader.status() != 0) return false;
  for (;;) {
    XmlTagRecord tag{};
    const int16_t event = UTXMLReadNextTag(reader.reader(), &tag, nullptr);
    if (event == UTXML_TEXT) continue;
    if (event != UTXML_TAG) return false;
    if (!Oa12IsEndTag(tag) && wanted(tag)) return Oa12ParseColorMap(reader.reader(), map->colors, context) == 0;
  }
}

// Whether the slide may override its layout's colour map: false only when its
// bytes, plainly 8-bit text, never spell the override element's name. Most
// slides do not, and a byte scan spares a walk of their tree for the mapping
// (the element only comes after the shape tree). Anything unsure, an
// encoding with NULs or a failed read among them, answers true.
bool MayOverrideColors(KeptPart *slide) {
  static constexpr char kName[] = "overrideClrMapping";
  const std::string *bytes = nullptr;
  if (!slide->Bytes(&bytes)) return true;
  if (std::memchr(bytes->data(), 0, bytes->size()) != nullptr) return true;
  // A UTF-8 mark, white space, then the first markup.
  size_t at = bytes->compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < bytes->size() && std::strchr(" \t\r\n", (*bytes)[at]) != nullptr) ++at;
  if (at < bytes->size() && (*bytes)[at] != '<') return true;
  return memmem(bytes->data(), bytes->size(), kName, sizeof kName - 1) != nullptr;
}

// The layouts and masters of the presentation by part name, each read once
// for the whole walk.
class KeptParts {
 public:
  // The part related to `owner` by `type`, opened the first time; null when
  // there is none or it cannot be opened.
  KeptPart *Related(KeptPart *owner, const char *type) {
    if (owner == nullptr) return nullptr;
    PKGRelAttr attr{};
    if (PKGGetRelAttrByType(&attr, nullptr, type, owner->part()) == 0) {
      const auto found = parts_.find("/" + hostUtf8(attr.targetText, attr.targetUnits));
      if (found != parts_.end()) return found->second.get();
    }
    PKGPart *part = nullptr;
    if (PKGOpenFileByType(&part, nullptr, type, owner->part()) != 0) return nullptr;
    std::unique_ptr<KeptPart> &kept = parts_[PartName(part)];
    if (kept == nullptr) {
      kept = std::make_unique<KeptPart>(part);
    } else {
      PKGCloseFile(part);
    }
    return kept.get();
  }

 private:
  std::map<std::string, std::unique_ptr<KeptPart>> parts_;
};

// What a layout and its master give each slide on them, read once per layout:
// the master's theme and its p:clrMap with the layout's override, and the
// text styles. The styles are read with the slide's colour map installed, so
// they are kept for the map they were read under and read again for another.
struct LayoutDerived {
  bool themed = false;  // false: the slides are read without a colour map
  uint32_t theme = OA12_NO_THEME;
  Oa12ColorMap map{};
  std::unique_ptr<HostMasterTextStyles> styles;
  bool stylesThemed = false;
  Oa12ColorMap stylesMap{};
};

// What a master gives its layouts: its theme and its p:clrMap.
struct MasterColors {
  bool themed = false;
  uint32_t theme = OA12_NO_THEME;
  Oa12ColorMap map{};
};

// By part name ("" for a slide without a layout or a layout without a master);
// a master's text styles by its name and the colour map they were read under.
struct DerivedCache {
  std::map<std::string, LayoutDerived> layouts;
  std::map<std::string, MasterColors> masters;
  std::map<std::string, std::shared_ptr<HostMasterPartStyles>> masterStyles;
};

// Reads the a:overrideClrMapping of a slide or layout into `map` when the
// part's bytes may hold one.
void ReadOverride(KeptPart *part, Oa12ColorMap *map, Oa12Context *context) {
  if (part == nullptr || !MayOverrideColors(part)) return;
  ReadColorMapping(part->Reader(), map, context,
                   [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagOverrideClrMapping); });
}

// A placeholder attribute of the start tag just read ("" when absent).
std::u16string PlaceholderAttribute(UTXMLReader *reader, const char *name) {
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  const bool found = UTXMLGetAttribute(reader, kOa12GroupHost, name, &value, &length) == UTXML_OK;
  return found ? std::u16string(reinterpret_cast<const char16_t *>(value)) : std::u16string();
}

// The shapes of a layout or master as a walk over its tags meets them:
// whether a shape and its text body are open, and the placeholder the open
// shape is.
struct ShapeScan {
  enum Met { kOther, kListStyle, kShapeEnd };
  bool inShape = false, inBody = false, placeholder = false;
  std::u16string type, idx;

  // A tag read: kListStyle at the a:lstStyle of a shape's text body,
  // kShapeEnd at a shape's end tag (its placeholder still told, until NextShape).
  Met Read(UTXMLReader *reader, const XmlTagRecord &tag) {
    if (Oa12IsEndTag(tag)) {
      if (IsHost(tag, kTxBody)) inBody = false;
      return IsHost(tag, kSp) ? kShapeEnd : kOther;
    }
    if (IsHost(tag, kSp)) {
      inShape = true;
    } else if (inShape && IsHost(tag, kPh)) {
      placeholder = true;
      type = PlaceholderAttribute(reader, "type");
      idx = PlaceholderAttribute(reader, "idx");
    } else if (inShape && IsHost(tag, kTxBody)) {
      inBody = true;
    } else if (inBody && Oa12IsMain(tag, kOa12TagLstStyle)) {
      return kListStyle;
    }
    return kOther;
  }
  // After a shape's end tag: no shape is open, and none is a placeholder yet.
  void NextShape() {
    inShape = placeholder = false;
    type.clear();
    idx.clear();
  }
};

// ReadColorMapping of a master's p:clrMap that notes what ReadPartTextStyles
// will read of the shapes before it (see MasterShapes): which shapes are
// placeholders, and where their list styles lie.
bool ReadMasterColorMapping(PartReader &reader, Oa12ColorMap *map, Oa12Context *context, MasterShapes *shapes) {
  *shapes = MasterShapes{};
  if (reader.status() != 0) return false;
  std::vector<XmlTagRecord> open;
  MasterShapes::Shape current;
  ShapeScan scan;
  for (;;) {
    XmlTagRecord tag{};
    const int16_t event = UTXMLReadNextTag(reader.reader(), &tag, nullptr);
    if (event == UTXML_TEXT) continue;
    if (event != UTXML_TAG) return false;
    if (Oa12IsEndTag(tag)) {
      if (!open.empty()) open.pop_back();
    } else {
      open.push_back(tag);
      if (IsHost(tag, kClrMap)) {
        shapes->complete = !scan.inShape && !scan.inBody;
        shapes->resume.open = open;
        if (UTXMLGetStateInfo(reader.reader(), &shapes->resume.at) != 0) shapes->complete = false;
        return Oa12ParseColorMap(reader.reader(), map->colors, context) == 0;
      }
    }
    const ShapeScan::Met met = scan.Read(reader.reader(), tag);
    if (met == ShapeScan::kShapeEnd) {
      current.placeholder = scan.placeholder;
      current.type = std::move(scan.type);
      current.idx = std::move(scan.idx);
      shapes->shapes.push_back(std::move(current));
      current = MasterShapes::Shape{};
      scan.NextShape();
    } else if (met == ShapeScan::kListStyle) {
      MasterShapes::ListStyle list;
      list.open = open;
      if (UTXMLGetStateInfo(reader.reader(), &list.at) != 0) return false;
      current.lists.push_back(std::move(list));
    }
  }
}

// The master's theme made current and its colours, read the first time.
const MasterColors &UseMaster(KeptPart *master, DerivedCache *cache, Oa12Context *context) {
  const std::string key = master != nullptr ? PartName(master->part()) : std::string();
  const auto found = cache->masters.find(key);
  if (found != cache->masters.end()) {
    if (found->second.themed) Oa12SetCurrentTheme(static_cast<int32_t>(found->second.theme), context);
    return found->second;
  }
  MasterColors &entry = cache->masters[key];
  // A package without themes is read without a colour map.
  if (UseTheme(master != nullptr ? master->part() : nullptr, context, &entry.theme) == 0) {
    entry.themed = true;
    ReadMasterColorMapping(master->Reader(), &entry.map, context, &master->Shapes());
  }
  return entry;
}

// The slide's theme and colour map: the master's p:clrMap, then the
// overrides of the layout and of the slide. False when there is no theme to
// resolve the map through (no map is installed then). `derived` is set to
// the slide's layout's entry in `cache`.
bool PrepareColors(KeptPart *slide, KeptParts *parts, DerivedCache *cache, LayoutDerived **derived, Oa12ColorMap *map,
                   Oa12Context *context) {
  KeptPart *layout = parts->Related(slide, kSlideLayoutRel);
  const std::string key = layout != nullptr ? PartName(layout->part()) : std::string();
  auto found = cache->layouts.find(key);
  if (found == cache->layouts.end()) {
    LayoutDerived &entry = cache->layouts[key];
    const MasterColors &colors = UseMaster(parts->Related(layout, kSlideMasterRel), cache, context);
    entry.themed = colors.themed;
    entry.theme = colors.theme;
    entry.map = colors.map;
    if (entry.themed) ReadOverride(layout, &entry.map, context);
    *derived = &entry;
  } else {
    *derived = &found->second;
    if ((*derived)->themed) Oa12SetCurrentTheme(static_cast<int32_t>((*derived)->theme), context);
  }
  if (!(*derived)->themed) return false;
  *map = (*derived)->map;
  ReadOverride(slide, map, context);
  return true;
}

// ReadPartTextStyles from the reader's position on, outside any shape, the
// stack holding the elements open there.
void ReadTextStylesOn(UTXMLReader *reader, HostMasterPartStyles *styles, std::deque<HostPlaceholderStyle> *out,
                      Oa12Context *context) {
  O12TagStack *stack = &context->tagStack;
  HostPlaceholderStyle current;
  ShapeScan scan;
  for (;;) {
    XmlTagRecord tag{};
    const int16_t event = UTXMLReadNextTag(reader, &tag, nullptr);
    if (event == UTXML_TEXT) continue;
    if (event != UTXML_TAG) break;
    if (Oa12IsEndTag(tag)) {
      if (O12TagStackPop(&tag, stack) != 0) break;
      if (scan.Read(reader, tag) == ShapeScan::kShapeEnd) {
        if (scan.placeholder) {
          current.type = std::move(scan.type);
          current.idx = std::move(scan.idx);
          out->push_back(current);
        } else {
          Oa12DestroyStyleList(&current.list);
        }
        current = HostPlaceholderStyle{};
        scan.NextShape();
      }
      continue;
    }
    if (O12TagStackPush(&tag, stack) != 0) break;
    int16_t status = 0;
    if (scan.Read(reader, tag) == ShapeScan::kListStyle) {
      status = Oa12ParseStyleList(reader, &current.list, context);
    } else if (styles != nullptr && (IsHost(tag, kTitleStyle) || IsHost(tag, kBodyStyle) || IsHost(tag, kOtherStyle))) {
      Oa12StyleList *list = IsHost(tag, kTitleStyle)  ? &styles->title
                            : IsHost(tag, kBodyStyle) ? &styles->body
                                                      : &styles->other;
      status = Oa12ParseStyleList(reader, list, context);
    }
    if (status != 0) break;
  }
  Oa12DestroyStyleList(&current.list);
}

// Reads what a layout or master gives the text of the slide's shapes: the
// three text styles of its p:txStyles (when `styles` is set) and the list
// style of each placeholder's text body, each through the library's
// list-style reader on the context's tag stack.
void ReadPartTextStyles(UTXMLReader *reader, HostMasterPartStyles *styles, std::deque<HostPlaceholderStyle> *out,
                        Oa12Context *context) {
  O12TagStackReset(&context->tagStack);
  ReadTextStylesOn(reader, styles, out, context);
  O12TagStackReset(&context->tagStack);
}

// ReadPartTextStyles of a master over what ReadMasterColorMapping saw of it:
// each list style of its shapes read where it lies, with the elements open
// there on the stack, then on from p:clrMap. False, having read nothing, when
// the pass did not reach p:clrMap outside the shapes.
bool ReadMasterTextStyles(UTXMLReader *reader, const MasterShapes &shapes, HostMasterPartStyles *styles,
                          Oa12Context *context) {
  if (!shapes.complete) return false;
  O12TagStack *stack = &context->tagStack;
  const auto moveTo = [&](const MasterShapes::ListStyle &at) {
    O12TagStackReset(stack);
    for (const XmlTagRecord &tag : at.open)
      if (O12TagStackPush(&tag, stack) != 0) return false;
    return UTXMLRestoreStateInfo(reader, &at.at) == 0;
  };
  bool stopped = false;
  for (const MasterShapes::Shape &shape : shapes.shapes) {
    HostPlaceholderStyle current;
    current.type = shape.type;
    current.idx = shape.idx;
    for (const MasterShapes::ListStyle &list : shape.lists) {
      if (!moveTo(list) || Oa12ParseStyleList(reader, &current.list, context) != 0) {
        stopped = true;
        break;
      }
    }
    if (!stopped && shape.placeholder) {
      styles->placeholders.push_back(current);
    } else {
      Oa12DestroyStyleList(&current.list);
    }
    if (stopped) break;
  }
  if (!stopped && moveTo(shapes.resume)) ReadTextStylesOn(reader, styles, &styles->placeholders, context);
  O12TagStackReset(stack);
  return true;
}

// The text styles of the slide's master and the list styles of the
// placeholders of its layout and master, under the colour map `map` (null:
// none installed); kept in `derived` for the next slide with the same map,
// the master's in `cache` for the layouts on it read under the same map.
const HostMasterTextStyles *MasterTextStyles(KeptPart *slide, KeptParts *parts, DerivedCache *cache,
                                             LayoutDerived *derived, const Oa12ColorMap *map, Oa12Context *context) {
  const bool themed = map != nullptr;
  if (derived->styles != nullptr && derived->stylesThemed == themed &&
      (!themed || std::memcmp(&derived->stylesMap, map, sizeof(*map)) == 0)) {
    return derived->styles.get();
  }
  derived->styles = std::make_unique<HostMasterTextStyles>();
  derived->stylesThemed = themed;
  derived->stylesMap = themed ? *map : Oa12ColorMap{};
  HostMasterTextStyles *styles = derived->styles.get();
  KeptPart *layout = parts->Related(slide, kSlideLayoutRel);
  KeptPart *master = parts->Related(layout, kSlideMasterRel);
  if (layout != nullptr) {
    PartReader &part = layout->Reader();
    if (part.status() == 0) ReadPartTextStyles(part.reader(), nullptr, &styles->layout, context);
    layout->Release();
  }
  if (master != nullptr) {
    const std::string key = PartName(master->part()) + (themed ? '1' : '0') +
                            std::string(reinterpret_cast<const char *>(&derived->stylesMap), sizeof(Oa12ColorMap));
    std::shared_ptr<HostMasterPartStyles> &shared = cache->masterStyles[key];
    if (shared == nullptr) {
      shared = std::make_shared<HostMasterPartStyles>();
      PartReader &part = master->Reader();
      if (part.status() == 0 && !ReadMasterTextStyles(part.reader(), master->Shapes(), shared.get(), context))
        ReadPartTextStyles(part.reader(), shared.get(), &shared->placeholders, context);
    }
    master->Release();
    styles->master = shared;
  }
  return styles;
}

// Walks one slide's shape tree on the context's tag stack, parsing each shape
// with the library and outputting it.
class TreeWalker {
 public:
  TreeWalker(UTXMLReader *reader, Oa12Context *context, HostDriverObserver *observer, std::string part,
             const HostMasterTextStyles *masterStyles, const HostSheetGrid *grid = nullptr)
      : reader_(reader),
        context_(context),
        observer_(observer),
        part_(std::move(part)),
        masterStyles_(masterStyles),
        grid_(grid) {}

  int16_t Walk() {
    O12TagStackReset(stack());
    for (;;) {
      XmlTagRecord tag{};
      const int16_t event = UTXMLReadNextTag(reader_, &tag, nullptr);
      if (event == UTXML_END_OF_DOCUMENT) return 0;
      if (event == UTXML_TEXT) continue;
      if (event != UTXML_TAG) return event;
      const int16_t status = Oa12IsEndTag(tag) ? O12TagStackPop(&tag, stack()) : O12TagStackPush(&tag, stack());
      if (status != 0) return status;
      if (!Oa12IsEndTag(tag) && (IsHost(tag, kSpTree) || IsHost(tag, kWsDr))) return Container(0);
    }
  }

 private:
  O12TagStack *stack() { return &context_->tagStack; }

  // After a parser failed inside the element at `level`, closes what it left
  // open so that reading goes on with the element's next child.
  int16_t Resync(int32_t level) {
    while (stack()->topIndex > level) {
      const int16_t status = O12SkipTag(reader_, stack());
      if (status != 0) return status;
    }
    return 0;
  }

  template <class Parse>
  int32_t Guarded(int16_t *first, Parse parse) {
    const int32_t level = stack()->topIndex - 1;
    const int16_t status = parse();
    if (status == 0) return 0;
    if (*first == 0) *first = status;
    return Resync(level);
  }

  // A child of a shape tree, group or fallback.
  int32_t Child(const XmlTagRecord &tag, int depth) {
    if (IsHost(tag, kSp)) return Shape(depth, "sp");
    if (IsHost(tag, kCxnSp)) return Shape(depth, "cxnSp");
    if (IsHost(tag, kPic)) return Shape(depth, "pic");
    if (IsHost(tag, kGraphicFrame)) return Shape(depth, "graphicFrame");
    if (IsHost(tag, kGrpSp)) return Group(depth);
    if (IsHost(tag, kAnchor)) return Anchor(depth);
    if (tag.namespaceGroup == kMarkupGroup && tag.elementId == kAlternateContent) return Alternate(depth);
    return kOa12SkipChild;
  }

  // The children of p:spTree or mc:Fallback.
  int16_t Container(int depth) {
    return Oa12ReadElement(reader_, stack(), Oa12NeverNested,
                           [&](const XmlTagRecord &tag) { return Child(tag, depth); });
  }

  // A sheet drawing's anchor: its markers place the frame it holds.
  int16_t Anchor(int depth) {
    HostAnchor anchor;
    HostAnchor *outer = anchor_;
    anchor_ = &anchor;
    const int16_t status = Oa12ReadElement(reader_, stack(), Oa12NeverNested, [&](const XmlTagRecord &tag) -> int32_t {
      if (IsHost(tag, kAnchorFrom)) return HostReadAnchorChild(reader_, stack(), HostAnchorPart::From, &anchor);
      if (IsHost(tag, kAnchorTo)) return HostReadAnchorChild(reader_, stack(), HostAnchorPart::To, &anchor);
      if (IsHost(tag, kAnchorPos)) return HostReadAnchorChild(reader_, stack(), HostAnchorPart::Pos, &anchor);
      if (IsHost(tag, kAnchorExt)) return HostReadAnchorChild(reader_, stack(), HostAnchorPart::Ext, &anchor);
      return Child(tag, depth);
    });
    anchor_ = outer;
    return status;
  }

  // Alternate content in a tree: the fallback holds what every reader knows.
  int16_t Alternate(int depth) {
    return Oa12ReadElement(reader_, stack(), Oa12NeverNested, [&](const XmlTagRecord &tag) -> int32_t {
      if (tag.namespaceGroup == kMarkupGroup && tag.elementId == kFallback) return Container(depth);
      return kOa12SkipChild;
    });
  }

  int32_t NonVisual(Oa12Shape *shape, int16_t *first, HostPlaceholder *placeholder) {
    return Oa12ReadElement(reader_, stack(), Oa12NeverNested, [&](const XmlTagRecord &tag) -> int32_t {
      if (tag.elementId == kCNvPr) {
        return Guarded(first, [&] { return Oa12ParseCNVPR(reader_, shape, context_); });
      }
      if (tag.elementId == kCNvSpPr) {
        const int32_t status = Guarded(first, [&] { return Oa12ParseCNVSPPR(reader_, shape, context_); });
        return status != 0 ? status : kOa12SkipChild;
      }
      if (IsHost(tag, kNvPr)) return Media(shape, first, placeholder);
      return kOa12SkipChild;
    });
  }

  // p:nvPr: a:videoFile names the shape's media; p:ph the master text style
  // of a placeholder (title for the title placeholders, body for the others).
  int32_t Media(Oa12Shape *shape, int16_t *first, HostPlaceholder *placeholder) {
    return Oa12ReadElement(reader_, stack(), Oa12NeverNested, [&](const XmlTagRecord &tag) -> int32_t {
      if (IsHost(tag, kPh) && placeholder != nullptr) {
        const auto attribute = [&](const char *name) {
          const uint16_t *value = nullptr;
          uint32_t length = 0;
          const bool found = UTXMLGetAttribute(reader_, kOa12GroupHost, name, &value, &length) == UTXML_OK;
          return found ? std::u16string(reinterpret_cast<const char16_t *>(value)) : std::u16string();
        };
        placeholder->isPlaceholder = true;
        placeholder->type = attribute("type");
        placeholder->idx = attribute("idx");
        return kOa12SkipChild;
      }
      if (!Oa12IsMain(tag, kOa12TagVideoFile) || (shape->shapeFlags & OA12_SHAPE_MEDIA)) return kOa12SkipChild;
      const int32_t status = Guarded(first, [&] {
        const int16_t read = Oa12ParseVIDEOFILE(reader_, &shape->video, context_);
        if (read == 0) shape->shapeFlags |= OA12_SHAPE_MEDIA;
        return read;
      });
      return status != 0 ? status : kOa12SkipChild;
    });
  }

  // p:grpSpPr: only the group's transform is of interest to the walk.
  int32_t GroupProps(Oa12Shape *group) {
    return Oa12ReadElement(reader_, stack(), Oa12NeverNested, [&](const XmlTagRecord &tag) -> int32_t {
      if (tag.elementId != kXfrm || (group->shapeFlags & OA12_SHAPE_XFRM)) return kOa12SkipChild;
      group->shapeFlags |= OA12_SHAPE_XFRM;
      return Guarded(&groupStatus_, [&] { return Oa12ParseXFRM(reader_, &group->xfrm, context_); });
    });
  }

  int32_t Shape(int depth, const char *element) {
    HostShapeInfo info{part_, element, depth, 0};
    Oa12Shape shape{};
    HostPlaceholder placeholder;
    // The text of a shape takes its defaults from the shape's font reference.
    Oa12SetCurrentShape(&shape, context_);
    const int16_t status = Oa12ReadElement(reader_, stack(), Oa12NeverNested, [&](const XmlTagRecord &tag) -> int32_t {
      if (Oa12IsMain(tag, kOa12TagGraphic)) {
        return Guarded(&info.status, [&] { return Oa12ParseGRAPHIC(reader_, &shape, context_); });
      }
      if (tag.namespaceGroup != kOa12GroupHost) return kOa12SkipChild;
      switch (tag.elementId) {
        case kNvSpPr:
        case kNvPicPr:
        case kNvCxnSpPr:
        case kNvGraphicFramePr:
          return NonVisual(&shape, &info.status, &placeholder);
        case kSpPr:
          return Guarded(&info.status, [&] { return Oa12ParseSPPR(reader_, &shape, context_); });
        case kBlipFill:
          if (shape.shapeFlags & OA12_SHAPE_PICTURE) return kOa12SkipChild;
          return Guarded(&info.status, [&] {
            const int16_t read = Oa12ParseBLIPFILL(reader_, &shape.pictureFill, context_);
            if (read == 0) shape.shapeFlags |= OA12_SHAPE_PICTURE;
            return read;
          });
        case kXfrm:
          if (shape.shapeFlags & OA12_SHAPE_XFRM) return kOa12SkipChild;
          shape.shapeFlags |= OA12_SHAPE_XFRM;
          return Guarded(&info.status, [&] { return Oa12ParseXFRM(reader_, &shape.xfrm, context_); });
        case kStyle:
          return Guarded(&info.status, [&] { return Oa12ParseSTYLE(reader_, &shape, context_); });
        case kTxBody:
          // A host reading a text body itself marks the shape as carrying text.
          if (shape.shapeFlags & OA12_SHAPE_TEXT) return kOa12SkipChild;
          return Guarded(&info.status, [&] {
            const int16_t read = Oa12ParseTXBODY(reader_, &shape.textBody, 1, context_);
            if (read != 0) return read;
            shape.shapeFlags |= OA12_SHAPE_TEXT;
            const Oa12TextData &text = shape.textBody;
            const Oa12StyleList *styles[4] = {(text.textFlags & OA12_TEXT_LSTSTYLE) != 0 ? &text.listStyle : nullptr};
            size_t inherited = 0;
            masterStyles_->stylesFor(placeholder, styles + 1, &inherited);
            HostApplyListStyles(&shape.textBody, styles, 1 + inherited);
            return read;
          });
        default:
          return kOa12SkipChild;
      }
    });
    Oa12SetCurrentShape(nullptr, context_);
    // A graphic frame of a sheet drawing stands where its anchor puts it.
    if (anchor_ != nullptr && grid_ != nullptr && depth == 0 && info.element == "graphicFrame")
      HostAnchorBox(*anchor_, *grid_, &shape.xfrm);
    // What was read is output even when the shape could not be read to its end.
    if (info.status == 0) info.status = status;
    HostOutputShape(info, &shape, context_, observer_);
    return status;
  }

  int32_t Group(int depth) {
    HostShapeInfo info{part_, "grpSp", depth, 0};
    Oa12Shape group{};
    const int16_t outer = groupStatus_;
    groupStatus_ = 0;
    bool announced = false;
    auto announce = [&] {
      if (announced) return;
      announced = true;
      info.status = groupStatus_;
      observer_->shapeRead(info, group);
    };
    const int16_t status = Oa12ReadElement(reader_, stack(), Oa12NeverNested, [&](const XmlTagRecord &tag) -> int32_t {
      if (IsHost(tag, kNvGrpSpPr)) return NonVisual(&group, &groupStatus_, nullptr);
      if (IsHost(tag, kGrpSpPr)) return GroupProps(&group);
      announce();
      return Child(tag, depth + 1);
    });
    if (groupStatus_ == 0) groupStatus_ = status;
    announce();
    observer_->shapeDone(info, group);
    Oa12DestroyShape(&group);
    groupStatus_ = outer;
    return status;
  }

  UTXMLReader *reader_;
  Oa12Context *context_;
  HostDriverObserver *observer_;
  std::string part_;
  const HostMasterTextStyles *masterStyles_;
  const HostSheetGrid *grid_;     // a sheet drawing's sheet, null elsewhere
  HostAnchor *anchor_ = nullptr;  // the anchor being read
  int16_t groupStatus_ = 0;
};

}  // namespace

namespace {

// The presentation's table styles, read before the first table: once the
// first slide's theme is current, so that a built-in default style is built
// from it.
void ReadTableStyles(PKGPart *presentation, Oa12Context *context, HostDriverObserver *observer) {
  RelatedPart styles(presentation, kTableStylesRel);
  if (styles.get() == nullptr) return;
  PartReader part(styles.get());
  const int16_t status = part.status() != 0 ? part.status() : Oa12ParseTableStyles(part.reader(), context);
  O12TagStackReset(&context->tagStack);
  if (status != 0) observer->problem(PartName(styles.get()), "the table styles cannot be read", status);
}

}  // namespace

int16_t HostAddPresentationTagMaps(UTXMLReader *reader) {
  return UTXMLAddTagMap(reader, kPresentationNs, kOa12GroupHost, kOa12GroupHost, kPresentationTags,
                        sizeof(kPresentationTags) / sizeof(kPresentationTags[0]));
}

int16_t HostWalkShapeTree(UTXMLReader *reader, Oa12Context *context, HostDriverObserver *observer,
                          const std::string &part) {
  if (reader == nullptr || context == nullptr || observer == nullptr) return PKG_E_ARG;
  // A slide read on its own has no master whose text styles it could take.
  const HostMasterTextStyles none;
  return TreeWalker(reader, context, observer, part, &none).Walk();
}

int16_t HostAddSpreadsheetDrawingTagMaps(UTXMLReader *reader) {
  return UTXMLAddTagMap(reader, kSpreadsheetDrawingNs, kOa12GroupHost + 1, kOa12GroupHost, kPresentationTags,
                        sizeof(kPresentationTags) / sizeof(kPresentationTags[0]));
}

void HostOutputShape(const HostShapeInfo &info, Oa12Shape *shape, Oa12Context *context, HostDriverObserver *observer) {
  observer->shapeRead(info, *shape);
  uint16_t done = 0;
  for (int call = 0; call < kMaxOutputCalls && done == 0; ++call) Oa12OutputShape(&done, shape, context);
  if (done == 0) observer->problem(info.part, "shape output never finished", 0);
  observer->shapeDone(info, *shape);
  Oa12DestroyShape(shape);
}

std::string HostPartName(PKGPart *part) {
  return PartName(part);
}

int16_t HostUseTheme(PKGPart *owner, Oa12Context *context) {
  return UseTheme(owner, context);
}

int16_t HostOpenMainPart(PKGPart *root, PKGPart **main) {
  return PKGOpenFileByType(main, nullptr, kOfficeDocumentRel, root);
}

void HostWalkDrawing(PKGPart *part, Oa12Context *context, HostDriverObserver *observer, const HostSheetGrid *grid) {
  const std::string name = PartName(part);
  observer->part(name);
  Oa12SetPkgFile(part, context);
  {
    // Drawings of other packages have no master text styles.
    const HostMasterTextStyles none;
    PartReader reader(part);
    const int16_t walked = reader.status() != 0
                               ? reader.status()
                               : TreeWalker(reader.reader(), context, observer, name, &none, grid).Walk();
    if (walked != 0) observer->problem(name, "the shape tree cannot be read to its end", walked);
  }
  Oa12SetPkgFile(nullptr, context);
  O12TagStackReset(&context->tagStack);
}

int16_t HostDrivePresentation(PKGPart *root, Oa12Context *context, HostDriverObserver *observer) {
  if (root == nullptr || context == nullptr || observer == nullptr) return PKG_E_ARG;
  HostMainPart main(root);
  return HostDrivePresentation(&main, context, observer);
}

int16_t HostDrivePresentation(HostMainPart *main, Oa12Context *context, HostDriverObserver *observer) {
  int16_t status = main->status();
  if (status != 0) return status;
  PKGPart *presentation = main->part();
  std::vector<std::u16string> ids;
  status = SlideIds(main, &ids);
  bool tableStylesRead = false;
  DerivedCache derived;
  KeptParts parts;
  HostVmlDrawings vml(context, observer, VML_MODE_DOCUMENT);
  vml.takeOleObjects();
  for (size_t i = 0; status == 0 && i < ids.size(); ++i) {
    PKGPart *opened = nullptr;
    const auto *id = reinterpret_cast<const uint16_t *>(ids[i].c_str());
    const int16_t open = PKGOpenFileByRelId(&opened, id, presentation);
    if (open != 0) {
      observer->problem(PartName(presentation), "slide " + std::to_string(i + 1) + " cannot be opened", open);
      continue;
    }
    KeptPart slide(opened);
    const std::string name = PartName(slide.part());
    observer->part(name);
    Oa12ColorMap map{};
    LayoutDerived *layoutDerived = nullptr;
    const bool mapped = PrepareColors(&slide, &parts, &derived, &layoutDerived, &map, context);
    if (mapped) Oa12SetColorMap(&map, context);
    if (!tableStylesRead) ReadTableStyles(presentation, context, observer);
    tableStylesRead = true;
    const HostMasterTextStyles none;
    const HostMasterTextStyles *styles =
        layoutDerived != nullptr
            ? MasterTextStyles(&slide, &parts, &derived, layoutDerived, mapped ? &map : nullptr, context)
            : &none;
    // The slide's legacy drawing holds the VML shapes its OLE frames name.
    vml.cacheRelated(slide.part(), false);
    Oa12SetPkgFile(slide.part(), context);
    // Slide-number fields show the slide's place in the presentation.
    Oa12SetSlideNumber(static_cast<uint32_t>(i + 1), context);
    {
      PartReader &part = slide.Reader();
      const int16_t walked =
          part.status() != 0 ? part.status() : TreeWalker(part.reader(), context, observer, name, styles).Walk();
      if (walked != 0) observer->problem(name, "the shape tree cannot be read to its end", walked);
    }
    Oa12SetPkgFile(nullptr, context);
    Oa12SetColorMap(nullptr, context);
    vml.unlink();
    O12TagStackReset(&context->tagStack);
  }
  return status;
}
