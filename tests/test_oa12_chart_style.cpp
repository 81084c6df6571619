// Chart style defaults and colours: the series colours by style number, the
// background colour of fills, and the theme look-ups without a theme.
#include <gtest/gtest.h>

#include <cstring>

#include "oa12_chart_internal.h"
#include "oa12_fill.h"
#include "support_chart.h"

// Checks style results by calling the chart functions directly on an empty ChartDoc, which serves
// only as a source of record, output context and host context. The series test sets the style
// number in the record, turns it into a variant and asks for a colour by index and count. The
// gradient test builds fills by hand in allocated blocks, and the line test compares a filled-in
// line with a zeroed one.
TEST(ChartStyle, SeriesColoursSpreadOverTheRounds) {
  ChartDoc doc("");
  struct Case {
    uint32_t style, index, count;
    uint32_t flags;
    int32_t tint, shade;
  } cases[] = {
      {2, 7, 12, OA12_CLR_TINT, 100000 - 800 * 33, 0},  // accent2, second round of three
      {2, 0, 12, OA12_CLR_SHADE, 0, 86400},             // accent1, first round
      {1, 3, 4, OA12_CLR_TINT, 100000, 0},              // dk1 tinted, then spread by 0
      {5, 1, 3, OA12_CLR_TINT, 100000, 0},              // accent3, d = 0
  };
  // All cases share one document, so the style number is set anew each time. The colour starts
  // zeroed, so an expected 0 shows that the other adjustment was left alone.
  for (const Case &c : cases) {
    doc.record()->styleNumber = c.style;
    Oa12Color colour{};
    Oa12ChartGetSeriesColor(c.index, c.count, Oa12ChartColorVariant(doc.output()), &colour, doc.output());
    EXPECT_EQ(colour.colorFlags, c.flags) << c.style << " " << c.index;
    EXPECT_EQ(colour.tint, c.tint) << c.style << " " << c.index;
    EXPECT_EQ(colour.shade, c.shade) << c.style << " " << c.index;
  }
  // Beyond the series total: the variant's colour as it is.
  doc.record()->styleNumber = 41;
  Oa12Color colour{};
  // With a count of 2 the indexes are 0 and 1, so 2 is the first one past the end.
  Oa12ChartGetSeriesColor(2, 2, Oa12ChartColorVariant(doc.output()), &colour, doc.output());
  EXPECT_EQ(colour.colorValue, OA12_COLOR_SCHEME | OA12_SLOT_DK1);
  EXPECT_EQ(colour.tint, 78000);
}

TEST(ChartStyle, BackgroundColourOfGradients) {
  ChartDoc doc("");
  const auto stops = [&](uint32_t kind, std::vector<std::pair<uint32_t, uint32_t>> at) {
    Oa12Fill fill{};
    fill.fillKind = OA12_FILL_GRADIENT;
    void *detail = nullptr;
    EXPECT_EQ(FUTAllocImp(&fill.fillDetail, &detail, sizeof(Oa12GradFill)), 0);
    auto *g = static_cast<Oa12GradFill *>(detail);
    std::memset(g, 0, sizeof *g);
    g->gradKind = kind;
    void *list = nullptr;
    EXPECT_EQ(FUTAllocImp(&g->stopHandle, &list, uint32_t(at.size() * sizeof(Oa12GradStop))), 0);
    g->stops = static_cast<Oa12GradStop *>(list);
    std::memset(g->stops, 0, at.size() * sizeof(Oa12GradStop));
    g->stopCount = uint32_t(at.size());
    for (size_t i = 0; i < at.size(); ++i) {
      g->stops[i].position = at[i].first;
      g->stops[i].color.colorValue = at[i].second;
    }
    // The detail block is kept unlocked, its stops locked.
    SYSNativeUnlock(fill.fillDetail);
    uint32_t colour = 0;
    const uint64_t given = Oa12ChartGetBkColor(&colour, &fill, doc.context());
    Oa12DestroyFill(&fill);
    // A return of 0 becomes 0xDEAD, which no stop uses, so a missing answer cannot pass for a
    // colour.
    return given ? colour : 0xDEADu;
  };
  // Two stops tie at 100000 and the earlier one, 0x22, wins over 0x33.
  EXPECT_EQ(stops(OA12_GRAD_LINEAR, {{0, 0x11}, {100000, 0x22}, {100000, 0x33}}), 0x22u);
  // A circle takes the lowest position instead: 0x22 at 0 beats 0x11, although that is listed
  // first at 50000.
  EXPECT_EQ(stops(OA12_GRAD_CIRCLE, {{50000, 0x11}, {0, 0x22}, {0, 0x33}}), 0x22u);
  Oa12Fill none{};
  // The 7 is a marker: a fill without a kind must leave the output untouched.
  uint32_t colour = 7;
  EXPECT_EQ(Oa12ChartGetBkColor(&colour, &none, doc.context()), 0u);
  EXPECT_EQ(colour, 7u);
}

TEST(ChartStyle, WithoutAThemeOnlyWhatTheDocumentLeftOpenIsSet) {
  ChartDoc doc("");
  Oa12Line line{};
  // These flags mark dash and width as given, which is why 2 and 300 survive the call.
  line.lineFlags = OA12_LINEF_DASH | OA12_LINEF_WIDTH;
  line.dashKind = 2;
  line.lineWidth = 300;
  line.lineFill.fillKind = OA12_FILL_NONE;
  Oa12ChartGetStyleLine(1, &line, doc.output());
  EXPECT_EQ(line.dashKind, 2u);
  EXPECT_EQ(line.lineWidth, 300u);
  EXPECT_EQ(line.lineFill.fillKind, uint32_t(OA12_FILL_NONE));
  // No flags and no fill kind, so dash, width and fill all take defaults.
  Oa12Line open{};
  Oa12ChartGetStyleLine(1, &open, doc.output());
  EXPECT_EQ(open.dashKind, 7u);
  EXPECT_EQ(open.lineWidth, 15u);
  EXPECT_EQ(open.lineFill.fillKind, uint32_t(OA12_FILL_SOLID));
}
