// Queries over cached VML drawings: shapes, comments, ids, controls, the
// arming of a read and OLE relationships.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pkg.h"
#include "support_recorder.h"
#include "support_vml.h"
#include "support_wide.h"
#include "support_xml.h"
#include "support_zip.h"
#include "ut_mem.h"

namespace {

// Every test ends with the native blocks it started with: VMLDeinit frees
// what the cache holds.
class VmlQueries : public RecordingHostTest {
 protected:
  // The session goes first, since the blocks it holds would otherwise be counted as live against
  // the baseline.
  void TearDown() override {
    vml.reset();
    EXPECT_EQ(SYSNativeTestLiveBlocks(), liveBlocks);
    RecordingHostTest::TearDown();
  }
  VMLHandle *handle() { return vml->handle(); }
  // Members are initialised in the order of declaration, so this has to stay above vml. Below it,
  // the baseline would include the session's own blocks and the check in TearDown would compare
  // against the wrong number.
  const uint64_t liveBlocks = SYSNativeTestLiveBlocks();
  std::unique_ptr<VmlSession> vml = std::make_unique<VmlSession>(host, VML_MODE_SPREADSHEET);
};

TEST_F(VmlQueries, NoDrawingNoStateNoAnswer) {
  // The starting 7s are neither a valid answer here nor VML_NO_SHAPE, so a value that changes was
  // written by the call under test.
  uint32_t count = 7, index = 7;
  // A non-null pointer that is not dereferenced. It lets the test see that a refused call resets
  // the output to null.
  VMLShapeRec *shape = reinterpret_cast<VMLShapeRec *>(this);
  VMLCellAnchor *from = nullptr, *to = nullptr;
  const qor::WString **ids = nullptr;
  // Status 15 is the answer to arguments that cannot be used, here drawing 0 of an empty cache.
  // Status 25, in the later tests, means that the arguments were good but nothing matched.
  EXPECT_EQ(VMLGetShapeCnt(handle(), 0, &count), 15);
  EXPECT_EQ(VMLGetControlCnt(handle(), 0, &count), 15);
  EXPECT_EQ(VMLGetShapeIds(handle(), 0, &ids, &count), 15);
  EXPECT_EQ(VMLGetControlLocation(handle(), 0, 0, &from, &to), 15);
  EXPECT_EQ(VMLFileGetCommentInfo(handle(), &index, &shape, 0, 0), 15);
  EXPECT_EQ(index, VML_NO_SHAPE);
  EXPECT_EQ(shape, nullptr);
  index = 7;
  EXPECT_EQ(VMLFileGetDrawingInfo(handle(), &index, nullptr, 0, W(u"a")), 15);
  EXPECT_EQ(index, VML_NO_SHAPE);
  EXPECT_EQ(count, 0u);  // cleared by VMLGetShapeIds

  // Drawing 0 now exists, so index 1 is the first one out of range, and the null outputs are
  // refused for their own sake.
  vml->addDrawing();
  EXPECT_EQ(VMLGetShapeCnt(handle(), 1, &count), 15);
  EXPECT_EQ(VMLGetShapeCnt(handle(), VML_NO_DRAWING, &count), 15);
  EXPECT_EQ(VMLGetShapeCnt(handle(), 0, nullptr), 15);
  EXPECT_EQ(VMLFileGetCommentInfo(handle(), nullptr, nullptr, 0, 0), 15);
  // A zeroed handle carries no state, which is refused like a null handle.
  VMLHandle empty{};
  EXPECT_EQ(VMLGetShapeCnt(&empty, 0, &count), 15);
  EXPECT_EQ(VMLFilePrepDrawing(&empty, 0, 0), 15);
  EXPECT_EQ(VMLFileGetDrawingInfo(nullptr, &index, nullptr, 0, W(u"a")), 15);
}

TEST_F(VmlQueries, ShapeCountAndComments) {
  const uint16_t first = vml->addDrawing(u"one.vml");
  const uint16_t second = vml->addDrawing(u"two.vml");
  vml->addShape(second);
  vml->addShape(second);
  // The comments sit at shape indexes 2 and 4 among plain shapes, so that a comment's ordinal and
  // its shape index differ.
  vml->addShape(second, nullptr, nullptr, VML_SHAPE_COMMENT);
  vml->addShape(second);
  // The second flag shows that the comment bit is tested on its own and not by comparing the whole
  // flag word.
  vml->addShape(second, nullptr, nullptr, VML_SHAPE_COMMENT | VML_SHAPE_OLE);
  uint32_t count = 0;
  ASSERT_EQ(VMLGetShapeCnt(handle(), first, &count), 0);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(VMLGetShapeCnt(handle(), second, &count), 0);
  EXPECT_EQ(count, 5u);
  // The drawing asked about last is the current one.
  EXPECT_EQ(vml->state()->currentDrawingIndex, second);

  uint32_t index = 0;
  VMLShapeRec *shape = nullptr;
  // The last argument counts comments and not shapes: ordinal 0 gives shape 2, ordinal 1 gives
  // shape 4, and ordinal 2 finds nothing, which resets both outputs.
  ASSERT_EQ(VMLFileGetCommentInfo(handle(), &index, &shape, second, 0), 0);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(shape, &vml->shape(second, 2));
  ASSERT_EQ(VMLFileGetCommentInfo(handle(), &index, nullptr, second, 1), 0);
  EXPECT_EQ(index, 4u);
  EXPECT_EQ(VMLFileGetCommentInfo(handle(), &index, &shape, second, 2), 25);
  EXPECT_EQ(index, VML_NO_SHAPE);
  EXPECT_EQ(shape, nullptr);
  // A drawing without shapes is a valid argument, so the answer is 25 and not 15.
  EXPECT_EQ(VMLFileGetCommentInfo(handle(), &index, &shape, first, 0), 25);
}

TEST_F(VmlQueries, ShapesByIdThenSpid) {
  const uint16_t d = vml->addDrawing();
  vml->addShape(d, u"Rectangle 1", u"_x0000_s1025");
  vml->addShape(d, nullptr, u"_x0000_s1026");
  vml->addShape(d, u"_x0000_s1026");  // an id equal to another shape's o:spid wins
  vml->addShape(d, u"");
  uint32_t index = 0;
  VMLShapeRec *shape = nullptr;
  // An id is searched for among the ids first and among the o:spid values after that. So
  // _x0000_s1025 finds shape 0 by its o:spid, while _x0000_s1026 finds shape 2 by id although
  // shape 1 has it as o:spid. The comparison is exact: a lower-case r in rectangle 1 matches
  // nothing.
  const struct {
    const char16_t *id;
    int16_t status;
    uint32_t index;
  } cases[] = {{u"Rectangle 1", 0, 0},
               {u"_x0000_s1025", 0, 0},
               {u"_x0000_s1026", 0, 2},
               {u"", 0, 3},
               {u"rectangle 1", 25, VML_NO_SHAPE},
               {u"_x0000_s1027", 25, VML_NO_SHAPE}};
  for (const auto &c : cases) {
    EXPECT_EQ(VMLFileGetDrawingInfo(handle(), &index, &shape, d, W(c.id)), c.status) << narrow(c.id);
    EXPECT_EQ(index, c.index) << narrow(c.id);
    EXPECT_EQ(shape, c.status == 0 ? &vml->shape(d, c.index) : nullptr) << narrow(c.id);
    // The state remembers the result as a signed index. A miss stores -1, so the shape of an
    // earlier hit does not stay current.
    EXPECT_EQ(vml->state()->currentShape, c.status == 0 ? static_cast<int32_t>(c.index) : -1);
  }
  // A null id is a bad argument, unlike an id that no shape has.
  EXPECT_EQ(VMLFileGetDrawingInfo(handle(), &index, nullptr, d, nullptr), 15);
}

TEST_F(VmlQueries, ShapeIdsComeWithTheirCount) {
  const uint16_t plain = vml->addDrawing(u"plain.vml");
  vml->addShape(plain, nullptr, u"_x0000_s1");
  vml->addShape(plain);
  const qor::WString **ids = nullptr;
  uint32_t count = 9;
  // The drawing has shapes but none with an id, an o:spid not counting as one. That is a success
  // with a count of 0, and the caller still receives an array.
  ASSERT_EQ(VMLGetShapeIds(handle(), plain, &ids, &count), 0);
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(count, 0u);
  // The caller frees the array, even one with no entries, but not the strings it points to.
  delete[] ids;

  const uint16_t named = vml->addDrawing(u"named.vml");
  EXPECT_EQ(VMLGetShapeIds(handle(), named, &ids, &count), 25);  // no shapes yet
  EXPECT_EQ(ids, nullptr);
  const std::set<std::u16string> want = {u"a", u"b", u"c", u"d"};
  for (const std::u16string &id : want) vml->addShape(named, id.c_str());
  vml->addShape(named, u"b");  // a second shape of that id replaces the first in the map
  ASSERT_EQ(VMLGetShapeIds(handle(), named, &ids, &count), 0);
  // Five shapes give four ids, because b was added twice.
  ASSERT_EQ(count, 4u);
  std::set<std::u16string> got;
  // The ids are gathered in a set, so the test does not depend on the order in which the map
  // returns them.
  for (uint32_t i = 0; i < count; ++i) got.insert(U16(ids[i]->chars(), ids[i]->length()));
  EXPECT_EQ(got, want);
  delete[] ids;
  uint32_t index = 0;
  ASSERT_EQ(VMLFileGetDrawingInfo(handle(), &index, nullptr, named, W(u"b")), 0);
  // The ids a to d took shapes 0 to 3, so the second b is shape 4, and a lookup now leads there.
  EXPECT_EQ(index, 4u);
  EXPECT_EQ(VMLGetShapeIds(handle(), named, nullptr, &count), 15);
  EXPECT_EQ(VMLGetShapeIds(handle(), named, &ids, nullptr), 15);
}

TEST_F(VmlQueries, ControlLocationsNeedTheShapesOwnAnchor) {
  const uint16_t d = vml->addDrawing();
  const uint32_t anchored = vml->addShape(d, u"box", nullptr, VML_SHAPE_ANCHOR_READ);
  const uint32_t plain = vml->addShape(d, u"radio");
  vml->addControl(d, anchored);
  vml->addControl(d, plain);
  vml->addControl(d, 17);  // a listed shape that is not cached
  uint32_t count = 0;
  ASSERT_EQ(VMLGetControlCnt(handle(), d, &count), 0);
  // The count is that of the listed controls, including the one whose shape 17 is not cached.
  EXPECT_EQ(count, 3u);

  VMLCellAnchor *from = nullptr, *to = nullptr;
  // The third argument is a position in the control list and not a shape index. The results point
  // into the cached shape itself, so they are not the caller's to free.
  ASSERT_EQ(VMLGetControlLocation(handle(), d, 0, &from, &to), 0);
  EXPECT_EQ(from, &vml->shape(d, anchored).anchoring.cells.from);
  EXPECT_EQ(to, &vml->shape(d, anchored).anchoring.cells.to);
  // Three kinds of miss: control 1 has a shape without an anchor of its own and control 2 has no
  // cached shape, both 25. Position 3 is past the end of the list and gives 15.
  EXPECT_EQ(VMLGetControlLocation(handle(), d, 1, &from, &to), 25);
  EXPECT_EQ(VMLGetControlLocation(handle(), d, 2, &from, &to), 25);
  EXPECT_EQ(VMLGetControlLocation(handle(), d, 3, &from, &to), 15);
  EXPECT_EQ(VMLGetControlLocation(handle(), d, 0, nullptr, &to), 15);

  // Arming a read, or caching another shape after it, does not take the
  // anchor away from the shape that has one.
  ASSERT_EQ(VMLFilePrepDrawing(handle(), plain, 0), 0);
  vml->addShape(d, u"later");
  EXPECT_EQ(VMLGetControlLocation(handle(), d, 0, &from, &to), 0);
}

TEST_F(VmlQueries, PrepArmsTheNextRead) {
  VMLProcessInfo &info = vml->info();
  // Leftover bits make the next two checks tell: a refused call must leave them alone, and a
  // successful one must replace them rather than add to them.
  info.processFlags = 0xFF;
  EXPECT_EQ(VMLFilePrepDrawing(handle(), VML_NO_SHAPE, 2), 15);
  EXPECT_EQ(info.processFlags, 0xFFu);
  // No drawing is cached in this test, so arming accepts shape 3 without looking it up. Whether
  // the shape exists is settled by the read.
  ASSERT_EQ(VMLFilePrepDrawing(handle(), 3, VML_PREP_EMBEDDED), 0);
  EXPECT_EQ(info.processFlags, VML_PROCESS_RESTART);
  EXPECT_EQ(info.readMode, VML_PREP_EMBEDDED);
}

TEST_F(VmlQueries, ReadingNeedsACachedShape) {
  uint16_t done = 0;
  EXPECT_EQ(VMLFileReadDrawing(handle(), 0, 0, nullptr, 0, &done), 15);
  // A refused read reports itself as done, so a host that loops until done does not loop forever.
  // The variable is set to 0 before such calls to show that they write it.
  EXPECT_EQ(done, 1);
  const uint16_t d = vml->addDrawing();
  done = 0;
  EXPECT_EQ(VMLFileReadDrawing(handle(), 0, d, nullptr, 0, &done), 15);  // no shape 0
  EXPECT_EQ(done, 1);
  // The done output is required.
  EXPECT_EQ(VMLFileReadDrawing(handle(), 0, d, nullptr, 0, nullptr), 15);
  // A drawing made of blocks has no reader of its own to read a shape with.
  vml->addShape(d);
  done = 0;
  EXPECT_EQ(VMLFileReadDrawing(handle(), 0, d, nullptr, 0, &done), 15);
  EXPECT_EQ(done, 1);
}

TEST_F(VmlQueries, OleRelationshipOfAShape) {
  qvtest::ZipBuilder zip;
  // The third relationship is marked external, which the reader must carry over to the shape.
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "xl/workbook.xml"},
                           {"rId7", "oleObject", "xl/embeddings/oleObject1.bin"},
                           {"rId8", "oleObject", "http://example.com/o.bin", true}});
  // The embedded object's part is not added to the package. Setting the relationship works from
  // its target and does not need the part.
  zip.add("xl/workbook.xml", "<workbook/>");
  qvtest::OpenedPackage package(zip.finish());
  ASSERT_EQ(package.status, 0);

  const uint16_t d = vml->addDrawing();
  const uint32_t shape = vml->addShape(d, u"ole");
  vml->addShape(d, u"linked");
  vml->addShape(d, u"missing");
  VMLState *s = vml->state();
  ASSERT_EQ(VMLFileSetDrawingOLE(handle(), shape, d, W(u"rId7"), 5, package.root), 0);
  VMLShapeRec &ole = vml->shape(d, shape);
  EXPECT_EQ(ole.shapeFlags, VML_SHAPE_OLE);
  // Marking a shape as OLE sets its frame numbers to -1. A shape that was not marked keeps 0, as
  // checked further down for the unknown relationship.
  EXPECT_EQ(ole.oleFrame[0], -1);
  EXPECT_EQ(ole.oleFrame[1], -1);
  EXPECT_EQ(wideText(VMLPoolString(s, ole.oleRelId)), u"rId7");
  // The shape holds pool ids, so the texts have to be fetched through the state.
  EXPECT_EQ(wideText(VMLPoolString(s, ole.oleTarget)), u"xl/embeddings/oleObject1.bin");
  EXPECT_EQ(ole.oleExternal, 0);
  // The first relationship wins.
  ASSERT_EQ(VMLFileSetDrawingOLE(handle(), shape, d, W(u"rId8"), 5, package.root), 0);
  EXPECT_EQ(wideText(VMLPoolString(s, ole.oleRelId)), u"rId7");

  ASSERT_EQ(VMLFileSetDrawingOLE(handle(), 1, d, W(u"rId8"), 5, package.root), 0);
  EXPECT_EQ(vml->shape(d, 1).oleExternal, 1);
  // An external target is kept as it is written and not resolved against the package.
  EXPECT_EQ(wideText(VMLPoolString(s, vml->shape(d, 1).oleTarget)), u"http://example.com/o.bin");

  // An unknown relationship is reported and marks nothing: the shape is no
  // OLE object, and a later relationship still applies.
  EXPECT_NE(VMLFileSetDrawingOLE(handle(), 2, d, W(u"rId9"), 5, package.root), 0);
  EXPECT_EQ(vml->shape(d, 2).shapeFlags, 0);
  EXPECT_EQ(vml->shape(d, 2).oleFrame[0], 0);
  ASSERT_EQ(VMLFileSetDrawingOLE(handle(), 2, d, W(u"rId7"), 5, package.root), 0);
  EXPECT_EQ(vml->shape(d, 2).shapeFlags, VML_SHAPE_OLE);

  // Shapes 0 to 2 exist, so 3 is the first index refused. The calls after it vary one argument at
  // a time: no shape, no package, no relationship id and a drawing that is not cached.
  EXPECT_EQ(VMLFileSetDrawingOLE(handle(), 3, d, W(u"rId7"), 5, package.root), 15);
  EXPECT_EQ(VMLFileSetDrawingOLE(handle(), VML_NO_SHAPE, d, W(u"rId7"), 5, package.root), 15);
  EXPECT_EQ(VMLFileSetDrawingOLE(handle(), 1, d, W(u"rId7"), 5, nullptr), 15);
  EXPECT_EQ(VMLFileSetDrawingOLE(handle(), 1, d, nullptr, 5, package.root), 15);
  EXPECT_EQ(VMLFileSetDrawingOLE(handle(), 1, 4, W(u"rId7"), 5, package.root), 15);
}

}  // namespace
