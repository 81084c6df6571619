// The package driver of the reference host: walks a package the way a host
// program does and hands each DrawingML element to the library's parsers, then
// outputs every shape with Oa12OutputShape. What it meets goes to an observer.
#ifndef QV_HOST_DRIVER_H
#define QV_HOST_DRIVER_H

#include <cstdint>
#include <map>
#include <string>

#include "oa12_context.h"
#include "pkg.h"

// Where a shape stands in its part.
struct HostShapeInfo {
  std::string part;     // "/ppt/slides/slide1.xml"
  std::string element;  // the host element: "sp", "cxnSp", "pic", "graphicFrame" or "grpSp"
  int depth = 0;        // 0 for the shapes of the tree itself, 1 inside one group, ...
  int16_t status = 0;   // the first failing parser status inside the shape, 0 when all read
};

struct HostVmlShape;  // host_driver_vml.h

class HostDriverObserver {
 public:
  virtual ~HostDriverObserver() = default;
  // A part whose shapes follow.
  virtual void part(const std::string & /*name*/) {}
  // A shape read and about to be output; for a group, before its children.
  virtual void shapeRead(const HostShapeInfo & /*info*/, const Oa12Shape & /*shape*/) {}
  // The shape's output is over (a group is not output; it ends after its children).
  virtual void shapeDone(const HostShapeInfo & /*info*/, const Oa12Shape & /*shape*/) {}
  // A VML shape cached that the driver reads next: what the host receives up
  // to the following vmlShape is its.
  virtual void vmlShapeStart(const HostVmlShape & /*shape*/) {}
  // A VML shape cached, in document order within its drawing (after its
  // read, when the driver read it).
  virtual void vmlShape(const HostVmlShape & /*shape*/) {}
  // Something the driver could not read; the walk goes on where it can.
  virtual void problem(const std::string & /*part*/, const std::string & /*what*/, int16_t /*status*/) {}
};

// The host's own tag map of the presentation namespace (group 0x80000): its
// non-visual, shape-property, transform and text-body elements carry the
// library's shared ids, the others ids of the host's own.
int16_t HostAddPresentationTagMaps(UTXMLReader *reader);

// Walks the shape tree (p:spTree) of the slide XML that `reader` reads, with
// the library's and the host's tag maps registered, as the part `part`.
// 0, or the reader status that stopped the walk.
int16_t HostWalkShapeTree(UTXMLReader *reader, Oa12Context *context, HostDriverObserver *observer,
                          const std::string &part);

// The same map for the spreadsheet-drawing namespace, whose shape elements
// carry the names of the presentation ones; its anchors and xdr:wsDr too.
int16_t HostAddSpreadsheetDrawingTagMaps(UTXMLReader *reader);

// Tells the observer of a shape that has been read, outputs it until done and
// destroys it.
void HostOutputShape(const HostShapeInfo &info, Oa12Shape *shape, Oa12Context *context, HostDriverObserver *observer);

// "/" and the part's name in the package, "?" when it cannot be told.
std::string HostPartName(PKGPart *part);

// The names of the package's parts ("/ppt/media/image1.png") by the offset in
// the package stream where their entry's data starts: the start of the byte
// range that locates a picture. Built once from the archive's entry list, for
// every range of the package (host_driver_parts.cpp).
std::map<int64_t, std::string> HostPartsByDataStart(PKGPart *root);

// Opens the package's main part, the target of the root's officeDocument
// relationship; 0, or the status of PKGOpenFileByType.
int16_t HostOpenMainPart(PKGPart *root, PKGPart **main);

// UTXMLInit over bytes held in memory (which must outlive the reader's set-up).
int16_t HostInitReaderOn(UTXMLReader *reader, const std::string &bytes);

// The package's main part, opened once for the drivers that HostDrivePackage
// tries in turn, with its bytes once read whole: the root element is told
// from them, and the drivers parse them rather than inflate the part again.
class HostMainPart {
 public:
  static constexpr uint64_t kHeldWhole = 65536;
  explicit HostMainPart(PKGPart *root) : status_(HostOpenMainPart(root, &part_)) {}
  ~HostMainPart() { PKGCloseFile(part_); }
  HostMainPart(const HostMainPart &) = delete;
  HostMainPart &operator=(const HostMainPart &) = delete;
  // 0, or what opening the part answered.
  int16_t status() const { return status_; }
  PKGPart *part() const { return part_; }
  // The part's bytes, read the first time; null when it is not open, is of
  // more than kHeldWhole bytes (it is then not read), or its stream cannot be
  // read to its end.
  const std::string *Bytes();
  bool Read() const { return read_; }
  // UTXMLInit on the part: over its bytes when they have been read, else
  // over its stream.
  int16_t InitReader(UTXMLReader *reader);

 private:
  PKGPart *part_ = nullptr;
  int16_t status_;
  bool read_ = false, whole_ = false;
  std::string bytes_;
};

// Makes the theme that `owner` relates to current, reading it the first time.
int16_t HostUseTheme(PKGPart *owner, Oa12Context *context);

struct HostSheetGrid;
// Walks the shape tree (p:spTree or xdr:wsDr) of one drawing part with the
// package part named on the context, telling the observer of the part first.
// The graphic frames of a sheet drawing are placed by their anchors, measured
// on `grid` (host_driver_chart.h).
void HostWalkDrawing(PKGPart *part, Oa12Context *context, HostDriverObserver *observer,
                     const HostSheetGrid *grid = nullptr);

// Walks the presentation of `root`: its slides in order, each slide's shape
// tree with its groups. `context` is initialised by the caller (Oa12InitFunc).
// 0, or the status that stopped the walk (a package without a presentation
// part gives PKG_E_NOT_FOUND).
int16_t HostDrivePresentation(PKGPart *root, Oa12Context *context, HostDriverObserver *observer);
int16_t HostDrivePresentation(HostMainPart *main, Oa12Context *context, HostDriverObserver *observer);

// Walks the drawings of every sheet and chart sheet of the workbook of `root`
// (host_driver_xlsx.cpp); PKG_E_NOT_FOUND without a workbook.
int16_t HostDriveWorkbook(PKGPart *root, Oa12Context *context, HostDriverObserver *observer);
int16_t HostDriveWorkbook(HostMainPart *main, Oa12Context *context, HostDriverObserver *observer);

// Walks the drawings (wp:inline, wp:anchor) of the document of `root` and of
// its headers, footers, footnotes and endnotes (host_driver_docx.cpp);
// PKG_E_NOT_FOUND without a document.
int16_t HostDriveDocument(PKGPart *root, Oa12Context *context, HostDriverObserver *observer);
int16_t HostDriveDocument(HostMainPart *main, Oa12Context *context, HostDriverObserver *observer);

// Walks the package of `root` with the driver its main part's root element
// calls for: presentation, workbook or document (host_driver_package.cpp).
// PKG_E_NOT_FOUND when it is none of them.
int16_t HostDrivePackage(PKGPart *root, Oa12Context *context, HostDriverObserver *observer);

#endif
