// Reading a cached VML shape.
#include "vml_internal.h"

extern "C" int16_t VMLFileReadDrawing(VMLHandle *handle, uint32_t shapeIndex, uint16_t drawing, VMLForeignCallback,
                                      uint64_t, uint16_t *done) {
  if (done) *done = 1;
  VMLState *s = VMLStateOf(handle);
  if (!s || !done || shapeIndex == VML_NO_SHAPE || !VMLSelectDrawing(s, drawing)) return kVmlBadArgument;
  if (!VMLCurrentShapeRec(s, shapeIndex)) return kVmlBadArgument;
  // Without the element readers a cached shape reads as complete and sends nothing.
  return 0;
}
