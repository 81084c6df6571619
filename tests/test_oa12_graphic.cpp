// Graphic frames through the real reader: the graphicData uris and the kind
// blocks they allow, markup-compatibility alternate content, elements handed
// to the host, pictures and media references in a package.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oa12_chart.h"
#include "oa12_context.h"
#include "oa12_diagram.h"
#include "oa12_fill.h"
#include "oa12_frame.h"
#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "pkg.h"
#include "support_drawingml.h"
#include "support_vml.h"
#include "support_wide.h"
#include "support_zip.h"
#include "ut_mem.h"
#include "vml.h"

namespace {

// Feeds small DrawingML fragments to Oa12ParseGRAPHIC and checks what lands in the shape: its
// kind, kind block, name and picture fill. Graphic wraps content in a graphicData element; Frame
// puts that inside a p:graphicFrame, maps the host's elements into the reader and registers
// Callback, which logs into the Frame's own Seen. A test builds a Frame, sets context options such
// as the VML handle or the package file, and only then parses. The PackageFrame tests add a real
// slide part, so that relationship ids resolve to byte ranges or external targets.
constexpr uint32_t kHostGroup = 0x80000;
// Frame passes the length of this table as a literal 2, so a new entry here needs that number
// changed too.
const XmlTagMapEntry kHostTags[] = {{1, 0, "graphicFrame"}, {2, 0, "oleObj"}};

// Begins with a space because Frame appends it straight to the element name.
const char kNamespaces[] =
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:com=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

std::string Uri(const std::string &path) {
  return "http://schemas.openxmlformats.org" + path;
}

// The name reaches the shape only if the content was read, so the tests use it to tell content
// that was read from content that was skipped.
std::string Picture(const char *name) {
  return std::string("<pic:pic><pic:nvPicPr><pic:cNvPr id=\"4\" name=\"") + name +
         "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:spPr/></pic:pic>";
}

// What the host's callback saw: the id attribute of each element handed over.
struct Seen {
  std::vector<std::u16string> ids;
  // Returned as the callback's result; a value other than 0 ends the parse and becomes its status,
  // as the tests with 7 show.
  uint16_t reply = 0;
  bool skip = true;  // read the element to its end
  // Taken during the call, because the parse puts the previous current shape back before it
  // returns.
  Oa12Shape *current = nullptr;
};

// Finds its log through the context's callbackData, which Frame sets to the address of its seen
// member. The request carries both the context and the reader, so no global state is needed.
uint16_t Callback(uint32_t opcode, void *buffer, void *request) {
  auto *r = static_cast<Oa12GraphicDataRequest *>(request);
  auto *c = static_cast<Oa12Context *>(r->context);
  auto *seen = reinterpret_cast<Seen *>(c->callbackData);
  EXPECT_EQ(opcode, OA12_CALLBACK_GRAPHIC_DATA);
  EXPECT_EQ(buffer, nullptr);
  seen->current = Oa12GetCurrentShape(c);
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  const auto reader = static_cast<UTXMLReader *>(r->reader);
  // The reported length counts one unit more than the text, so id "1" arrives with length 2 and
  // one is taken off. An element without the attribute is logged as a question mark, which still
  // shows that the call took place.
  seen->ids.push_back(UTXMLGetAttribute(reader, kHostGroup, "id", &value, &length) == 0 ? U16(value, length - 1)
                                                                                        : u"?");
  // The context's tag stack goes along with the reader so that both stay at the same depth after
  // the skip.
  if (seen->skip) O12SkipTag(reader, &c->tagStack);
  return seen->reply;
}

struct Frame {
  explicit Frame(const std::string &graphic, bool callback = true)
      : doc("<p:graphicFrame" + std::string(kNamespaces) + ">" + graphic + "</p:graphicFrame>") {
    // The map is added before anything is parsed, so that the p elements are recognised as the
    // host's.
    EXPECT_EQ(UTXMLAddTagMap(doc.reader(), "http://schemas.openxmlformats.org/presentationml/2006/main", 0x50000,
                             kHostGroup, kHostTags, 2),
              0);
    // The context keeps the address of this object's member, so a Frame has to stay where it was
    // built until its parse is over.
    if (callback) Oa12SetCallback(Callback, reinterpret_cast<uintptr_t>(&seen), doc.context());
  }
  // Also runs after failed parses and for shapes that were never filled, so the release must
  // accept zero handles. The body runs before any member is torn down, so the document and its
  // context still exist at this point.
  ~Frame() { Oa12DestroyShape(&shape); }
  int16_t parse() {
    // Here -1 means that the fragment holds no a:graphic; it is none of the statuses the tests
    // expect from the parser.
    if (!doc.enter(kOa12TagGraphic)) return -1;
    const int32_t depth = doc.depth();
    const int16_t status = Oa12ParseGRAPHIC(doc.reader(), &shape, doc.context());
    if (status == 0) {
      // The depth was taken with a:graphic open, so after a success the reader must be one level
      // up, past the end tag. After an error the reader's position is not checked.
      EXPECT_EQ(doc.depth(), depth - 1) << "a:graphic not consumed";
    }
    return status;
  }
  std::u16string name() {
    // A zero handle means that no name was stored and reads as empty, so tests can compare with an
    // empty string whether or not a name arrived.
    if (shape.nameHandle == 0) return u"";
    const auto *units = static_cast<const uint16_t *>(SYSNativeLock(shape.nameHandle));
    // Copied into a string while the handle is locked, since the pointer is not to be used after
    // the unlock.
    std::u16string out = U16(units, shape.nameLength);
    SYSNativeUnlock(shape.nameHandle);
    return out;
  }

  Seen seen;
  DrawingMLDoc doc;
  Oa12Shape shape{};
};

std::string Graphic(const std::string &dataAttributes, const std::string &content) {
  return "<a:graphic><a:graphicData " + dataAttributes + ">" + content + "</a:graphicData></a:graphic>";
}

// Each case holds the same named picture, so the name shows whether the content was read. The
// chart is the one kind that gets its block from the uri alone; the others have none here, as a
// picture gives them nothing to make it from.
TEST(GraphicData, UriDecidesKindAndWhetherContentIsRead) {
  const struct {
    std::string attributes;
    uint32_t kind;
    bool read;
  } cases[] = {
      {"uri=\"" + Uri("/drawingml/2006/table") + "\"", OA12_KIND_TABLE, true},
      {"uri=\"" + Uri("/drawingml/2006/3/table") + "\"", OA12_KIND_TABLE, true},
      {"uri=\"" + Uri("/drawingml/2006/chart") + "\"", OA12_KIND_CHART, true},
      {"uri=\"" + Uri("/drawingml/2006/3/chart") + "\"", OA12_KIND_CHART, true},
      {"uri=\"" + Uri("/drawingml/2006/diagram") + "\"", OA12_KIND_DIAGRAM, true},
      {"uri=\"" + Uri("/presentationml/2006/ole") + "\"", OA12_KIND_OLE, true},
      {"uri=\"" + Uri("/presentationml/2006/3/ole") + "\"", OA12_KIND_OLE, true},
      {"uri=\"" + Uri("/officeDocument/2006/relationships/oleObject") + "\"", OA12_KIND_OLE, true},
      {"uri=\"" + Uri("/drawingml/2006/compatibility") + "\"", OA12_KIND_OLE, true},
      {"uri=\"" + Uri("/drawingml/2006/picture") + "\"", OA12_KIND_NONE, true},
      {"", OA12_KIND_NONE, true},
      {"uri=\"" + Uri("/drawingml/2006/picture/") + "\"", OA12_KIND_NONE, false},
      {"uri=\"http://purl.oclc.org/ooxml/drawingml/chart\"", OA12_KIND_NONE, false},
  };
  for (const auto &c : cases) {
    Frame f(Graphic(c.attributes, Picture("Pic")));
    ASSERT_EQ(f.parse(), 0) << c.attributes;
    EXPECT_EQ(f.shape.shapeKind, c.kind) << c.attributes;
    // An unknown uri is not an error: one slash added to the picture uri gives status 0, kind none
    // and an empty name. A missing uri, in contrast, still lets the content be read.
    EXPECT_EQ(f.name(), c.read ? u"Pic" : u"") << c.attributes;
    EXPECT_EQ(f.shape.kindBlock != 0, c.kind == OA12_KIND_CHART) << c.attributes;
  }
}

// A block is made only for the kind the uri decided, and only once: a
// chart's record is never replaced by a table, diagram or legacy drawing.
TEST(GraphicData, KindBlocksMatchTheirKind) {
  HostRecorder vmlHost;
  VmlPackage drawing(vmlPart("<v:shape o:spid=\"_x0000_s1\"/>"));
  VmlSession vml(vmlHost);
  uint16_t index = VML_NO_DRAWING;
  // Cached so that the id in the legacyDrawing case names a shape that exists; the chart's record
  // has to survive even then.
  ASSERT_EQ(drawing.cache(vml.handle(), &index), 0);
  const std::string chart = "uri=\"" + Uri("/drawingml/2006/chart") + "\"";
  for (const char *content : {"<a:tbl/>", "<dgm:relIds/>", "<com:legacyDrawing spid=\"_x0000_s1\"/>"}) {
    Frame f(Graphic(chart, content));
    Oa12SetVmlInfo(vml.handle(), 0, f.doc.context());
    ASSERT_EQ(f.parse(), 0) << content;
    EXPECT_EQ(f.shape.shapeKind, OA12_KIND_CHART);
    auto *record = static_cast<Oa12ChartRecord *>(SYSNativeLock(f.shape.kindBlock));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->chartPartSlot, -1) << content;  // as Oa12ChartCreate made it
    SYSNativeUnlock(f.shape.kindBlock);
  }
  // A diagram that names no part has nothing to output: the frame's read
  // ends with the diagram's status, its block made once (a second relIds
  // with parts is in the diagram suite).
  Frame twice(Graphic("uri=\"" + Uri("/drawingml/2006/diagram") + "\"", "<dgm:relIds/><dgm:relIds/>"));
  EXPECT_EQ(twice.parse(), 9);
  EXPECT_EQ(twice.shape.shapeKind, OA12_KIND_DIAGRAM);
  EXPECT_NE(twice.shape.kindBlock, 0u);
}

// Goes through four states: no VML handle, a handle with nothing cached, a cached drawing without
// the shape, and a match. Only the match makes a block. The first state passes with status 0,
// while the two failed lookups return different statuses, 15 and 25.
TEST(GraphicData, LegacyDrawingIsLookedUpOnlyWithAVmlHandle) {
  const std::string ole = "uri=\"" + Uri("/presentationml/2006/ole") + "\"";
  Frame without(Graphic(ole, "<com:legacyDrawing spid=\"_x0000_s1\"/>"));
  EXPECT_EQ(without.parse(), 0);
  EXPECT_EQ(without.shape.kindBlock, 0u);

  HostRecorder vmlHost;
  VmlPackage part(vmlPart("<v:shape id=\"other\"/><v:shape id=\"shape2\" o:spid=\"_x0000_s1\"/>"));
  VmlSession vml(vmlHost);
  Frame before(Graphic(ole, "<com:legacyDrawing spid=\"_x0000_s1\"/>"));
  Oa12SetVmlInfo(vml.handle(), 0, before.doc.context());
  EXPECT_EQ(before.parse(), 15);  // no drawing is cached yet
  EXPECT_EQ(before.shape.kindBlock, 0u);

  uint16_t drawing = VML_NO_DRAWING;
  // Has to come after the parse above, which depends on the cache being empty.
  ASSERT_EQ(part.cache(vml.handle(), &drawing), 0);
  Frame unknown(Graphic(ole, "<com:legacyDrawing spid=\"_x0000_s9\"/>"));
  Oa12SetVmlInfo(vml.handle(), drawing, unknown.doc.context());
  EXPECT_EQ(unknown.parse(), 25);  // the drawing holds no such shape
  EXPECT_EQ(unknown.shape.shapeKind, OA12_KIND_OLE);
  EXPECT_EQ(unknown.shape.kindBlock, 0u);

  Frame known(Graphic(ole, "<com:legacyDrawing spid=\"_x0000_s1\"/>"));
  Oa12SetVmlInfo(vml.handle(), drawing, known.doc.context());
  ASSERT_EQ(known.parse(), 0);
  ASSERT_NE(known.shape.kindBlock, 0u);
  const auto *ref = static_cast<const Oa12LegacyDrawingRef *>(SYSNativeLock(known.shape.kindBlock));
  // The shape is found by its o:spid, not its id, and the index counts from 0: the shape named
  // other is 0, so the match is 1.
  EXPECT_EQ(ref->vmlShapeIndex, 1u);
  EXPECT_EQ(ref->vmlDrawingIndex, drawing);
  SYSNativeUnlock(known.shape.kindBlock);
}

TEST(GraphicData, HostElementsGoToTheCallback) {
  const std::string ole = "uri=\"" + Uri("/presentationml/2006/ole") + "\"";
  Frame f(Graphic(ole, "<p:oleObj id=\"1\"/>"));
  Oa12Shape other{};
  // A second shape is made current beforehand, so that restoring the old value can be told from
  // resetting it to null.
  Oa12SetCurrentShape(&other, f.doc.context());
  ASSERT_EQ(f.parse(), 0);
  EXPECT_EQ(f.seen.ids, std::vector<std::u16string>{u"1"});
  EXPECT_EQ(f.seen.current, &f.shape);
  EXPECT_EQ(Oa12GetCurrentShape(f.doc.context()), &other);  // put back, not cleared

  Frame stop(Graphic(ole, "<p:oleObj id=\"1\"/>"));
  stop.seen.reply = 7;
  EXPECT_EQ(stop.parse(), 7);

  // A host element the callback leaves unread, or one without a callback, has
  // its children read by the frame's rules.
  for (bool callback : {true, false}) {
    Frame open(Graphic(ole, "<p:oleObj id=\"1\">" + Picture("Fallback") + "</p:oleObj>"), callback);
    open.seen.skip = false;
    ASSERT_EQ(open.parse(), 0);
    EXPECT_EQ(open.name(), u"Fallback");
  }
}

// The picture uri decides no kind, so a later graphicData may still set one. Once the diagram has
// set it, the chart that follows changes nothing. The status is 0 because this diagram has no
// relIds element; an empty relIds ends the parse with 9 in KindBlocksMatchTheirKind.
TEST(GraphicData, OnlyTheFirstDataWithoutKindIsRead) {
  Frame f("<a:graphic><a:graphicData uri=\"" + Uri("/drawingml/2006/picture") + "\">" + Picture("First") +
          "</a:graphicData><a:graphicData uri=\"" + Uri("/drawingml/2006/diagram") + "\">" +
          "</a:graphicData><a:graphicData uri=\"" + Uri("/drawingml/2006/chart") + "\"/></a:graphic>");
  ASSERT_EQ(f.parse(), 0);
  EXPECT_EQ(f.shape.shapeKind, OA12_KIND_DIAGRAM);
  EXPECT_EQ(f.name(), u"First");
}

TEST(GraphicData, NestingIsMalformed) {
  // The outer element has no uri so that its content is read at all; under an unknown uri the
  // nested element would be skipped and go unnoticed.
  Frame f(Graphic("", "<a:graphicData/>"));
  EXPECT_EQ(f.parse(), 9);
}

// A kind block that cannot be made ends the parse before the frame's content.
TEST(GraphicData, KindBlocksWithoutMemory) {
  const struct {
    std::string uri, content;
    int16_t status;
  } cases[] = {
      {Uri("/drawingml/2006/chart"), Picture("Unread"), 30},
      {Uri("/drawingml/2006/diagram"), "<dgm:relIds/>", 30},
  };
  for (const auto &c : cases) {
    Frame f(Graphic("uri=\"" + c.uri + "\"", c.content));
    // The steps of parse() are written out here so that the failure can be armed after the reader
    // has reached a:graphic. Only allocations made by the parser itself then fail.
    ASSERT_TRUE(f.doc.enter(kOa12TagGraphic));
    SYSNativeTestFailFrom(SYS_NATIVE_FAIL_ALLOC, 1);
    const int16_t status = Oa12ParseGRAPHIC(f.doc.reader(), &f.shape, f.doc.context());
    // Turned off before the checks, because reading the name, reporting and building the next case
    // need memory again.
    SYSNativeTestFailNth(0, 0);
    EXPECT_EQ(status, c.status) << c.uri;
    EXPECT_EQ(f.shape.kindBlock, 0u);
    // For the chart case this shows that the picture inside was not read once the block had
    // failed.
    EXPECT_EQ(f.name(), u"");
  }
}

// The first Choice whose Requires the library reads is taken; without one,
// the Fallback. DrawingML inside the branch is not the host's and is skipped.
TEST(AlternateContent, ChoiceOrFallback) {
  const std::string ole = "uri=\"" + Uri("/presentationml/2006/ole") + "\"";
  // The prefix means nothing by itself; the namespace bound to it decides. The library does not
  // read the one bound to p14, while cx stands for the chart namespace, which it does read.
  const std::string office = " xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\"";
  const std::string chart = " xmlns:cx=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"";
  const struct {
    std::string alternate;
    std::vector<std::u16string> seen;
  } cases[] = {
      {"<mc:Choice" + office +
           " Requires=\"p14\"><p:oleObj id=\"choice\"/></mc:Choice>"
           "<mc:Fallback><p:oleObj id=\"fallback\"/></mc:Fallback>",
       {u"fallback"}},
      {"<mc:Choice" + chart +
           " Requires=\"cx\"><p:oleObj id=\"choice\"/><a:tbl/></mc:Choice>"
           "<mc:Fallback><p:oleObj id=\"fallback\"/></mc:Fallback>",
       {u"choice"}},
      {"<mc:Choice" + office +
           " Requires=\"p14\"><p:oleObj id=\"first\"/></mc:Choice>"
           "<mc:Choice" +
           chart +
           " Requires=\"cx\"><p:oleObj id=\"second\"/></mc:Choice>"
           "<mc:Choice" +
           chart +
           " Requires=\"cx\"><p:oleObj id=\"third\"/></mc:Choice>"
           "<mc:Fallback><p:oleObj id=\"fallback\"/></mc:Fallback>",
       {u"second"}},
      // Every prefix must be known; one undeclared prefix is not.
      {"<mc:Choice" + chart +
           " Requires=\"cx p14\"><p:oleObj id=\"choice\"/></mc:Choice>"
           "<mc:Fallback><p:oleObj id=\"fallback\"/></mc:Fallback>",
       {u"fallback"}},
      {"<mc:Choice><p:oleObj id=\"choice\"/></mc:Choice><mc:Fallback><p:oleObj id=\"fallback\"/></mc:Fallback>",
       {u"fallback"}},
  };
  for (const auto &c : cases) {
    Frame f(Graphic(ole, "<mc:AlternateContent>" + c.alternate + "</mc:AlternateContent>"));
    ASSERT_EQ(f.parse(), 0) << c.alternate;
    // Comparing the whole list, not just looking for the expected id, also shows that no second
    // branch was read.
    EXPECT_EQ(f.seen.ids, c.seen) << c.alternate;
    // The chosen branch of the second case holds an a:tbl, which must leave no block behind.
    EXPECT_EQ(f.shape.kindBlock, 0u);
  }
  // A prefix declared on the AlternateContent counts too.
  Frame outer(Graphic(ole, "<mc:AlternateContent" + chart +
                               "><mc:Choice Requires=\"cx\"><p:oleObj id=\"choice\"/>"
                               "</mc:Choice></mc:AlternateContent>"));
  ASSERT_EQ(outer.parse(), 0);
  EXPECT_EQ(outer.seen.ids, std::vector<std::u16string>{u"choice"});
}

// VML counts as read once the host linked a VML drawing into the context.
TEST(AlternateContent, VmlChoicesNeedAVmlHandle) {
  const std::string ole = "uri=\"" + Uri("/presentationml/2006/ole") + "\"";
  const std::string alternate =
      "<mc:AlternateContent><mc:Choice xmlns:v=\"urn:schemas-microsoft-com:vml\" Requires=\"v\">"
      "<p:oleObj id=\"choice\"/></mc:Choice><mc:Fallback><p:oleObj id=\"fallback\"/></mc:Fallback>"
      "</mc:AlternateContent>";
  Frame without(Graphic(ole, alternate));
  ASSERT_EQ(without.parse(), 0);
  EXPECT_EQ(without.seen.ids, std::vector<std::u16string>{u"fallback"});
  HostRecorder vmlHost;
  VmlSession vml(vmlHost);
  Frame with(Graphic(ole, alternate));
  // No drawing is cached in this session, so the handle alone is enough to make the VML choice
  // count as readable; the drawing index plays no part.
  Oa12SetVmlInfo(vml.handle(), 0, with.doc.context());
  ASSERT_EQ(with.parse(), 0);
  EXPECT_EQ(with.seen.ids, std::vector<std::u16string>{u"choice"});
}

// A callback's reply passes out through the branch unchanged. Status 9 covers both kinds of wrong
// nesting: an AlternateContent directly inside another, and a Choice inside a Fallback.
TEST(AlternateContent, RepliesAndNesting) {
  const std::string ole = "uri=\"" + Uri("/presentationml/2006/ole") + "\"";
  Frame stop(Graphic(ole,
                     "<mc:AlternateContent><mc:Fallback><p:oleObj id=\"1\"/></mc:Fallback>"
                     "</mc:AlternateContent>"));
  stop.seen.reply = 7;
  EXPECT_EQ(stop.parse(), 7);
  Frame nested(Graphic(ole, "<mc:AlternateContent><mc:AlternateContent/></mc:AlternateContent>"));
  EXPECT_EQ(nested.parse(), 9);
  Frame choice(Graphic(ole, "<mc:AlternateContent><mc:Fallback><mc:Choice/></mc:Fallback></mc:AlternateContent>"));
  EXPECT_EQ(choice.parse(), 9);
}

// ---- pictures and media in a package ----

class PackageFrame : public ::testing::Test {
 protected:
  // Gives the slide three relationships: rId2 is a video inside the package, rId3 an external
  // video and rId4 an image. Both media parts are stored without compression, so a range can be
  // compared directly with the text given here.
  void SetUp() override {
    package_ = std::make_unique<SlidePackage>(
        std::vector<qvtest::Rel>{{"rId2", qvtest::relType("video"), "../media/media1.mp4"},
                                 {"rId3", qvtest::relType("video"), "file:///C:/movies/clip.avi", true},
                                 {"rId4", qvtest::relType("image"), "../media/image1.png"}},
        [](qvtest::ZipBuilder &zip) {
          zip.stored("ppt/media/media1.mp4", "M");
          zip.stored("ppt/media/image1.png", "PNGDATA");
        });
    ASSERT_EQ(package_->package.status, 0);
    ASSERT_EQ(package_->slideStatus, 0);
    bytes_ = package_->bytes;
    // Borrowed from package_, so it must not be used once that object is gone.
    slide_ = package_->slide;
  }
  // Parses a single a:videoFile against the slide. The document is gone when this returns, yet the
  // tests go on to read the target, so the result must hold its own copy. After a success the
  // caller releases it with Oa12DestroyVideo.
  int16_t video(const char *link, Oa12Video *v) {
    DrawingMLDoc doc(std::string("<a:videoFile r:link=\"") + link + "\"/>");
    // The link id is looked up in the relationships of this part, so it has to be set before the
    // parse.
    Oa12SetPkgFile(slide_, doc.context());
    EXPECT_TRUE(doc.enter(kOa12TagVideoFile));
    return Oa12ParseVIDEOFILE(doc.reader(), v, doc.context());
  }
  std::unique_ptr<SlidePackage> package_;
  std::string bytes_;
  PKGPart *slide_ = nullptr;
};

// A media part of one byte has a range of length 1 (the end is inclusive).
TEST_F(PackageFrame, VideoInThePackageGivesItsRange) {
  Oa12Video v{};
  ASSERT_EQ(video("rId2", &v), 0);
  EXPECT_EQ(v.linkKind, 0u);
  EXPECT_EQ(v.rangeLength, 1u);
  ASSERT_LT(v.rangeStart, bytes_.size());
  EXPECT_EQ(bytes_[v.rangeStart], 'M');
  // The relationship's relative target comes back as a full path in the package, without a leading
  // slash.
  EXPECT_EQ(U16(v.target, v.targetLength), u"ppt/media/media1.mp4");
  // The target ends in a zero that targetLength does not count: the path has 20 units, so the zero
  // is at index 20.
  EXPECT_EQ(v.target[v.targetLength], 0);
  Oa12DestroyVideo(&v);
  EXPECT_EQ(v.targetHandle, 0u);
}

TEST_F(PackageFrame, VideoTargetWithoutMemory) {
  Oa12Video v{};
  DrawingMLDoc doc("<a:videoFile r:link=\"rId3\"/>");
  Oa12SetPkgFile(slide_, doc.context());
  ASSERT_TRUE(doc.enter(kOa12TagVideoFile));
  PKGRelAttr warm{};  // the part's relationships are read before memory runs out
  ASSERT_EQ(PKGGetRelAttr(&warm, W(u"rId3"), slide_), 0);
  SYSNativeTestFailFrom(SYS_NATIVE_FAIL_ANY, 1);
  const int16_t status = Oa12ParseVIDEOFILE(doc.reader(), &v, doc.context());
  SYSNativeTestFailNth(0, 0);
  // Running out of memory here gives -102, not the 30 seen for kind blocks. Handle and length both
  // stay 0, so there is nothing to release.
  EXPECT_EQ(status, -102);
  EXPECT_EQ(v.targetHandle, 0u);
  EXPECT_EQ(v.targetLength, 0u);
}

TEST_F(PackageFrame, ExternalVideoGivesItsTarget) {
  Oa12Video v{};
  ASSERT_EQ(video("rId3", &v), 0);
  // Kind 1 marks an external target and 0 a part in the package. An external one has no range, and
  // its target is kept as the relationship wrote it.
  EXPECT_EQ(v.linkKind, 1u);
  EXPECT_EQ(v.rangeLength, 0u);
  EXPECT_EQ(U16(v.target, v.targetLength), u"file:///C:/movies/clip.avi");
  Oa12DestroyVideo(&v);
  Oa12Video missing{};
  // An id without a relationship must fail and leave no target; which status it gives is left
  // open.
  EXPECT_NE(video("rId9", &missing), 0);
  EXPECT_EQ(missing.targetHandle, 0u);
}

TEST_F(PackageFrame, PictureFrameFillsThePictureFill) {
  // The empty attribute string leaves out the uri, so the content is read while the shape's kind
  // stays none.
  Frame f(Graphic("",
                  "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"4\" name=\"Logo\" descr=\"A logo\"/></pic:nvPicPr>"
                  "<pic:blipFill><a:blip r:embed=\"rId4\"/><a:stretch/></pic:blipFill>"
                  "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635\" cy=\"635\"/></a:xfrm></pic:spPr>"
                  "</pic:pic>"));
  Oa12SetPkgFile(slide_, f.doc.context());
  ASSERT_EQ(f.parse(), 0);
  EXPECT_EQ(f.shape.shapeKind, OA12_KIND_NONE);
  EXPECT_EQ(f.name(), u"Logo");
  EXPECT_TRUE(f.shape.shapeFlags & OA12_SHAPE_PICTURE);
  // The extent is kept as the file states it, with no change of unit at this stage.
  EXPECT_EQ(f.shape.xfrm.extCx, 635u);
  ASSERT_EQ(f.shape.pictureFill.fillKind, static_cast<uint32_t>(OA12_FILL_BLIP));
  auto *blip = static_cast<Oa12BlipFill *>(SYSNativeLock(f.shape.pictureFill.fillDetail));
  ASSERT_NE(blip, nullptr);
  // The blip's start and length are offsets in the package file, so the slice equals the part's
  // content because the image is stored uncompressed.
  EXPECT_EQ(bytes_.substr(blip->rangeStart, blip->rangeLength), "PNGDATA");
  SYSNativeUnlock(f.shape.pictureFill.fillDetail);
  EXPECT_EQ(f.shape.fill.fillKind, 0u);  // the picture is not the shape's fill
}

}  // namespace
