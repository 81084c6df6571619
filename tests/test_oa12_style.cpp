// Style references resolved against a theme read through the real reader,
// and the inherit and copy helpers of shape records and lines.
#include <gtest/gtest.h>

#include <string>

#include "oa12_color.h"
#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "oa12_style.h"
#include "oa12_theme.h"
#include "support_drawingml.h"
#include "ut_mem.h"

namespace {

// A scheme colour is kept as a tagged slot number and not as RGB, so these values show whether a
// placeholder was replaced without any theme colour being looked up.
constexpr uint32_t kPh = OA12_COLOR_SCHEME | OA12_SLOT_PHCLR;
constexpr uint32_t kAccent2 = OA12_COLOR_SCHEME | OA12_SLOT_ACCENT2;

// Only the foreground is a placeholder. The fixed white background shows that replacing the colour
// leaves the other one alone. The same text serves as third fill style and as fill of the third
// line style.
const std::string kPattern =
    "<a:pattFill prst=\"pct5\"><a:fgClr><a:schemeClr val=\"phClr\"/></a:fgClr>"
    "<a:bgClr><a:srgbClr val=\"FFFFFF\"/></a:bgClr></a:pattFill>";

// Three fill styles (solid, gradient, pattern), three line styles and two
// background fills, all in the placeholder colour where they take one.
const std::string kTheme =
    "<a:theme><a:themeElements>"
    "<a:clrScheme name=\"C\"><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2></a:clrScheme>"
    "<a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"Major Latin\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Minor Latin\"/><a:cs typeface=\"Minor CS\"/></a:minorFont></a:fontScheme>"
    "<a:fmtScheme name=\"M\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs></a:gsLst></a:gradFill>" +
    kPattern +
    "</a:fillStyleLst><a:lnStyleLst>"
    "<a:ln w=\"9525\" cap=\"flat\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:prstDash val=\"sysDot\"/><a:miter/></a:ln>"
    "<a:ln w=\"25400\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln>"
    "<a:ln w=\"38100\">" +
    kPattern +
    "</a:ln></a:lnStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"111111\"/></a:solidFill>"
    "<a:solidFill><a:srgbClr val=\"222222\"/></a:solidFill></a:bgFillStyleLst>"
    "</a:fmtScheme></a:themeElements></a:theme>";

// A theme (and override) part followed by a shape's spPr and style, read with
// one context the way a host reads a slide.
class StyledShape {
 public:
  // Everything lies in one document and is read front to back with one reader, so the calls must
  // follow the order of the text: theme, override, then the shape. withTheme must be false when
  // parts holds no theme, because the theme parser is otherwise called on whatever comes next.
  StyledShape(const std::string &parts, const std::string &shape, bool withTheme = true)
      : doc_(parts + "<a:sp>" + shape + "</a:sp>") {
    XmlTagRecord root{};
    EXPECT_EQ(doc_.next(&root), 0);
    const uint16_t name[] = {'t', 0};
    if (withTheme) {
      EXPECT_EQ(Oa12ParseTheme(doc_.reader(), name, doc_.context()), 0);
    }
    // The override parser is called only when the text holds such a part, since it too moves the
    // reader on.
    if (parts.find("<a:themeOverride") != std::string::npos) {
      EXPECT_EQ(Oa12ParseThemeOverride(doc_.reader(), name, doc_.context()), 0);
    }
    EXPECT_TRUE(doc_.enter(kOa12TagSp));
    // The properties are read before the style, which is what lets the style reader see what the
    // shape already states. They count only when they open the shape text.
    if (shape.find("<a:spPr>") == 0) {
      EXPECT_TRUE(doc_.enter(kOa12TagSpPr));
      EXPECT_EQ(Oa12ParseSPPR(doc_.reader(), &shape_, doc_.context()), 0);
    }
    // Without a style element the status stays at -1, so a test that expects 0 also proves that
    // the style was reached.
    if (doc_.enter(kOa12TagStyle)) status_ = Oa12ParseSTYLE(doc_.reader(), &shape_, doc_.context());
  }
  // The body runs before the members are destroyed, so the shape's blocks are freed while the
  // document and its context still exist.
  ~StyledShape() { Oa12DestroyShape(&shape_); }

  int16_t status() const { return status_; }
  Oa12Shape &shape() { return shape_; }
  Oa12Context *context() { return doc_.context(); }
  const Oa12Theme &theme() { return context()->themes[0]; }
  // The list is chosen by member pointer, so one helper serves the fill and the line styles. T
  // must be the type that the list holds and i must lie within its count; neither is checked here.
  // Entries count from 0, while idx in a reference counts from 1.
  template <class T>
  const T &themeEntry(Oa12Array Oa12Theme::*list, uint32_t i) {
    return static_cast<const T *>((theme().*list).items)[i];
  }

 private:
  DrawingMLDoc doc_;
  Oa12Shape shape_{};
  int16_t status_ = -1;
};

std::string Style(const std::string &refs) {
  return "<a:style>" + refs + "</a:style>";
}

// Copies the pattern out under the lock, so the result stays valid after the unlock. A fill
// without a detail block gives a zero pattern. Call it only for pattern fills, because the block's
// layout depends on the kind of fill.
Oa12PattFill PatternOf(const Oa12Fill &fill) {
  Oa12PattFill out{};
  if (fill.fillDetail == 0) return out;
  out = *static_cast<const Oa12PattFill *>(SYSNativeLock(fill.fillDetail));
  SYSNativeUnlock(fill.fillDetail);
  return out;
}

TEST(StyleRefs, FillReferenceIndices) {
  // Marks the cases where the reference must leave the fill as it was. It is a value for this
  // table, not a fill kind.
  constexpr uint32_t kUnchanged = 0xFFFF;
  struct Case {
    const char *idx;  // null: no idx attribute
    uint32_t kind;
    uint32_t colour;  // of a fill that took one
  };
  // 0 and 1000 ask for no fill, but still record the reference colour. 1 to 3 pick from the three
  // fill styles, and 1001 and 1002 from the two background fills, so 1001 is entry 0 of that list.
  // 4 and 1003 are one past the end of their lists. A negative index, one too large for 32 bits
  // and a missing one are passed over as well, with status 0 and not an error.
  const Case cases[] = {
      {"0", OA12_FILL_NONE, kAccent2},
      {"1000", OA12_FILL_NONE, kAccent2},
      {"1", OA12_FILL_SOLID, kAccent2},
      {"2", OA12_FILL_GRADIENT, kAccent2},
      {"1001", OA12_FILL_SOLID, kAccent2},
      {"4", kUnchanged, 0},
      {"1003", kUnchanged, 0},
      {"-1", kUnchanged, 0},
      {"99999999999", kUnchanged, 0},
      {nullptr, kUnchanged, 0},
  };
  for (const Case &c : cases) {
    // A missing attribute is a case of its own, so the whole attribute is left out instead of
    // being sent with an empty value.
    const std::string idx = c.idx ? std::string(" idx=\"") + c.idx + "\"" : "";
    SCOPED_TRACE(idx);
    StyledShape s(kTheme, Style("<a:fillRef" + idx + "><a:schemeClr val=\"accent2\"/></a:fillRef>"));
    ASSERT_EQ(s.status(), 0);
    const Oa12Fill &fill = s.shape().fill;
    if (c.kind == kUnchanged) {
      EXPECT_EQ(fill.fillKind, uint32_t{OA12_FILL_UNSET});
      // The colour inside the reference must not be taken either when the index finds nothing; a
      // stray colour flag would show here.
      EXPECT_EQ(fill.fillFlags, 0u);
      continue;
    }
    EXPECT_TRUE(s.shape().shapeFlags & OA12_SHAPE_FILL);
    EXPECT_EQ(fill.fillKind, c.kind);
    EXPECT_EQ(fill.fillColor.colorValue, c.colour);
    EXPECT_TRUE(fill.fillFlags & OA12_FILLF_COLOR);
  }
  // A background fill without a reference colour keeps its own.
  StyledShape bg(kTheme, Style("<a:fillRef idx=\"1002\"/>"));
  EXPECT_EQ(bg.shape().fill.fillColor.colorValue, 0x222222u);
  // The theme's entries are never changed through a reference.
  EXPECT_EQ((bg.themeEntry<Oa12Fill>(&Oa12Theme::fillStyles, 0).fillColor.colorValue), kPh);
}

TEST(StyleRefs, WhatTheShapeStatesWins) {
  // The shape states a fill and only the width of its line. The fill is therefore kept whole,
  // while the line is completed property by property.
  StyledShape own(kTheme, "<a:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:ln w=\"50800\"/></a:spPr>" +
                              Style("<a:lnRef idx=\"1\"><a:schemeClr val=\"accent2\"/></a:lnRef>"
                                    "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent2\"/></a:fillRef>"));
  ASSERT_EQ(own.status(), 0);
  EXPECT_EQ(own.shape().fill.fillKind, uint32_t{OA12_FILL_SOLID});
  EXPECT_EQ(own.shape().fill.fillColor.colorValue, 0x00FF00u);
  const Oa12Line &line = own.shape().line;
  const Oa12Line &style = own.themeEntry<Oa12Line>(&Oa12Theme::lineStyles, 0);
  // The shape's 50800 stands against 9525 in the first line style, so the wider value can only be
  // the shape's own.
  EXPECT_GT(line.lineWidth, style.lineWidth) << "the shape keeps its own width";
  EXPECT_EQ(line.dashKind, style.dashKind);
  EXPECT_EQ(line.lineCap, style.lineCap);
  EXPECT_EQ(line.lineJoin, style.lineJoin);
  EXPECT_EQ(line.lineFill.fillKind, uint32_t{OA12_FILL_SOLID});
  EXPECT_EQ(line.lineFill.fillColor.colorValue, kAccent2);
  // The flags of both sides are joined, so the shape ends up marked for what it stated and for
  // what it took.
  EXPECT_EQ(line.lineFlags, style.lineFlags | OA12_LINEF_WIDTH);
}

TEST(StyleRefs, LineReferenceIndices) {
  // The second line style has a dash of its own, which shows that idx 2 picks entry 1 of the list.
  StyledShape second(kTheme, Style("<a:lnRef idx=\"2\"><a:schemeClr val=\"accent2\"/></a:lnRef>"));
  ASSERT_EQ(second.status(), 0);
  EXPECT_TRUE(second.shape().shapeFlags & OA12_SHAPE_LINE);
  EXPECT_EQ(second.shape().line.dashKind, uint32_t{OA12_DASH_DASH});
  EXPECT_EQ(second.shape().line.lineFill.fillColor.colorValue, kAccent2) << "a solid accent2 line";
  // Unlike a fill reference, a line reference with idx 0 sets nothing at all: the line stays unset
  // instead of becoming a line without fill. 4 is one past the three styles.
  for (const char *idx : {"0", "4", "-3"}) {
    SCOPED_TRACE(idx);
    StyledShape none(kTheme,
                     Style(std::string("<a:lnRef idx=\"") + idx + "\"><a:schemeClr val=\"accent2\"/></a:lnRef>"));
    ASSERT_EQ(none.status(), 0);
    EXPECT_EQ(none.shape().line.lineFlags, 0u);
    EXPECT_EQ(none.shape().line.lineFill.fillKind, uint32_t{OA12_FILL_UNSET});
  }
}

// phClr in a pattern taken through a reference is the reference colour, as
// it is in gradient stops; the theme's own entry keeps its placeholder.
TEST(StyleRefs, PatternPlaceholderTakesTheReferenceColour) {
  // The two references carry different colours, and both reach the same pattern text through
  // different lists, so a colour that went to the wrong one would show.
  StyledShape s(kTheme, Style("<a:lnRef idx=\"3\"><a:srgbClr val=\"123456\"/></a:lnRef>"
                              "<a:fillRef idx=\"3\"><a:schemeClr val=\"accent2\"/></a:fillRef>"));
  ASSERT_EQ(s.status(), 0);
  const Oa12PattFill fill = PatternOf(s.shape().fill);
  EXPECT_EQ(fill.fgColor.colorValue, kAccent2);
  EXPECT_EQ(fill.bgColor.colorValue, 0xFFFFFFu);
  const Oa12PattFill line = PatternOf(s.shape().line.lineFill);
  // An RGB colour is stored with red in the lowest byte, so 123456 in the text reads 0x563412
  // here.
  EXPECT_EQ(line.fgColor.colorValue, 0x563412u);
  // The pattern sits in a block behind a handle. Writing the reference colour through a handle
  // shared with the theme would recolour the theme for every later shape, so the shape needs its
  // own copy.
  EXPECT_EQ(PatternOf(s.themeEntry<Oa12Fill>(&Oa12Theme::fillStyles, 2)).fgColor.colorValue, kPh);
  EXPECT_EQ(PatternOf(s.themeEntry<Oa12Line>(&Oa12Theme::lineStyles, 2).lineFill).fgColor.colorValue, kPh);
}

TEST(StyleRefs, OverrideListsAnswerWhenTheyHoldTheIndex) {
  // Holds a single background fill, so index 1001 exists in both the override and the theme, and
  // 1002 only in the theme.
  const std::string formats =
      "<a:themeOverride><a:fmtScheme><a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"ABCDEF\"/></a:solidFill>"
      "</a:bgFillStyleLst></a:fmtScheme></a:themeOverride>";
  StyledShape first(kTheme + formats, Style("<a:fillRef idx=\"1001\"/>"));
  // ABCDEF with its bytes reversed, which tells the override's entry from the theme's 111111.
  EXPECT_EQ(first.shape().fill.fillColor.colorValue, 0xEFCDABu);
  StyledShape fallback(kTheme + formats, Style("<a:fillRef idx=\"1002\"/>"));
  EXPECT_EQ(fallback.shape().fill.fillColor.colorValue, 0x222222u) << "the override does not hold entry 1";
  // The override has a format scheme but no fill or line lists; a list that is not there must not
  // hide the theme's list of that sort.
  StyledShape empty(kTheme + formats, Style("<a:fillRef idx=\"1\"/><a:lnRef idx=\"1\"/>"));
  EXPECT_EQ(empty.shape().fill.fillKind, uint32_t{OA12_FILL_SOLID}) << "its empty fill list leaves the theme's";
  EXPECT_EQ(empty.shape().line.dashKind, uint32_t{OA12_DASH_SYSDOT});

  const std::string colours =
      "<a:themeOverride><a:clrScheme><a:accent2><a:srgbClr val=\"000000\"/></a:accent2></a:clrScheme>"
      "</a:themeOverride>";
  // This override changes colours only, so both references have to go through to the theme's
  // formats.
  StyledShape colourOnly(kTheme + colours, Style("<a:fillRef idx=\"1002\"/><a:lnRef idx=\"2\"/>"));
  EXPECT_EQ(colourOnly.shape().fill.fillColor.colorValue, 0x222222u);
  EXPECT_EQ(colourOnly.shape().line.dashKind, uint32_t{OA12_DASH_DASH});
}

TEST(StyleRefs, FontReferenceKeepsItsColourAndFlagsOnlyWhatItGave) {
  struct Case {
    const char *ref;
    bool theme;
    bool fontsFromMajor;  // else the minor collection's ids, where a theme is
    bool colour;
    bool flagged;
  };
  // Only the exact text "major" picks the major fonts; "none" and "Major" with a colour end up
  // with the minor ones. A reference with neither a usable index nor a colour leaves the shape
  // unflagged. Without a theme the colour still arrives and the shape is flagged, but the font ids
  // stay 0.
  const Case cases[] = {
      {"<a:fontRef idx=\"minor\"><a:schemeClr val=\"accent2\"/></a:fontRef>", true, false, true, true},
      {"<a:fontRef idx=\"major\"/>", true, true, false, true},
      {"<a:fontRef idx=\"none\"><a:schemeClr val=\"accent2\"/></a:fontRef>", true, false, true, true},
      {"<a:fontRef idx=\"Major\"><a:schemeClr val=\"accent2\"/></a:fontRef>", true, false, true, true},
      {"<a:fontRef idx=\"none\"/>", true, false, false, false},
      {"<a:fontRef><a:extLst/></a:fontRef>", true, false, false, false},
      {"<a:fontRef idx=\"major\"><a:schemeClr val=\"accent2\"/></a:fontRef>", false, false, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ref);
    StyledShape s(c.theme ? kTheme : "", Style(c.ref), c.theme);
    ASSERT_EQ(s.status(), 0);
    const Oa12FontRef &fonts = s.shape().fontRef;
    EXPECT_EQ((s.shape().shapeFlags & OA12_SHAPE_FONTREF) != 0, c.flagged);
    EXPECT_EQ((fonts.fontRefFlags & OA12_FONTREF_COLOR) != 0, c.colour);
    if (c.colour) {
      EXPECT_EQ(fonts.fontColor.colorValue, kAccent2);
    }
    // An unflagged shape makes no promise about its font ids, so they are not compared.
    if (!c.flagged) continue;
    if (!c.theme) {
      EXPECT_EQ(fonts.latinFont, 0u);
      continue;
    }
    const Oa12FontRef &expected = c.fontsFromMajor ? s.theme().majorFont : s.theme().minorFont;
    EXPECT_EQ(fonts.latinFont, expected.latinFont);
    EXPECT_EQ(fonts.csFont, expected.csFont);
    // Without this, two zero ids would pass the comparisons above and prove nothing.
    EXPECT_NE(fonts.latinFont, 0u);
  }
}

TEST(StyleRefs, MisnestedReferences) {
  // In each text an element holds another of its own name. That is malformed here and has to end
  // with status 9 instead of being read as a second reference.
  for (const char *xml : {"<a:style><a:style/></a:style>", "<a:style><a:lnRef idx=\"1\"><a:lnRef/></a:lnRef></a:style>",
                          "<a:style><a:fillRef idx=\"1\"><a:fillRef/></a:fillRef></a:style>",
                          "<a:style><a:fontRef idx=\"minor\"><a:fontRef/></a:fontRef></a:style>"}) {
    SCOPED_TRACE(xml);
    StyledShape s(kTheme, xml);
    EXPECT_EQ(s.status(), 9);
  }
  // A shape with a fill passes its fillRef over, nested fillRef included.
  StyledShape passed(kTheme,
                     "<a:spPr><a:noFill/></a:spPr><a:style><a:fillRef idx=\"1\"><a:fillRef/></a:fillRef>"
                     "</a:style>");
  // The same nesting gave 9 above. Here noFill counts as a fill of the shape's own, so the
  // reference is skipped without being read, and its contents do not matter.
  EXPECT_EQ(passed.status(), 0);
  EXPECT_EQ(passed.shape().fill.fillKind, uint32_t{OA12_FILL_NONE});
}

// Records of a parent shape built as the parsers leave them.
struct Family {
  Oa12Shape parent{};
  Oa12Shape child{};
  // Parent and child are both destroyed, so whatever the child inherits must be its own copy; a
  // shared block would be freed twice.
  ~Family() {
    Oa12DestroyShape(&parent);
    Oa12DestroyShape(&child);
  }
  // Appends one paragraph per level and sets nothing but the level. A level of 0 stands for one
  // that was not stated, which is what inheriting fills in.
  static void addParagraphs(Oa12TextData &text, std::initializer_list<uint32_t> levels) {
    for (uint32_t level : levels) {
      void *p = nullptr;
      ASSERT_EQ(FUTArrayAppend(&text.paragraphs, sizeof(Oa12Para), &p), 0);
      static_cast<Oa12Para *>(p)->paraLevel.levelNumber = level;
    }
  }
};

TEST(Inherit, ShapeTakesWhatItLacks) {
  Family f;
  Oa12Shape &p = f.parent;
  p.shapeKind = 5;
  p.shapeFlags = OA12_SHAPE_XFRM | OA12_SHAPE_FILL | OA12_SHAPE_LINE | OA12_SHAPE_TEXT;
  // Both flips are set together with a rotation, since inheriting treats them differently: the
  // flips are dropped, the rotation and the box are taken.
  p.xfrm = {OA12_XFRM_FLIPH | OA12_XFRM_FLIPV, 5400000, 10, 20, 300, 400, 0, 0, 0, 0};
  p.fill.fillKind = OA12_FILL_SOLID;
  p.fill.fillFlags = OA12_FILLF_COLOR;
  p.fill.fillColor.colorValue = 0x123456;
  p.line.dashKind = OA12_DASH_DASH;
  p.line.lineFlags = OA12_LINEF_DASH | OA12_LINEF_WIDTH;
  p.line.lineWidth = 40;
  p.textBody.textFlags = OA12_TEXT_ANCHOR | OA12_TEXT_LINS | OA12_TEXT_NOWRAP | OA12_TEXT_DIRECTION;
  p.textBody.anchor = 3;
  p.textBody.leftInset = 1000;
  p.textBody.textDirection = 4;
  Family::addParagraphs(p.textBody, {2, 0});

  Oa12Shape &c = f.child;
  c.shapeFlags = OA12_SHAPE_TEXT;
  // The has-text mark is what opens the body properties to inheriting. The inset is the one
  // property the child states itself, and 7 against the parent's 1000 shows whose value was kept.
  c.textBody.textFlags = OA12_TEXT_HAS_TEXT | OA12_TEXT_LINS;
  c.textBody.leftInset = 7;
  Family::addParagraphs(c.textBody, {0, 3, 0});

  Oa12InheritShapeProps(&c, &p);
  EXPECT_EQ(c.shapeKind, 5u);
  // The child started with the text bit alone, which the parent has too, so the joined flags equal
  // the parent's.
  EXPECT_EQ(c.shapeFlags, p.shapeFlags);
  EXPECT_EQ(c.xfrm.xfrmFlags, 0u) << "a flipped parent transform arrives unflipped";
  EXPECT_EQ(c.xfrm.rot, 5400000);
  EXPECT_EQ(c.xfrm.extCy, 400u);
  EXPECT_EQ(c.fill.fillColor.colorValue, 0x123456u);
  EXPECT_EQ(c.line.lineFlags, p.line.lineFlags) << "a copied line keeps its presence bits";
  EXPECT_EQ(c.line.lineWidth, 40u);
  EXPECT_EQ(c.textBody.anchor, 3u);
  EXPECT_EQ(c.textBody.leftInset, 7) << "its own inset wins";
  EXPECT_EQ(c.textBody.textDirection, 4u);
  // Has-text belongs to the child only; the parent adds its bits and none are lost.
  EXPECT_EQ(c.textBody.textFlags, OA12_TEXT_HAS_TEXT | p.textBody.textFlags);
  const auto *paras = static_cast<const Oa12Para *>(c.textBody.paragraphs.items);
  // The parent's levels are 2 and 0, the child's 0, 3 and 0. Both zeros become 2, even the third
  // paragraph, for which the parent has no counterpart, and the stated 3 stays.
  EXPECT_EQ(paras[0].paraLevel.levelNumber, 2u);
  EXPECT_EQ(paras[1].paraLevel.levelNumber, 3u);
  EXPECT_EQ(paras[2].paraLevel.levelNumber, 2u);

  // Text without the reader's has-text mark takes no body properties.
  Oa12Shape bare{};
  bare.shapeFlags = OA12_SHAPE_TEXT;
  Oa12InheritShapeProps(&bare, &p);
  EXPECT_EQ(bare.textBody.textFlags, 0u);
  Oa12DestroyShape(&bare);
}

TEST(Inherit, CopyLineReplacesWholeAndOwnsItsFill) {
  DrawingMLDoc doc("<a:ln w=\"12700\" cap=\"rnd\">" + kPattern + "<a:prstDash val=\"dot\"/></a:ln>");
  ASSERT_TRUE(doc.enter(kOa12TagLn));
  Oa12Line from{};
  ASSERT_EQ(Oa12ParseLine(doc.reader(), &from, doc.context()), 0);
  Oa12Line to{};
  // The target starts with a dash and a fill of its own, so a copy that merged instead of
  // replacing would leave them behind.
  to.dashKind = OA12_DASH_SOLID;
  to.lineFill.fillKind = OA12_FILL_SOLID;
  // Counted after parsing, so the source's pattern block is already included and only the copy can
  // change the number.
  const uint64_t live = SYSNativeTestLiveBlocks();
  Oa12CopyLine(&to, &from);
  EXPECT_EQ(SYSNativeTestLiveBlocks(), live + 1) << "one new pattern block";
  EXPECT_EQ(to.lineFlags, from.lineFlags);
  EXPECT_EQ(to.lineWidth, from.lineWidth);
  EXPECT_EQ(to.dashKind, uint32_t{OA12_DASH_DOT});
  EXPECT_EQ(to.lineCap, from.lineCap);
  // Different handles with equal contents: the pattern was duplicated. That is why both lines can
  // be destroyed at the end.
  EXPECT_NE(to.lineFill.fillDetail, from.lineFill.fillDetail);
  EXPECT_EQ(PatternOf(to.lineFill).fgColor.colorValue, kPh);
  Oa12CopyLine(&to, &from);
  // The second copy allocates another pattern block and frees the one from the first. A copy that
  // simply overwrote the handle would make this live + 2.
  EXPECT_EQ(SYSNativeTestLiveBlocks(), live + 1) << "the line it replaced is freed";
  Oa12DestroyLine(&to);
  Oa12DestroyLine(&from);
}

// A style part as the table style reader leaves it: a fill, a top and an
// insideH border of 30 twips, margins, a font and a text colour.
Oa12TableCellProps StylePart() {
  Oa12TableCellProps part{};
  part.present = 1;
  // The left margin is flagged but the right one is not, although marR gets a value below. Copying
  // and inheriting differ on exactly that point.
  part.cellPropFlags = OA12_CELLP_BOLD | OA12_CELLP_FILL | OA12_CELLP_TOP | OA12_CELLP_INSIDE_H | OA12_CELLP_ANCHOR |
                       OA12_CELLP_MARL | OA12_CELLP_FONT | OA12_CELLP_TEXT_COLOR;
  part.cellFill.fillKind = OA12_FILL_SOLID;
  part.cellFill.fillColor.colorValue = 0x0000FF;
  // One outer and one inside border, because inheriting into a cell takes the first and leaves the
  // second.
  for (int border : {OA12_BORDER_TOP, OA12_BORDER_INSIDE_H}) {
    part.borders[border].dashKind = OA12_DASH_SOLID;
    part.borders[border].lineFlags = OA12_LINEF_WIDTH;
    part.borders[border].lineWidth = 30;
  }
  part.anchor = 0x30000;
  part.marL = 200;
  part.marR = 300;
  part.textFonts.latinFont = 0x10001;
  part.textColor.colorValue = 0x00FF00;
  return part;
}

TEST(Inherit, TableStylePartCopiedWhole) {
  const Oa12TableCellProps part = StylePart();
  Oa12TableCellProps to{};
  to.anchor = 0x10000;
  // Identical to the real part except for the present mark, so only that mark can stop the copy.
  Oa12TableCellProps absent = part;
  absent.present = 0;
  Oa12CopyTableStylePart(&to, &absent);
  EXPECT_EQ(to.present, 0) << "a part that is not present copies nothing";
  Oa12CopyTableStylePart(&to, &part);
  EXPECT_EQ(to.present, 1);
  // The anchor flag comes across with the rest even though the anchor value does not, so after a
  // copy the flag stands beside the target's old value, 0x10000.
  EXPECT_EQ(to.cellPropFlags, part.cellPropFlags);
  EXPECT_EQ(to.cellFill.fillColor.colorValue, 0x0000FFu);
  EXPECT_EQ(to.borders[OA12_BORDER_TOP].lineFlags, OA12_LINEF_WIDTH) << "a copied border keeps its width";
  EXPECT_EQ(to.borders[OA12_BORDER_INSIDE_H].lineWidth, 30u);
  EXPECT_EQ(to.borders[OA12_BORDER_LEFT].dashKind, 0u);
  EXPECT_EQ(to.marR, 300) << "margins go whatever the flags";
  EXPECT_EQ(to.textFonts.latinFont, 0x10001u);
  EXPECT_EQ(to.textColor.colorValue, 0x00FF00u);
  EXPECT_EQ(to.anchor, 0x10000u) << "the anchor value stays the target's";
}

TEST(Inherit, TableStylePartFillsOnlyTheGaps) {
  const Oa12TableCellProps part = StylePart();
  Oa12TableCellProps cell{};
  // The cell flags its left margin only. Its right margin of 144 is unflagged, and so is the
  // part's 300, so 144 must survive.
  cell.cellPropFlags = OA12_CELLP_MARL;
  cell.marL = 5;
  cell.marR = 144;
  Oa12InheritTableStylePart(&cell, &part);
  EXPECT_EQ(cell.present, 1);
  // The cell's single flag is also in the part, so the result is the part's set without the inside
  // border.
  EXPECT_EQ(cell.cellPropFlags, part.cellPropFlags & ~OA12_CELLP_INSIDE_H) << "inside borders are not taken";
  EXPECT_EQ(cell.marL, 5) << "the cell's own margin wins";
  EXPECT_EQ(cell.marR, 144) << "a margin the part does not flag is not taken";
  EXPECT_EQ(cell.anchor, 0x30000u);
  EXPECT_EQ(cell.borders[OA12_BORDER_TOP].lineWidth, 30u);
  EXPECT_EQ(cell.borders[OA12_BORDER_TOP].lineFlags, OA12_LINEF_WIDTH);
  EXPECT_EQ(cell.borders[OA12_BORDER_INSIDE_H].dashKind, 0u);
  EXPECT_EQ(cell.textFonts.latinFont, 0x10001u);

  // A second part takes nothing the first gave.
  Oa12TableCellProps later = StylePart();
  later.cellFill.fillColor.colorValue = 0xFFFFFF;
  later.anchor = 0x10000;
  Oa12InheritTableStylePart(&cell, &later);
  EXPECT_EQ(cell.cellFill.fillColor.colorValue, 0x0000FFu);
  EXPECT_EQ(cell.anchor, 0x30000u);
  // The cell is a local record that no shape owns, so the fill and the border it took are
  // destroyed one by one.
  Oa12DestroyFill(&cell.cellFill);
  Oa12DestroyLine(&cell.borders[OA12_BORDER_TOP]);
}

}  // namespace
