// Reading fills through the real reader, and freeing, copying and merging them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_parse_ids.h"
#include "pkg.h"
#include "support_drawingml.h"
#include "support_zip.h"
#include "ut_mem.h"

namespace {

// Parses small XML fragments into fill records and checks the kind, the flags and the detail block
// that hangs off each record by a handle. FillParse enters the next fill element, calls the parser
// for its tag and keeps the status, and its destructor frees the fill. Picture tests add an
// in-memory package so that relationship ids can be resolved to byte ranges or link text. The
// memory tests count live native blocks or make the n-th native operation fail, so they depend on
// the order in which the parser and the copy routines allocate and lock.
uint32_t Rgb(uint32_t rrggbb) {
  return (rrggbb >> 16) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

// A copy of a fill's detail block (zero when it has none).
template <class T>
T Detail(const Oa12Fill &fill) {
  // The copy is shallow: pointers inside it, such as a gradient's stops or a picture's link text,
  // still belong to the fill and are valid only until that fill is destroyed or parsed into again.
  T copy{};
  if (fill.fillDetail == 0) return copy;
  copy = *static_cast<const T *>(SYSNativeLock(fill.fillDetail));
  SYSNativeUnlock(fill.fillDetail);
  return copy;
}

std::vector<Oa12GradStop> Stops(const Oa12Fill &fill) {
  const Oa12GradFill g = Detail<Oa12GradFill>(fill);
  return std::vector<Oa12GradStop>(g.stops, g.stops + g.stopCount);
}

std::u16string LinkText(const Oa12Fill &fill) {
  const Oa12BlipFill b = Detail<Oa12BlipFill>(fill);
  // The length is counted in 16-bit units, and the text is built from it rather than from a
  // terminator. A fill without link text gives an empty string.
  return b.linkText ? std::u16string(reinterpret_cast<const char16_t *>(b.linkText), b.linkLength) : u"";
}

// Runs the parser of the first fill element in `xml` on the fill it holds.
class FillParse {
 public:
  explicit FillParse(const std::string &xml, PKGPart *part = nullptr, bool parseNow = true) : doc_(xml) {
    // The part has to be in the context before the parser runs, because r:embed and r:link ids are
    // looked up through it during the parse.
    if (part) Oa12SetPkgFile(part, doc_.context());
    if (parseNow) parse();
  }
  // One test destroys the parsed fill itself before this runs, so Oa12DestroyFill has to leave a
  // record that can be destroyed a second time.
  ~FillParse() { Oa12DestroyFill(&fill); }

  // Parses the next fill element into the same record.
  void parse() {
    XmlTagRecord tag{};
    if (enter(&tag)) run(tag);
  }
  // As parse, with the n-th native memory operation of `ops` in the parser failing.
  void parseFailing(uint32_t ops, uint32_t n) {
    XmlTagRecord tag{};
    if (!enter(&tag)) return;
    // Armed only after the element has been entered, so that n counts operations of the fill
    // parser and not those of setting up the reader.
    SYSNativeTestFailNth(ops, n);
    run(tag);
    // Disarmed before the test looks at the result, since Detail locks a block too and could
    // otherwise hit the pending failure.
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
  }

  Oa12Fill fill{};
  // Starts at a value that no test expects, so a parser that was never reached cannot pass for
  // success (0), misnesting (9) or lack of memory (-102).
  int16_t status = -1;
  bool balanced = false;

 private:
  bool enter(XmlTagRecord *tag) {
    if (doc_.enterAny({kOa12TagSolidFill, kOa12TagGradFill, kOa12TagPattFill, kOa12TagBlipFill, kOa12TagNoFill}, tag)) {
      return true;
    }
    ADD_FAILURE() << "no fill element";
    return false;
  }
  void run(const XmlTagRecord &tag) {
    // Taken with the fill element already open. A parser that consumes everything up to and
    // including its end tag therefore leaves the depth one lower.
    const int32_t depth = doc_.depth();
    switch (tag.elementId) {
      case kOa12TagSolidFill:
        status = Oa12ParseSOLIDFILL(doc_.reader(), &fill, doc_.context());
        break;
      case kOa12TagGradFill:
        status = Oa12ParseGRADFILL(doc_.reader(), &fill, doc_.context());
        break;
      case kOa12TagPattFill:
        status = Oa12ParsePATTFILL(doc_.reader(), &fill, doc_.context());
        break;
      case kOa12TagBlipFill:
        status = Oa12ParseBLIPFILL(doc_.reader(), &fill, doc_.context());
        break;
      default:
        status = Oa12ParseNOFILL(&fill);
        // This parser gets no reader and so cannot move it; the depth check is skipped and
        // balanced keeps its earlier value.
        return;
    }
    balanced = doc_.depth() == depth - 1;
  }

  DrawingMLDoc doc_;
};

TEST(FillParse, SolidFillKeepsTheLastColourAndSaysWhetherOneWasGiven) {
  FillParse two("<a:solidFill><a:srgbClr val=\"FF0000\"/><a:srgbClr val=\"00FF00\"/></a:solidFill>");
  EXPECT_EQ(two.status, 0);
  EXPECT_TRUE(two.balanced);
  EXPECT_EQ(two.fill.fillKind, OA12_FILL_SOLID);
  // The flag is what tells a solid fill with a colour from one without: the kind is solid in both
  // cases, but the second fragment leaves the flags at 0.
  EXPECT_EQ(two.fill.fillFlags, OA12_FILLF_COLOR);
  EXPECT_EQ(two.fill.fillColor.colorValue, Rgb(0x00FF00));

  FillParse none("<a:solidFill><a:extLst/></a:solidFill>");
  EXPECT_EQ(none.status, 0);
  EXPECT_TRUE(none.balanced);
  EXPECT_EQ(none.fill.fillKind, OA12_FILL_SOLID);
  EXPECT_EQ(none.fill.fillFlags, 0u);

  FillParse nested("<a:solidFill><a:solidFill/></a:solidFill>");
  EXPECT_EQ(nested.status, 9);
}

TEST(FillParse, NoFillReplacesWhatTheRecordHeld) {
  FillParse p(
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst></a:gradFill>"
      "<a:noFill/>");
  // Counted after the first parse, so it includes the gradient's memory that the second element
  // must release.
  const uint64_t held = SYSNativeTestLiveBlocks();
  p.parse();
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.fill.fillKind, OA12_FILL_NONE);
  EXPECT_EQ(p.fill.fillDetail, 0u);
  EXPECT_EQ(SYSNativeTestLiveBlocks(), held - 2);  // the block and its stop list
}

// Angles outside one turn are brought back by 21600000: -5400000 becomes 16200000 and 27000000
// becomes 5400000, while a full turn stays 21600000 and is not folded to 0. Of a:lin and a:path
// the first one counts, so a path followed by a line keeps angle 0. An unknown path name leaves
// the kind at none. The rotWithShape flag belongs to the fill, scaled to the gradient.
TEST(FillParse, GradientAnglesKindsAndFlags) {
  struct Case {
    const char *xml;
    uint32_t kind;
    int32_t angle;
    uint32_t fillFlags;
    uint32_t gradFlags;
  };
  const Case cases[] = {
      {"<a:gradFill><a:lin ang=\"-5400000\"/></a:gradFill>", OA12_GRAD_LINEAR, 16200000, 0, 0},
      {"<a:gradFill><a:lin ang=\"-21600000\"/></a:gradFill>", OA12_GRAD_LINEAR, 21600000, 0, 0},
      {"<a:gradFill><a:lin ang=\"21600000\" scaled=\"1\"/></a:gradFill>", OA12_GRAD_LINEAR, 21600000, 0,
       OA12_GRADF_SCALED},
      // Both flags are xsd:boolean: "true" counts as "1" does.
      {"<a:gradFill><a:lin ang=\"27000000\" scaled=\"true\"/></a:gradFill>", OA12_GRAD_LINEAR, 5400000, 0,
       OA12_GRADF_SCALED},
      {"<a:gradFill><a:lin scaled=\"on\"/></a:gradFill>", OA12_GRAD_LINEAR, 0, 0, 0},
      {"<a:gradFill rotWithShape=\"1\"><a:lin/></a:gradFill>", OA12_GRAD_LINEAR, 0, OA12_FILLF_ROT_WITH_SHAPE, 0},
      {"<a:gradFill rotWithShape=\"true\"/>", OA12_GRAD_NONE, 0, OA12_FILLF_ROT_WITH_SHAPE, 0},
      {"<a:gradFill rotWithShape=\"false\"/>", OA12_GRAD_NONE, 0, 0, 0},
      {"<a:gradFill><a:path path=\"circle\"/><a:lin ang=\"60000\"/></a:gradFill>", OA12_GRAD_CIRCLE, 0, 0, 0},
      {"<a:gradFill><a:path path=\"rect\"/></a:gradFill>", OA12_GRAD_RECT, 0, 0, 0},
      {"<a:gradFill><a:path path=\"shape\"/></a:gradFill>", OA12_GRAD_RECT, 0, 0, 0},
      {"<a:gradFill><a:path path=\"triangle\"/></a:gradFill>", OA12_GRAD_NONE, 0, 0, 0},
      {"<a:gradFill><a:lin ang=\"60000\"/><a:path path=\"circle\"><a:fillToRect l=\"5\"/></a:path></a:gradFill>",
       OA12_GRAD_LINEAR, 60000, 0, 0},
  };
  for (const Case &c : cases) {
    FillParse p(c.xml);
    EXPECT_EQ(p.status, 0) << c.xml;
    EXPECT_TRUE(p.balanced) << c.xml;
    EXPECT_EQ(p.fill.fillKind, OA12_FILL_GRADIENT) << c.xml;
    EXPECT_EQ(p.fill.fillFlags, c.fillFlags) << c.xml;
    const Oa12GradFill g = Detail<Oa12GradFill>(p.fill);
    EXPECT_EQ(g.gradKind, c.kind) << c.xml;
    EXPECT_EQ(g.linAngle, c.angle) << c.xml;
    EXPECT_EQ(g.gradFlags, c.gradFlags) << c.xml;
    // Matters for the last row, where the path comes after a line: its l="5" must be ignored along
    // with its kind.
    EXPECT_EQ(g.fillToRect[0], 0) << c.xml;
  }
}

TEST(FillParse, GradientStopsKeepDocumentOrderWithClampedPositions) {
  FillParse p(
      "<a:gradFill><a:gsLst>"
      "<a:gs pos=\"150000\"><a:srgbClr val=\"FF0000\"/></a:gs>"
      "<a:gs pos=\"-1\"><a:schemeClr val=\"phClr\"><a:lumMod val=\"75000\"/></a:schemeClr></a:gs>"
      "<a:gs><a:srgbClr val=\"0000FF\"/><a:extLst/></a:gs>"
      "</a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"-5\" t=\"200000\" r=\"3\" b=\"4\"/></a:path>"
      "<a:tileRect/></a:gradFill>");
  EXPECT_EQ(p.status, 0);
  EXPECT_TRUE(p.balanced);
  const std::vector<Oa12GradStop> stops = Stops(p.fill);
  ASSERT_EQ(stops.size(), 3u);
  // Positions are held within 0 to 100000: 150000 comes down to the top, -1 goes up to 0, and a
  // stop with no pos gets 0. The stops are not sorted, so the first one in the list may have the
  // highest position.
  EXPECT_EQ(stops[0].position, 100000u);
  EXPECT_EQ(stops[0].color.colorValue, Rgb(0xFF0000));
  EXPECT_EQ(stops[1].position, 0u);
  // phClr is stored as a marker value instead of an RGB colour, with its modifier kept beside it
  // at a hundredth of the XML value: 75000 becomes 750.
  EXPECT_EQ(stops[1].color.colorValue, 0x8000000Eu);
  EXPECT_EQ(stops[1].color.lumMod, 750);
  EXPECT_EQ(stops[2].position, 0u);
  EXPECT_EQ(stops[2].color.colorValue, Rgb(0x0000FF));
  const Oa12GradFill g = Detail<Oa12GradFill>(p.fill);
  EXPECT_EQ(g.gradKind, OA12_GRAD_CIRCLE);
  // Unlike stop positions, the rectangle's edges are taken as they are, even when negative or
  // above 100000.
  EXPECT_EQ(g.fillToRect[0], -5);
  EXPECT_EQ(g.fillToRect[1], 200000);
  EXPECT_EQ(g.fillToRect[2], 3);
  EXPECT_EQ(g.fillToRect[3], 4);
}

// An element that opens inside another of its own kind ends the parse with status 9, at each level
// of the gradient: the fill, the stop list, the stop and the path.
TEST(FillParse, MisnestedGradientElements) {
  for (const char *xml :
       {"<a:gradFill><a:gradFill/></a:gradFill>", "<a:gradFill><a:gsLst><a:gsLst/></a:gsLst></a:gradFill>",
        "<a:gradFill><a:gsLst><a:gs><a:gs/></a:gs></a:gsLst></a:gradFill>",
        "<a:gradFill><a:path><a:path/></a:path></a:gradFill>"}) {
    FillParse p(xml);
    EXPECT_EQ(p.status, 9) << xml;
  }
}

TEST(FillParse, ASecondGradientReplacesTheFirstAndFreesItsStops) {
  FillParse p(
      "<a:gradFill><a:gsLst><a:gs pos=\"1\"/><a:gs pos=\"2\"/></a:gsLst></a:gradFill>"
      "<a:gradFill><a:gsLst><a:gs pos=\"7000\"/></a:gsLst></a:gradFill>");
  const uint64_t held = SYSNativeTestLiveBlocks();
  p.parse();
  EXPECT_EQ(p.status, 0);
  const std::vector<Oa12GradStop> stops = Stops(p.fill);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].position, 7000u);
  // Both gradients need a detail block and a stop list, so an equal count means that the first
  // pair was freed. Had the stops been appended instead, the list would hold three.
  EXPECT_EQ(SYSNativeTestLiveBlocks(), held);
}

TEST(FillParse, OutOfMemory) {
  // The detail block: the fill keeps its kind without a block.
  FillParse block("<a:gradFill rotWithShape=\"1\"><a:gsLst/></a:gradFill>", nullptr, false);
  block.parseFailing(SYS_NATIVE_FAIL_ALLOC, 1);
  EXPECT_EQ(block.status, -102);
  EXPECT_EQ(block.fill.fillKind, OA12_FILL_GRADIENT);
  // The kind and rotWithShape are recorded before the block is allocated, which is why they
  // survive its failure.
  EXPECT_EQ(block.fill.fillFlags, OA12_FILLF_ROT_WITH_SHAPE);
  EXPECT_EQ(block.fill.fillDetail, 0u);

  // A stop list that cannot grow keeps the stops read before.
  const std::string three =
      "<a:gradFill><a:gsLst><a:gs pos=\"1000\"/><a:gs pos=\"2000\"/><a:gs pos=\"3000\"/></a:gsLst></a:gradFill>";
  FillParse grow(three, nullptr, false);
  // The third stop is the one that needs the second reallocation, so the stops at 1000 and 2000
  // remain and can still be read.
  grow.parseFailing(SYS_NATIVE_FAIL_REALLOC, 2);
  EXPECT_EQ(grow.status, -102);
  const std::vector<Oa12GradStop> kept = Stops(grow.fill);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].position, 2000u);

  for (const char *xml : {"<a:pattFill prst=\"pct5\"/>", "<a:blipFill><a:blip/></a:blipFill>"}) {
    FillParse p(xml, nullptr, false);
    // A block that cannot be locked must not stay attached to the fill, so the handle is 0
    // afterwards.
    p.parseFailing(SYS_NATIVE_FAIL_LOCK, 1);
    EXPECT_EQ(p.status, -102) << xml;
    EXPECT_EQ(p.fill.fillDetail, 0u) << xml;
  }
}

TEST(FillParse, PatternPresetsAndColours) {
  FillParse bare("<a:pattFill prst=\"pct5\"/>");
  EXPECT_EQ(bare.status, 0);
  const Oa12PattFill b = Detail<Oa12PattFill>(bare.fill);
  EXPECT_EQ(b.pattPreset, 33u);
  // With no colours in the XML the pattern gets these two defaults, without any colour flags.
  EXPECT_EQ(b.fgColor.colorValue, 0x8000000Fu);
  EXPECT_EQ(b.bgColor.colorValue, 0x80000006u);
  EXPECT_EQ(b.fgColor.colorFlags | b.bgColor.colorFlags, 0u);

  struct Case {
    const char *prst;
    uint32_t id;
  };
  // Names must match whole and in the same case: pct5 is 33 and its longer neighbour pct50 is 34,
  // while PCT5, the bare prefix pct and an empty name all give 0.
  for (const Case &c : {Case{"cross", 1}, Case{"pct40", 32}, Case{"pct50", 34}, Case{"zigZag", 54}, Case{"PCT5", 0},
                        Case{"pct", 0}, Case{"", 0}}) {
    FillParse p(std::string("<a:pattFill prst=\"") + c.prst + "\"/>");
    EXPECT_EQ(Detail<Oa12PattFill>(p.fill).pattPreset, c.id) << c.prst;
  }

  FillParse coloured(
      "<a:pattFill prst=\"horz\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr>"
      "<a:bgClr><a:extLst/><a:srgbClr val=\"0000FF\"><a:alpha val=\"50000\"/></a:srgbClr></a:bgClr></a:pattFill>");
  EXPECT_EQ(coloured.status, 0);
  EXPECT_TRUE(coloured.balanced);
  const Oa12PattFill c = Detail<Oa12PattFill>(coloured.fill);
  EXPECT_EQ(c.fgColor.colorValue, Rgb(0xFF0000));
  // The unknown a:extLst ahead of the colour is skipped and does not end the search for one.
  EXPECT_EQ(c.bgColor.colorValue, Rgb(0x0000FF));
  EXPECT_EQ(c.bgColor.alpha, 50000);

  FillParse nested("<a:pattFill><a:fgClr><a:bgClr/></a:fgClr></a:pattFill>");
  EXPECT_EQ(nested.status, 9);
}

TEST(FillParse, PictureCropStretchTileAndEffects) {
  FillParse p(
      "<pic:blipFill rotWithShape=\"1\"><a:blip>"
      "<a:alphaModFix amt=\"250000\"/><a:biLevel thresh=\"50000\"/><a:lum bright=\"70000\" contrast=\"-250000\"/>"
      "<a:grayscl/><a:duotone><a:srgbClr val=\"FF0000\"/><a:schemeClr val=\"phClr\"/><a:srgbClr val=\"00FF00\"/>"
      "</a:duotone><a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom>"
      "<a:clrTo><a:srgbClr val=\"FFFFFF\"><a:alpha val=\"0\"/></a:srgbClr></a:clrTo></a:clrChange>"
      "</a:blip><a:srcRect l=\"25000\" r=\"-7\"/><a:stretch><a:fillRect t=\"3\"/></a:stretch>"
      "<a:tile tx=\"635000\" ty=\"-953\" sx=\"5\"/></pic:blipFill>");
  EXPECT_EQ(p.status, 0);
  EXPECT_TRUE(p.balanced);
  EXPECT_EQ(p.fill.fillKind, OA12_FILL_BLIP);
  EXPECT_EQ(p.fill.fillFlags, OA12_FILLF_ROT_WITH_SHAPE);
  const Oa12BlipFill b = Detail<Oa12BlipFill>(p.fill);
  // Stretch and tile are both present and both leave their flag; neither cancels the other.
  EXPECT_EQ(b.blipFlags, OA12_BLIP_SRCRECT | OA12_BLIP_TILE | OA12_BLIP_TRANSPARENT | OA12_BLIP_BRIGHTNESS |
                             OA12_BLIP_CONTRAST | OA12_BLIP_GRAYSCALE | OA12_BLIP_BILEVEL | OA12_BLIP_DUOTONE |
                             OA12_BLIP_ALPHAMOD | OA12_BLIP_FILLRECT);
  // Each effect has its own scale and limit: 250000 is cut to 100000, the threshold 50000 becomes
  // 500, brightness 70000 becomes 70, and contrast -250000 would be -250 but stops at -100.
  EXPECT_EQ(b.alphaModAmount, 100000);
  EXPECT_EQ(b.biLevelThreshold, 500);
  EXPECT_EQ(b.brightness, 70);
  EXPECT_EQ(b.contrast, -100);
  EXPECT_EQ(b.duotone[0].colorValue, Rgb(0xFF0000));
  // The duotone element lists three colours; the first two are kept and the third is dropped.
  EXPECT_EQ(b.duotone[1].colorValue, 0x8000000Eu);
  EXPECT_EQ(b.transparentColor.colorValue, Rgb(0xFFFFFF));
  EXPECT_EQ(b.srcRect[0], 25000);
  EXPECT_EQ(b.srcRect[2], -7);
  EXPECT_EQ(b.fillRect[1], 3);
  // Offsets are converted from EMU to twips, 635 to one, so 635000 gives 1000.
  EXPECT_EQ(b.tileOffsetX, 1000);
  EXPECT_EQ(b.tileOffsetY, -1);
  EXPECT_EQ(b.rangeLength, 0u);
}

// A missing amount records no alpha change, but a negative one sets the flag with amount 0.
// Brightness 999 sets its flag too, although it scales down to 0. A duotone needs two colours, and
// a colour change counts as transparency only when the target's alpha is exactly 0, so an alpha of
// 1 leaves no flag.
TEST(FillParse, PictureEffectsThatRecordNothing) {
  struct Case {
    const char *blip;
    uint32_t flags;
  };
  const Case cases[] = {
      {"<a:alphaModFix/>", 0},
      {"<a:alphaModFix amt=\"-5\"/>", OA12_BLIP_ALPHAMOD},
      {"<a:biLevel thresh=\"-1\"/>", 0},
      {"<a:lum bright=\"999\"/>", OA12_BLIP_BRIGHTNESS},
      {"<a:duotone><a:srgbClr val=\"FF0000\"/></a:duotone>", 0},
      {"<a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom>"
       "<a:clrTo><a:srgbClr val=\"FFFFFF\"/></a:clrTo></a:clrChange>",
       0},
      {"<a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom>"
       "<a:clrTo><a:srgbClr val=\"FFFFFF\"><a:alpha val=\"1\"/></a:srgbClr></a:clrTo></a:clrChange>",
       0},
  };
  for (const Case &c : cases) {
    FillParse p(std::string("<a:blipFill><a:blip>") + c.blip + "</a:blip></a:blipFill>");
    EXPECT_EQ(p.status, 0) << c.blip;
    EXPECT_TRUE(p.balanced) << c.blip;
    const Oa12BlipFill b = Detail<Oa12BlipFill>(p.fill);
    EXPECT_EQ(b.blipFlags, c.flags) << c.blip;
    EXPECT_EQ(b.alphaModAmount | b.brightness, 0) << c.blip;
  }
}

// The expected values fit adding about half of 635 and then dividing with truncation toward zero:
// -953 + 317 is -636, which gives -1, and -318 + 317 is -1, which gives 0. For 2147483647 that sum
// no longer fits in 32 bits, so the conversion needs a wider type.
TEST(FillParse, TileOffsetsRoundAndDoNotOverflow) {
  struct Case {
    const char *tx;
    int32_t twips;
  };
  for (const Case &c : {Case{"635000", 1000}, Case{"-317", 0}, Case{"-318", 0}, Case{"-953", -1},
                        Case{"2147483647", 3381864}, Case{"-2147483648", -3381863}}) {
    FillParse p(std::string("<a:blipFill><a:tile tx=\"") + c.tx + "\"/></a:blipFill>");
    EXPECT_EQ(p.status, 0) << c.tx;
    EXPECT_EQ(Detail<Oa12BlipFill>(p.fill).tileOffsetX, c.twips) << c.tx;
  }
}

// The prefix makes no difference to nesting: pic:blipFill inside a:blipFill is refused like any
// other repeated element.
TEST(FillParse, MisnestedPictureElements) {
  for (const char *xml :
       {"<a:blipFill><pic:blipFill/></a:blipFill>", "<a:blipFill><a:blip><a:blip/></a:blip></a:blipFill>",
        "<a:blipFill><a:stretch><a:stretch/></a:stretch></a:blipFill>",
        "<a:blipFill><a:blip><a:duotone><a:duotone/></a:duotone></a:blip></a:blipFill>",
        "<a:blipFill><a:blip><a:clrChange><a:clrChange/></a:clrChange></a:blip></a:blipFill>"}) {
    FillParse p(xml);
    EXPECT_EQ(p.status, 9) << xml;
  }
}

// A package whose main part links an image part of `image` bytes, an
// external picture and an internal part.
class PictureLocation : public ::testing::Test {
 protected:
  // The image is stored uncompressed, so its bytes appear unchanged in the archive and a recorded
  // range can be checked against bytes_ directly. A failed ASSERT here leaves only this function,
  // not the test that called it.
  void open(const std::string &image) {
    bytes_ = qvtest::ZipBuilder()
                 .add("_rels/.rels", qvtest::relsXml({{"rId1", "officeDocument", "ppt/slide.xml"}}))
                 .add("ppt/slide.xml", "<s/>")
                 .rels("ppt/_rels/slide.xml.rels", {{"rImg", "image", "media/image1.png"},
                                                    {"rExt", "image", "http://example.com/a#b", true},
                                                    {"rInt", "image", "media/image1.png"}})
                 .stored("ppt/media/image1.png", image)
                 .finish();
    pkg_ = std::make_unique<qvtest::OpenedPackage>(bytes_);
    ASSERT_EQ(pkg_->status, 0);
    ASSERT_EQ(PKGOpenFileByRelId(&slide_, reinterpret_cast<const uint16_t *>(u"rId1"), pkg_->root), 0);
  }
  // Runs before the members are destroyed, so the part is closed while its package is still open.
  void TearDown() override {
    if (slide_) PKGCloseFile(slide_);
  }
  std::string blip(const std::string &attributes) { return "<a:blipFill><a:blip " + attributes + "/></a:blipFill>"; }

  std::string bytes_;
  // Declared after bytes_ and so destroyed before it, which keeps the archive's memory alive for
  // as long as the package is open.
  std::unique_ptr<qvtest::OpenedPackage> pkg_;
  PKGPart *slide_ = nullptr;
};

TEST_F(PictureLocation, EmbeddedPictureIsTheImagePartsByteRange) {
  const std::string image = "\x89PNG\r\n\x1a\n-picture-bytes-";
  open(image);
  FillParse p(blip("r:embed=\"rImg\" r:link=\"rExt\""), slide_);
  EXPECT_EQ(p.status, 0);
  const Oa12BlipFill b = Detail<Oa12BlipFill>(p.fill);
  ASSERT_EQ(b.rangeLength, image.size());
  EXPECT_EQ(bytes_.substr(b.rangeStart, b.rangeLength), image);
  // When both attributes resolve, the embedded picture wins and the external link is not recorded.
  EXPECT_EQ(b.linkLength, 0u);
}

TEST_F(PictureLocation, OneByteAndEmptyParts) {
  open("x");
  FillParse one(blip("r:embed=\"rImg\""), slide_);
  const Oa12BlipFill b = Detail<Oa12BlipFill>(one.fill);
  ASSERT_EQ(b.rangeLength, 1u);
  EXPECT_EQ(bytes_.substr(b.rangeStart, 1), "x");
  // Calling open again overwrites slide_, so the first part has to be closed here or its handle
  // would be lost.
  PKGCloseFile(slide_);
  slide_ = nullptr;

  open("");
  FillParse empty(blip("r:embed=\"rImg\""), slide_);
  // An empty image part has a length of 0 and so looks the same as no embedded picture at all.
  EXPECT_EQ(Detail<Oa12BlipFill>(empty.fill).rangeLength, 0u);
}

TEST_F(PictureLocation, LinksAndLookupsThatRecordNothing) {
  open("img");
  FillParse external(blip("r:link=\"rExt\""), slide_);
  EXPECT_EQ(external.status, 0);
  EXPECT_EQ(LinkText(external.fill), u"http://example.com/a#b");

  // Only an external relationship yields link text, so rInt gives nothing even though its target
  // exists. An r:embed that is present but empty still keeps r:link from being used. None of these
  // is an error: the status stays 0.
  for (const char *attributes : {"r:link=\"rInt\"", "r:link=\"rNone\"", "r:embed=\"rNone\"", "r:embed=\"\"",
                                 "r:embed=\"\" r:link=\"rExt\"", "r:link=\"\""}) {
    FillParse p(blip(attributes), slide_);
    EXPECT_EQ(p.status, 0) << attributes;
    const Oa12BlipFill b = Detail<Oa12BlipFill>(p.fill);
    EXPECT_EQ(b.rangeLength + b.linkLength, 0u) << attributes;
  }
  // Without a package part nothing is looked up.
  FillParse unnamed(blip("r:embed=\"rImg\""));
  EXPECT_EQ(Detail<Oa12BlipFill>(unnamed.fill).rangeLength, 0u);

  FillParse failed(blip("r:link=\"rExt\""), slide_, false);
  failed.parseFailing(SYS_NATIVE_FAIL_ALLOC, 2);  // the link text, after the detail block
  EXPECT_EQ(failed.status, -102);
  EXPECT_EQ(Detail<Oa12BlipFill>(failed.fill).linkHandle, 0u);
}

TEST_F(PictureLocation, CopiesOwnTheirLinkText) {
  open("img");
  FillParse p(blip("r:link=\"rExt\""), slide_);
  Oa12Fill copy{};
  Oa12CopyFill(&copy, &p.fill);
  EXPECT_NE(copy.fillDetail, p.fill.fillDetail);
  EXPECT_NE(Detail<Oa12BlipFill>(copy).linkHandle, Detail<Oa12BlipFill>(p.fill).linkHandle);
  // The original goes first, so the text read next can come only from memory that the copy owns.
  Oa12DestroyFill(&p.fill);
  EXPECT_EQ(LinkText(copy), u"http://example.com/a#b");
  Oa12DestroyFill(&copy);
}

TEST(FillCopy, CopyKeepsEveryPartOfAPathGradient) {
  // Taken before anything is parsed; the inner scope ends the parser's life as well, so the final
  // count covers the source, the copy and the document.
  const uint64_t before = SYSNativeTestLiveBlocks();
  {
    FillParse p(
        "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"/><a:gs pos=\"40000\"/><a:gs pos=\"100000\"/>"
        "</a:gsLst><a:path path=\"rect\"><a:fillToRect l=\"50000\" t=\"1\" r=\"2\" b=\"3\"/></a:path>"
        "</a:gradFill>");
    Oa12Fill copy{};
    copy.fillKind = OA12_FILL_PATTERN;  // whatever the destination held goes
    Oa12CopyFill(&copy, &p.fill);
    EXPECT_EQ(copy.fillKind, OA12_FILL_GRADIENT);
    EXPECT_EQ(copy.fillFlags, OA12_FILLF_ROT_WITH_SHAPE);
    const Oa12GradFill a = Detail<Oa12GradFill>(p.fill), b = Detail<Oa12GradFill>(copy);
    EXPECT_EQ(b.gradKind, OA12_GRAD_RECT);
    EXPECT_EQ(std::vector<int32_t>(b.fillToRect, b.fillToRect + 4),
              std::vector<int32_t>(a.fillToRect, a.fillToRect + 4));
    ASSERT_EQ(b.stopCount, 3u);
    // The stop list must be duplicated, not shared, because each fill frees its own.
    EXPECT_NE(b.stops, a.stops);
    EXPECT_EQ(b.stops[1].position, 40000u);
    Oa12DestroyFill(&copy);
  }
  EXPECT_EQ(SYSNativeTestLiveBlocks(), before);
}

TEST(FillCopy, InheritFillsOnlyTheGaps) {
  FillParse source("<a:pattFill prst=\"pct50\"/>");
  // A pattern parsed from XML has no fill colour of its own, so one is set by hand to give the
  // fills below something to inherit.
  source.fill.fillColor.colorValue = Rgb(0x123456);
  source.fill.fillFlags |= OA12_FILLF_COLOR;

  // A solid fill without a colour takes only the colour.
  Oa12Fill solid{};
  solid.fillKind = OA12_FILL_SOLID;
  Oa12InheritFill(&solid, &source.fill);
  EXPECT_EQ(solid.fillKind, OA12_FILL_SOLID);
  EXPECT_EQ(solid.fillFlags, OA12_FILLF_COLOR);
  EXPECT_EQ(solid.fillColor.colorValue, Rgb(0x123456));
  // The pattern's block is not taken over, since it would not belong to a solid fill.
  EXPECT_EQ(solid.fillDetail, 0u);

  // An empty fill takes kind, colour and its own copy of the block.
  Oa12Fill empty{};
  Oa12InheritFill(&empty, &source.fill);
  EXPECT_EQ(empty.fillKind, OA12_FILL_PATTERN);
  EXPECT_EQ(empty.fillColor.colorValue, Rgb(0x123456));
  ASSERT_NE(empty.fillDetail, 0u);
  EXPECT_NE(empty.fillDetail, source.fill.fillDetail);
  EXPECT_EQ(Detail<Oa12PattFill>(empty).pattPreset, 34u);
  Oa12DestroyFill(&empty);

  // A colour of its own stays.
  Oa12Fill own{};
  own.fillFlags = OA12_FILLF_COLOR;
  own.fillColor.colorValue = 7;
  Oa12InheritFill(&own, &source.fill);
  EXPECT_EQ(own.fillColor.colorValue, 7u);
  Oa12DestroyFill(&own);

  // A gradient without stops gives an empty block.
  FillParse bare("<a:gradFill><a:lin ang=\"60000\"/></a:gradFill>");
  Oa12Fill taken{};
  Oa12InheritFill(&taken, &bare.fill);
  EXPECT_EQ(taken.fillKind, OA12_FILL_GRADIENT);
  // The source is linear, but with no stops to pass on, its kind does not come across either.
  EXPECT_EQ(Detail<Oa12GradFill>(taken).gradKind, OA12_GRAD_NONE);
  Oa12DestroyFill(&taken);
}

TEST(FillCopy, CopiesWhoseMemoryRunsOutAreEmptyButSound) {
  FillParse p(
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"/><a:gs pos=\"100000\"/></a:gsLst><a:lin ang=\"60000\"/></a:gradFill>");
  const uint64_t held = SYSNativeTestLiveBlocks();
  struct Case {
    uint32_t ops, n;
    bool block;
  };
  // The stop list is made first, then the block that holds it.
  for (const Case &c : {Case{SYS_NATIVE_FAIL_ALLOC, 1, true}, Case{SYS_NATIVE_FAIL_LOCK, 2, true},
                        Case{SYS_NATIVE_FAIL_ALLOC, 2, false}, Case{SYS_NATIVE_FAIL_LOCK, 3, false}}) {
    Oa12Fill copy{};
    SYSNativeTestFailNth(c.ops, c.n);
    Oa12CopyFill(&copy, &p.fill);
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
    EXPECT_EQ(copy.fillKind, OA12_FILL_GRADIENT);
    EXPECT_EQ(copy.fillDetail != 0, c.block) << c.ops << " " << c.n;
    const Oa12GradFill g = Detail<Oa12GradFill>(copy);
    EXPECT_EQ(g.stopCount, 0u);
    // Count and pointer must both be cleared, or a later reader or the destroy call would follow a
    // list that was never made.
    EXPECT_EQ(g.stops, nullptr);
    if (c.block) {
      EXPECT_EQ(g.linAngle, 60000);
    }
    Oa12DestroyFill(&copy);
    // Also covers the stop list that was already made when the block fails: it must be freed, as
    // no fill refers to it.
    EXPECT_EQ(SYSNativeTestLiveBlocks(), held) << c.ops << " " << c.n;
  }
}

}  // namespace
