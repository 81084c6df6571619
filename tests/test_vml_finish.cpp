// The placeholders of VML shapes the host has read to their end, in
// documents and spreadsheets, inline and with hyperlinks, of OLE shapes; and
// the form controls of spreadsheets, read, placed and given their glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_recorder.h"
#include "support_vml.h"

namespace {

using Briefs = std::vector<std::string>;

class VmlFinish : public RecordingHostTest {
 protected:
  // What VMLFinishDrawing sends for the first shape of that body, read to its end.
  Briefs finish(const std::string &body, uint16_t mode, const std::vector<qvtest::Rel> &rels = {},
                const std::vector<std::pair<std::string, std::string>> &parts = {}) {
    VmlReader r(host, body, mode, rels, parts);
    EXPECT_EQ(r.read(), 0);
    const size_t mark = host.calls().size();
    EXPECT_EQ(VMLFinishDrawing(r.session().handle(), r.drawing(), 0), 0);
    EXPECT_EQ(r.session().handle()->frameRecord, nullptr);
    EXPECT_EQ(r.session().handle()->resultFlags, 0u);
    EXPECT_TRUE(BalancedHostRecords(host.calls(), mark));
    counter = r.session().info().objectCounter;
    return vmlBriefs(host, mark);
  }
  uint32_t counter = 0;
};

const char kFloating[] = "<v:rect style='position:absolute;left:10pt;top:10pt;width:20pt;height:20pt'/>";

TEST_F(VmlFinish, ADocumentShapeIsAnAnchoredFrame) {
  EXPECT_EQ(finish(kFloating, VML_MODE_DOCUMENT), (Briefs{"R", "F193 16384 1048577 6", "F194 0 0 0", "frame 300000",
                                                          "<A0260000 300000", "O42", ">A0260000 300000"}));
  EXPECT_EQ(counter, 1u);
  const HostCall picture = host.callsOf(HOST_SLOT(HostPutObjectRecord)).back();
  EXPECT_EQ(picture.word(16), 1654u);
  EXPECT_EQ(picture.word(160), 0x7000u);  // the reference to the shape's own object
}

TEST_F(VmlFinish, ASpreadsheetShapeIsPlacedByItsCells) {
  EXPECT_EQ(finish("<v:rect style='position:absolute;width:20pt;height:20pt'><x:ClientData ObjectType='Note'>"
                   "<x:Anchor>1, 15, 0, 2, 3, 15, 4, 16</x:Anchor></x:ClientData></v:rect>",
                   VML_MODE_SPREADSHEET),
            (Briefs{"R", "F193 16384 1048577 6", "F194 0 0 0", "place 200001", "<A0090000 200001", "O42",
                    ">A0090000 200001"}));
  const HostCall place = host.callsOf(HOST_SLOT(HostPlaceObject)).back();
  EXPECT_EQ(place.word(0), 1u);
  EXPECT_EQ(place.word(4), 0x101u);
  EXPECT_EQ(place.word(12), 1u);  // from: column 1, row 0
  EXPECT_EQ(place.word(16), 0u);
  EXPECT_EQ(place.word(76), 400u);  // the width of the box
  EXPECT_EQ(place.word(84), 180u);  // the left and right wrap distances, averaged
}

TEST_F(VmlFinish, AnInlineShapeIsItsRecordAlone) {
  EXPECT_EQ(finish("<v:rect style='width:20pt;height:20pt'/>", VML_MODE_DOCUMENT),
            (Briefs{"R", "F193 16384 1048577 6", "F194 0 0 0", "O42"}));
}

TEST_F(VmlFinish, AShapeWithAHyperlinkIsPlacedInsideIt) {
  const Briefs sent =
      finish("<v:rect href='http://example.com/' title='tip' style='position:absolute;width:20pt;height:20pt'/>",
             VML_MODE_DOCUMENT);
  ASSERT_EQ(sent.size(), 9u);
  EXPECT_EQ(sent[3], "<8003000C 300000 1 28672 2");
  EXPECT_EQ(sent[4], "frame 300000");
  EXPECT_EQ(sent.back(), ">8003000C 300000");
  EXPECT_EQ(counter, 2u);
}

TEST_F(VmlFinish, OnlyAShapeThatFinishedVisiblyGetsOne) {
  EXPECT_TRUE(finish("<v:rect style='position:absolute;width:20pt;visibility:hidden'/>", VML_MODE_DOCUMENT).empty());
  VmlReader r(host, kFloating);
  ASSERT_EQ(r.read(), 0);
  // A second call sends the placeholder again; a new arming ends that.
  const size_t first = host.calls().size();
  ASSERT_EQ(VMLFinishDrawing(r.session().handle(), r.drawing(), 0), 0);
  const size_t second = host.calls().size();
  ASSERT_EQ(VMLFinishDrawing(r.session().handle(), r.drawing(), 0), 0);
  EXPECT_EQ(host.calls().size() - second, second - first);
  ASSERT_EQ(VMLFilePrepDrawing(r.session().handle(), 0, 0), 0);
  const size_t armed = host.calls().size();
  EXPECT_EQ(VMLFinishDrawing(r.session().handle(), r.drawing(), 0), 0);
  EXPECT_EQ(host.calls().size(), armed);
  EXPECT_EQ(VMLFinishDrawing(r.session().handle(), r.drawing(), VML_NO_SHAPE), 15);
  EXPECT_EQ(VMLFinishDrawing(nullptr, 0, 0), 15);
}

TEST_F(VmlFinish, AnOleShapesPlaceholderNamesItsObject) {
  const std::string body =
      "<v:shape id='ole' style='position:absolute;width:100;height:100'><v:imagedata o:relid='rIdImg' "
      "cropleft='10' croptop='20'/></v:shape><o:OLEObject ShapeID='ole' r:id='rIdOle'/>";
  const std::vector<qvtest::Rel> rels = {{"rIdImg", "image", "../media/image1.emf"},
                                         {"rIdOle", "oleObject", "../embeddings/missing.bin"}};
  const Briefs sent = finish(body, VML_MODE_DOCUMENT, rels, {{"xl/media/image1.emf", "emf"}});
  const HostCall picture = host.callsOf(HOST_SLOT(HostPutObjectRecord)).back();
  EXPECT_EQ(picture.word(140), 64u);
  EXPECT_EQ(picture.word(8), 5u);
  EXPECT_EQ(picture.word(40), 10u);  // the crops, mapped from the shape's space into its box
  EXPECT_EQ(picture.word(36), 20u);
  EXPECT_EQ(picture.word(160), 0x7000u);  // the image's reference, made while the shape was read
  // The object's part cannot be opened: no reference, and none pretended.
  EXPECT_EQ(picture.word(164), 0xFFFFFFFFu);
  EXPECT_EQ(sent.front(), "R");
}

class VmlControls : public RecordingHostTest {
 protected:
  static std::string control(const char *type, bool checked) {
    return std::string(
               "<v:shape id='c' style='position:absolute;margin-left:50pt;margin-top:25pt;width:100pt;"
               "height:20pt'><v:textbox><div><font face='Tahoma'>Check</font></div></v:textbox>"
               "<x:ClientData ObjectType='") +
           type + "'><x:Anchor>1, 0, 2, 0, 3, 0, 3, 0</x:Anchor>" + (checked ? "<x:Checked>1</x:Checked>" : "") +
           "</x:ClientData></v:shape>";
  }
};

TEST_F(VmlControls, ACheckedCheckBoxDrawsItsBoxAndTick) {
  VmlReader r(host, control("Checkbox", true), VML_MODE_SPREADSHEET);
  ASSERT_EQ(r.cacheStatus(), 0);
  ASSERT_EQ(VMLProcessControl(r.session().handle(), r.drawing(), 0, 0, 400), 0);
  // At x 1000 and y 500, centred in a height of 400.
  EXPECT_EQ(vmlBriefs(host, 0, {"D777", "D773"}),
            (Briefs{"D777 1050 600 1225 775", "D773 1050 637 1108 775", "D773 1108 775 1225 600"}));
  EXPECT_EQ(vmlBriefs(host, 0, {"T\"C", "<A0090000", "O", ">A0090000", "place"}),
            (Briefs{"T\"Check\"", "<A0090000 200001", "O35", ">A0090000 200001", "place 200001"}));
  EXPECT_TRUE(BalancedHostRecords(host.calls()));
  // Its text rectangle starts 125 twips further right.
  const HostCall rect = host.callsOf(HOST_SLOT(HostPutDrawingRecord))[0];
  EXPECT_EQ(rect.arg(0), 804u);
  EXPECT_EQ(rect.word(0), 1000u + 144 + 125);
}

TEST_F(VmlControls, ARadioButtonDrawsItsCircle) {
  VmlReader r(host, control("Radio", true), VML_MODE_SPREADSHEET);
  ASSERT_EQ(VMLProcessControl(r.session().handle(), r.drawing(), 0, 0, 400), 0);
  EXPECT_EQ(vmlBriefs(host, 0, {"D771", "P275 0 0"}), (Briefs{"P275 0 0 0 0", "D771 1050 600 1225 775"}));
}

TEST_F(VmlControls, ControlsThatCannotBeRead) {
  VmlReader r(host, control("Checkbox", false), VML_MODE_SPREADSHEET);
  EXPECT_EQ(VMLProcessControl(r.session().handle(), r.drawing(), 1, 0, 0), 15);
  EXPECT_EQ(VMLProcessControl(r.session().handle(), VML_NO_DRAWING, 0, 0, 0), 15);
  // A control whose x:Anchor was not read has no cells to be placed in.
  VmlReader unanchored(host, "<v:shape id='u'><x:ClientData ObjectType='Checkbox'/></v:shape>", VML_MODE_SPREADSHEET);
  EXPECT_EQ(VMLProcessControl(unanchored.session().handle(), unanchored.drawing(), 0, 0, 0), 25);
  // A drawing of blocks has no reader of its own.
  VmlSession blocks(host, VML_MODE_SPREADSHEET);
  const uint16_t d = blocks.addDrawing();
  const uint32_t shape = blocks.addShape(d, u"b", nullptr, VML_SHAPE_ANCHOR_READ);
  blocks.addControl(d, shape);
  EXPECT_EQ(VMLProcessControl(blocks.handle(), d, 0, 0, 0), 15);
  EXPECT_TRUE(host.calls().empty());
}

}  // namespace
