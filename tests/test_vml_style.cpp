// The style attribute of VML shapes: declarations, lengths, angles, keywords
// and the flags they set.
#include <gtest/gtest.h>

#include <string>

#include "support_wide.h"
#include "vml_internal.h"

namespace {

// Parses style attribute texts into a VMLStyle and checks the values, enumerations and flag bits
// that come out. Lengths are stored in twips and rotations in tenths of a degree. Most properties
// also set a bit in flags that tells a given value from an absent one, which matters where the
// value itself is 0. This helper starts from a zeroed style, while a few tests call VMLParseStyle
// directly to parse twice into one style or to pass an unusual length.
VMLStyle parse(const std::u16string &text) {
  VMLStyle style{};
  // The length as the reader reports it, with the NUL.
  EXPECT_EQ(VMLParseStyle(&style, W(text), static_cast<uint32_t>(text.size() + 1), nullptr), 0);
  return style;
}

// A point is 20 twips, so 10pt becomes 200 and 100pt becomes 2000.
TEST(VmlStyle, PositionAndSize) {
  const VMLStyle s = parse(u"position:absolute;left:10pt;top:20pt;width:100pt;height:50pt");
  EXPECT_EQ(s.position, kVmlPositionAbsolute);
  EXPECT_EQ(s.x, 200);
  EXPECT_EQ(s.y, 400);
  EXPECT_EQ(s.width, 2000);
  EXPECT_EQ(s.height, 1000);
  EXPECT_EQ(s.flags, kVmlStyleLeft | kVmlStyleTop | kVmlStyleWidth | kVmlStyleHeight);

  // Two texts are parsed into the same style: the second replaces x, 720 by 0, but adds its flag
  // to the first one's. margin-left and left share x, and only the flags tell which of them were
  // given.
  VMLStyle margins{};
  const std::u16string first = u"margin-left:36pt";
  VMLParseStyle(&margins, W(first), static_cast<uint32_t>(first.size() + 1), nullptr);
  EXPECT_EQ(margins.x, 720);
  EXPECT_EQ(margins.flags, kVmlStyleMarginLeft);
  const std::u16string second = u"left:0";
  VMLParseStyle(&margins, W(second), static_cast<uint32_t>(second.size() + 1), nullptr);
  EXPECT_EQ(margins.x, 0);
  EXPECT_EQ(margins.flags, kVmlStyleMarginLeft | kVmlStyleLeft);

  // A length without a twips unit sets the flag and keeps the value.
  const VMLStyle percent = parse(u"width:50%;center-y:1in;margin-top:2cm");
  EXPECT_EQ(percent.width, 0);
  EXPECT_EQ(percent.flags, kVmlStyleWidth | kVmlStyleCenterY | kVmlStyleMarginTop);
  // 2 cm is 2 / 2.54 * 1440 = 1133.86 twips, and the fraction is dropped. center-y had stored 1440
  // in the same field before.
  EXPECT_EQ(percent.y, 1133);  // the later margin-top: 2 cm
  EXPECT_EQ(parse(u"z-index:-251658240").zIndex, -251658240);
  EXPECT_EQ(parse(u"z-index:-251658240").flags, kVmlStyleZIndex);
}

TEST(VmlStyle, Rotations) {
  const struct {
    const char16_t *text;
    int32_t rotation;
  } cases[] = {
      {u"rotation:45", 450},
      {u"rotation:-30.5", -305},
      {u"rotation:100grad", 900},
      {u"rotation:1.5rad", 859},
      {u"rotation:5898240fd", 900},
      {u"rotation:45.5deg", 450},
      {u"rotation:-45deg", -450},
      {u"rotation:1em", 0},
      {u"rotation:", 0},
      // Products beyond 32 bits saturate.
      {u"rotation:999999999999", INT32_MAX},
      {u"rotation:-3000000000grad", INT32_MIN},
      {u"rotation:99999999999rad", INT32_MAX},
  };
  for (const auto &c : cases) {
    const VMLStyle s = parse(c.text);
    EXPECT_EQ(s.rotation, c.rotation) << narrow(c.text);
    // The flag is set even for an unknown unit or an empty value, where the rotation stays 0.
    EXPECT_EQ(s.flags, kVmlStyleRotation) << narrow(c.text);
  }
}

TEST(VmlStyle, FlagsFromCharactersAndKeywords) {
  // flip is read character by character, so x and y may stand together; the capital X counts for
  // neither.
  EXPECT_EQ(parse(u"flip:x y").flags, kVmlStyleFlipX | kVmlStyleFlipY);
  EXPECT_EQ(parse(u"flip:X").flags, 0u);
  EXPECT_EQ(parse(u"flip:y;left:1").flags, kVmlStyleFlipY | kVmlStyleLeft);
  EXPECT_EQ(parse(u"mso-fit-shape-to-text:t").flags, kVmlStyleFitShapeToText);
  EXPECT_EQ(parse(u"mso-fit-shape-to-text:f").flags, 0u);
  EXPECT_EQ(parse(u"visibility:visible").flags, 0u);
  EXPECT_EQ(parse(u"visibility:hidden").flags, kVmlStyleHidden);
  EXPECT_EQ(parse(u"visibility:Hidden").flags, 0u);  // keywords keep their case

  EXPECT_EQ(parse(u"layout-flow:vertical;mso-layout-flow-alt:bottom-to-top").layoutFlow, kVmlFlowBottomToTop);
  // The alternative flow wins over plain vertical in either order, so the result must not depend
  // on which declaration comes last.
  EXPECT_EQ(parse(u"mso-layout-flow-alt:bottom-to-top;layout-flow:vertical").layoutFlow, kVmlFlowBottomToTop);
  EXPECT_EQ(parse(u"layout-flow:vertical-ideographic").layoutFlow, kVmlFlowVerticalIdeographic);
  EXPECT_EQ(parse(u"layout-flow:sideways").flags, 0u);
  EXPECT_EQ(parse(u"v-text-anchor:middle-center").textAnchor, 0x2040u);
  EXPECT_EQ(parse(u"v-text-anchor:top-baseline").textAnchor, 0x10u);
  EXPECT_EQ(parse(u"v-text-anchor:bottom-center-baseline").flags, kVmlStyleTextAnchor);

  const VMLStyle h = parse(u"mso-position-horizontal:center;mso-position-horizontal-relative:page");
  EXPECT_EQ(h.horizontalAlign, 128u);
  EXPECT_EQ(h.horizontalRelative, 7u);
  const VMLStyle length = parse(u"mso-position-horizontal:12pt");
  // A length in place of an alignment keyword goes to x, 12 * 20 = 240, without setting a flag.
  EXPECT_EQ(length.x, 240);
  EXPECT_EQ(length.flags, 0u);
  EXPECT_EQ(parse(u"mso-position-vertical:outside").verticalAlign, 1u);
  // The same keyword has a different value on each axis: outside is 1 vertically and 4
  // horizontally.
  EXPECT_EQ(parse(u"mso-position-horizontal:outside").horizontalAlign, 4u);
  EXPECT_EQ(parse(u"mso-position-vertical-relative:top-margin-area").verticalRelative, 8u);
  EXPECT_EQ(parse(u"position:relative").position, kVmlPositionRelative);

  const VMLStyle wrap = parse(
      u"mso-wrap-distance-left:9pt;mso-wrap-distance-right:1in;mso-wrap-distance-top:1;"
      u"mso-wrap-distance-bottom:2px");
  EXPECT_EQ(wrap.wrapLeft, 180);
  EXPECT_EQ(wrap.wrapRight, 1440);
  // Wrap distances keep the number as written for a bare 1 and for 2px, while 9pt and 1in are
  // converted to 180 and 1440.
  EXPECT_EQ(wrap.wrapTop, 1);
  EXPECT_EQ(wrap.wrapBottom, 2);
  EXPECT_EQ(wrap.flags, kVmlStyleWrapLeft | kVmlStyleWrapRight | kVmlStyleWrapTop | kVmlStyleWrapBottom);
  const VMLStyle percents = parse(u"mso-left-percent:59;mso-top-percent:-1");
  EXPECT_EQ(percents.leftPercent, 59);
  EXPECT_EQ(percents.topPercent, -1);
  EXPECT_EQ(percents.layoutFlags, VML_LAYOUT_LEFT_PERCENT | VML_LAYOUT_TOP_PERCENT);
  // The percentages report themselves in layoutFlags and leave flags alone.
  EXPECT_EQ(percents.flags, 0u);
}

TEST(VmlStyle, DeclarationSyntax) {
  // A name without ":" takes an empty value; the next declaration is read.
  const VMLStyle empty = parse(u"width;height:10pt");
  EXPECT_EQ(empty.flags, kVmlStyleWidth | kVmlStyleHeight);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, 200);
  // Blanks around names and values, the important mark, an empty declaration and properties the
  // parser does not know must not disturb the declarations next to them.
  const VMLStyle spaced = parse(u"  left : 1pt ! important ;\n\ttop:2pt;;unknown:7;font-size:9pt;width:3pt;");
  EXPECT_EQ(spaced.x, 20);
  EXPECT_EQ(spaced.y, 40);
  EXPECT_EQ(spaced.width, 60);
  // A trailing name has no value to read; a NUL ends the text early.
  EXPECT_EQ(parse(u"left:1pt;width").flags, kVmlStyleLeft);
  // The explicit count of 16 keeps the embedded NUL in the string: 8 characters, the NUL, then 7
  // more. The length passed covers them all, so it is the NUL that stops the parser before top.
  const std::u16string cut(u"left:1pt\0top:2pt", 16);
  VMLStyle nul{};
  VMLParseStyle(&nul, W(cut), 17, nullptr);
  EXPECT_EQ(nul.flags, kVmlStyleLeft);
  VMLStyle none{};
  // A zero length and a null text are both accepted as an empty style with status 0.
  EXPECT_EQ(VMLParseStyle(&none, W(u"left:1pt"), 0, nullptr), 0);
  EXPECT_EQ(VMLParseStyle(&none, nullptr, 5, nullptr), 0);
  EXPECT_EQ(none.flags, 0u);
  // Names longer than any property are passed over.
  EXPECT_EQ(parse(std::u16string(300, u'a') + u":1;top:1pt").y, 20);
}

}  // namespace
