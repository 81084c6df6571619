// The legacy VML drawings of a package, cached and read the way a host does:
// the VML parts that sheets and slides relate to, the w:pict and w:object
// blocks of documents, and the VML shapes that presentation OLE frames name
// with the spid of their p:oleObj. The shapes of sheets and documents are read
// to their end and finished here (check boxes and radio buttons as controls);
// those of slides are read by the OLE frames that name them. Each cached
// shape is told to the observer.
#ifndef QV_HOST_DRIVER_VML_H
#define QV_HOST_DRIVER_VML_H

#include <cstdint>
#include <map>
#include <string>

#include "host_driver.h"
#include "vml.h"

// A cached VML shape as the observer is told of it.
struct HostVmlShape {
  std::string part;  // the VML part, or the story part of a block
  uint32_t index = 0;
  bool hasId = false;
  std::string id;
  bool hasSpid = false;
  std::string spid;
  std::string element;    // the local name: "shape", "group", "rect", ...
  bool anchored = false;  // the shape's x:Anchor gave its cells
  // Left column, left offset, top row, top offset, right column, right
  // offset, bottom row, bottom offset; the offsets in pixels, as x:Anchor.
  int32_t anchor[8] = {};
  int32_t height = 0;  // of its style, in twips
  // Whether the driver read it (the host's calls for it came between the
  // observer's vmlShapeStart and vmlShape), as a control, how the read ended
  // and the status of the placeholder.
  bool read = false;
  bool control = false;
  bool done = false;
  int16_t status = 0;
  int16_t finishStatus = 0;
};

// One VML reader state for a walk of a package, torn down after the walk.
class HostVmlDrawings {
 public:
  HostVmlDrawings(Oa12Context *context, HostDriverObserver *observer, uint16_t mode);
  ~HostVmlDrawings();
  HostVmlDrawings(const HostVmlDrawings &) = delete;
  HostVmlDrawings &operator=(const HostVmlDrawings &) = delete;

  // Caches every VML part that `owner` relates to (a sheet's legacyDrawing
  // and legacyDrawingHF, a slide's legacy drawing), tells the observer of
  // their shapes (read when `read`), and links the first into the context
  // for the DrawingML frames of the owner that name VML shapes.
  void cacheRelated(PKGPart *owner, bool read);
  // Ends the link of cacheRelated.
  void unlink();

  // The VML maps and the w:pict and w:object elements, for a story reader.
  static int16_t addBlockTagMaps(UTXMLReader *reader);
  static bool isBlock(const XmlTagRecord &tag);
  // Caches the block whose start tag `reader` just read in the story part
  // `part` and reads its new shapes; the reader then delivers the block's end
  // tag again. 0 or the status of the caching.
  int16_t cacheBlock(XmlTagRecord *tag, PKGPart *part, UTXMLReader *reader, const std::string &partName);

  // Hands the p:oleObj elements of presentation OLE frames to this state
  // through the context's callback: their spid finds the VML shape that the
  // frame is drawn as. A context with a callback of its own keeps it.
  void takeOleObjects();

 private:
  static uint16_t graphicData(uint32_t opcode, void *buffer, void *request);
  // Tells the observer of the drawing's shapes from `from` on, looked at in
  // their saved positions with `reader` (which is left where it was), and
  // reads each when `read`.
  void listShapes(uint16_t drawing, uint32_t from, UTXMLReader *reader, const std::string &part, bool read);
  // Reads one cached shape to its end (a pause the host asks for is taken
  // up again at once) and finishes it, or processes it as a control.
  void readShape(uint16_t drawing, UTXMLReader *reader, HostVmlShape *shape);

  Oa12Context *context_;
  HostDriverObserver *observer_;
  VMLHandle handle_{};
  VMLProcessInfo info_{};
  int16_t status_;
  std::map<uint16_t, uint32_t> listed_;  // shapes told so far, by drawing
  bool tookCallback_ = false;
};

#endif
