#include <cstring>

#include "o12.h"
#include "oa12_diagram.h"
#include "oa12_shape.h"

// A diagram goes out as the shapes of its cached drawing, each a nested
// output that starts from an idle state and leaves the caller's state as it
// was.
extern "C" int16_t Oa12OutputDiagram(Oa12DiagramRecord *d, Oa12Context *c, HostFunctionTable *) {
  auto *shapes = static_cast<Oa12Shape *>(d->drawingShapes.items);
  for (uint32_t i = 0; shapes && i < d->drawingShapes.count; ++i) {
    const uint16_t state = c->outputState;
    c->outputState = OA12_OUTPUT_IDLE;
    Oa12OutputShape(nullptr, &shapes[i], c);
    c->outputState = state;
  }
  return 0;
}

// Without the diagram's own reader the record stays empty: the frame outputs
// no drawing.
extern "C" int16_t Oa12ParseDiagram(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  std::memset(d, 0, sizeof *d);
  return O12SkipTag(reader, &c->tagStack);
}

extern "C" void Oa12DestroyDiagram(Oa12DiagramRecord *d) {
  Oa12DestroyShapeList(&d->drawingShapes);
  Oa12DestroyGroupList(&d->drawingGroups);
}
