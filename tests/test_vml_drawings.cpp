// The drawings of the VML cache and its string pool.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support_recorder.h"
#include "support_vml.h"
#include "support_wide.h"
#include "support_xml.h"
#include "ut_mem.h"

namespace {

class VmlDrawings : public RecordingHostTest {
 protected:
  void TearDown() override {
    SYSNativeTestFailNth(0, 0);
    RecordingHostTest::TearDown();
  }
  VMLState *s() { return vml.state(); }
  VmlSession vml{host};
};

TEST_F(VmlDrawings, PoolStringsKeepTheirOffsetsAsThePoolGrows) {
  uint32_t first = 99, second = 99, third = 99;
  ASSERT_EQ(VMLPoolAddString(s(), &first, W(u"rId1"), 5), 0);
  const std::u16string longName(600, u'n');
  ASSERT_EQ(VMLPoolAddString(s(), &second, W(longName), static_cast<uint32_t>(longName.size() + 1)), 0);
  // The copy stops at a NUL inside the count.
  ASSERT_EQ(VMLPoolAddString(s(), &third, W(u"ab\0cd"), 6), 0);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 5u);
  EXPECT_EQ(third, 606u);
  EXPECT_EQ(s()->stringPoolUsed, 609u);
  EXPECT_EQ(s()->stringPoolCapacity, 768u);
  EXPECT_EQ(wideText(VMLPoolString(s(), first)), u"rId1");
  EXPECT_EQ(wideText(VMLPoolString(s(), second)), longName);
  EXPECT_EQ(wideText(VMLPoolString(s(), third)), u"ab");
  EXPECT_EQ(VMLPoolString(s(), 609), nullptr);
  uint32_t empty = 0;
  ASSERT_EQ(VMLPoolAddString(s(), &empty, nullptr, 0), 0);
  EXPECT_EQ(wideText(VMLPoolString(s(), empty)), u"");
  EXPECT_EQ(VMLPoolAddString(s(), nullptr, W(u"x"), 2), -2);

  SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);
  uint32_t failed = 99;
  EXPECT_EQ(VMLPoolAddString(s(), &failed, W(longName), static_cast<uint32_t>(longName.size() + 1)), -3);
  EXPECT_EQ(failed, 99u);
  EXPECT_EQ(s()->stringPoolUsed, 610u);
  EXPECT_EQ(wideText(VMLPoolString(s(), second)), longName);
}

TEST_F(VmlDrawings, DrawingsTakeTheirNameAndTwoEmptyMaps) {
  uint16_t index = 0;
  ASSERT_EQ(VMLAddDrawing(s(), &index, W(u"xl/drawings/vmlDrawing1.vmlXYZ"), 27), 0);
  EXPECT_EQ(index, 0);
  const VMLDrawingRec &d = s()->drawings[0];
  EXPECT_EQ(wideText(VMLPoolString(s(), d.partName)), u"xl/drawings/vmlDrawing1.vml");
  ASSERT_NE(d.idMap, nullptr);
  ASSERT_NE(d.spidMap, nullptr);
  EXPECT_EQ(d.idMap->size, 0u);
  EXPECT_EQ(d.shapeCount, 0u);
  EXPECT_EQ(d.partStream, nullptr);

  // The current drawing follows its record when the array grows.
  ASSERT_NE(VMLSelectDrawing(s(), 0), nullptr);
  for (uint16_t i = 1; i < 9; ++i) {
    ASSERT_EQ(VMLAddDrawing(s(), &index, W(u"more.vml"), 8), 0);
    EXPECT_EQ(index, i);
    EXPECT_EQ(s()->currentDrawing, &s()->drawings[0]);
  }
  EXPECT_EQ(s()->drawingCount, 9);
  EXPECT_EQ(s()->drawingCapacity, 12);
  EXPECT_EQ(VMLAddDrawing(s(), nullptr, W(u"x"), 1), 15);
}

TEST_F(VmlDrawings, AFailedDrawingLeavesNoHalfRecord) {
  const uint64_t live = SYSNativeTestLiveBlocks();
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ALLOC, 2);  // the pool takes the first allocation, the array the second
  uint16_t index = 0;
  EXPECT_EQ(VMLAddDrawing(s(), &index, W(u"a.vml"), 5), -3);
  EXPECT_EQ(index, VML_NO_DRAWING);
  EXPECT_EQ(s()->drawingCount, 0);
  EXPECT_EQ(SYSNativeTestLiveBlocks(), live + 1);  // the pool, which keeps its string
  ASSERT_EQ(VMLAddDrawing(s(), &index, W(u"a.vml"), 5), 0);
  EXPECT_EQ(index, 0);
}

// A drawing with a reader and a part stream of its own, as a whole-part cache
// leaves it: VMLDeinit ends the reader and closes the streams.
TEST_F(VmlDrawings, DeinitEndsTheReaderAndClosesTheStreams) {
  static int closes = 0;
  TestStream part("<v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"/>");
  part.io.close = [](HIOFILE) -> int32_t {
    ++closes;
    return 0;
  };
  const uint16_t d = vml.addDrawing();
  VMLDrawingRec &drawing = s()->drawings[d];
  drawing.partStream = part.handle();
  drawing.readerMemory = SYSNativeAlloc(sizeof(UTXMLReader));
  auto *reader = static_cast<UTXMLReader *>(SYSNativeLock(drawing.readerMemory));
  std::memset(reader, 0, sizeof *reader);
  ASSERT_EQ(UTXMLInit(reader, part.handle()), 0);
  SYSNativeUnlock(drawing.readerMemory);
  vml.addShape(d, u"one", u"_x0000_s1");
  // The archive stream that a whole-part cache opened itself goes too.
  TestStream archive("");
  archive.io.close = part.io.close;
  s()->packageStream = archive.handle();
  s()->ownsPackageStream = 1;
  VMLDeinit(vml.handle());
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(vml.state(), nullptr);
}

}  // namespace
