// Any bytes as the content of a DrawingML text body: read into a shape's text
// body and output as its text frame to the recording host.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host_recorder.h"
#include "oa12_context.h"
#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "oa12_tagmaps.h"
#include "oa12_text.h"
#include "ut_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The wrapper declares the a and r prefixes so that the input can use them. The bytes are
  // inserted unescaped and may therefore break the markup or close the body early.
  const std::string xml =
      "<a:txBody xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
      std::string(reinterpret_cast<const char *>(data), size) + "</a:txBody>";
  IOMEMORYSPEC spec = {reinterpret_cast<const uint8_t *>(xml.data()), xml.size(), "fuzz.xml"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return 0;
  HostRecorder host;
  host.setCallLimit(64);
  Oa12Context context{};
  UTXMLReader reader{};
  if (Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()) == 0 && UTXMLInit(&reader, stream) == 0 &&
      Oa12AddTagMaps(&reader) == 0) {
    XmlTagRecord tag{};
    // The body's own start tag has to be read and pushed before Oa12ParseTXBODY, which carries on
    // from inside the element.
    if (UTXMLReadNextTag(&reader, &tag, nullptr) == UTXML_TAG && tag.elementId == kOa12TagTxBody &&
        O12TagStackPush(&tag, &context.tagStack) == 0) {
      Oa12Shape shape{};
      // DrawingML extents are in EMU, 914400 to the inch, so the frame is one inch square.
      shape.xfrm.extCx = 914400;
      shape.xfrm.extCy = 914400;
      // The flag is set only after a successful parse. A failed one still goes on to output and
      // destruction, without the flag.
      if (Oa12ParseTXBODY(&reader, &shape.textBody, 1, &context) == 0) shape.shapeFlags |= OA12_SHAPE_TEXT;
      uint16_t done = 0;
      // Output may need several calls to finish, and the limit of four ends it if done stays 0.
      for (int call = 0; call < 4 && done == 0; ++call) Oa12OutputShape(&done, &shape, &context);
      Oa12DestroyShape(&shape);
    }
  }
  UTXMLDeInit(&reader);
  Oa12DeInit(&context);
  stream->close(stream);
  return 0;
}
