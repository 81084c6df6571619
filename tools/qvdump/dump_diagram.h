// qvdump's reading of a diagram's cached drawing: which of the calls that a
// diagram shape's output made belong to each shape of its drawing, the
// drawing part's name, and how deep each shape sits in the drawing's groups.
#ifndef QV_QVDUMP_DUMP_DIAGRAM_H
#define QV_QVDUMP_DUMP_DIAGRAM_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "host_recorder.h"
#include "oa12_diagram.h"
#include "pkg.h"

struct DrawingCalls {
  // The drawing's own transform group, which places it in the diagram's
  // frame; calls.size() when the output sent no drawing.
  size_t frame = 0;
  // Where the diagram shape's own calls end: at the drawing's background, or
  // at its frame.
  size_t own = 0;
  // Per drawing shape, the calls [first, second) of its own output, without
  // the group records around it; empty for a shape that was not output.
  std::vector<std::pair<size_t, size_t>> shapes;
};

// The drawing among calls [from, to) of the diagram shape's output.
DrawingCalls drawingCalls(const std::vector<HostCall> &calls, size_t from, size_t to, const Oa12DiagramRecord &diagram);

// "/" and the drawing part's name in the package, relative to `owner`, the
// part the diagram's frame is in; "?" when it cannot be told.
std::string drawingPartName(const Oa12DiagramRecord &diagram, PKGPart *owner);

// How many dsp:grpSp hold drawing shape `index`: 0 for a shape of the tree itself.
int drawingDepth(const Oa12DiagramRecord &diagram, uint32_t index);

#endif
