// Any bytes as a slide: the shape tree walked by the package driver, every
// shape element handed to the library's parsers and output on the recording
// host, then destroyed.
#include <cstddef>
#include <cstdint>

#include "host_driver.h"
#include "host_recorder.h"
#include "oa12_tagmaps.h"
#include "runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HostRecorder host;
  host.setCallLimit(64);
  Oa12Context context{};
  if (Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()) != 0) return 0;
  const IOMEMORYSPEC spec = {data, size, "slide.xml"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) == 0) {
    UTXMLReader reader{};
    if (UTXMLInit(&reader, stream) == 0 && Oa12AddTagMaps(&reader) == 0 && HostAddPresentationTagMaps(&reader) == 0) {
      HostDriverObserver observer;
      HostWalkShapeTree(&reader, &context, &observer, "/ppt/slides/slide1.xml");
    }
    UTXMLDeInit(&reader);
    stream->close(stream);
  }
  Oa12DeInit(&context);
  return 0;
}
