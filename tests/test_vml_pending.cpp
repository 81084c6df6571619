// The end step of VML shape elements through the real reader: pending
// pictures, text paths, deferred text boxes and comment text (through the
// legacy binary text reader), and the closing of the element's frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msbin.h"
#include "support_msbin.h"
#include "support_recorder.h"
#include "support_vml.h"

namespace {

using Briefs = std::vector<std::string>;

// Feeds small VML snippets through a VmlReader into a recording host and compares the recorded
// calls as short strings picked by prefix. A test builds the reader with the relationships and
// parts its snippet names, reads the shape, then filters the calls that interest it. The host
// belongs to the fixture, so a test that reads more than one snippet takes a mark in the call list
// or clears it first. One test calls the end step directly on a bare session, and the comment text
// tests build a binary text part for the reader to find.
class VmlPending : public RecordingHostTest {};

TEST_F(VmlPending, APictureIsPlacedOverItsElementsSpace) {
  // The style size, 100 by 50, differs from the coordsize, 200 by 100, so the extents checked
  // below show that the picture follows the shape's coordinate space and not its style.
  VmlReader r(host,
              "<v:shape style='width:100;height:50' coordsize='200,100' coordorigin='10,20'>"
              "<v:imagedata o:relid='rId1' o:title='t'/></v:shape>",
              VML_MODE_DOCUMENT, {{"rId1", "image", "../media/image1.png"}}, {{"xl/media/image1.png", "picture"}});
  ASSERT_EQ(r.read(), 0);
  // The filter F19 also takes in a second F193 record, so this count is one above the seven calls
  // listed next. That extra record is the one counted with "F193 8 ", whose trailing space keeps
  // "F193 8192" out.
  EXPECT_EQ(vmlBriefs(host, 0, {"R", "F19", "place", "<A0090000", "O", ">A0090000"}).size(), 8u);
  EXPECT_EQ(
      vmlBriefs(host, 0, {"R", "F193 8192", "F194", "place", "<A0090000", "O", ">A0090000"}),
      (Briefs{"R", "F193 8192 8 0", "F194 0 0 0", "place 300000", "<A0090000 300000", "O72", ">A0090000 300000"}));
  EXPECT_EQ(vmlBriefs(host, 0, {"F193 8 "}).size(), 1u);
  const HostCall place = host.callsOf(HOST_SLOT(HostPlaceObject))[0];
  EXPECT_EQ(place.word(4), 2u);   // a picture inside its shape
  EXPECT_EQ(place.word(8), 10u);  // the space's origin
  EXPECT_EQ(place.word(12), 20u);
  EXPECT_EQ(place.word(76), 200u);  // and extents
  EXPECT_EQ(place.word(80), 100u);
  const HostCall picture = host.callsOf(HOST_SLOT(HostPutObjectRecord))[0];
  EXPECT_EQ(picture.word(20), 100u);  // height and width of the space
  EXPECT_EQ(picture.word(24), 200u);
  EXPECT_EQ(picture.word(192), 1u);  // the title's string id
  EXPECT_EQ(r.session().info().objectCounter, 1u);
}

TEST_F(VmlPending, APictureThatCannotBeFoundIsNotPending) {
  // The relationship itself resolves, but no parts are given for the package, so the lookup fails
  // at the target. The read must still succeed and leave out the picture's calls.
  VmlReader r(host, "<v:shape style='width:10;height:10'><v:imagedata o:relid='rId1'/></v:shape>", VML_MODE_DOCUMENT,
              {{"rId1", "image", "../media/missing.png"}});
  ASSERT_EQ(r.read(), 0);
  EXPECT_TRUE(vmlBriefs(host, 0, {"R", "F", "place", "O"}).empty());
}

TEST_F(VmlPending, ATextPathSendsItsString) {
  // The tab and line feed are written as character references because an XML parser turns literal
  // ones in an attribute into spaces.
  VmlReader r(host,
              "<v:shape style='width:1000;height:500' fillcolor='red' strokecolor='#f02020'>"
              "<v:textpath string='AB&#9;C&#10;D'/></v:shape>");
  ASSERT_EQ(r.read(), 0);
  // The text rectangle is the shape's less 144 at the left and right and 72 at the top and bottom:
  // 1000 - 144 = 856 and 500 - 72 = 428. The tab becomes S1 and the line feed S5. HostSlot101 is
  // in the filter to show its absence: ff0000 and f02020 differ by 0x0F, 0x20 and 0x20, none above
  // 0x20.
  EXPECT_EQ(vmlBriefs(host, 0, {"D804", "D805", "A", "HostSetColor", "HostSlot101", "T", "S"}),
            (Briefs{"D804 144 72 856 428 16448 0 0 0 0 0", "A12 196608 0 0", "A12 3 0 0", "HostSetColor", "T\"AB\"",
                    "S1", "T\"C\"", "S5", "T\"D\"", "D805"}));
  // Colours apart by more than 0x20 in a byte outline the text.
  VmlReader apart(host, "<v:shape fillcolor='red' strokecolor='#00ff00'><v:textpath string='x'/></v:shape>");
  // The host still holds the first reader's calls, so the D778 check starts from here. The
  // HostSlot101 count covers both reads, and its total of one comes from this second shape.
  const size_t mark = host.calls().size();
  ASSERT_EQ(apart.read(), 0);
  ASSERT_EQ(host.callsOf(HOST_SLOT(HostSlot101)).size(), 1u);
  EXPECT_EQ(host.callsOf(HOST_SLOT(HostSlot101))[0].word(12), 0x00FF00u);
  // A shape with a text path draws no path of its own.
  EXPECT_TRUE(vmlBriefs(host, mark, {"D778"}).empty());
}

TEST_F(VmlPending, ALongTextPathGoesOutInPieces) {
  VmlReader r(host, "<v:shape><v:textpath string='" + std::string(5000, 'x') + "'/></v:shape>");
  ASSERT_EQ(r.read(), 0);
  std::vector<size_t> pieces;
  // The second argument of HostPutChars is the piece's length: 5000 characters go out as 2048 +
  // 2048 + 904.
  for (const HostCall &call : host.callsOf(HOST_SLOT(HostPutChars))) pieces.push_back(call.arg(1));
  EXPECT_EQ(pieces, (std::vector<size_t>{2048, 2048, 904}));
}

TEST_F(VmlPending, AHiddenElementSendsNothingPending) {
  VmlReader r(host,
              "<v:shape style='visibility:hidden'><v:textpath string='x'/><v:textbox><div>y</div></v:textbox>"
              "</v:shape>");
  ASSERT_EQ(r.read(), 0);
  EXPECT_TRUE(vmlBriefs(host, 0, {"D804", "T", "P1024"}).empty());
  // The shape's own properties still go out. The first value of P275 is 1 here, where the visible
  // shapes in test_vml_read.cpp have 0.
  EXPECT_EQ(vmlBriefs(host, 0, {"P275"}), (Briefs{"P275 1 0 0 0"}));
}

TEST_F(VmlPending, AShapeInsideTextBoxContentLeavesItTextBoxContent) {
  // The rect ends while the outer text box is still open. If its end step dropped the text box
  // state, the b after it would not arrive as text before P1025.
  VmlReader r(host,
              "<v:shape style='width:100;height:100'><v:textbox><div>a<v:rect style='width:5;height:5'/>b</div>"
              "</v:textbox></v:shape>");
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(vmlBriefs(host, 0, {"T", "D777", "P1025"}),
            (Briefs{"T\"a\"", "T\"\"", "D777 0 0 5 5", "T\"b\"", "T\"\"", "P1025"}));
}

TEST_F(VmlPending, TheEndStepWithNoFrameOpenClosesNone) {
  VmlSession vml(host);
  // A hand-made end tag for a rect whose start was not read, so the session has no frame to close.
  const XmlTagRecord tag{0xd0000, kVmlRect, UTXML_FLAG_END, 0, kVmlGroupVml};
  EXPECT_EQ(VMLOutputPendingContent(&tag, nullptr, vml.state()), 0);
  // The count must stay at 0 and not drop below it.
  EXPECT_EQ(vml.info().groupCount, 0);
  // The host is still asked whether to pause, which is the single call B11.
  EXPECT_EQ(vmlBriefs(host), (Briefs{"B11"}));
}

// Comment text: a p:textdata names a part of legacy binary text.
class VmlCommentText : public VmlPending {
 protected:
  std::string textData() {
    using namespace msbin;
    const std::u16string text = u"Hi";
    // Both runs cover 3 characters, the two of Hi and the closing paragraph mark, which the
    // character atom does not store.
    return Atom(kTextWrapper, Atom(kTextHeader, U32(0)) + Atom(kTextChars, Units(text)) +
                                  Atom(kStyleTextProp, ParagraphRun(3, 0) + CharacterRun(3, 0, 0)));
  }
  // The readers get the address of this member. Living in the fixture, it outlasts the reader made
  // in a test body.
  LegacyDocTextInfo info{};
};

TEST_F(VmlCommentText, ReachesTheHostInTheShapesTextBox) {
  // The same calls are expected for both values of box: the text of the part arrives first, even
  // where the shape has typed content of its own.
  for (const char *box : {"<v:textbox><div>typed</div></v:textbox>", ""}) {
    host.clear();
    VmlReader r(
        host, std::string("<v:shape style='width:100;height:100'><p:textdata id='rId3'/>") + box + "</v:shape>",
        VML_MODE_DOCUMENT,
        {{"rId3", "http://schemas.microsoft.com/office/2006/relationships/legacyDocTextInfo", "../comments/text1.bin"}},
        {{"xl/comments/text1.bin", textData()}});
    // The handle comes from the reader's session, so this has to follow the construction, and it
    // must precede the read that uses it.
    VMLSetLegacyDocTextInfo(r.session().handle(), &info);
    ASSERT_EQ(r.read(), 0);
    const Briefs text = vmlBriefs(host, 0, {"D804", "P1024", "T", "P1025", "D805"});
    // A minimum, because the calls between the first text and P1025 are not pinned down. It is an
    // ASSERT so that the indexing below stays in range.
    ASSERT_GE(text.size(), 5u) << box;
    EXPECT_EQ(text[0].substr(0, 4), "D804");
    EXPECT_EQ(text[1], "P1024");
    EXPECT_EQ(text[2], "T\"Hi\"");
    EXPECT_EQ(text[text.size() - 2], "P1025");
    EXPECT_EQ(text.back(), "D805");
    EXPECT_TRUE(BalancedHostRecords(host.calls()));
  }
}

TEST_F(VmlCommentText, AnUnknownRelationshipSendsNoText) {
  VmlReader r(host, "<v:shape><p:textdata id='rId9'/></v:shape>");
  VMLSetLegacyDocTextInfo(r.session().handle(), &info);
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.done(), 1);
  // The text box is opened and closed with nothing between, and the read itself succeeds.
  EXPECT_EQ(vmlBriefs(host, 0, {"P1024", "T", "P1025"}), (Briefs{"P1024", "P1025"}));
}

}  // namespace
