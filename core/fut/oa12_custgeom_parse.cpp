// Custom geometry: the guides and paths of a:custGeom. Coordinates may name a
// guide instead of giving a number; the guides of the geometry's avLst and
// gdLst are evaluated once, in document order, over the shape's box, so that a
// named coordinate gets the value the geometry gives it.
#include <cmath>
#include <new>
#include <string>

#include "oa12_attr.h"
#include "oa12_context.h"
#include "oa12_geometry.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_path.h"

namespace {

constexpr int16_t kNoMemory = -102;

// A fill word outside this table leaves the path at the norm mode that ReadPath sets beforehand.
constexpr Oa12Keyword kFillModes[] = {
    {"darken", OA12_PATHFILL_DARKEN}, {"darkenLess", OA12_PATHFILL_DARKENLESS},
    {"lighten", OA12_PATHFILL_LIGHTEN}, {"lightenLess", OA12_PATHFILL_LIGHTENLESS},
    {"none", OA12_PATHFILL_NONE},     {"norm", OA12_PATHFILL_NORM},
};

// The guides of one geometry. Each guide is evaluated when it is defined and
// then stands as a literal, so that later formulas and coordinates read a
// value instead of re-evaluating a chain of formulas (which could take time
// exponential in its length).
class Guides {
 public:
  // Guides are evaluated as they are defined, so the shape's extents have to be known before this
  // runs. The box starts at 0,0: the position of the shape does not enter into any guide.
  explicit Guides(const Oa12Shape &shape) {
    const double w = shape.xfrm.extCx, h = shape.xfrm.extCy;
    factory_.Init({0, h, 0, w, 0, 0, 0, 0, 0, 0, 0, 0});
  }

  void define(const std::string &name, const std::string &formula) {
    gd::gdShapeGuide *guide = factory_.makeShapeGuide(name.c_str(), formula.c_str());
    const double value = guide != nullptr ? guide->evaluate(false, 0) : 0.0;
    factory_.adopt(std::make_unique<gd::fmlaLiteral>(&factory_, name, std::isfinite(value) ? value : 0.0));
  }

  // A guide name or built-in; 0 for a name nothing answers to.
  int32_t value(const std::string &name) {
    gd::gdShapeGuide *guide = factory_.fetchShapeGuide(name);
    const double v = guide != nullptr ? guide->evaluate(false, 0) : 0.0;
    if (!std::isfinite(v)) return 0;
    // The limits are tested before rounding, so the rounded value fits 32 bits: 2147483646.7
    // passes and becomes 2147483647. Halves round away from zero, 2.5 to 3.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
  }

 private:
  gd::gdShapeGuideFactory factory_;
};

// Each unit outside ASCII becomes one question mark. Definitions and references both pass through
// here, so a name still meets its guide.
std::string Narrow(const Oa12Text &text) {
  std::string out;
  out.reserve(text.length);
  for (uint32_t i = 0; i < text.length; ++i) out.push_back(text.units[i] < 0x80 ? static_cast<char>(text.units[i]) : '?');
  return out;
}

bool IsNumber(const Oa12Text &text) {
  // Decided by the first character after an optional minus; an empty text or a lone minus is not a
  // number.
  uint32_t i = text.length > 0 && text.units[0] == u'-' ? 1 : 0;
  return i < text.length && text.units[i] >= u'0' && text.units[i] <= u'9';
}

// A coordinate or angle attribute: a number, or a guide's value when guides
// are at hand. False when the attribute is absent.
bool ReadCoordinate(UTXMLReader *reader, const char *name, Guides *guides, int32_t *out) {
  Oa12Text text;
  if (!Oa12GetAttr(reader, kOa12GroupMain, name, &text)) return false;
  // A name read without guides leaves the output untouched yet still counts as present, so callers
  // set their default beforehand.
  if (IsNumber(text)) {
    *out = Oa12TextNumber(text);
  } else if (guides != nullptr) {
    *out = guides->value(Narrow(text));
  }
  return true;
}

bool IsCommand(const XmlTagRecord &tag) {
  if (tag.namespaceGroup != kOa12GroupMain) return false;
  // These are the commands whose points come as a:pt children. Close and arcTo are missing because
  // ReadPath handles them without a point loop.
  return tag.elementId == kOa12TagMoveTo || tag.elementId == kOa12TagLnTo || tag.elementId == kOa12TagQuadBezTo ||
         tag.elementId == kOa12TagCubicBezTo;
}

// Null also when a failed growth could not lock the list again.
Oa12PathCommand *LastCommand(Oa12Path *path) {
  if (path->commands.count == 0 || path->commands.items == nullptr) return nullptr;
  // Fetched anew after each append rather than kept, since growing the list may move its block.
  return static_cast<Oa12PathCommand *>(path->commands.items) + (path->commands.count - 1);
}

int16_t AppendPoint(Oa12Path *path, int32_t x, int32_t y) {
  // Oa12AddPoint appends a zero point and raises the count, so the new point is the one at count -
  // 1.
  if (Oa12AddPoint(&path->points) != 0) return kNoMemory;
  path->points.points[path->points.count - 1] = {x, y};
  return 0;
}

int16_t ReadPoints(UTXMLReader *reader, Oa12Path *path, Oa12Context *context, Guides *guides) {
  uint16_t read = 0;
  const int16_t status = Oa12ReadElement(reader, &context->tagStack, IsCommand, [&](const XmlTagRecord &tag) -> int32_t {
    if (!Oa12IsMain(tag, kOa12TagPt)) return kOa12SkipChild;
    int32_t x = 0, y = 0;
    // A missing x or y stays 0; the point is still added.
    ReadCoordinate(reader, "x", guides, &x);
    ReadCoordinate(reader, "y", guides, &y);
    if (AppendPoint(path, x, y) != 0) return kNoMemory;
    ++read;
    return kOa12SkipChild;
  });
  // Only points that exist are counted, so that the commands never claim more
  // points than the list holds.
  if (Oa12PathCommand *command = LastCommand(path)) command->pointCount = read;
  return status;
}

int32_t ReadArc(UTXMLReader *reader, Oa12Path *path, Guides *guides) {
  int32_t wR = 0, hR = 0, stAng = 0, swAng = 0;
  const bool all = ReadCoordinate(reader, "wR", guides, &wR) && ReadCoordinate(reader, "hR", guides, &hR) &&
                   ReadCoordinate(reader, "stAng", guides, &stAng) && ReadCoordinate(reader, "swAng", guides, &swAng);
  // With one of the four attributes missing no point is added, and IsValid later turns the path
  // down because an arc needs two.
  if (all) {
    // Angles come in 60000ths of a degree and become tenths, so 3600 is a full turn. The arc is
    // held as two points, the radii and then the mirrored start and end angles: a start and sweep
    // of 5400000 each give 900 and 900, stored as 2700 and 1800.
    const int32_t a = stAng / 6000, b = swAng / 6000;
    if (AppendPoint(path, wR, hR) != 0) return kNoMemory;
    if (AppendPoint(path, 3600 - a, 3600 - a - b) != 0) {
      // The radii point is already in the list, so the command has to own it.
      LastCommand(path)->pointCount = 1;
      return kNoMemory;
    }
    LastCommand(path)->pointCount = 2;
  }
  return kOa12SkipChild;
}

uint16_t RequiredPoints(uint16_t kind) {
  switch (kind) {
    case OA12_PATH_ARCTO:
    case OA12_PATH_QUADBEZTO:
      return 2;
    case OA12_PATH_CUBICBEZTO:
      return 3;
    case OA12_PATH_MOVETO:
      return 1;
    default:
      // Close needs no points. LnTo also ends up here, but IsValid tests that kind itself.
      return 0;
  }
}

// Every command has the points its kind needs, the commands own exactly the
// points held, and the coordinate space is not negative.
uint16_t IsValid(const Oa12Path &path) {
  if (path.w < 0 || path.h < 0) return 0;
  const auto *commands = static_cast<const Oa12PathCommand *>(path.commands.items);
  if (commands == nullptr && path.commands.count != 0) return 0;
  if (path.points.points == nullptr && path.points.count != 0) return 0;
  uint64_t owned = 0;
  for (uint32_t i = 0; i < path.commands.count; ++i) {
    const Oa12PathCommand &c = commands[i];
    // This relies on ARCTO being the lowest kind number and MOVETO the highest.
    if (c.kind < OA12_PATH_ARCTO || c.kind > OA12_PATH_MOVETO) return 0;
    // A lnTo may have one point or none; the other kinds need their exact number.
    if (c.kind == OA12_PATH_LNTO ? c.pointCount > 1 : c.pointCount != RequiredPoints(c.kind)) return 0;
    owned += c.pointCount;
  }
  // The point counter in ReadPoints has 16 bits and wraps after 65535. The sum then falls short of
  // the list, and the path counts as invalid.
  return owned == path.points.count ? 1 : 0;
}

int32_t AddCommand(Oa12Path *path, uint16_t kind) {
  if (Oa12AddPathCommand(&path->commands) != 0 || LastCommand(path) == nullptr) return kNoMemory;
  // Only the kind is set here; the point count follows from whoever reads the command's points.
  LastCommand(path)->kind = kind;
  return 0;
}

int16_t ReadPath(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context, Guides *guides) {
  Oa12Path *path = nullptr;
  // The pointer leads into the shape's path list and stays good because no other path is appended
  // until this one is read.
  if (FUTArrayAppend(&shape->pathList, sizeof(Oa12Path), reinterpret_cast<void **>(&path)) != 0) return kNoMemory;
  path->stroke = 1;
  path->fillMode = OA12_PATHFILL_NORM;
  Oa12Text text;
  if (Oa12GetAttr(reader, kOa12GroupMain, "w", &text)) path->w = Oa12TextNumber(text);
  if (Oa12GetAttr(reader, kOa12GroupMain, "h", &text)) path->h = Oa12TextNumber(text);
  if (Oa12GetAttr(reader, kOa12GroupMain, "fill", &text)) {
    if (const Oa12Keyword *k = Oa12FindKeyword(kFillModes, text)) path->fillMode = k->value;
  }
  // Only an explicit false switches the outline off; an absent or unreadable value keeps it.
  if (Oa12GetAttr(reader, kOa12GroupMain, "stroke", &text) && Oa12ParseBoolean(text) == Oa12Bool::False) {
    path->stroke = 0;
  }

  const int16_t status = Oa12ReadElement(
      reader, &context->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagPath); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
        switch (tag.elementId) {
          case kOa12TagMoveTo:
          case kOa12TagLnTo:
          case kOa12TagQuadBezTo:
          case kOa12TagCubicBezTo: {
            const uint16_t kind = tag.elementId == kOa12TagMoveTo   ? OA12_PATH_MOVETO
                                  : tag.elementId == kOa12TagLnTo   ? OA12_PATH_LNTO
                                  : tag.elementId == kOa12TagQuadBezTo ? OA12_PATH_QUADBEZTO
                                                                      : OA12_PATH_CUBICBEZTO;
            if (AddCommand(path, kind) != 0) return kNoMemory;
            // The nested loop reads the command's children itself, so its status is returned in
            // place of kOa12SkipChild.
            return ReadPoints(reader, path, context, guides);
          }
          case kOa12TagClose:
            return AddCommand(path, OA12_PATH_CLOSE) != 0 ? kNoMemory : kOa12SkipChild;
          case kOa12TagArcTo:
            if (AddCommand(path, OA12_PATH_ARCTO) != 0) return kNoMemory;
            return ReadArc(reader, path, guides);
          default:
            return kOa12SkipChild;
        }
      });
  // Judged even when reading failed, so a path cut short is marked by what it really holds.
  path->valid = IsValid(*path);
  return status;
}

int16_t ReadPathList(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context, Guides *guides) {
  const int16_t status = Oa12ReadElement(
      reader, &context->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagPathLst); },
      [&](const XmlTagRecord &tag) -> int32_t {
        return Oa12IsMain(tag, kOa12TagPath) ? ReadPath(reader, shape, context, guides) : kOa12SkipChild;
      });
  // An empty path list makes the shape custom as well. After a failure the kind stays as it was,
  // while paths already appended remain.
  if (status == 0) shape->shapeKind = OA12_KIND_CUSTOM;
  return status;
}

int16_t ReadGuideList(UTXMLReader *reader, Oa12Context *context, uint32_t listId, Guides *guides) {
  return Oa12ReadElement(
      reader, &context->tagStack, [listId](const XmlTagRecord &tag) { return Oa12IsMain(tag, listId); },
      [&](const XmlTagRecord &tag) -> int32_t {
        Oa12Text name, fmla;
        // A guide lacking its name or formula is passed over, and coordinates that use it fall
        // back to 0.
        if (Oa12IsMain(tag, kOa12TagGd) && Oa12GetAttr(reader, kOa12GroupMain, "name", &name) &&
            Oa12GetAttr(reader, kOa12GroupMain, "fmla", &fmla)) {
          guides->define(Narrow(name), Narrow(fmla));
        }
        return kOa12SkipChild;
      });
}

}  // namespace

extern "C" int16_t Oa12AddPathCommand(Oa12Array *commands) {
  if (commands == nullptr) return kNoMemory;
  return FUTArrayAppend(commands, sizeof(Oa12PathCommand), nullptr) == 0 ? 0 : kNoMemory;
}

extern "C" int16_t Oa12AddPoint(Oa12PointList *points) {
  if (points == nullptr) return kNoMemory;
  // Room for one more than the new count, so that capacity exceeds count.
  if (points->count > UINT32_MAX - 2 ||
      FUTArrayReserve(&points->handle, reinterpret_cast<void **>(&points->points), &points->capacity,
                      points->count + 2, 10, sizeof(Oa12Point)) != 0) {
    // A list whose block could not be locked again cannot be read: let it go.
    if (points->points == nullptr) Oa12DestroyPointList(points);
    return kNoMemory;
  }
  // The count rises only once the room is secured, so it never covers a point that has no memory.
  points->points[points->count++] = {0, 0};
  return 0;
}

extern "C" void Oa12DestroyPointList(Oa12PointList *points) {
  if (points == nullptr) return;
  FUTFreeImp(&points->handle, reinterpret_cast<void **>(&points->points));
  // Clearing both numbers lets the emptied list be filled again.
  points->count = 0;
  points->capacity = 0;
}

extern "C" int16_t Oa12ParsePathPoints(UTXMLReader *reader, Oa12Path *path, Oa12Context *context) {
  if (reader == nullptr || path == nullptr || context == nullptr) return 15;
  // The path's last command receives the point count, so the caller appends that command first.
  // Without guides, a coordinate given by name becomes 0.
  return ReadPoints(reader, path, context, nullptr);
}

extern "C" int16_t Oa12ParseCUSTGEOM(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (reader == nullptr || shape == nullptr || context == nullptr) return 15;
  // Strings and guides allocate with new, and the exception must not leave a function with C
  // linkage.
  try {
    // One set of guides serves the whole geometry, so avLst and gdLst have to come before the
    // pathLst whose coordinates use their names.
    Guides guides(*shape);
    return Oa12ReadElement(
        reader, &context->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagCustGeom); },
        [&](const XmlTagRecord &tag) -> int32_t {
          if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
          switch (tag.elementId) {
            case kOa12TagAvLst:
            case kOa12TagGdLst:
              return ReadGuideList(reader, context, tag.elementId, &guides);
            case kOa12TagPathLst:
              return ReadPathList(reader, shape, context, &guides);
            default:
              return kOa12SkipChild;
          }
        });
  } catch (const std::bad_alloc &) {
    return kNoMemory;
  }
}
