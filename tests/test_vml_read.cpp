// Reading cached VML shapes through the real reader: the read exports, the
// block loop with its pauses at the host's request, the element dispatch,
// deferred text boxes and their HTML-like content, foreign elements, and
// the faults of re-arming and of reads that stop with a status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_recorder.h"
#include "support_vml.h"
#include "support_xml.h"

namespace {

using Briefs = std::vector<std::string>;

// Caches VML snippets through a VmlReader, reads their shapes back by index and checks the calls
// that reach the recording host. Most tests leave the driving to read(). Those that need a pause,
// a callback or another XML reader arm the read with VMLFilePrepDrawing and call the read exports
// themselves. Arming starts a shape afresh, while a further call without arming resumes a paused
// one, so the order of these calls matters. The session's state outlives a read, and the later
// tests check what it may carry over into the next.
class VmlRead : public RecordingHostTest {};

TEST_F(VmlRead, BadArgumentsLeaveDoneAtOne) {
  VmlReader r(host, "<v:rect/>");
  // Caching has to succeed first, so that the refusals below come from the arguments: a missing
  // drawing, a missing shape and, for the block read, a missing reader.
  ASSERT_EQ(r.cacheStatus(), 0);
  uint16_t done = 0;
  EXPECT_EQ(VMLFileReadDrawing(r.session().handle(), 0, VML_NO_DRAWING, nullptr, 0, &done), 15);
  EXPECT_EQ(done, 1);
  done = 0;
  EXPECT_EQ(VMLFileReadDrawing(r.session().handle(), VML_NO_SHAPE, r.drawing(), nullptr, 0, &done), 15);
  EXPECT_EQ(done, 1);
  done = 0;
  EXPECT_EQ(VMLBlockReadDrawing(r.session().handle(), 0, r.drawing(), nullptr, nullptr, 0, &done), 15);
  EXPECT_EQ(done, 1);
  // The arguments are checked before the first host call, so a refused read leaves no record open.
  EXPECT_TRUE(host.calls().empty());
}

TEST_F(VmlRead, AHostThatNeverPausesGetsTheWholeShapeInOneRead) {
  VmlReader r(host, "<v:rect style='position:absolute;left:5pt;top:10pt;width:50pt;height:20pt'/>");
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.done(), 1);
  EXPECT_EQ(r.reads(), 1);
  // Without a filter this is the full sequence. D777 holds the edges in twentieths of a point:
  // left 5 * 20 = 100, top 10 * 20 = 200, right 100 + 50 * 20 = 1100, bottom 200 + 20 * 20 = 600.
  // B11 is the question after an element, and B23 comes once before the object's record closes.
  EXPECT_EQ(vmlBriefs(host),
            (Briefs{"<A0150000 100001", "HostSlot22", "HostSetDrawingBounds", "HostSetCharSet", "P275 0 16777215 0 0",
                    "P274 8704 15 15 0 0", "P276 24 0 65537 65537 0 0", "P277 24 0 65537 65537 0 0",
                    "D777 100 200 1100 600", "B11", "B23", ">A0150000 100001"}));
  // The handle shows the host the same frame record that the session works with.
  EXPECT_EQ(r.session().handle()->frameRecord, r.session().info().frameRecord);
  EXPECT_TRUE(r.session().info().processFlags & VML_PROCESS_FINISHED);
  EXPECT_TRUE(BalancedHostRecords(host.calls()));
}

TEST_F(VmlRead, APauseAfterAnElementResumesAfterIt) {
  VmlReader r(host,
              "<v:group style='position:absolute;width:100pt;height:100pt' coordsize='100,100'>"
              "<v:rect style='width:10;height:10'/><v:rect style='left:20;width:10;height:10'/></v:group>");
  // The answers to break question 11: pause after the first rect, then go on after the second rect
  // and after the group.
  host.scriptBreakAnswers(11, {1, 0, 0});
  ASSERT_EQ(VMLFilePrepDrawing(r.session().handle(), 0, 0), 0);
  uint16_t done = 7;
  ASSERT_EQ(VMLFileReadDrawing(r.session().handle(), 0, r.drawing(), nullptr, 0, &done), 0);
  EXPECT_EQ(done, 0);
  // The pause takes effect at once: the call returns with done at 0, before the second rect is
  // drawn and without the closing B23.
  EXPECT_EQ(vmlBriefs(host, 0, {"D777", "B"}), (Briefs{"D777 0 0 10 10", "B11"}));
  const size_t mark = host.calls().size();
  // Not armed again, since arming would restart the group and draw the first rect a second time.
  ASSERT_EQ(VMLFileReadDrawing(r.session().handle(), 0, r.drawing(), nullptr, 0, &done), 0);
  EXPECT_EQ(done, 1);
  // The two B11 belong to the ends of the second rect and of the group. The rect spans 20 to 20 +
  // 10 = 30 in the group's coordinates.
  EXPECT_EQ(vmlBriefs(host, mark, {"D777", "B", ">"}),
            (Briefs{"D777 20 0 30 10", "B11", "B11", "B23", ">A0150000 100001"}));
  // The object's record is opened in the first call and closed in the second, so the balance is
  // taken over both.
  EXPECT_TRUE(BalancedHostRecords(host.calls()));
}

TEST_F(VmlRead, ATextBoxIsSentAtItsShapesEndWithItsWhiteSpaceFolded) {
  // The fill comes after the text box in the source. Its red must still be in P275 before the text
  // goes out, which is why the text box waits for the shape's end.
  VmlReader r(host,
              "<v:shape style='position:absolute;width:100pt;height:50pt'><v:textbox>"
              "<div> a\n  b </div></v:textbox><v:fill color='red'/></v:shape>");
  ASSERT_EQ(r.read(), 0);
  // Red is 255, in the low byte. The text rectangle is the shape's 2000 by 1000 twips less 144 and
  // 72 on each side: 2000 - 144 = 1856 and 1000 - 72 = 928. The line feed and the spaces around it
  // become one space.
  EXPECT_EQ(vmlBriefs(host, 0, {"P275", "D", "P1024", "P1025", "T", "B11"}),
            (Briefs{"P275 0 255 0 0", "D804 144 72 1856 928 16 0 0 0 0 0", "P1024", "T\" a b \"", "T\"\"", "P1025",
                    "D805", "B11"}));
}

TEST_F(VmlRead, FontElementsOfATextBoxSetFaceAndSize) {
  VmlReader r(host,
              "<v:shape><v:textbox><div><font face='Tahoma' size='160'>x</font><font face='Arial'>y</font>"
              "</div></v:textbox></v:shape>");
  ASSERT_EQ(r.read(), 0);
  // The first font element gives a face and a size, hence HostSlot43 and A9. The second has no
  // size attribute, so no A9 precedes its text.
  EXPECT_EQ(vmlBriefs(host, 0, {"HostSlot43", "A9", "T"}),
            (Briefs{"HostSlot43", "A9 160 0 0", "T\"x\"", "T\"\"", "HostSlot43", "T\"y\"", "T\"\""}));
  const std::vector<HostCall> faces = host.callsOf(HOST_SLOT(HostSlot43));
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].text(), u"Tahoma");
}

TEST_F(VmlRead, WithoutACharacterBufferTheHostIsTold) {
  // Set before the read, so that the request for a buffer fails when the text is due.
  host.setCharBufferFails(true);
  VmlReader r(host, "<v:shape><v:textbox><div>text</div></v:textbox></v:shape>");
  ASSERT_EQ(r.read(), 0);
  // No text goes out, yet the read returns 0: the host learns of the lost text through HostSlot24
  // and not through the status.
  EXPECT_EQ(vmlBriefs(host, 0, {"T", "HostSlot24"}), (Briefs{"HostSlot24", "HostSlot24"}));
  EXPECT_EQ(host.callsOf(HOST_SLOT(HostSlot24))[0].arg(0), 30u);
}

// Reaches the callback as a 64-bit number, so it has to live until the read returns. The callback
// adds to seen and hands answer back to the reader, where 0 means go on.
struct Foreign {
  std::vector<std::string> seen;
  uint16_t answer = 0;
};

// Logs a call as the opcode, a slash for an end tag or a space otherwise, and the local name. The
// end of w:y becomes 0/y. The cast keeps one byte of a character, which is enough for the ASCII
// names used here, and a null name is logged as empty.
uint16_t foreignCallback(uint32_t opcode, XmlTagRecord *tag, UTXMLReader *, const uint16_t *local, uint64_t data) {
  auto *f = reinterpret_cast<Foreign *>(data);
  std::string name;
  for (const uint16_t *c = local; c && *c; ++c) name += static_cast<char>(*c);
  f->seen.push_back(std::to_string(opcode) + (tag->flags & UTXML_FLAG_END ? "/" : " ") + name);
  return f->answer;
}

TEST_F(VmlRead, ForeignElementsGoToTheCallbackAndVmlInsideThemToTheReader) {
  const std::string body =
      "<v:group style='width:10;height:10'><w:x xmlns:w='urn:foreign'>t<w:y/><v:rect/></w:x></v:group>";
  VmlReader r(host, body);
  Foreign f;
  ASSERT_EQ(VMLFilePrepDrawing(r.session().handle(), 0, 0), 0);
  uint16_t done = 0;
  ASSERT_EQ(
      VMLFileReadDrawing(r.session().handle(), 0, r.drawing(), foreignCallback, reinterpret_cast<uint64_t>(&f), &done),
      0);
  EXPECT_EQ(done, 1);
  // The text t arrives with opcode 1 under the name of the element around it. The empty w:y gives
  // a start and an end. The v:rect inside w:x is not in the list, because the reader draws it
  // itself, as the single D777 shows.
  EXPECT_EQ(f.seen, (std::vector<std::string>{"0 x", "1 x", "0 y", "0/y", "0/x"}));
  EXPECT_EQ(vmlBriefs(host, 0, {"D777"}).size(), 1u);
  // A non-zero answer ends the read with it.
  f = Foreign{};
  f.answer = 1;
  // Armed again to start from the top, so w:x is offered once more and its answer ends the read
  // there.
  ASSERT_EQ(VMLFilePrepDrawing(r.session().handle(), 0, 0), 0);
  EXPECT_EQ(
      VMLFileReadDrawing(r.session().handle(), 0, r.drawing(), foreignCallback, reinterpret_cast<uint64_t>(&f), &done),
      1);
  // Unlike a read refused for its arguments, one that the callback stops leaves done at 0.
  EXPECT_EQ(done, 0);
  EXPECT_EQ(f.seen.size(), 1u);
}

TEST_F(VmlRead, ACurveOrImageReadsAsNothing) {
  VmlReader r(host, "<v:curve id='c' from='0,0' to='10,10'/><v:image id='i' src='x.png'/>");
  for (uint32_t i = 0; i < 2; ++i) {
    // Both elements are cached as shapes with an index of their own. Reading and finishing them
    // succeeds without a single host call, so a host can walk the indexes without a special case.
    ASSERT_EQ(r.read(i), 0);
    EXPECT_EQ(r.done(), 1);
    EXPECT_EQ(VMLFinishDrawing(r.session().handle(), r.drawing(), i), 0);
  }
  EXPECT_TRUE(host.calls().empty());
}

TEST_F(VmlRead, InsideADrawingMlFrameTheObjectIsTheFramesOwn) {
  VmlReader r(host, "<v:rect style='width:10;height:10'/>");
  ASSERT_EQ(r.read(0, VML_PREP_EMBEDDED), 0);
  EXPECT_EQ(r.done(), 1);
  // The object's opening and closing records and the final B23 are left to the surrounding frame.
  // The rect's own drawing and the pause question remain.
  EXPECT_EQ(vmlBriefs(host, 0, {"<", ">", "B", "D"}), (Briefs{"D777 0 0 10 10", "B11"}));
  // The finished flag stays clear in this mode, where a read of the host's own sets it.
  EXPECT_FALSE(r.session().info().processFlags & VML_PROCESS_FINISHED);
}

// An x:ClientData without ObjectType ends the read with the query's status.
const char kStopsInGroups[] =
    "<v:group style='width:100;height:100' coordsize='10,10'><v:group coordsize='1,1'>"
    "<x:ClientData/></v:group></v:group><v:rect id='next' style='width:10;height:10'/>";

TEST_F(VmlRead, InsideADrawingMlFrameAReadThatStopsClosesItsTransformGroups) {
  VmlReader r(host, kStopsInGroups);
  EXPECT_NE(r.read(0, VML_PREP_EMBEDDED), 0);
  EXPECT_EQ(r.done(), 0);
  // D78 is a prefix that takes in the records of both nested groups, two opened and two closed.
  // The read stops in the inner group, so neither end tag has been reached and the closing is done
  // by the stop itself.
  EXPECT_EQ(vmlBriefs(host, 0, {"D78"}).size(), 4u);
  EXPECT_TRUE(BalancedHostRecords(host.calls()));
  EXPECT_EQ(r.session().info().groupCount, 0);
}

TEST_F(VmlRead, ReArmingLeavesNothingOfAReadThatStopped) {
  VmlReader r(host, kStopsInGroups);
  EXPECT_NE(r.read(0), 0);
  // The host's own read keeps its object and frames open for a later call.
  EXPECT_EQ(r.session().info().groupCount, 2);
  EXPECT_FALSE(BalancedHostRecords(host.calls()));
  // The stopped read left records open, so the balance of the whole list is lost. From here on the
  // second read has to balance by itself.
  const size_t mark = host.calls().size();
  // The rect lies outside the groups. Group frames left over from the stopped read would show in
  // the count and in the balance below.
  ASSERT_EQ(r.read(1), 0);
  EXPECT_EQ(r.done(), 1);
  EXPECT_EQ(r.session().info().groupCount, 0);
  EXPECT_TRUE(BalancedHostRecords(host.calls(), mark));
  EXPECT_EQ(vmlBriefs(host, mark, {"D777"}), (Briefs{"D777 0 0 10 10"}));
}

TEST_F(VmlRead, AReaderThatCannotGiveTheSavedPositionBackReadsNothing) {
  VmlReader r(host, "<v:rect/>");
  // A reader over a different document, which knows nothing of the position saved when the shape
  // was cached. It is moved to the start of other first, so that the next tag is the start of a.
  // Had the refused call used up that tag, an end tag would follow and the last check would fail.
  XmlText other("<other><a/></other>");
  XmlTagRecord tag{};
  ASSERT_EQ(UTXMLReadNextTag(other.reader(), &tag, nullptr), 0);
  ASSERT_EQ(VMLFilePrepDrawing(r.session().handle(), 0, 0), 0);
  uint16_t done = 0;
  // The status of the reader is passed on, and done is set as for other reads that cannot begin.
  EXPECT_EQ(VMLBlockReadDrawing(r.session().handle(), 0, r.drawing(), other.reader(), nullptr, 0, &done),
            UTXML_E_ARGUMENT);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(host.calls().empty());
  // The caller's reader is where it was.
  ASSERT_EQ(UTXMLReadNextTag(other.reader(), &tag, nullptr), 0);
  EXPECT_FALSE(tag.flags & UTXML_FLAG_END);
}

TEST_F(VmlRead, TheResultWordsAreThoseOfTheShapeJustFinished) {
  VmlReader r(host,
              "<v:rect id='a' style='width:10;height:10;mso-top-percent:250;mso-left-percent:40'/>"
              "<v:rect id='b' style='width:10;height:10'/>");
  ASSERT_EQ(r.read(0), 0);
  // The handle is the same for both reads, so the results of a have to be checked before b is
  // read.
  const VMLHandle *h = r.session().handle();
  EXPECT_EQ(h->resultFlags, VML_RESULT_TOP_PERCENT | VML_RESULT_LEFT_PERCENT);
  EXPECT_EQ(h->resultTopPercent, 250u);
  EXPECT_EQ(h->resultLeftPercent, 40u);
  ASSERT_EQ(r.read(1), 0);
  // Shape b has no percentages, so the words of a must be cleared and not just left without their
  // flags.
  EXPECT_EQ(h->resultFlags, 0u);
  EXPECT_EQ(h->resultLeftPercent, 0u);
}

TEST_F(VmlRead, ControlsAndTheirCheckState) {
  struct Case {
    const char *clientData;
    uint32_t flags;
  };
  // Both kinds share 0x20; a check box adds 0x80, giving 0xA0, and a radio button 0x100, giving
  // 0x120. A Checked of 1 adds 0x40, while 0 or an element without content adds nothing. A button
  // sets none of these bits.
  const Case cases[] = {
      {"<x:ClientData ObjectType='Checkbox'><x:Checked>1</x:Checked></x:ClientData>", 0xA0 | 0x40},
      {"<x:ClientData ObjectType='Radio'><x:Checked>0</x:Checked></x:ClientData>", 0x120},
      {"<x:ClientData ObjectType='Checkbox'><x:Checked/></x:ClientData>", 0xA0},
      {"<x:ClientData ObjectType='Button'/>", 0},
  };
  for (const Case &c : cases) {
    VmlReader r(host, std::string("<v:rect style='width:10;height:10'>") + c.clientData + "</v:rect>",
                VML_MODE_SPREADSHEET);
    ASSERT_EQ(r.read(), 0) << c.clientData;
    EXPECT_EQ(r.state()->shapeState.shapeStateFlags, c.flags) << c.clientData;
  }
  VmlReader missing(host, "<v:rect><x:ClientData/></v:rect>", VML_MODE_SPREADSHEET);
  // ObjectType is required: the status of the failed attribute query becomes the result of the
  // read.
  EXPECT_EQ(missing.read(), UTXML_NOT_FOUND);
}

TEST_F(VmlRead, APathsTextBoxRectangleNamesFormulaResults) {
  // An @n names a formula result counted from 0. The results are 10, 20, 30 and 40, so "@1, @0
  // ,@3,@2" gives 20, 10, 40, 30. Spaces around the commas do no harm, and of the two rectangles
  // the one before the semicolon is taken.
  VmlReader r(host,
              "<v:shape coordsize='100,100' style='width:100;height:100'><v:formulas><v:f eqn='val 10'/>"
              "<v:f eqn='val 20'/><v:f eqn='val 30'/><v:f eqn='val 40'/><v:f eqn='bogus 1'/><v:f/></v:formulas>"
              "<v:path textboxrect='@1, @0 ,@3,@2;0,0,5,5'/></v:shape>");
  // Formulas without a known operator or an eqn add nothing and stop nothing.
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.done(), 1);
  // Six formulas are listed and four count. The two that add nothing stand last here, so they do
  // not shift the numbers that the path refers to.
  EXPECT_EQ(r.state()->formulaCount, 4u);
  const int32_t *rect = r.state()->shapeState.coordRect;
  EXPECT_EQ((std::vector<int32_t>{rect[0], rect[1], rect[2], rect[3]}), (std::vector<int32_t>{20, 10, 40, 30}));
}

}  // namespace
