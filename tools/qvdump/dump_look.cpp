/*
 * Turns the recorded pen and brush calls into the text that the shape listings share.
 */
#include "dump_look.h"

#include "oa12_shape_output.h"

std::string hostColourHex(uint32_t bgr) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  // Red is the lowest byte and comes first: 0x00332211 gives "#112233".
  for (const uint32_t byte : {bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF}) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

void printPenBrushJson(const HostCall *pen, const HostCall *brush, FILE *out) {
  // Each field brings its own leading comma, so the caller must already have written a field of
  // the object.
  if (pen != nullptr) {
    const auto p = pen->as<Oa12Pen>();
    std::fprintf(out, ",\"pen\":{\"style\":%u,\"width\":%u,\"colour\":\"%s\"}", p.penStyle, p.penWidthX,
                 hostColourHex(p.penColor).c_str());
  }
  if (brush != nullptr) {
    const auto b = brush->as<Oa12Brush>();
    std::fprintf(out, ",\"brush\":{\"style\":%u,\"colour\":\"%s\",\"object\":%u,\"transparency\":%u}", b.brushStyle,
                 hostColourHex(b.brushColor).c_str(), b.brushObject, b.transparency);
  }
}
