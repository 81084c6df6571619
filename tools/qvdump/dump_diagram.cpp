/*
 * Finds, in the flat list of calls that a diagram shape's output made, the range that belongs to
 * each shape of its cached drawing. drawingCalls works in stages: the drawing's frame group, the
 * end of the diagram's own calls, the pens inside the frame, then a range for each shape that is
 * not hidden. A stage that finds no firm footing returns early with the ranges still empty.
 * drawingPartName and drawingDepth work from the record and not from the calls.
 */
#include "dump_diagram.h"

#include "host_driver.h"
#include "oa12_shape.h"
#include "oa12_shape_output.h"

namespace {

constexpr uint32_t kPenProperty = 257;
constexpr uint32_t kFrameEntry = 0x4000000Cu;
constexpr size_t kFrameLength = sizeof(Oa12GroupHeader) + sizeof(Oa12GroupEntry);

bool isRecord(const HostCall &call, uint32_t number) {
  return call.is(HOST_SLOT(HostPutDrawingRecord)) && call.arg(0) == number;
}

bool isGroupRecord(const HostCall &call) {
  return isRecord(call, OA12_DR_GROUP_BEGIN) || isRecord(call, OA12_DR_GROUP_END);
}

}  // namespace

DrawingCalls drawingCalls(const std::vector<HostCall> &calls, size_t from, size_t to, const Oa12DiagramRecord &d) {
  DrawingCalls found;
  to = to < calls.size() ? to : calls.size();
  // calls.size() means "no frame found"; it also keeps the search loop going until a frame turns
  // up.
  found.frame = calls.size();
  found.shapes.assign(d.drawingShapes.count, {0, 0});
  for (size_t i = from; i < to && found.frame == calls.size(); ++i) {
    const HostCall &call = calls[i];
    if (isRecord(call, OA12_DR_GROUP_BEGIN) && call.payload.size() == kFrameLength &&
        call.word(sizeof(Oa12GroupHeader)) == kFrameEntry)
      found.frame = i;
  }
  found.own = found.frame;
  if (found.frame == calls.size()) return found;
  // The background's pen follows the diagram shape's own.
  for (size_t i = from, pen = 0; (d.flags & OA12_DIAGRAM_BACKGROUND) != 0 && i < found.frame; ++i) {
    // The counter moves on pens alone, and the second one ends the loop; with fewer than two, own
    // stays at the frame.
    if (calls[i].is(HOST_SLOT(HostPutProperty)) && calls[i].arg(0) == kPenProperty && ++pen == 2) {
      found.own = i;
      break;
    }
  }
  // Each shape's output starts with its pen; groups nest inside the frame.
  size_t end = found.frame + 1;
  std::vector<size_t> pens;
  // Depth starts at 1 because the frame's own begin record lies just before this range, so the
  // loop stops on the end record that matches it.
  for (int depth = 1; end < to; ++end) {
    if (isRecord(calls[end], OA12_DR_GROUP_BEGIN)) ++depth;
    if (isRecord(calls[end], OA12_DR_GROUP_END) && --depth == 0) break;
    if (calls[end].is(HOST_SLOT(HostPutProperty)) && calls[end].arg(0) == kPenProperty) pens.push_back(end);
  }
  const auto *shapes = static_cast<const Oa12Shape *>(d.drawingShapes.items);
  std::vector<uint32_t> shown;
  for (uint32_t i = 0; shapes != nullptr && i < d.drawingShapes.count; ++i)
    if ((shapes[i].shapeFlags & OA12_SHAPE_HIDDEN) == 0) shown.push_back(i);
  // Pens and shown shapes are paired by position, so with 2 pens for 3 shapes no pair could be
  // trusted and the ranges stay empty.
  if (pens.size() != shown.size()) return found;
  // A shape's hyperlink opens before its pen, from the string of its target.
  std::vector<size_t> begins = pens;
  for (size_t k = 0; k < shown.size(); ++k) {
    if (!oa12ShapeSendsHyperlink(shapes[shown[k]])) continue;
    const size_t floor = k > 0 ? pens[k - 1] : found.frame;
    for (size_t i = pens[k]; i > floor; --i) {
      if (calls[i - 1].is(HOST_SLOT(HostAddString))) {
        begins[k] = i - 1;
        break;
      }
    }
  }
  for (size_t k = 0; k < shown.size(); ++k) {
    // Group records before the next shape are cut off: begins at 10 and 20 with a group begin at
    // 19 give {10, 19}.
    size_t last = k + 1 < shown.size() ? begins[k + 1] : end;
    while (last > begins[k] && isGroupRecord(calls[last - 1])) --last;
    found.shapes[shown[k]] = {begins[k], last};
  }
  return found;
}

std::string drawingPartName(const Oa12DiagramRecord &d, PKGPart *owner) {
  PKGPart *part = nullptr;
  if (owner == nullptr || PKGOpenFileByRelId(&part, d.drawingRelId, owner) != 0) return "?";
  const std::string name = HostPartName(part);
  PKGCloseFile(part);
  return name;
}

int drawingDepth(const Oa12DiagramRecord &d, uint32_t index) {
  const auto *shapes = static_cast<const Oa12Shape *>(d.drawingShapes.items);
  const auto *groups = static_cast<const Oa12Group *>(d.drawingGroups.items);
  if (shapes == nullptr || groups == nullptr || index >= d.drawingShapes.count) return 0;
  int depth = 0;
  // A shape's group is the index its record keeps; group 0 is the tree's.
  for (int64_t g = shapes[index].twipsFlag; g > 0 && g < d.drawingGroups.count; g = groups[g].parent) ++depth;
  return depth;
}
