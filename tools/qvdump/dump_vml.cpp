#include "dump_vml.h"

#include <string>

#include "host_driver_text.h"

namespace {

std::string quotedOrNull(bool given, const std::string &text) {
  return given ? hostJsonQuoted(text) : "null";
}

}  // namespace

void dumpVmlShape(const HostVmlShape &shape, bool json, FILE *out) {
  std::string anchor;
  for (int i = 0; shape.anchored && i < 8; ++i) anchor += (i ? "," : "") + std::to_string(shape.anchor[i]);
  if (json) {
    std::fprintf(
        out, "{\"type\":\"vml-shape\",\"part\":%s,\"index\":%u,\"id\":%s,\"spid\":%s,\"element\":%s,\"anchor\":%s}\n",
        hostJsonQuoted(shape.part).c_str(), shape.index, quotedOrNull(shape.hasId, shape.id).c_str(),
        quotedOrNull(shape.hasSpid, shape.spid).c_str(), hostJsonQuoted(shape.element).c_str(),
        shape.anchored ? ("[" + anchor + "]").c_str() : "null");
    return;
  }
  std::fprintf(out, "  vml-shape %u (%s) in %s id %s spid %s", shape.index, shape.element.c_str(), shape.part.c_str(),
               quotedOrNull(shape.hasId, shape.id).c_str(), quotedOrNull(shape.hasSpid, shape.spid).c_str());
  if (shape.anchored) std::fprintf(out, " anchor %s", anchor.c_str());
  std::fprintf(out, "\n");
}
