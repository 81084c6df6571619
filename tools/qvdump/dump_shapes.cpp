/*
 * Lists a package's shapes while they are read, matching each shape record with the calls the host
 * recorded for it. dumpShapes sets up the context and gives a Dumper to HostDrivePackage, which
 * calls back with parts, shapes and problems. shapeRead notes in mark_ where a shape's calls
 * begin, and shapeDone prints the shape by searching the calls from mark_ to end(). A diagram's
 * cached drawing is listed by moving mark_ and end_ over the ranges that drawingCalls found. These
 * positions are indexes into the recorder's list, so they must be set anew whenever it is cleared.
 */
#include "dump_shapes.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dump_charts.h"
#include "dump_diagram.h"
#include "dump_look.h"
#include "dump_text.h"
#include "dump_vml.h"
#include "host_driver.h"
#include "host_driver_text.h"
#include "oa12_chart.h"
#include "oa12_fill_internal.h"
#include "oa12_table.h"
#include "oa12guides/oa12_preset_tables.h"

namespace {

// Both numbers are compared with arg(0) of a HostPutProperty call; a match is then read as an
// Oa12Pen or an Oa12Brush.
constexpr uint32_t kPenProperty = 257;
constexpr uint32_t kBrushProperty = 275;

std::string kindName(const Oa12Shape &shape, const HostShapeInfo &info) {
  // The element decides for a group, whatever its shapeKind holds, so this test comes before those
  // on the kind.
  if (info.element == "grpSp") return "group";
  const uint32_t kind = shape.shapeKind;
  if (kind >= OA12_KIND_PRESET_FIRST && kind <= OA12_KIND_PRESET_LAST) return "preset";
  switch (kind) {
    case OA12_KIND_NONE:
      return "none";
    case OA12_KIND_CHART:
      return "chart";
    case OA12_KIND_CUSTOM:
      return "custom";
    case OA12_KIND_TABLE:
      return "table";
    case OA12_KIND_OLE:
      return "ole";
    case OA12_KIND_DIAGRAM:
      return "diagram";
    default:
      return "unknown";
  }
}

const char *presetName(const Oa12Shape &shape) {
  const uint32_t kind = shape.shapeKind;
  // The table's first entry belongs to kind 1, hence the - 1; the range test keeps other kinds
  // from indexing it.
  return kind >= OA12_KIND_PRESET_FIRST && kind <= OA12_KIND_PRESET_LAST ? kOa12PresetShapes[kind - 1].name : nullptr;
}

// Boxes are listed in twips; inside a group, of the group's child coordinates.
int32_t twips(int64_t emu) {
  // A twip is 635 EMU, and adding 318 rounds a positive length to the nearest: 317 EMU gives 635 /
  // 635 = 1, 316 gives 634 / 635 = 0, and an inch of 914400 gives 1440.
  return static_cast<int32_t>((emu + 318) / 635);
}

// A name or description the shape holds in native memory, as UTF-8.
std::string shapeText(SYSHANDLE handle, uint32_t length) {
  // A zero handle means that no text is held. Otherwise the text is turned into a string while the
  // block is locked, because units points into it, and a lock that failed is not unlocked.
  if (handle == 0) return "";
  const auto *units = static_cast<const uint16_t *>(SYSNativeLock(handle));
  std::string text = hostUtf8(units, units != nullptr ? length : 0);
  if (units != nullptr) SYSNativeUnlock(handle);
  return text;
}

std::string shapeName(const Oa12Shape &shape) {
  return shapeText(shape.nameHandle, shape.nameLength);
}

std::string degrees(int32_t rot) {
  char text[32];
  // Rotations are in 60000ths of a degree: 5400000 prints as 90 and 2730000 as 45.5.
  std::snprintf(text, sizeof text, "%g", rot / 60000.0);
  return text;
}

std::string penStyle(uint32_t style) {
  static const char *const kDashes[] = {"solid", "dash", "dot", "dash-dot", "dash-dot-dot", "none"};
  // The low byte picks the dash and the higher bits add the joins and caps: 0x1001 reads "dash
  // bevel" and 0x2200 "solid miter flat". A dash of 6 or more is told by its number.
  const uint32_t dash = style & 0xFF;
  std::string text = dash < 6 ? kDashes[dash] : "style " + std::to_string(dash);
  if (style & 0x1000) text += " bevel";
  if (style & 0x2000) text += " miter";
  if (style & 0x200) text += " flat";
  if (style & 0x100) text += " square";
  return text;
}

// Receives the driver's callbacks and writes the listing. The recorder, context, root part and
// stream are borrowed and must outlive it. Much of its state is positions in the recorder's calls,
// handed from one callback to the next, so the methods depend on being called in the driver's
// order.
class Dumper : public HostDriverObserver {
 public:
  Dumper(HostRecorder &host, Oa12Context *context, PKGPart *root, bool json, bool keepCalls, FILE *out)
      : host_(host), context_(context), root_(root), json_(json), keepCalls_(keepCalls), out_(out) {}

  void part(const std::string &name) override {
    // Remembered because printDrawing puts the drawing's shapes under a part of their own and must
    // name this one again afterwards.
    part_ = name;
    if (json_) {
      std::fprintf(out_, "{\"type\":\"part\",\"part\":%s}\n", hostJsonQuoted(name).c_str());
    } else {
      std::fprintf(out_, "part %s\n", name.c_str());
    }
  }

  void shapeRead(const HostShapeInfo &info, const Oa12Shape &shape) override {
    // This must come before the clear below, which would drop font definitions not yet listed.
    printFonts();
    // What the host received before this shape has been listed: unless the
    // calls are kept for a trace, they go, and a package's calls are never
    // all held at once.
    if (!keepCalls_) {
      host_.clear();
      // The font position counts calls in the list just emptied, so it starts again from the
      // front.
      fontsAt_ = 0;
    }
    // The next call to be recorded will be the first of this shape's output.
    mark_ = host_.calls().size();
    // A group is listed as soon as it is read and shapeDone skips it; other shapes wait until
    // their output has been recorded.
    if (info.element == "grpSp") print(info, shape);
    // A chart's user shapes are told apart in its calls by their shape objects.
    objectFlag_ = context_->shapeObjectFlag;
    if (shape.shapeKind == OA12_KIND_CHART) context_->shapeObjectFlag = 1;
  }

  void shapeDone(const HostShapeInfo &info, const Oa12Shape &shape) override {
    // Restored ahead of the returns below, so that the value set for a chart does not stay on for
    // later shapes.
    context_->shapeObjectFlag = objectFlag_;
    if (info.element == "grpSp") return;
    const bool diagram = shape.shapeKind == OA12_KIND_DIAGRAM && shape.kindBlock != 0;
    // Without a readable diagram record there is no drawing to set apart, and the shape is listed
    // with all its calls.
    if (!diagram) return printShape(info, shape);
    const auto *record = static_cast<const Oa12DiagramRecord *>(SYSNativeLock(shape.kindBlock));
    if (record == nullptr) return printShape(info, shape);
    const DrawingCalls drawing = drawingCalls(host_.calls(), mark_, host_.calls().size(), *record);
    // Holds for the next printShape alone, which lifts the limit when it is done.
    end_ = drawing.own;
    printShape(info, shape);
    // A frame equal to the number of calls means that the output sent no drawing.
    if (drawing.frame < host_.calls().size()) printDrawing(*record, drawing);
    // The record, with the drawing's shapes reached through it, is used up to here, so the unlock
    // has to come last.
    SYSNativeUnlock(shape.kindBlock);
  }

  // The diagram's frame lists only what the host received before its
  // drawing, and that before the drawing's background.
  void printShape(const HostShapeInfo &info, const Oa12Shape &shape) {
    print(info, shape);
    printImages(info, shape);
    printPaths(info, shape);
    // SIZE_MAX means no limit. Without this reset the next shape's listing would stop at a
    // position that belonged to this one.
    end_ = SIZE_MAX;
  }

  // The shapes of a diagram's cached drawing, after a part line of their
  // own; the part of the diagram's frame is named again after them.
  void printDrawing(const Oa12DiagramRecord &record, const DrawingCalls &drawing) {
    // A copy is needed, since part() overwrites part_ on the next line.
    const std::string owner = part_;
    part(drawingPartName(record, Oa12GetPkgFile(context_)));
    const auto *shapes = static_cast<const Oa12Shape *>(record.drawingShapes.items);
    for (uint32_t i = 0; shapes != nullptr && i < record.drawingShapes.count; ++i) {
      const Oa12Shape &shape = shapes[i];
      const HostShapeInfo info{part_, (shape.shapeFlags & OA12_SHAPE_PICTURE) ? "pic" : "sp", drawingDepth(record, i),
                               0};
      // A hidden shape has the range {0, 0}: no call matches, so it is listed from its record
      // without pen, brush or paragraphs. The same holds for the whole drawing when drawingCalls
      // could not pair pens with shapes.
      mark_ = drawing.shapes[i].first;
      end_ = drawing.shapes[i].second;
      printShape(info, shape);
    }
    part(owner);
  }

  void vmlShapeStart(const HostVmlShape &) override {
    printFonts();
    // VML shapes have a mark of their own and leave mark_ alone; vmlShape reads the calls from
    // here on.
    vmlMark_ = host_.calls().size();
  }
  void vmlShape(const HostVmlShape &shape) override { dumpVmlShape(shape, host_.calls(), vmlMark_, json_, out_); }

  void problem(const std::string &part, const std::string &what, int16_t status) override {
    if (json_) {
      std::fprintf(out_, "{\"type\":\"problem\",\"part\":%s,\"what\":%s,\"status\":%d}\n", hostJsonQuoted(part).c_str(),
                   hostJsonQuoted(what).c_str(), status);
    } else {
      std::fprintf(out_, "problem in %s: %s (status %d)\n", part.c_str(), what.c_str(), status);
    }
  }

 private:
  // The commands of each path of a custom geometry, one letter each: M move,
  // L line, C cubic, Q quadratic, A arc, Z close; invalid paths are not drawn.
  void printPaths(const HostShapeInfo &info, const Oa12Shape &shape) {
    const auto *paths = static_cast<const Oa12Path *>(shape.pathList.items);
    for (uint32_t i = 0; paths != nullptr && i < shape.pathList.count; ++i) {
      const auto *commands = static_cast<const Oa12PathCommand *>(paths[i].commands.items);
      std::string letters;
      for (uint32_t c = 0; commands != nullptr && c < paths[i].commands.count; ++c) {
        // The command's kind is the index into the letters, so their order must follow the kinds:
        // 6, 5, 5, 4 gives "M L L Z". Kind 0 and kinds above 6 show as "?".
        static const char kLetters[] = "?ACQZLM";
        if (!letters.empty()) letters += ' ';
        letters += commands[c].kind < 7 ? kLetters[commands[c].kind] : '?';
      }
      if (json_) {
        std::fprintf(out_, "{\"type\":\"path\",\"part\":%s,\"shape\":%u,\"commands\":%s,\"valid\":%s}\n",
                     hostJsonQuoted(info.part).c_str(), shape.shapeId, hostJsonQuoted(letters).c_str(),
                     paths[i].valid ? "true" : "false");
      } else {
        // Path and image lines are indented one level more than the shape's own line, which uses
        // depth + 1.
        std::fprintf(out_, "%spath %s%s\n", std::string(2 * (info.depth + 2), ' ').c_str(), letters.c_str(),
                     paths[i].valid ? "" : " (invalid, not drawn)");
      }
    }
  }

  // Every image or media location the host received for the shape: a byte
  // range of the package, or a link (target, and the part after '#'). A
  // picture's range is named by the part whose data it covers.
  void printImages(const HostShapeInfo &info, const Oa12Shape &shape) {
    // References name a string by the number that HostAddString returned for it, so the texts are
    // kept under that number until a reference asks for one.
    std::map<uint32_t, std::string> strings;
    std::string target, fragment;
    // A negative start means that no byte range has been received since the last location.
    int64_t start = -1, length = 0;
    // True for embedded video or audio data with a known name and length; it stays set until the
    // first location that is no hyperlink.
    bool media = (shape.shapeFlags & OA12_SHAPE_MEDIA) != 0 && shape.video.linkKind == OA12_LINK_INTERNAL &&
                 shape.video.target != nullptr && shape.video.rangeLength != 0;
    for (size_t i = mark_; i < end(); ++i) {
      const HostCall &call = host_.calls()[i];
      if (call.is(HOST_SLOT(HostAddString)) && call.result) {
        const std::u16string text = call.text();
        strings[*call.result] = hostUtf8(reinterpret_cast<const uint16_t *>(text.data()), text.size());
      }
      if (!call.is(HOST_SLOT(HostPutReference))) continue;
      const uint32_t flags = call.arg(1);
      // Reference 193 brings the pieces of a location, told apart by its flags: a byte range in
      // arguments 2 and 3, or the string number of a target or a fragment. Reference 194 completes
      // the location, and the code past its test prints what was gathered.
      if (call.arg(0) == 193 && (flags == 8 || flags == 256)) start = call.arg(2), length = call.arg(3);
      if (call.arg(0) == 193 && flags == 128) target = strings[call.arg(2)];
      if (call.arg(0) == 193 && flags == 512) fragment = strings[call.arg(2)];
      if (call.arg(0) != 194) continue;
      // A hyperlink's location opens its object at once; it is no image.
      const bool hyperlink = i + 1 < end() && host_.calls()[i + 1].is(HOST_SLOT(HostBeginRecord)) &&
                             host_.calls()[i + 1].arg(0) == OA12_HYPERLINK_OBJECT;
      if (hyperlink) {
        // The pieces gathered for the hyperlink are dropped, or they would be printed as part of
        // the next image.
        start = -1, length = 0, target.clear(), fragment.clear();
        continue;
      }
      // The media location, sent before the picture's, names its part.
      if (start >= 0 && media) target = hostUtf8(shape.video.target, shape.video.targetLength);
      // Cleared after the first location whether or not it had a byte range, so that the picture
      // that follows is not given the media part's name.
      media = false;
      std::string picture;
      if (start >= 0 && target.empty()) {
        const std::map<int64_t, std::string> &parts = partsByDataStart();
        // The range must begin exactly where a part's data begins; a start inside a part finds no
        // name and the picture stays unnamed.
        const auto part = parts.find(start);
        if (part != parts.end()) picture = part->second;
      }
      // A location for which no piece was received prints nothing.
      if (start >= 0 || !target.empty() || !fragment.empty())
        printImage(info, shape, start, length, target.empty() ? picture : target, fragment, picture);
      start = -1, length = 0, target.clear(), fragment.clear();
    }
  }

  void printImage(const HostShapeInfo &info, const Oa12Shape &shape, int64_t start, int64_t length,
                  const std::string &target, const std::string &fragment, const std::string &picture) {
    // The JSON line has the same fields for both forms: a link has start 0 and its fragment in
    // "link", while a byte range has null there.
    const bool linked = start < 0;
    if (json_) {
      std::fprintf(out_,
                   "{\"type\":\"image\",\"part\":%s,\"shape\":%u,\"target\":%s,\"start\":%lld,"
                   "\"length\":%lld,\"link\":%s}\n",
                   hostJsonQuoted(info.part).c_str(), shape.shapeId,
                   !target.empty() ? hostJsonQuoted(target).c_str() : "null",
                   static_cast<long long>(linked ? 0 : start), static_cast<long long>(length),
                   linked ? hostJsonQuoted(fragment).c_str() : "null");
      return;
    }
    const std::string indent(2 * (info.depth + 2), ' ');
    if (linked) {
      std::fprintf(out_, "%simage link %s %s\n", indent.c_str(), hostJsonQuoted(target).c_str(),
                   hostJsonQuoted(fragment).c_str());
    } else {
      std::fprintf(out_, "%simage bytes %lld+%lld%s%s\n", indent.c_str(), static_cast<long long>(start),
                   static_cast<long long>(length), picture.empty() ? "" : " ", picture.c_str());
    }
  }

  // The typefaces defined to the host since the last look: those of the
  // part's theme and of the text read so far.
  void printFonts() {
    const unsigned slot = HOST_SLOT(HostDefineFont);
    // The position stays where the last look ended, so a definition is listed once even when the
    // calls are kept and not cleared.
    for (; fontsAt_ < host_.calls().size(); ++fontsAt_) {
      const HostCall &call = host_.calls()[fontsAt_];
      if (!call.is(slot)) continue;
      const std::u16string text = call.text();
      const std::string name = hostUtf8(reinterpret_cast<const uint16_t *>(text.data()), text.size());
      if (json_) {
        std::fprintf(out_, "{\"type\":\"font\",\"id\":%u,\"name\":%s}\n", call.arg(0), hostJsonQuoted(name).c_str());
      } else {
        std::fprintf(out_, "  font %u %s\n", call.arg(0), hostJsonQuoted(name).c_str());
      }
    }
  }

  // The last pen and brush properties sent since the shape was read, before
  // a chart's object, whose records and user shapes have their own.
  void received(const HostCall **pen, const HostCall **brush) {
    *pen = *brush = nullptr;
    const unsigned slot = HOST_SLOT(HostPutProperty);
    // With both at mark_, printBrushObjects has an empty range until a pen and a brush are found.
    // A pen at call 5 and a brush at call 9 make it calls 6 to 8.
    objectsFrom_ = brushAt_ = mark_;
    for (size_t i = mark_; i < end(); ++i) {
      const HostCall &call = host_.calls()[i];
      if (call.is(HOST_SLOT(HostBeginRecord)) && call.arg(0) == OA12_CHART_OBJECT) break;
      if (!call.is(slot)) continue;
      // Later properties replace earlier ones. The pointers lead into the recorder's list, so they
      // must be used before it is cleared or grows.
      if (call.arg(0) == kPenProperty) *pen = &call, objectsFrom_ = i + 1;
      if (call.arg(0) == kBrushProperty) *brush = &call, brushAt_ = i;
    }
  }

  // What the shape's host received for the brush before its property (and
  // after the pen's, which comes first): gradient stops, the pattern's colours
  // and the picture's location.
  void printBrushObjects(const std::string &indent, const Oa12Shape &shape) {
    // received() must have run first, since it sets the range walked here. Each kind of fill
    // collects its own text, and those left empty print no line.
    std::string stops, pattern, picture;
    for (size_t i = objectsFrom_; i < brushAt_; ++i) {
      const HostCall &call = host_.calls()[i];
      if (call.is(HOST_SLOT(HostSlot106))) {
        const auto h = call.as<Oa12GradientHeader>();
        static const char *const kTypes[] = {"linear", "circle", "rectangle"};
        // The header starts the text afresh and the stops are added behind it; a stop with
        // arguments 50 and 0x0000FF adds " 50% #FF0000".
        stops = std::string(h.gradientType < 3 ? kTypes[h.gradientType] : "?") + " focus " + std::to_string(h.focusX) +
                "," + std::to_string(h.focusY) + " angle " + std::to_string(h.angle) + " stops";
      } else if (call.is(HOST_SLOT(HostPutReference)) && call.arg(0) == 179) {
        stops += " " + std::to_string(call.arg(1)) + "% " + hostColourHex(call.arg(2));
      } else if (call.is(HOST_SLOT(HostSlot105))) {
        const char *name = nullptr;
        // The pattern's name is taken from the shape's own fill record, which is locked just for
        // the lookup; "?" stands in when the record gives none.
        if (shape.fill.fillKind == OA12_FILL_PATTERN && shape.fill.fillDetail != 0) {
          const auto *detail = static_cast<const Oa12PattFill *>(SYSNativeLock(shape.fill.fillDetail));
          if (detail != nullptr) name = oa12PatternName(detail->pattPreset), SYSNativeUnlock(shape.fill.fillDetail);
        }
        pattern = std::string(name ? name : "?");
      } else if (call.is(HOST_SLOT(HostPutProperty)) && (call.arg(0) == 262 || call.arg(0) == 264)) {
        // These two properties follow the pattern's start and carry a colour in their first word,
        // so they are appended to its name.
        pattern += (call.arg(0) == 262 ? " fg " : " bg ") + hostColourHex(call.word(0));
      } else if (call.is(HOST_SLOT(HostPutReference)) && call.arg(0) == 193) {
        const uint32_t flags = call.arg(1);
        if (flags == 8 || flags == 256) {
          picture += " bytes " + std::to_string(call.arg(2)) + "+" + std::to_string(call.arg(3));
        }
      } else if (call.is(HOST_SLOT(HostAddString))) {
        const std::u16string text = call.text();
        picture += " link \"" + hostUtf8(reinterpret_cast<const uint16_t *>(text.data()), text.size()) + "\"";
      }
    }
    if (!stops.empty()) std::fprintf(out_, "%s    gradient %s\n", indent.c_str(), stops.c_str());
    if (!pattern.empty()) std::fprintf(out_, "%s    pattern %s\n", indent.c_str(), pattern.c_str());
    if (!picture.empty()) std::fprintf(out_, "%s    picture%s\n", indent.c_str(), picture.c_str());
  }

  void print(const HostShapeInfo &info, const Oa12Shape &shape) {
    const Oa12Xfrm &x = shape.xfrm;
    const int32_t box[4] = {twips(x.offX), twips(x.offY), twips(x.extCx), twips(x.extCy)};
    const char *preset = presetName(shape);
    const std::string kind = kindName(shape, info);
    const bool flipH = x.xfrmFlags & OA12_XFRM_FLIPH, flipV = x.xfrmFlags & OA12_XFRM_FLIPV;
    const HostCall *pen = nullptr, *brush = nullptr;
    // This also sets the range that printBrushObjects walks further down. For a group both
    // pointers stay null and no line or fill is told.
    if (info.element != "grpSp") received(&pen, &brush);
    if (json_) {
      std::fprintf(out_,
                   "{\"type\":\"shape\",\"part\":%s,\"id\":%u,\"name\":%s,\"element\":\"%s\",\"depth\":%d,"
                   "\"kind\":\"%s\",\"preset\":%s,\"box\":[%d,%d,%d,%d],\"rot\":%s,\"flipH\":%s,\"flipV\":%s",
                   hostJsonQuoted(info.part).c_str(), shape.shapeId, hostJsonQuoted(shapeName(shape)).c_str(),
                   info.element.c_str(), info.depth, kind.c_str(), preset ? hostJsonQuoted(preset).c_str() : "null",
                   box[0], box[1], box[2], box[3], degrees(x.rot).c_str(), flipH ? "true" : "false",
                   flipV ? "true" : "false");
      // An empty description is not kept: it reads as none.
      const bool described = shape.descrHandle != 0;
      std::fprintf(out_, ",\"descr\":%s",
                   described ? hostJsonQuoted(shapeText(shape.descrHandle, shape.descrLength)).c_str() : "null");
      if (info.status != 0) std::fprintf(out_, ",\"status\":%d", info.status);
      // The fields begin with a comma, so they have to go between the last field above and the
      // closing brace.
      printPenBrushJson(pen, brush, out_);
      std::fprintf(out_, "}\n");
      // Paragraphs, tables and charts are JSON lines of their own, so they start after the shape's
      // object has been closed.
      if (info.element != "grpSp") printParagraphs(info, shape, "");
      if (info.element != "grpSp") printTable(info, shape, "");
      if (info.element != "grpSp") dumpChart(info, shape, context_, host_.calls(), mark_, true, "", out_);
      return;
    }
    const std::string indent(2 * (info.depth + 1), ' ');
    std::fprintf(out_, "%sshape %u \"%s\" (%s) %s", indent.c_str(), shape.shapeId, shapeName(shape).c_str(),
                 info.element.c_str(), kind.c_str());
    if (preset) std::fprintf(out_, " %s (%u)", preset, shape.shapeKind);
    std::fprintf(out_, " box %d,%d %dx%d twips rot %s%s%s", box[0], box[1], box[2], box[3], degrees(x.rot).c_str(),
                 flipH ? " flipH" : "", flipV ? " flipV" : "");
    if (shape.shapeFlags & OA12_SHAPE_HIDDEN) std::fprintf(out_, " hidden");
    if (info.status != 0) std::fprintf(out_, " (read with status %d)", info.status);
    std::fprintf(out_, "\n");
    // Adjust values are printed before the return for groups, while everything below it needs the
    // calls of a shape's own output.
    printAdjust(indent, shape);
    if (info.element == "grpSp") return;
    if (pen != nullptr) {
      const auto p = pen->as<Oa12Pen>();
      std::fprintf(out_, "%s  line: style 0x%X (%s) width %u colour %s\n", indent.c_str(), p.penStyle,
                   penStyle(p.penStyle).c_str(), p.penWidthX, hostColourHex(p.penColor).c_str());
    }
    if (brush != nullptr) {
      const auto b = brush->as<Oa12Brush>();
      std::fprintf(out_, "%s  fill: style %u colour %s object %u transparency %u\n", indent.c_str(), b.brushStyle,
                   hostColourHex(b.brushColor).c_str(), b.brushObject, b.transparency);
      printBrushObjects(indent, shape);
    }
    printParagraphs(info, shape, indent + "  ");
    printTable(info, shape, indent + "  ");
    dumpChart(info, shape, context_, host_.calls(), mark_, false, indent + "  ", out_);
  }

  // A table's rows of cells with their text, spans and merges, and the fill
  // that the host received in each cell's record.
  void printTable(const HostShapeInfo &info, const Oa12Shape &shape, const std::string &indent) {
    // The block holds a different record for each kind of shape, so the kind is tested before it
    // is read as a table.
    if (shape.shapeKind != OA12_KIND_TABLE || shape.kindBlock == 0) return;
    const auto *table = static_cast<const Oa12Table *>(SYSNativeLock(shape.kindBlock));
    if (table == nullptr) return;
    // The cell records are collected in the order received, to be paired by position with the
    // cells of the table.
    std::vector<Oa12TableCellRecord> records;
    for (size_t i = mark_; i < end(); ++i)
      if (host_.calls()[i].is(HOST_SLOT(HostBeginTableCell)))
        records.push_back(host_.calls()[i].as<Oa12TableCellRecord>());
    const auto *rows = static_cast<const Oa12TableRow *>(table->rows.items);
    std::string json;
    // Counts cells across rows: with rows of 3 cells, the first cell of the second row is number
    // 3. It advances for cells in the JSON listing too.
    size_t at = 0;
    for (uint32_t r = 0; rows != nullptr && r < table->rows.count; ++r) {
      const auto *cells = static_cast<const Oa12TableCell *>(rows[r].cells.items);
      const uint32_t count = cells != nullptr ? rows[r].cells.count : 0;
      // Builds the rows as nested arrays without the outer brackets, which the final print adds: a
      // row of a and b, then one of c, becomes ["a","b"],["c"].
      json += r == 0 ? "[" : ",[";
      if (!json_) std::fprintf(out_, "%srow %u\n", indent.c_str(), r + 1);
      for (uint32_t c = 0; c < count; ++c, ++at) {
        const std::string text = bodyText(cells[c].cellText);
        json += (c == 0 ? "" : ",") + hostJsonQuoted(text);
        if (json_) continue;
        const Oa12TableCell &cell = cells[c];
        std::fprintf(out_, "%s  cell %s", indent.c_str(), hostJsonQuoted(text).c_str());
        // A span of 1 is a plain cell and is left out; the merge flags mark cells that another one
        // covers.
        if (cell.gridSpan > 1) std::fprintf(out_, " gridSpan %d", cell.gridSpan);
        if (cell.rowSpan > 1) std::fprintf(out_, " rowSpan %d", cell.rowSpan);
        if (cell.cellFlags & OA12_CELL_HMERGE) std::fprintf(out_, " hMerge");
        if (cell.cellFlags & OA12_CELL_VMERGE) std::fprintf(out_, " vMerge");
        // The size test covers a table for which the host received fewer cell records than the
        // table has cells.
        if (at < records.size() && records[at].opaqueFill)
          std::fprintf(out_, " fill %s", hostColourHex(records[at].fillColor).c_str());
        std::fprintf(out_, "\n");
      }
      json += "]";
    }
    // The rows and cells are reached through the locked table, so the unlock waits until the loop
    // is done; the JSON text is a copy by then.
    SYSNativeUnlock(shape.kindBlock);
    if (json_) {
      std::fprintf(out_, "{\"type\":\"table\",\"part\":%s,\"shape\":%u,\"rows\":[%s]}\n",
                   hostJsonQuoted(info.part).c_str(), shape.shapeId, json.c_str());
    }
  }

  // The text of a body: its paragraphs joined by line feeds.
  static std::string bodyText(const Oa12TextData &body) {
    const auto *para = static_cast<const Oa12Para *>(body.paragraphs.items);
    std::string text;
    for (uint32_t i = 0; para != nullptr && i < body.paragraphs.count; ++i) {
      // The line feed goes before each paragraph but the first, so an empty paragraph still
      // counts: "a" and an empty one give "a" and a line feed.
      if (i > 0) text += "\n";
      const auto *runs = static_cast<const Oa12Run *>(para[i].runs.items);
      for (uint32_t r = 0; runs != nullptr && r < para[i].runs.count; ++r) text += runText(runs[r]);
    }
    return text;
  }

  // One line per paragraph the host received for the shape, and in the text
  // listing one line per run with what the host was told for it.
  void printParagraphs(const HostShapeInfo &info, const Oa12Shape &shape, const std::string &indent) {
    // The text comes from the calls in the shape's range and not from its record alone, so a shape
    // with no calls lists no paragraphs.
    for (const ReceivedParagraph &para : receivedParagraphs(host_.calls(), mark_, end(), shape)) {
      if (json_) {
        // The JSON line has no field for a missing paragraph break, so such text is listed in the
        // plain form only.
        if (!para.ended) continue;
        std::fprintf(out_, "{\"type\":\"paragraph\",\"part\":%s,\"shape\":%u,\"text\":%s}\n",
                     hostJsonQuoted(info.part).c_str(), shape.shapeId, hostJsonQuoted(para.text).c_str());
        continue;
      }
      std::fprintf(out_, "%sparagraph %s%s\n", indent.c_str(), hostJsonQuoted(para.text).c_str(),
                   para.ended ? "" : " (no paragraph break followed)");
      for (const ReceivedRun &run : para.runs) {
        std::fprintf(out_, "%s  run %s", indent.c_str(), hostJsonQuoted(run.text).c_str());
        if (!run.field.empty()) std::fprintf(out_, " field %s", run.field.c_str());
        // Zero means that no size was told for the run, as it does for the font below.
        if (run.size != 0) std::fprintf(out_, " size %u", run.size);
        if (run.bold) std::fprintf(out_, " bold");
        if (run.italic) std::fprintf(out_, " italic");
        if (run.underline) std::fprintf(out_, " underline");
        if (run.font != 0) std::fprintf(out_, " font %u", run.font);
        if (run.colour) std::fprintf(out_, " colour %s", hostColourHex(*run.colour).c_str());
        if (run.link) std::fprintf(out_, " link %s", hostJsonQuoted(run.target).c_str());
        std::fprintf(out_, "\n");
      }
    }
  }

  static std::string runText(const Oa12Run &run) {
    // A break inside a paragraph becomes a line feed, the same character that bodyText puts
    // between paragraphs.
    if (run.runKind == OA12_RUN_BREAK) return "\n";
    return run.runText.text != nullptr ? hostUtf8(run.runText.text, run.runText.textLength) : std::string();
  }

  void printAdjust(const std::string &indent, const Oa12Shape &shape) {
    if (shape.adjustList.count == 0) return;
    std::fprintf(out_, "%s  adjust:", indent.c_str());
    const auto *av = static_cast<const Oa12AV *>(shape.adjustList.items);
    for (uint32_t i = 0; i < shape.adjustList.count; ++i) {
      static const char *const kNames[] = {"?", "adj", "adj1", "adj2", "adj3", "adj4", "adj5", "adj6", "adj7", "adj8"};
      // Index 1 is the plain "adj" and 2 to 9 are "adj1" to "adj8", so the number in the name is
      // one less than the index. Higher indexes print "?".
      std::fprintf(out_, " %s=%d", av[i].index <= 9 ? kNames[av[i].index] : "?", av[i].value);
    }
    std::fprintf(out_, "\n");
  }

  // The calls of the shape being listed: from mark_ to end().
  size_t end() const { return end_ < host_.calls().size() ? end_ : host_.calls().size(); }

  HostRecorder &host_;
  Oa12Context *context_;
  // The package's parts by where their data starts, made when a picture is first named.
  const std::map<int64_t, std::string> &partsByDataStart() {
    // A flag is used and not a test for an empty map, so that a package that yields no parts is
    // not searched again for each picture.
    if (!partsKnown_) parts_ = HostPartsByDataStart(root_), partsKnown_ = true;
    return parts_;
  }

  PKGPart *root_;
  std::map<int64_t, std::string> parts_;
  bool partsKnown_ = false;
  bool json_;
  bool keepCalls_;
  FILE *out_;
  std::string part_;
  size_t mark_ = 0;
  // Narrowed for a diagram and for the shapes of its drawing; printShape sets it back to SIZE_MAX.
  size_t end_ = SIZE_MAX;
  size_t fontsAt_ = 0;
  size_t vmlMark_ = 0;
  // Together with brushAt_ the half-open range of calls between the pen and the brush, valid for
  // the shape last given to received().
  size_t objectsFrom_ = 0;
  size_t brushAt_ = 0;
  // The context's flag as shapeRead found it, kept until shapeDone puts it back.
  uint16_t objectFlag_ = 0;
};

}  // namespace

int dumpShapes(PKGPart *root, HostRecorder &host, bool json, bool keepCalls, FILE *out) {
  // The context is zeroed before Oa12InitFunc fills it, and it outlives the Dumper's work because
  // both live in this function.
  Oa12Context context{};
  int16_t status = Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2());
  // A failed set-up ends here with the library's status, before anything has been printed and
  // without a call to Oa12DeInit.
  if (status != 0) return status;
  Dumper dumper(host, &context, root, json, keepCalls, out);
  // The listing is printed from inside this call, through the Dumper's callbacks.
  status = HostDrivePackage(root, &context, &dumper);
  // Runs whether or not the drive succeeded, and the drive's status is the one returned.
  Oa12DeInit(&context);
  return status;
}
