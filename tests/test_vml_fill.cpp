// Fills and outlines of VML shape elements through the real reader: the
// brush, gradient and image fill of v:fill, the pen and line ends of
// v:stroke, and what a shapetype read for inheritance leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_recorder.h"
#include "support_vml.h"

namespace {

using Briefs = std::vector<std::string>;

// Runs fragments through a full read of one rectangle and compares the host calls as short
// strings, in the order they were sent.
class VmlFill : public RecordingHostTest {
 protected:
  // The attributes are pasted directly behind the closing quote of style, so they must begin with
  // a space. An empty keep list suits callers that inspect the host's calls themselves.
  Briefs sent(const std::string &inside, const Briefs &keep, const std::string &attributes = "") {
    host.clear();
    // Gradient briefs carry this number as 36864. Setting it anew on each call keeps a case
    // independent of those before it.
    host.setNextObject(0x9000);
    // Only rId1 has a relationship here, so a fill that names another id finds no image.
    VmlReader r(host, "<v:rect style='width:100;height:50'" + attributes + ">" + inside + "</v:rect>",
                VML_MODE_DOCUMENT, {{"rId1", "image", "../media/tile.png"}}, {{"xl/media/tile.png", "png"}});
    EXPECT_EQ(r.read(), 0) << inside;
    return vmlBriefs(host, 0, keep);
  }
};

// P275 carries the brush style, 0 solid, 1 none, 6 gradient and 8 image, then the colour with red
// in the low byte, and last the transparency. An opacity of 0.5 leaves 127 of 255, as do 50% and
// 32768f. Values above 1 are held at opaque.
TEST_F(VmlFill, Brushes) {
  struct Case {
    const char *fill;
    Briefs brush;
  };
  // The angle is sent as 90 minus the one given, reduced by whole turns: 500 gives -410 and then
  // -50, and -90 gives 180. For the second colour, lighten(153) on red lifts green and blue to
  // 102, which is 6711039, and darken(128) lowers red to 127.
  const Case cases[] = {
      {"<v:fill color='red' opacity='0.5'/>", {"P275 0 255 0 127"}},
      {"<v:fill opacity='50%'/>", {"P275 0 16777215 0 127"}},
      {"<v:fill opacity='32768f'/>", {"P275 0 16777215 0 127"}},
      {"<v:fill opacity='0'/>", {"P275 0 16777215 0 255"}},
      // 1 in units of 1/65536 is opaque, not a hundredth.
      {"<v:fill opacity='65536f'/>", {"P275 0 16777215 0 0"}},
      {"<v:fill opacity='500%'/>", {"P275 0 16777215 0 0"}},
      {"<v:fill on='f'/>", {"P275 1 16777215 0 0"}},
      {"<v:fill type='gradient' color='red' color2='fill lighten(153)' angle='90'/>",
       {"P264 6711039", "G177 0 0 0 0 0", "P275 6 255 36864 0"}},
      {"<v:fill type='gradient' color='red' color2='fill darken(128)' angle='0'/>",
       {"P264 127", "G177 0 0 0 90 0", "P275 6 255 36864 0"}},
      {"<v:fill type='gradient' angle='500' focus='-50%'/>",
       {"P264 16777215", "G177 -2147483648 50 50 -50 0", "P275 6 16777215 36864 0"}},
      {"<v:fill type='gradient' angle='-90' focus='50%'/>",
       {"P264 16777215", "G177 -2147483648 50 50 180 0", "P275 6 16777215 36864 0"}},
      {"<v:fill type='gradientRadial' focus='60%' focusposition='.5,0.5'/>",
       {"P264 16777215", "G177 -2147483646 50 50 90 0", "P275 6 16777215 36864 0"}},
      {"<v:fill type='tile' o:relid='rId1'/>", {"P271 3 0 0 0 0", "O8", "P275 8 0 3145728 0"}},
      {"<v:fill type='frame' r:id='rId1'/>", {"P271 0 100 50 0 0", "O8", "P275 8 0 3145728 0"}},
      {"<v:fill type='pattern' o:relid='rId1' opacity='0.5'/>", {"P271 3 0 0 0 0", "O8", "P275 8 0 3145728 127"}},
      // A later angle that reads nothing is 0.
      {"<v:fill type='gradient' angle='30'/><v:fill angle='x'/>",
       {"P264 16777215", "G177 0 0 0 90 0", "P275 6 16777215 36864 0"}},
      // An image that cannot be found leaves a solid fill.
      {"<v:fill type='tile' o:relid='rId9'/>", {"P275 0 16777215 0 0"}},
  };
  // The same filter serves all cases, so a solid fill also proves that no gradient or image call
  // was sent.
  for (const Case &c : cases) EXPECT_EQ(sent(c.fill, {"P275", "P264", "G", "P271", "O"}), c.brush) << c.fill;
}

TEST_F(VmlFill, ALinkedSourceIsReferencedByItsName) {
  // The linked image ends in the same brush as an embedded one, style 8, but without the O8 call.
  EXPECT_EQ(sent("<v:fill type='tile' src='http://example.com/a.png'/>", {"R", "F", "P275"}),
            (Briefs{"R", "F193 2 1 0", "F194 0 0 0", "P275 8 0 3145728 0"}));
  // An empty one references nothing.
  EXPECT_EQ(sent("<v:fill type='tile' src=''/>", {"R", "F", "HostAddString", "P275"}), (Briefs{"P275 0 16777215 0 0"}));
}

// P274 carries the style, the width twice, the colour and the opacity. A width of 2pt is 40 twips,
// and 15 applies when none is given. Unlike in P275 the last value grows with opacity, repeated in
// three bytes: 0.5 is 0x7F7F7F, 1 is 0xFFFFFF, and 0 means that none was given.
TEST_F(VmlFill, Pens) {
  struct Case {
    const char *stroke;
    Briefs pen;
  };
  // The last hex digit of the style is the dash: 0x2200, or 8704, is solid, and 8705 to 8708 are
  // dash, dot, dash-dot and dash-dot-dot. Number lists map to the same five, so '4 3 1 3' gives
  // 8707 and a lone '3' stays solid.
  const Case cases[] = {
      {"<v:stroke dashstyle='dot' weight='2pt' color='#0000ff' opacity='0.5'/>", {"P274 8706 40 40 16711680 8355711"}},
      {"<v:stroke opacity='50%'/>", {"P274 8704 15 15 0 8355711"}},
      {"<v:stroke opacity='65536f'/>", {"P274 8704 15 15 0 16777215"}},
      {"<v:stroke dashstyle='4 3 1 3'/>", {"P274 8707 15 15 0 0"}},
      {"<v:stroke dashstyle='1 1'/>", {"P274 8706 15 15 0 0"}},
      {"<v:stroke dashstyle='3 1'/>", {"P274 8705 15 15 0 0"}},
      {"<v:stroke dashstyle='3'/>", {"P274 8704 15 15 0 0"}},
      {"<v:stroke dashstyle='4 2 1 2 1 2'/>", {"P274 8708 15 15 0 0"}},
      // The later join replaces the rectangle's mitre.
      {"<v:stroke joinstyle='bevel' endcap='round'/>", {"P274 4352 15 15 0 0"}},
      {"<v:stroke on='false'/>", {"P274 5 15 15 0 0"}},
      {"<v:stroke dashstyle='longdashdotdot'/>", {"P274 8708 15 15 0 0"}},
      {"<v:stroke dashstyle='shortdashdot'/>", {"P274 8707 15 15 0 0"}},
      {"<v:stroke dashstyle='longdash'/>", {"P274 8705 15 15 0 0"}},
      {"<v:stroke dashstyle='dot'/><v:stroke dashstyle='solid'/>", {"P274 8704 15 15 0 0"}},
      {"<v:stroke joinstyle='round' endcap='square'/>", {"P274 0 15 15 0 0"}},
      {"<v:stroke joinstyle='miter' endcap='flat'/>", {"P274 8704 15 15 0 0"}},
      // An unknown keyword leaves the field.
      {"<v:stroke joinstyle='mitre' endcap='butt'/>", {"P274 8704 15 15 0 0"}},
  };
  for (const Case &c : cases) EXPECT_EQ(sent(c.stroke, {"P274"}), c.pen) << c.stroke;
  // The fourth number packs the arrow's width in its high half and its length in the low half.
  // Wide and long are 3 each, 0x30003 or 196611, and a size that is not given counts as 1.
  EXPECT_EQ(sent("<v:stroke startarrow='classic' startarrowwidth='wide' startarrowlength='long' endarrow='oval'/>",
                 {"P276", "P277"}),
            (Briefs{"P276 24 3 196609 196611 6 0", "P277 24 5 65537 65537 6 0"}));
  // The second stroke changes the start arrow from block to open and leaves the end arrow of the
  // first alone. Medium width with short length is 0x20001, or 131073.
  EXPECT_EQ(sent("<v:stroke startarrow='block' endarrow='diamond' endarrowwidth='medium' endarrowlength='short'/>"
                 "<v:stroke startarrow='open' startarrowlength='medium'/>",
                 {"P276", "P277"}),
            (Briefs{"P276 24 2 65537 65538 6 0", "P277 24 4 131073 131073 6 0"}));
}

TEST_F(VmlFill, AnImageFillsPictureRecord) {
  // The returned briefs are not needed. The call is made for the records it leaves in the host.
  sent("<v:fill type='tile' o:relid='rId1' o:title='Tile'/>", {});
  const std::vector<HostCall> records = host.callsOf(HOST_SLOT(HostPutObjectRecord));
  ASSERT_EQ(records.size(), 1u);
  const HostCall &pic = records[0];
  // word() takes byte offsets. The record states its own size first, 196 bytes, so the title's id
  // at offset 192 is its last word.
  EXPECT_EQ(pic.word(0), 196u);
  EXPECT_EQ(pic.word(4), 16u);    // an image fill
  EXPECT_EQ(pic.word(8), 1u);     // its mode
  EXPECT_EQ(pic.word(56), 100u);  // the box's width
  EXPECT_EQ(pic.word(140), 8u);
  EXPECT_EQ(pic.word(160), 0x7000u);
  EXPECT_EQ(pic.word(164), 0xFFFFFFFFu);
  EXPECT_EQ(pic.word(192), 1u);  // the title's string id
  // Without a reference from the host the fill stays solid.
  host.setNextReference(std::nullopt);
  // The missing reference has to outlast the clear() inside sent(), or the fill would become an
  // image again.
  EXPECT_EQ(sent("<v:fill type='tile' o:relid='rId1'/>", {"P275", "O"}), (Briefs{"P275 0 16777215 0 0"}));
}

TEST_F(VmlFill, AHiddenElementNeitherFillsNorStrokes) {
  // The brush style 1 and the pen style 5 are the ones that on='f' and on='false' give in the
  // tables above.
  EXPECT_EQ(sent("<v:fill color='red'/>", {"P275", "P274"}, " fillcolor='blue' style='visibility:hidden'"),
            (Briefs{"P275 1 0 0 0", "P274 5 15 15 0 0"}));
}

TEST_F(VmlFill, AnImageThatCannotBeOpenedLeavesTheShapetypesImage) {
  // Both ids have a relationship, but the target of rId2 is not among the parts, so the failure
  // comes when the image is opened and not when its id is looked up.
  VmlReader r(host,
              "<v:shapetype id='t'><v:fill o:relid='rId1'/></v:shapetype><v:shape type='#t' "
              "style='width:10;height:10'><v:fill type='tile' o:relid='rId2'/></v:shape>",
              VML_MODE_DOCUMENT, {{"rId1", "image", "../media/tile.png"}, {"rId2", "image", "../media/missing.png"}},
              {{"xl/media/tile.png", "png"}});
  ASSERT_EQ(r.read(), 0);
  // The shape's own pass comes first and sends a solid brush. The shapetype is read after it and,
  // as the fill is still open, supplies its image.
  EXPECT_EQ(vmlBriefs(host, 0, {"P275", "O"}), (Briefs{"P275 0 16777215 0 0", "O8", "P275 8 0 3145728 0"}))
      << host.dump();
}

TEST_F(VmlFill, AShapetypeFillsOnlyWhatItsShapeLeftOpen) {
  host.clear();
  VmlReader r(host,
              "<v:shapetype id='t'><v:fill color='blue' opacity='0.5' type='gradient'/><v:stroke color='red' "
              "weight='3pt'/></v:shapetype><v:shape type='#t' style='width:10;height:10'><v:fill color='lime'/>"
              "<v:stroke weight='1pt'/></v:shape>");
  ASSERT_EQ(r.read(), 0);
  // The first pair is the shape alone: lime, 65280, and 1pt, 20 twips. The second follows the
  // shapetype, which adds the gradient, the opacity as 127 and the red pen, while its blue and its
  // 3pt are not taken.
  EXPECT_EQ(vmlBriefs(host, 0, {"P275", "P274"}),
            (Briefs{"P275 0 65280 0 0", "P274 512 20 20 0 0", "P275 6 65280 36864 127", "P274 512 20 20 255 0"}));
}

}  // namespace
