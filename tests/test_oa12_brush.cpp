// Fill brushes as the recording host receives them: solid colours with
// transparency, gradients with their stops, every pattern bitmap, and
// picture objects with crop, tile, location and effects.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "oa12_color.h"
#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_parse_ids.h"
#include "support_drawingml.h"
#include "support_recorder.h"
#include "ut_mem.h"

namespace {

// Swaps the outer bytes, so colours can be written as in the XML and compared with values holding
// red in the low byte: 0x4F81BD gives 0x4F | 0x8100 | 0xBD0000 = 0xBD814F. The first shift is not
// masked, so the argument's top byte must be 0, or it would spill into green.
uint32_t Rgb(uint32_t rrggbb) {
  return (rrggbb >> 16) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

// The recorder tags a call with its slot number. These constants let the tests filter calls by
// slot and compare the order of whole recordings.
constexpr unsigned kSlot105 = HOST_SLOT(HostSlot105);
constexpr unsigned kSlot106 = HOST_SLOT(HostSlot106);
constexpr unsigned kPutProperty = HOST_SLOT(HostPutProperty);
constexpr unsigned kPutReference = HOST_SLOT(HostPutReference);
constexpr unsigned kSetReference = HOST_SLOT(HostSetReference);
constexpr unsigned kAddString = HOST_SLOT(HostAddString);
constexpr unsigned kBeginRecord = HOST_SLOT(HostBeginRecord);
constexpr unsigned kEndRecord = HOST_SLOT(HostEndRecord);
constexpr unsigned kObjectRecord = HOST_SLOT(HostPutObjectRecord);

// A fill read from XML, and the brush it gives on a fresh recording.
class Brushes : public ::testing::Test {
 protected:
  // The fill is released while the document it was read from still exists. The null check covers a
  // test that stops before it makes a document.
  void TearDown() override {
    Oa12DestroyFill(&fill);
    if (doc) {
      EXPECT_TRUE(NoHostViolations(doc->host()));
    }
  }
  // May be called repeatedly in one test: the old fill is destroyed and the document replaced. The
  // new document has its own context and host, so a colour map, current shape, locator or string
  // id must be set after this call. A failed ASSERT in here leaves only this helper, not the
  // calling test.
  void read(const std::string &xml) {
    Oa12DestroyFill(&fill);
    doc = std::make_unique<DrawingMLDoc>(xml);
    XmlTagRecord tag{};
    // Stops at the first of the four fill elements; the tag it returns then selects the one parser
    // that runs. Without a match the assertion ends the helper, so the zero status below cannot
    // pass for a parsed fill.
    ASSERT_TRUE(doc->enterAny({kOa12TagSolidFill, kOa12TagGradFill, kOa12TagPattFill, kOa12TagBlipFill}, &tag));
    Oa12Context *c = doc->context();
    int16_t status = 0;
    if (tag.elementId == kOa12TagSolidFill) status = Oa12ParseSOLIDFILL(doc->reader(), &fill, c);
    if (tag.elementId == kOa12TagGradFill) status = Oa12ParseGRADFILL(doc->reader(), &fill, c);
    if (tag.elementId == kOa12TagPattFill) status = Oa12ParsePATTFILL(doc->reader(), &fill, c);
    if (tag.elementId == kOa12TagBlipFill) status = Oa12ParseBLIPFILL(doc->reader(), &fill, c);
    ASSERT_EQ(status, 0) << xml;
    // Drops what was recorded so far, so the tests see only the calls the brush makes.
    doc->host().clear();
  }
  // Repeated calls add to the same recording. Tests that index the first call of a slot therefore
  // read a new fill before the next brush.
  Oa12Brush brush() { return Oa12SetupFillBrush(&fill, doc->context(), &doc->context()->hostTable); }
  std::vector<HostCall> calls(unsigned slot) { return doc->host().callsOf(slot); }
  std::vector<unsigned> slots() { return doc->host().slots(); }

  std::unique_ptr<DrawingMLDoc> doc;
  // Must start zeroed, because the first read() destroys it before anything was parsed into it.
  Oa12Fill fill{};
};

// The styles expected in these tests are 0 for a plain colour, 1 for none, 3 for a pattern, 6 for
// a gradient and 8 for a picture. The last argument names the case, which a failure inside a loop
// would not show otherwise.
void ExpectBrush(const Oa12Brush &b, uint32_t style, uint32_t colour, uint32_t object, uint32_t transparency,
                 const std::string &what = "") {
  EXPECT_EQ(b.brushStyle, style) << what;
  EXPECT_EQ(b.brushColor, colour) << what;
  EXPECT_EQ(b.brushObject, object) << what;
  EXPECT_EQ(b.transparency, transparency) << what;
}

TEST_F(Brushes, SolidColourAndTransparency) {
  struct Case {
    const char *alpha;
    uint32_t transparency;
  };
  // Transparency is the complement of alpha on a scale of 255. An alpha of 50000 is half: 255 *
  // 0.5 = 127.5, cut to 127, and 255 - 127 = 128. A colour without alpha is opaque, so it gives 0
  // just as 100000 does.
  for (const Case &c : {Case{"", 0}, Case{"<a:alpha val=\"50000\"/>", 128}, Case{"<a:alpha val=\"0\"/>", 255},
                        Case{"<a:alpha val=\"100000\"/>", 0}}) {
    read(std::string("<a:solidFill><a:srgbClr val=\"4F81BD\">") + c.alpha + "</a:srgbClr></a:solidFill>");
    // The colour is written out here instead of going through Rgb(), so the byte order is checked
    // independently of the helper.
    ExpectBrush(brush(), 0, 0x00BD814F, 0, c.transparency, c.alpha);
    // A plain colour travels in the brush itself and needs no object on the host.
    EXPECT_TRUE(doc->host().calls().empty());
  }
}

TEST_F(Brushes, SchemeColoursResolveThroughTheColourMap) {
  read("<a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill>");
  // The map is set after the XML was parsed and still decides the result, so a scheme colour must
  // stay a reference until the brush is made.
  Oa12ColorMap map{};
  map.colors[OA12_SLOT_ACCENT2].colorValue = Rgb(0x112233);
  Oa12SetColorMap(&map, doc->context());
  ExpectBrush(brush(), 0, Rgb(0x112233), 0, 0);
}

TEST_F(Brushes, NoFillAndUnsetFillGiveTheNoneBrush) {
  Oa12Fill unset{};
  // The element has no meaning here; the document only supplies a context and a host table.
  doc = std::make_unique<DrawingMLDoc>("<x/>");
  ExpectBrush(Oa12SetupFillBrush(&unset, doc->context(), &doc->context()->hostTable), 1, 0, 0, 0);
  Oa12Fill none{};
  none.fillKind = OA12_FILL_NONE;
  none.fillColor.colorFlags = OA12_CLR_ALPHA;
  none.fillColor.alpha = 50000;
  // Even the none brush carries the transparency of its fill colour: alpha 50000 gives 128.
  ExpectBrush(Oa12SetupFillBrush(&none, doc->context(), &doc->context()->hostTable), 1, 0, 0, 128);
  Oa12OutputFill(&unset, doc->context(), &doc->context()->hostTable);
  // The recording was not cleared after the two setups above, so a single call also proves that
  // neither of them sent anything.
  const std::vector<HostCall> sent = doc->host().calls();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].slot, kPutProperty);
  // The fill goes out as property 275 with a payload of 16 bytes, whose first word is the brush
  // style, 1 for none.
  EXPECT_EQ(sent[0].arg(0), 275u);
  EXPECT_EQ(sent[0].arg(1), 16u);
  EXPECT_EQ(sent[0].word(0), 1u);
}

TEST_F(Brushes, LinearGradientStopsInDocumentOrder) {
  read(
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
      "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill>");
  ExpectBrush(brush(), 6, 0, 0x9000, 0);
  // The header comes first, then one reference for each of the two stops, then one that closes the
  // list.
  EXPECT_EQ(slots(), (std::vector<unsigned>{kSlot106, kPutReference, kPutReference, kPutReference}));
  const HostCall header = calls(kSlot106)[0];
  EXPECT_EQ(header.arg(0), 178u);
  EXPECT_EQ(header.as<Oa12GradientHeader>().gradientType, 0u);
  // Joining the words with OR tests all three for zero in one comparison.
  EXPECT_EQ(header.word(4) | header.word(8) | header.word(16), 0u);
  // The XML counts in 60000ths of a degree, so 5400000 is 90 degrees; the header is expected to
  // hold 270.
  EXPECT_EQ(header.as<Oa12GradientHeader>().angle, 270);
  const std::vector<HostCall> refs = calls(kPutReference);
  // A stop is sent as id 179, its position in percent and its colour; 100000 in the XML becomes
  // 100. Id 180 ends the list.
  EXPECT_EQ(refs[0].args, (std::vector<uint64_t>{179, 0, Rgb(0xFF0000), 0}));
  EXPECT_EQ(refs[1].args, (std::vector<uint64_t>{179, 100, Rgb(0x0000FF), 0}));
  EXPECT_EQ(refs[2].args, (std::vector<uint64_t>{180, 0, 0, 0}));
}

TEST_F(Brushes, PathGradientsRunFromTheLastStop) {
  struct Case {
    const char *path;
    uint32_t type;
  };
  // The header has one type for circles and a common one for "rect" and "shape".
  for (const Case &c : {Case{"circle", 1}, Case{"rect", 2}, Case{"shape", 2}}) {
    // The stops are deliberately unsorted and the last has no colour, which shows that they go out
    // in reverse document order rather than by position, and that a missing colour is sent as 0.
    read(std::string("<a:gradFill><a:gsLst><a:gs pos=\"100000\"><a:srgbClr val=\"FF0000\"/></a:gs>"
                     "<a:gs pos=\"0\"><a:srgbClr val=\"0000FF\"/></a:gs><a:gs pos=\"25999\"/></a:gsLst>"
                     "<a:path path=\"") +
         c.path + "\"><a:fillToRect l=\"50000\" t=\"49499\"/></a:path></a:gradFill>");
    ExpectBrush(brush(), 6, 0, 0x9000, 0, c.path);
    const Oa12GradientHeader h = calls(kSlot106)[0].as<Oa12GradientHeader>();
    EXPECT_EQ(h.gradientType, c.type) << c.path;
    // The focus is rounded to the nearest percent: 49499 gives 49, while 49500, in the last part
    // of this test, gives 50.
    EXPECT_EQ(h.focusX, 50) << c.path;
    EXPECT_EQ(h.focusY, 49) << c.path;
    EXPECT_EQ(h.angle, 180) << c.path;
    const std::vector<HostCall> refs = calls(kPutReference);
    ASSERT_EQ(refs.size(), 4u);
    // Path positions are mirrored after being cut to whole percent: 25999 becomes 25 and then 100
    // - 25 = 75. Rounding first would give 74. Positions 0 and 100000 become 100 and 0.
    EXPECT_EQ(refs[0].args, (std::vector<uint64_t>{179, 75, 0, 0})) << c.path;
    EXPECT_EQ(refs[1].args, (std::vector<uint64_t>{179, 100, Rgb(0x0000FF), 0})) << c.path;
    EXPECT_EQ(refs[2].args, (std::vector<uint64_t>{179, 0, Rgb(0xFF0000), 0})) << c.path;
  }
  // The bare stop is needed although it has neither position nor colour, since a gradient without
  // stops gives no brush and so no header to look at.
  read(
      "<a:gradFill><a:gsLst><a:gs/></a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"49500\"/></a:path>"
      "</a:gradFill>");
  brush();
  EXPECT_EQ(calls(kSlot106)[0].as<Oa12GradientHeader>().focusX, 50);
}

TEST_F(Brushes, PlaceholderStopsTakeTheFillColourAndKeepTheirTransforms) {
  read(
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:lumMod val=\"75000\"/></a:schemeClr>"
      "</a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"accent1\"/></a:gs></a:gsLst></a:gradFill>");
  Oa12ColorMap map{};
  map.colors[OA12_SLOT_ACCENT1].colorValue = Rgb(0x00FF00);
  // The map's own placeholder entry is black, so a stop resolved through it instead of through the
  // fill colour would come out black and fail.
  map.colors[OA12_SLOT_PHCLR].colorValue = Rgb(0x000000);
  map.colors[OA12_SLOT_ACCENT2].colorValue = Rgb(0x4F81BD);
  Oa12SetColorMap(&map, doc->context());
  // The fill colour is a scheme reference too, so the placeholder takes two steps: to the fill
  // colour, then through the map to 0x4F81BD. The stop's own luminance change applies to that
  // result.
  fill.fillColor.colorValue = 0x80000001u;  // accent2, as a style reference leaves it
  brush();
  Oa12Color expected{};
  // The expected value is computed by the colour code under the same flags, with 75000 from the
  // XML held as 750.
  expected.colorValue = Rgb(0x4F81BD);
  expected.colorFlags = OA12_CLR_LUMMOD | OA12_CLR_HSL;
  expected.lumMod = 750;
  const std::vector<HostCall> refs = calls(kPutReference);
  EXPECT_EQ(refs[0].arg(2), Oa12CalculateColor(&expected));
  // Guards the comparison above, which would also hold if the luminance change were ignored on
  // both sides.
  EXPECT_NE(refs[0].arg(2), Rgb(0x4F81BD));
  // A stop with a scheme colour other than the placeholder is not touched by the fill colour.
  EXPECT_EQ(refs[1].arg(2), Rgb(0x00FF00));
}

TEST_F(Brushes, GradientsWithoutStopsGiveNoBrush) {
  read("<a:gradFill><a:lin ang=\"0\"/></a:gradFill>");
  ExpectBrush(brush(), 1, 0, 0, 0);
  EXPECT_TRUE(doc->host().calls().empty());
  // This fill never went through the parser, so it has the gradient kind but a zeroed detail
  // handle. Setup must give the none brush for that as well as for a parsed gradient with an empty
  // list.
  Oa12Fill bare{};
  bare.fillKind = OA12_FILL_GRADIENT;
  ExpectBrush(Oa12SetupFillBrush(&bare, doc->context(), &doc->context()->hostTable), 1, 0, 0, 0);
}

// Share of the 64 pixels that show the foreground colour (clear bits).
int ForegroundPixels(const HostCall &bitmap) {
  int shown = 0;
  for (int row = 0; row < 8; ++row) {
    // The rows follow six header words, 24 bytes, and take two bytes each. word() reads four
    // bytes, so the mask removes the next row. For row 7 the read covers bytes 38 to 41, still
    // inside the 44 byte bitmap.
    const uint32_t word = bitmap.word(24 + row * 2) & 0xFFFF;
    // Eight pixels fill only the low byte of a row, so the high byte must stay clear.
    EXPECT_LE(word, 0xFFu) << "row high byte";
    for (int bit = 0; bit < 8; ++bit) shown += (word >> bit & 1) ? 0 : 1;
  }
  return shown;
}

TEST_F(Brushes, EveryPatternSendsItsBitmapAndBothColours) {
  const char *const names[] = {
      "cross",     "dashDnDiag", "dashHorz",   "dashUpDiag", "dashVert",  "diagBrick", "diagCross", "divot",
      "dkDnDiag",  "dkHorz",     "dkUpDiag",   "dkVert",     "dnDiag",    "dotDmnd",   "dotGrid",   "horz",
      "horzBrick", "lgCheck",    "lgConfetti", "lgGrid",     "ltDnDiag",  "ltHorz",    "ltUpDiag",  "ltVert",
      "narHorz",   "narVert",    "openDmnd",   "pct10",      "pct20",     "pct25",     "pct30",     "pct40",
      "pct5",      "pct50",      "pct60",      "pct70",      "pct75",     "pct80",     "pct90",     "plaid",
      "shingle",   "smCheck",    "smConfetti", "smGrid",     "solidDmnd", "sphere",    "trellis",   "upDiag",
      "vert",      "wave",       "wdDnDiag",   "wdUpDiag",   "weave",     "zigZag"};
  // Looking up a name that is not in the list above would insert it with a count of 0, which
  // passes the "thin" comparison unnoticed. Names used in the comparisons below must therefore
  // also stand in that list.
  std::map<std::string, int> foreground;
  for (const char *name : names) {
    read(
        std::string("<a:pattFill prst=\"") + name +
        "\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr><a:bgClr><a:srgbClr val=\"0000FF\"/></a:bgClr></a:pattFill>");
    // Counted after read(), since the parsed fill holds blocks of its own that stay alive.
    const uint64_t before = SYSNativeTestLiveBlocks();
    ExpectBrush(brush(), 3, Rgb(0xFF0000), 0x9000, 0, name);
    EXPECT_EQ(SYSNativeTestLiveBlocks(), before) << name;  // the bitmap's block is freed
    // The bitmap is sent before the two colours, and nothing else is.
    EXPECT_EQ(slots(), (std::vector<unsigned>{kSlot105, kPutProperty, kPutProperty})) << name;
    const HostCall bitmap = calls(kSlot105)[0];
    EXPECT_EQ(bitmap.args[0], 1u);
    // The size is 24 bytes of header, 8 rows of 2 bytes and one closing word: 24 + 16 + 4 = 44.
    EXPECT_EQ(bitmap.args[1], 44u);
    EXPECT_EQ(bitmap.args[2], 1u);
    const std::vector<uint32_t> head = {bitmap.word(0),  bitmap.word(4),  bitmap.word(8),
                                        bitmap.word(12), bitmap.word(16), bitmap.word(20)};
    // The 8, 8 and 2 agree with the way ForegroundPixels() reads the rows: eight rows of eight
    // pixels, two bytes to a row.
    EXPECT_EQ(head, (std::vector<uint32_t>{1, 8, 8, 2, 1, 1})) << name;
    EXPECT_EQ(bitmap.word(40), 0u) << name;
    foreground[name] = ForegroundPixels(bitmap);
    const std::vector<HostCall> props = calls(kPutProperty);
    // Property 262 carries the foreground and 264 the background. The brush colour repeats the
    // foreground.
    EXPECT_EQ(props[0].arg(0), 262u);
    EXPECT_EQ(props[0].word(0), Rgb(0xFF0000));
    EXPECT_EQ(props[1].arg(0), 264u);
    EXPECT_EQ(props[1].word(0), Rgb(0x0000FF));
  }
  // One polarity for all: the percentages grow in foreground, and hatches
  // and grids are thin lines of foreground on the background.
  const char *const percentages[] = {"pct5",  "pct10", "pct20", "pct25", "pct30", "pct40",
                                     "pct50", "pct60", "pct70", "pct75", "pct80", "pct90"};
  // Neighbouring percentages may share a count, hence "less or equal". The exact 32 of 64 for
  // pct50 below fixes the scale and the polarity, since inverted bitmaps would make the counts
  // fall.
  for (size_t i = 1; i < sizeof percentages / sizeof percentages[0]; ++i) {
    EXPECT_LE(foreground[percentages[i - 1]], foreground[percentages[i]]) << percentages[i];
  }
  EXPECT_EQ(foreground["pct50"], 32);
  for (const char *thin : {"horz", "vert", "cross", "dnDiag", "upDiag", "diagCross", "ltHorz", "ltVert", "ltDnDiag",
                           "ltUpDiag", "smGrid", "lgGrid", "dashHorz", "dashVert", "openDmnd"}) {
    EXPECT_LT(foreground[thin], 32) << thin;
  }
  EXPECT_EQ(foreground["horz"], foreground["ltHorz"] / 2);
  EXPECT_EQ(foreground["vert"], 8);
  EXPECT_EQ(foreground["cross"], foreground["lgGrid"]);
}

TEST_F(Brushes, PatternRowsTopFirst) {
  read("<a:pattFill prst=\"pct50\"/>");
  brush();
  const HostCall bitmap = calls(kSlot105)[0];
  std::vector<uint32_t> rows;
  for (int row = 0; row < 8; ++row) rows.push_back(bitmap.word(24 + row * 2) & 0xFFFF);
  // Each row has four clear bits, shifted by one pixel from row to row, which makes the 32
  // foreground pixels counted for pct50. Reversing the row order would swap the two values.
  EXPECT_EQ(rows, (std::vector<uint32_t>{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}));
  read("<a:pattFill prst=\"horz\"/>");
  brush();
  EXPECT_EQ(calls(kSlot105)[0].word(24 + 7 * 2) & 0xFFFF, 0u);  // the line at the bottom is foreground
}

TEST_F(Brushes, PatternWithoutPresetIsItsForegroundColourAndFailedBitmapIsNone) {
  // An unknown preset is no parse error, as read() asserts a zero status. The fill falls back to a
  // plain brush in its foreground colour and sends no bitmap.
  read("<a:pattFill prst=\"nonsense\"><a:fgClr><a:srgbClr val=\"00FF00\"/></a:fgClr></a:pattFill>");
  ExpectBrush(brush(), 0, Rgb(0x00FF00), 0, 0);
  EXPECT_TRUE(doc->host().calls().empty());

  read("<a:pattFill prst=\"pct50\"/>");
  // Armed only after read(), so that the first allocation to fail belongs to the brush and not to
  // the parser.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ALLOC, 1);
  const Oa12Brush failed = brush();
  // Disarmed before anything else runs, which is why the brush is kept in a variable and checked
  // afterwards.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
  ExpectBrush(failed, 1, 0, 0, 0);
  // The failure must come before the host has seen anything, or a half defined pattern would stay
  // in the recording.
  EXPECT_TRUE(doc->host().calls().empty());
}

// A picture fill on a shape of 1440 x 720 twips, its location set directly.
class PictureBrush : public Brushes {
 protected:
  // Writes the picture's byte range straight into the parsed detail block, which may be touched
  // only between lock and unlock. The defaults give the 100 and 50 seen in the expected
  // references. The shape's extents are reset on each call, so a test that needs others changes
  // them afterwards.
  void picture(const std::string &blipFill, uint32_t start = 100, uint32_t length = 50) {
    read(blipFill);
    auto *blip = static_cast<Oa12BlipFill *>(SYSNativeLock(fill.fillDetail));
    blip->rangeStart = start;
    blip->rangeLength = length;
    SYSNativeUnlock(fill.fillDetail);
    // A twip is 635 units of the XML's length scale: 1440 twips, one inch, are 914400.
    shape.xfrm.extCx = 1440 * 635;
    shape.xfrm.extCy = 720 * 635;
    // The context is new after each read, so the shape has to be set again. It is given by address
    // and the tests go on changing it.
    Oa12SetCurrentShape(&shape, doc->context());
  }
  void link(const std::u16string &text) {
    auto *blip = static_cast<Oa12BlipFill *>(SYSNativeLock(fill.fillDetail));
    // An empty range makes the link the picture's only location. The length counts UTF-16 units
    // without the terminator, while the block has room for it: "a#bc" is 4 units in 10 bytes.
    blip->rangeLength = 0;
    blip->linkLength = static_cast<uint32_t>(text.size());
    ASSERT_EQ(FUTAllocImp(&blip->linkHandle, reinterpret_cast<void **>(&blip->linkText),
                          static_cast<uint32_t>(text.size() * 2 + 2)),
              0);
    std::memcpy(blip->linkText, text.c_str(), text.size() * 2 + 2);
    SYSNativeUnlock(fill.fillDetail);
  }
  Oa12PictureRecord record() { return calls(kObjectRecord).at(0).as<Oa12PictureRecord>(); }
  Oa12PictureFit fit() {
    // Effects are sent through the same slot, so the fit is found by its property id and not by
    // its place. ASSERT cannot be used in a function that returns a value, hence the recorded
    // failure and the zeroed result.
    for (const HostCall &c : calls(kPutProperty))
      if (c.arg(0) == 271) return c.as<Oa12PictureFit>();
    ADD_FAILURE() << "no fit";
    return {};
  }
  Oa12Shape shape{};
};

TEST_F(PictureBrush, StretchedPictureWithItsLocationAndCrop) {
  doc = std::make_unique<DrawingMLDoc>("<x/>");
  picture("<a:blipFill><a:srcRect l=\"25000\" r=\"25000\" t=\"10000\"/><a:stretch/></a:blipFill>");
  // Taken before the brush is made: setup uses this id for the picture object and moves the
  // counter on by one.
  const uint32_t id = doc->context()->nextObjectId;
  ExpectBrush(brush(), 8, 0, id, 0);
  EXPECT_EQ(doc->context()->nextObjectId, id + 1);
  // The location references come first and are closed by id 194; then the object is opened, filled
  // and closed under the same type and id.
  EXPECT_EQ(slots(), (std::vector<unsigned>{kSetReference, kPutReference, kPutReference, kBeginRecord, kPutProperty,
                                            kObjectRecord, kEndRecord}));
  const std::vector<HostCall> refs = calls(kPutReference);
  EXPECT_EQ(refs[0].args, (std::vector<uint64_t>{193, 8, 100, 50}));
  EXPECT_EQ(refs[1].args, (std::vector<uint64_t>{194, 0, 0, 0}));
  EXPECT_EQ(calls(kBeginRecord)[0].args, (std::vector<uint64_t>{0xA0150000u, id, 0}));
  EXPECT_EQ(calls(kEndRecord)[0].args, (std::vector<uint64_t>{0xA0150000u, id}));
  const Oa12PictureFit f = fit();
  EXPECT_EQ(f.fitMode, 48u);
  // The size is that of the whole picture, chosen so that the part left after cropping fills the
  // shape: 1440 / (1 - 0.25 - 0.25) = 2880 and 720 / (1 - 0.1) = 800.
  EXPECT_EQ(f.width, 2880);
  EXPECT_EQ(f.height, 800);
  const Oa12PictureRecord r = record();
  EXPECT_EQ(r.recordSize, 196u);
  EXPECT_EQ(r.one, 1u);
  EXPECT_EQ(r.minusOne, -1);
  EXPECT_EQ(r.twentyFour, 24u);
  EXPECT_EQ(r.referenceWord, 0x7000u);  // what the host wrote
  EXPECT_EQ(r.width, 2880);
  EXPECT_EQ(r.height, 800);
  // Crops are shares of the enlarged picture, 25% of 2880 = 720 and 10% of 800 = 80. What remains
  // is the shape again: 2880 - 720 - 720 = 1440 and 800 - 80 = 720.
  EXPECT_EQ(r.cropLeft, 720);
  EXPECT_EQ(r.cropRight, 720);
  EXPECT_EQ(r.cropTop, 80);
  EXPECT_EQ(r.cropBottom, 0);
  EXPECT_EQ(r.visibleWidth, 1440);
  EXPECT_EQ(r.visibleHeight, 720);
  EXPECT_EQ(r.effectsId, 0u);
}

TEST_F(PictureBrush, CropsThatLeaveNothingKeepTheShapeSize) {
  struct Case {
    const char *srcRect;
    int32_t width;
  };
  // Crops adding up to 100% or more leave nothing to divide by, so the shape's width stands. The
  // extreme values would overflow if added in 32 bits. A crop of 99999 leaves 1/100000, so 1440
  // becomes 144000000. Negative crops shrink the picture: -100000 on one side gives 1440 / 2 =
  // 720, and the two smallest values give a width below one twip, cut to 0.
  for (const Case &c : {Case{"l=\"50000\" r=\"50000\"", 1440}, Case{"l=\"90000\" r=\"90000\"", 1440},
                        Case{"l=\"2147483647\" r=\"2147483647\"", 1440}, Case{"l=\"-2147483648\" r=\"-2147483648\"", 0},
                        Case{"l=\"99999\"", 144000000}, Case{"l=\"-100000\"", 720}}) {
    picture(std::string("<a:blipFill><a:srcRect ") + c.srcRect + "/></a:blipFill>");
    brush();
    const Oa12PictureRecord r = record();
    EXPECT_EQ(r.width, c.width) << c.srcRect;
    EXPECT_EQ(fit().width, c.width) << c.srcRect;
  }
  // Enlargements beyond what the record holds are held at its limit.
  picture("<a:blipFill><a:srcRect l=\"99999\"/></a:blipFill>");
  // This is 6763728 twips, which the 99999 crop would enlarge 100000 times. The crop is taken from
  // the limited width: 99.999% of 2147483647 is 2147462172.
  shape.xfrm.extCx = UINT32_MAX;
  brush();
  EXPECT_EQ(record().width, INT32_MAX);
  EXPECT_EQ(record().cropLeft, 2147462172);
}

TEST_F(PictureBrush, TiledPictureAndLocatorAndEncryptedPackage) {
  picture("<a:blipFill><a:tile tx=\"6350\" ty=\"-6350\"/></a:blipFill>");
  Oa12SetPackageLocatorId(42, doc->context());
  Oa12SetEncrypted(1, doc->context());
  brush();
  const Oa12PictureFit f = fit();
  EXPECT_EQ(f.fitMode, 3u);
  // A tiled picture gets no size in either the fit or the record; only the visible area still
  // follows the shape.
  EXPECT_EQ(f.width | f.height, 0);
  EXPECT_EQ(f.tileOffsetX, 10);
  EXPECT_EQ(f.tileOffsetY, -9);
  const Oa12PictureRecord r = record();
  EXPECT_EQ(r.width | r.height, 0);
  EXPECT_EQ(r.visibleWidth, 1440);
  const std::vector<HostCall> refs = calls(kPutReference);
  ASSERT_EQ(refs.size(), 3u);
  // The locator adds a reference of its own ahead of the range, and in an encrypted package the
  // range is sent with code 256 instead of 8.
  EXPECT_EQ(refs[0].args, (std::vector<uint64_t>{193, 1, 42, 0}));
  EXPECT_EQ(refs[1].args, (std::vector<uint64_t>{193, 256, 100, 50}));
}

TEST_F(PictureBrush, RangeWordAndTwipsShapes) {
  picture("<a:blipFill/>");
  auto *blip = static_cast<Oa12BlipFill *>(SYSNativeLock(fill.fillDetail));
  // The flag adds one more reference between the range and the closing one.
  blip->blipFlags |= OA12_BLIP_RANGE_WORD;
  SYSNativeUnlock(fill.fillDetail);
  // With this flag the extent is in twips already, so 300 must arrive unchanged instead of being
  // divided by 635.
  shape.twipsFlag = 1;
  shape.xfrm.extCx = 300;
  brush();
  const std::vector<HostCall> refs = calls(kPutReference);
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[1].args, (std::vector<uint64_t>{193, 8192, 14, 0}));
  EXPECT_EQ(fit().width, 300);
}

TEST_F(PictureBrush, LinksSplitAtTheirFirstHash) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> strings;
    std::vector<std::vector<uint64_t>> refs;
  };
  // The part before the first hash is sent with code 128 and the part after it with 512, each
  // pointing to its string id. An empty first part adds no string, so in "#bc" the id 1 goes to
  // the fragment. Later hashes belong to the fragment.
  const Case cases[] = {
      {u"a#bc", {u"a", u"bc"}, {{193, 128, 1, 0}, {193, 512, 2, 0}, {194, 0, 0, 0}}},
      {u"#bc", {u"bc"}, {{193, 512, 1, 0}, {194, 0, 0, 0}}},
      {u"abc", {u"abc"}, {{193, 128, 1, 0}, {194, 0, 0, 0}}},
      {u"a#b#c", {u"a", u"b#c"}, {{193, 128, 1, 0}, {193, 512, 2, 0}, {194, 0, 0, 0}}},
  };
  for (const Case &c : cases) {
    picture("<a:blipFill/>");
    link(c.text);
    // Set after picture(), which replaces the host, so that the ids in the expected references
    // start at 1.
    doc->host().setNextStringId(1);
    EXPECT_EQ(brush().brushStyle, 8u);
    std::vector<std::u16string> strings;
    for (const HostCall &s : calls(kAddString)) {
      EXPECT_EQ(s.arg(1), HOST_CHARSET_UTF16);
      strings.push_back(s.text());
    }
    EXPECT_EQ(strings, c.strings);
    std::vector<std::vector<uint64_t>> refs;
    for (const HostCall &r : calls(kPutReference)) refs.push_back(r.args);
    EXPECT_EQ(refs, c.refs);
    // The strings must be added before the reference list opens, because the list uses their ids.
    // With n strings, the call at index n is therefore the one that opens it.
    EXPECT_EQ(slots()[c.strings.size()], kSetReference);
  }
}

TEST_F(PictureBrush, PicturesWithoutLocationOrShapeGiveNoBrush) {
  // Neither a range nor a link: the picture has no location.
  picture("<a:blipFill/>", 0, 0);
  ExpectBrush(brush(), 1, 0, 0, 0);
  EXPECT_TRUE(doc->host().calls().empty());
  picture("<a:blipFill/>");
  Oa12SetCurrentShape(nullptr, doc->context());
  ExpectBrush(brush(), 1, 0, 0, 0);
  EXPECT_TRUE(doc->host().calls().empty());
}

TEST_F(PictureBrush, AlphaModulationSetsTransparency) {
  picture("<a:blipFill><a:blip><a:alphaModFix amt=\"50000\"/></a:blip></a:blipFill>");
  EXPECT_EQ(brush().transparency, 128u);
  picture("<a:blipFill><a:blip><a:alphaModFix amt=\"50000\"/></a:blip></a:blipFill>");
  fill.fillColor.colorFlags = OA12_CLR_ALPHA;
  fill.fillColor.alpha = 50000;
  // The two alphas multiply: half of half leaves a quarter opaque, 255 * 0.25 = 63.75, cut to 63,
  // and 255 - 63 = 192.
  EXPECT_EQ(brush().transparency, 192u);
}

TEST_F(PictureBrush, EffectsObjectBeforeThePictureObject) {
  picture(
      "<a:blipFill><a:blip><a:lum bright=\"20000\" contrast=\"-30000\"/><a:grayscl/><a:biLevel thresh=\"25000\"/>"
      "<a:duotone><a:schemeClr val=\"phClr\"/><a:srgbClr val=\"0000FF\"/></a:duotone></a:blip></a:blipFill>");
  // The flag marks the fill colour as given, so the duotone placeholder takes it instead of
  // looking in the colour map.
  fill.fillFlags |= OA12_FILLF_COLOR;
  fill.fillColor.colorValue = Rgb(0x00FF00);
  const uint32_t id = doc->context()->nextObjectId;
  // The effects object takes the first id and the picture the second, because the picture record
  // refers back to the effects by id.
  EXPECT_EQ(brush().brushObject, id + 1);
  EXPECT_EQ(doc->context()->nextObjectId, id + 2);
  const std::vector<HostCall> begins = calls(kBeginRecord);
  ASSERT_EQ(begins.size(), 2u);
  EXPECT_EQ(begins[0].args, (std::vector<uint64_t>{0xA0410000u, id, 0}));
  EXPECT_EQ(begins[1].args, (std::vector<uint64_t>{0xA0150000u, id + 1, 0}));
  std::vector<uint32_t> properties;
  for (const HostCall &p : calls(kPutProperty)) properties.push_back(p.arg(0));
  // The order is fixed and differs from the XML: grayscale, which has no payload, precedes
  // brightness and contrast, then come the threshold and the duotone. The last, 271, is the
  // picture's fit.
  EXPECT_EQ(properties, (std::vector<uint32_t>{372, 368, 369, 373, 370, 271}));
  const std::vector<HostCall> props = calls(kPutProperty);
  EXPECT_EQ(props[0].arg(1), 0u);
  // Brightness and contrast are sent in whole percent, 20000 becoming 20, but the threshold in
  // tenths: 25000 becomes 250.
  EXPECT_EQ(static_cast<int32_t>(props[1].word(0)), 20);
  EXPECT_EQ(static_cast<int32_t>(props[2].word(0)), -30);
  EXPECT_EQ(props[3].word(0), 250u);
  EXPECT_EQ(props[4].arg(1), 8u);
  EXPECT_EQ(props[4].word(0), Rgb(0x00FF00));
  EXPECT_EQ(props[4].word(4), Rgb(0x0000FF));
  EXPECT_EQ(record().effectsId, id);

  // Without a fill colour the placeholder resolves through the colour map.
  picture(
      "<a:blipFill><a:blip><a:duotone><a:schemeClr val=\"phClr\"/><a:srgbClr val=\"0000FF\"/></a:duotone>"
      "</a:blip></a:blipFill>");
  Oa12ColorMap map{};
  map.colors[OA12_SLOT_PHCLR].colorValue = Rgb(0xABCDEF);
  Oa12SetColorMap(&map, doc->context());
  brush();
  // Duotone is the only effect here, so it is the first property. The fill was read anew and no
  // longer has the colour set above.
  EXPECT_EQ(calls(kPutProperty)[0].word(0), Rgb(0xABCDEF));
}

}  // namespace
