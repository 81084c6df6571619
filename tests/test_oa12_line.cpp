// Reading lines, merging them, and the pens, line ends and cell borders the
// host receives for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_parse_ids.h"
#include "support_drawingml.h"
#include "support_recorder.h"

namespace {

// Turns RRGGBB into the 0x00BBGGRR order of a Windows COLORREF: FF0000 becomes 0x000000FF. The
// first term is not masked, so the input must fit in 24 bits.
uint32_t Rgb(uint32_t rrggbb) {
  return (rrggbb >> 16) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

constexpr unsigned kPutProperty = HOST_SLOT(HostPutProperty);

// The first line element of `xml` read into a line record.
class LineParse {
 public:
  // Moves to the first line element and parses it. Parsing has to consume the end of the element,
  // which is why the depth must be one less afterwards. Without a line, status keeps its -1. The
  // host calls recorded so far are cleared, so later checks see only what output() sends.
  explicit LineParse(const std::string &xml) : doc(xml) {
    XmlTagRecord tag{};
    if (!doc.enterAny({kOa12TagLn, kOa12TagLnL, kOa12TagLnR, kOa12TagLnT, kOa12TagLnB}, &tag)) {
      ADD_FAILURE() << "no line in " << xml;
      return;
    }
    const int32_t depth = doc.depth();
    status = Oa12ParseLine(doc.reader(), &line, doc.context());
    balanced = doc.depth() == depth - 1;
    doc.host().clear();
  }
  // The body runs before the members are destroyed, so the document and its host still exist while
  // the line is released.
  ~LineParse() {
    EXPECT_TRUE(NoHostViolations(doc.host()));
    Oa12DestroyLine(&line);
  }
  Oa12Pen pen() { return Oa12GetLinePen(&line, doc.context()); }
  void output() { Oa12OutputLine(&line, doc.context(), &doc.context()->hostTable); }

  DrawingMLDoc doc;
  Oa12Line line{};
  int16_t status = -1;
  bool balanced = false;
};

// Fixes the order that the expected lists rely on: style, width twice, colour.
std::vector<uint32_t> Words(const Oa12Pen &pen) {
  return {pen.penStyle, pen.penWidthX, pen.penWidthY, pen.penColor};
}

std::string Ln(const std::string &attributes, const std::string &children = "") {
  return "<a:ln " + attributes + ">" + children + "</a:ln>";
}

const std::string kRed = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";

// Width 20 and dash 7 are defaults, and the flags stay 0 because nothing was given; inheritance
// depends on that difference. The pen gets style 5, the null pen, and is 1 wide although the
// record says 20.
TEST(LineParse, AnEmptyLineIsSolidTwentyTwipsAndDrawsNothing) {
  LineParse p("<a:ln/>");
  EXPECT_EQ(p.status, 0);
  EXPECT_TRUE(p.balanced);
  EXPECT_EQ(p.line.dashKind, 7u);
  EXPECT_EQ(p.line.lineWidth, 20u);
  EXPECT_EQ(p.line.lineFlags, 0u);
  EXPECT_EQ(Words(p.pen()), (std::vector<uint32_t>{5, 1, 1, 0}));
  p.output();
  // The pen goes out first with 16 bytes, four 32-bit words, followed by the head end and the tail
  // end with 24 bytes each. Both ends are sent even though the line names none.
  const std::vector<HostCall> sent = p.doc.host().calls();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].arg(0), 257u);
  EXPECT_EQ(sent[0].arg(1), 16u);
  for (int end = 1; end <= 2; ++end) {
    EXPECT_EQ(sent[end].slot, kPutProperty);
    EXPECT_EQ(sent[end].arg(0), end == 1 ? 276u : 277u);
    EXPECT_EQ(sent[end].arg(1), 24u);
    const Oa12LineEndRecord r = sent[end].as<Oa12LineEndRecord>();
    EXPECT_EQ(r.endKind, 0u);
    EXPECT_EQ(r.marker, 0x50002u);
    // 50 in each half: the 20 twips of line width times 2.5, the factor for a medium end.
    EXPECT_EQ(r.size, 0x00320032u);
    EXPECT_EQ(r.style, 0x202u);
    EXPECT_EQ(r.reserved0 | r.reserved1, 0u);
  }
}

TEST(LineParse, WidthsInTwipsWithinTheirRange) {
  struct Case {
    const char *w;
    uint32_t twips;
  };
  // A twip is 635 EMU, so 12700 gives 20 and 9525 gives 15. Results are held between 0 and 31680,
  // and the largest 32-bit input has to reach the upper limit without wrapping round. An explicit
  // 0 sets the width flag, unlike a missing w, which leaves 20 and no flag.
  for (const Case &c : {Case{"12700", 20}, Case{"9525", 15}, Case{"40000000", 31680}, Case{"-1000", 0},
                        Case{"2147483647", 31680}, Case{"0", 0}}) {
    LineParse p(Ln(std::string("w=\"") + c.w + "\""));
    EXPECT_EQ(p.line.lineWidth, c.twips) << c.w;
    EXPECT_EQ(p.line.lineFlags, OA12_LINEF_WIDTH) << c.w;
  }
}

TEST(LineParse, CapsDashesAndJoins) {
  struct Case {
    std::string attributes, children;
    uint32_t cap, dash, join, flags;
  };
  // An unknown cap counts as not given and sets no flag, but an unknown or missing dash name still
  // sets the dash flag and falls back to 7, solid. Of repeated dashes or joins the first stays:
  // dash before dot gives 1, and so does bevel before miter. Custom dashes and extension lists are
  // read past and leave no mark in the record.
  const Case cases[] = {
      {"cap=\"rnd\"", "", 2, 7, 0, OA12_LINEF_CAP},
      {"cap=\"round\"", "", 0, 7, 0, 0},
      {"cap=\"flat\"", "<a:prstDash val=\"sysDot\"/>", 1, 11, 0, OA12_LINEF_CAP | OA12_LINEF_DASH},
      {"cap=\"sq\"", "<a:prstDash val=\"dotted\"/>", 3, 7, 0, OA12_LINEF_CAP | OA12_LINEF_DASH},
      {"", "<a:prstDash/>", 0, 7, 0, OA12_LINEF_DASH},
      {"", "<a:prstDash val=\"dash\"/><a:prstDash val=\"dot\"/>", 0, 1, 0, OA12_LINEF_DASH},
      {"", "<a:bevel/><a:miter lim=\"800000\"/>", 0, 7, 1, OA12_LINEF_JOIN},
      {"", "<a:miter/>", 0, 7, 2, OA12_LINEF_JOIN},
      {"", "<a:round/>", 0, 7, 3, OA12_LINEF_JOIN},
      {"", "<a:custDash><a:ds d=\"1\" sp=\"1\"/></a:custDash><a:extLst/>", 0, 7, 0, 0},
  };
  for (const Case &c : cases) {
    LineParse p(Ln(c.attributes, c.children));
    EXPECT_EQ(p.status, 0) << c.attributes << c.children;
    EXPECT_TRUE(p.balanced) << c.attributes << c.children;
    EXPECT_EQ(p.line.lineCap, c.cap) << c.attributes << c.children;
    EXPECT_EQ(p.line.dashKind, c.dash) << c.attributes << c.children;
    EXPECT_EQ(p.line.lineJoin, c.join) << c.attributes << c.children;
    EXPECT_EQ(p.line.lineFlags, c.flags) << c.attributes << c.children;
  }
}

TEST(LineParse, FirstFillWinsAndNestedLinesAreMalformed) {
  // The second and third fill are ignored but must still be read to their end, or the depth would
  // not balance.
  LineParse p(Ln("", kRed + "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:noFill/>"));
  EXPECT_EQ(p.status, 0);
  EXPECT_TRUE(p.balanced);
  EXPECT_EQ(p.line.lineFlags, OA12_LINEF_FILL);
  EXPECT_EQ(p.line.lineFill.fillKind, OA12_FILL_SOLID);
  EXPECT_EQ(p.line.lineFill.fillColor.colorValue, Rgb(0xFF0000));

  // A line or cell border line inside a line ends parsing with status 9, whichever of the kinds it
  // is.
  for (const char *inner : {"<a:lnL/>", "<a:ln/>", "<a:lnB/>"}) {
    LineParse nested(Ln("", inner));
    EXPECT_EQ(nested.status, 9) << inner;
  }
  // The cell border elements go through the same parser, here with the top border.
  LineParse border("<a:lnT w=\"6350\"><a:noFill/></a:lnT>");
  EXPECT_EQ(border.status, 0);
  EXPECT_TRUE(border.balanced);
  EXPECT_EQ(border.line.lineFill.fillKind, OA12_FILL_NONE);
}

TEST(LinePen, EveryDashJoinAndCap) {
  struct Dash {
    const char *val;
    uint32_t style;
  };
  // Eleven dash names fold into the five GDI pen styles from 0, solid, to 4, dash-dot-dot, so the
  // long and system variants draw like the plain ones.
  const Dash dashes[] = {{"dash", 1},       {"dashDot", 3},       {"dot", 2},   {"lgDash", 1},
                         {"lgDashDot", 3},  {"lgDashDotDot", 4},  {"solid", 0}, {"sysDash", 1},
                         {"sysDashDot", 3}, {"sysDashDotDot", 4}, {"sysDot", 2}};
  for (const Dash &d : dashes) {
    LineParse p(Ln("w=\"12700\"", kRed + "<a:prstDash val=\"" + d.val + "\"/>"));
    EXPECT_EQ(Words(p.pen()), (std::vector<uint32_t>{d.style, 20, 20, 0x000000FF})) << d.val;
  }
  struct Shape {
    std::string attributes, children;
    uint32_t style;
  };
  // Join, cap and dash are combined as GDI does it: 0x1000 bevel + 0x200 flat + 2 dot = 0x1202,
  // and 0x2000 miter + 0x100 square + 0 solid = 0x2100. Round join and round cap are both 0.
  const Shape shapes[] = {
      {"cap=\"flat\"", "<a:bevel/><a:prstDash val=\"dot\"/>", 0x1202},
      {"cap=\"sq\"", "<a:miter/><a:prstDash val=\"solid\"/>", 0x2100},
      {"cap=\"rnd\"", "<a:round/>", 0},
  };
  for (const Shape &s : shapes) {
    LineParse p(Ln(s.attributes, kRed + s.children));
    EXPECT_EQ(p.pen().penStyle, s.style) << s.attributes << s.children;
  }
}

TEST(LinePen, ColourByFillKind) {
  struct Case {
    std::string fill;
    std::vector<uint32_t> pen;
  };
  // Only full transparency turns a solid line off: alpha 0 gives style 5, alpha 1 still draws. A
  // gradient shrinks to one colour: a transparent first stop gives way to the opaque one after it,
  // but if both are transparent the first is used and the line is still drawn. A pattern gives its
  // foreground colour, or 0 when no preset is named.
  const Case cases[] = {
      {kRed, {0, 20, 20, 0x000000FF}},
      {"<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"0\"/></a:srgbClr></a:solidFill>",
       {5, 20, 20, 0x000000FF}},
      {"<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"1\"/></a:srgbClr></a:solidFill>",
       {0, 20, 20, 0x000000FF}},
      {"<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"00FF00\"><a:alpha val=\"0\"/></a:srgbClr></a:gs>"
       "<a:gs pos=\"50000\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst></a:gradFill>",
       {0, 20, 20, 0x000000FF}},
      {"<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"00FF00\"><a:alpha val=\"0\"/></a:srgbClr></a:gs>"
       "<a:gs pos=\"50000\"><a:srgbClr val=\"FF0000\"><a:alpha val=\"0\"/></a:srgbClr></a:gs></a:gsLst></a:gradFill>",
       {0, 20, 20, 0x0000FF00}},
      {"<a:gradFill/>", {0, 20, 20, 0}},
      {"<a:pattFill><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr></a:pattFill>", {0, 20, 20, 0}},
      {"<a:pattFill prst=\"pct5\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr></a:pattFill>",
       {0, 20, 20, 0x000000FF}},
      {"<a:noFill/>", {5, 20, 20, 0}},
  };
  for (const Case &c : cases) {
    LineParse p(Ln("w=\"12700\"", c.fill));
    EXPECT_EQ(p.status, 0) << c.fill;
    EXPECT_EQ(Words(p.pen()), c.pen) << c.fill;
  }
  Oa12Line picture{};
  // A picture fill gives no pen. The call below passes a null context, so this path must not need
  // one.
  picture.lineFill.fillKind = OA12_FILL_BLIP;
  EXPECT_EQ(Oa12GetLinePen(&picture, nullptr).penStyle, OA12_PEN_NONE);
}

TEST(LinePen, LineEndsOfEveryKindAndSize) {
  struct Case {
    std::string width, end;
    uint32_t kind, size, style;
  };
  const Case cases[] = {
      {"12700", "type=\"arrow\" len=\"lg\" w=\"sm\"", 2, 0x00190064, 0x202},
      {"12700", "type=\"triangle\"", 1, 0x00320032, 0x206},
      {"12700", "type=\"stealth\" len=\"med\" w=\"lg\"", 3, 0x00640032, 0x206},
      {"12700", "type=\"diamond\"", 4, 0x00320032, 0x206},
      {"12700", "type=\"oval\"", 5, 0x00320032, 0x206},
      {"12700", "type=\"none\"", 0, 0x00320032, 0x202},
      {"12700", "type=\"Arrow\"", 0, 0x00320032, 0x202},
      {"20116800", "type=\"arrow\" len=\"lg\" w=\"lg\"", 2, 39600u << 16 | 39600, 0x202},
      {"0", "", 0, 0x00010001, 0x202},
  };
  for (const Case &c : cases) {
    LineParse p(Ln("w=\"" + c.width + "\"", "<a:headEnd " + c.end + "/><a:tailEnd type=\"oval\"/>"));
    EXPECT_EQ(p.status, 0) << c.end;
    p.output();
    const std::vector<HostCall> sent = p.doc.host().calls();
    ASSERT_EQ(sent.size(), 3u);
    const Oa12LineEndRecord head = sent[1].as<Oa12LineEndRecord>();
    EXPECT_EQ(head.endKind, c.kind) << c.end;
    EXPECT_EQ(head.size, c.size) << c.end;
    EXPECT_EQ(head.style, c.style) << c.end;
    // The tail is the same oval in each case, which shows that the head's settings do not spill
    // over into it.
    EXPECT_EQ(sent[2].as<Oa12LineEndRecord>().endKind, 5u);
  }
  // Factors beyond 16 bits are halved together.
  Oa12Line wide{};
  // Set by hand, because the parser stops at 31680 and could not produce a width this large.
  wide.lineWidth = 1000000;
  wide.headEnd = {1, 1, 3};
  DrawingMLDoc doc("<x/>");
  Oa12OutputLineEnd(276, &wide, &doc.context()->hostTable);
  const Oa12LineEndRecord r = doc.host().calls().at(0).as<Oa12LineEndRecord>();
  // Six halvings would leave 78125, still above 65535, so a seventh is needed. The smaller value
  // would fit after five but is halved just as often, which keeps the proportions of the end.
  EXPECT_EQ(r.size, 9765u << 16 | 39062);  // 5000000 and 1250000 halved seven times
  EXPECT_TRUE(NoHostViolations(doc.host()));
}

TEST(LineInherit, GapsAreFilledFromTheSource) {
  LineParse theme(Ln("w=\"25400\" cap=\"flat\"", kRed + "<a:round/><a:headEnd type=\"arrow\"/>"));
  LineParse own(Ln("cap=\"sq\"", "<a:prstDash val=\"dash\"/>"));
  // What own has flagged stays: its cap 3, sq, beats the theme's flat, and its dash stays 1.
  // Fields without a flag come from the theme: width 25400 / 635 = 40, join 3, the head end and
  // the fill.
  Oa12InheritLine(&own.line, &theme.line);
  EXPECT_EQ(own.line.lineFlags,
            OA12_LINEF_DASH | OA12_LINEF_WIDTH | OA12_LINEF_JOIN | OA12_LINEF_CAP | OA12_LINEF_HEAD | OA12_LINEF_FILL);
  EXPECT_EQ(own.line.dashKind, 1u);
  EXPECT_EQ(own.line.lineWidth, 40u);
  EXPECT_EQ(own.line.lineCap, 3u);
  EXPECT_EQ(own.line.lineJoin, 3u);
  // The line record numbers an arrow 1, whereas the record sent to the host uses 2 for it. The two
  // numberings must not be mixed.
  EXPECT_EQ(own.line.headEnd.endType, 1u);
  EXPECT_EQ(own.line.lineFill.fillColor.colorValue, Rgb(0xFF0000));
  EXPECT_NE(&own.line.lineFill, &theme.line.lineFill);
}

TEST(LineInherit, AThemeStyleWithoutDashDrawsSolid) {
  // A shape that takes its whole outline from a theme line style that names
  // no dash: the outline must not vanish.
  LineParse theme(Ln("w=\"9525\"", kRed));
  // A zeroed record has dash kind 0 and not the 7 that the parser sets. As the theme flags no dash
  // either, inheritance leaves the flag clear, and both the pen and the cell border must then come
  // out as style 0, solid.
  Oa12Line shapeLine{};
  Oa12InheritLine(&shapeLine, &theme.line);
  EXPECT_EQ(shapeLine.lineFlags & OA12_LINEF_DASH, 0u);
  EXPECT_EQ(Words(Oa12GetLinePen(&shapeLine, theme.doc.context())), (std::vector<uint32_t>{0, 15, 15, 0x000000FF}));
  Oa12CellBorder border{};
  Oa12MakeCellBorder(&border, &shapeLine, theme.doc.context());
  EXPECT_EQ(border.borderStyle, 0u);
  // No LineParse owns this record, so it is destroyed by hand, while the theme line is destroyed
  // separately by its own object.
  Oa12DestroyLine(&shapeLine);
}

TEST(CellBorder, StyleWidthAndColourAsThePenTakesThem) {
  struct Case {
    std::string children;
    uint32_t width, colour, style;
  };
  // Without a visible fill only the style is written, as 1, and width and colour keep their
  // earlier values. In the other cases the width is the default 20, since no w is given, and
  // gradient and pattern pass on a single colour with the solid style 0.
  const Case cases[] = {
      {"<a:noFill/>", 77, 88, 1},
      {"", 77, 88, 1},
      {kRed + "<a:prstDash val=\"dash\"/>", 20, 0x000000FF, 128},
      {kRed + "<a:prstDash val=\"sysDot\"/>", 20, 0x000000FF, 32},
      {kRed + "<a:prstDash val=\"lgDashDot\"/>", 20, 0x000000FF, 256},
      {kRed + "<a:prstDash val=\"sysDashDotDot\"/>", 20, 0x000000FF, 512},
      {"<a:gradFill><a:gsLst><a:gs><a:srgbClr val=\"00FF00\"/></a:gs></a:gsLst></a:gradFill>", 20, 0x0000FF00, 0},
      {"<a:pattFill prst=\"pct50\"><a:fgClr><a:srgbClr val=\"0000FF\"/></a:fgClr></a:pattFill>", 20, 0x00FF0000, 0},
  };
  for (const Case &c : cases) {
    LineParse p("<a:lnL>" + c.children + "</a:lnL>");
    // The starting values 77, 88 and 99 match no expected output, so they reveal which fields were
    // written.
    Oa12CellBorder border{77, 88, 99};
    Oa12MakeCellBorder(&border, &p.line, p.doc.context());
    EXPECT_EQ(border.borderWidth, c.width) << c.children;
    EXPECT_EQ(border.borderColor, c.colour) << c.children;
    EXPECT_EQ(border.borderStyle, c.style) << c.children;
  }
  Oa12Line odd{};
  // 40 is outside the dash kinds the parser yields in these tests. Although the fill is solid, the
  // border style falls back to 1, the same as for a line without fill.
  odd.dashKind = 40;
  odd.lineFill.fillKind = OA12_FILL_SOLID;
  Oa12CellBorder border{};
  Oa12MakeCellBorder(&border, &odd, nullptr);
  EXPECT_EQ(border.borderStyle, 1u);
}

}  // namespace
