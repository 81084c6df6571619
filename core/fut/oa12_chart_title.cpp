// Chart titles in the output pass: the chart's own title, met by the element
// dispatcher, and the axis titles, read again from where the pre-read found
// them. Each is one title block: the title record and a cell with its rich
// text, its referenced text or a default title.
#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_parse.h"
#include "oa12_text.h"
#include "ut_user.h"

namespace {

constexpr uint32_t kTitleBegin = 1120;
constexpr uint32_t kTitleEnd = 1121;
constexpr uint32_t kChartTitle = 0;
constexpr uint32_t kPieChartType = 7;
constexpr uint32_t kDoughnutChartType = 9;

// The number of series-name blocks of the chart.
uint32_t nameBlocks(const Oa12ChartRecord &r) {
  uint32_t n = 0;
  for (uint32_t i = 0; r.seriesNamePoints.points && i < r.seriesNamePoints.count; ++i)
    if (r.seriesNamePoints.points[i].flags & OA12_CHART_POINT_FIRST) ++n;
  return n;
}

}  // namespace

int16_t Oa12ChartOutputTitle(uint32_t titleKind, XmlTagRecord *, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12Context *c = o->context;
  const Oa12ChartRecord &r = *o->chartRecord;
  O12TagStack *stack = &c->tagStack;
  const int32_t depth = O12TagStackDepth(stack);
  const bool chartTitle = titleKind == kChartTitle;
  Oa12Shape shape{};
  Oa12TextData rich{}, properties{};
  Oa12ChartTitleRecord title{};
  title.titleKind = titleKind;
  int32_t rect[4] = {};
  bool inText = false, richRead = false;
  Oa12ChartResetPointCount(&o->stringPoints);
  Oa12ChartResetTextBuffer(&o->textBuffer);

  const int16_t status = oa12ChartReadContent(
      reader,
      [&](XmlTagRecord &tag, uint32_t) -> int32_t {
        if (tag.namespaceGroup != kOa12GroupChart) return oa12ChartSkipChild(tag, reader);
        int16_t read = 0;
        switch (tag.elementId) {
          case kChartTagTx:
            inText = true;
            return 0;
          case kChartTagStrRef:
            read = Oa12ChartParseStrData(&o->stringPoints, &o->textBuffer, &tag, reader, o);
            break;
          case kChartTagRich: {  // txPr too: the same text-body id
            Oa12TextData *body = inText ? &rich : &properties;
            Oa12DestroyTextData(body);
            richRead = richRead || inText;
            read = oa12ChartParsePushed(tag, c, [&] { return Oa12ParseTXBODY(reader, body, 1, c); });
            break;
          }
          case kChartTagSpPr:
            read = oa12ChartParsePushed(tag, c, [&] { return Oa12ParseSPPR(reader, &shape, c); });
            break;
          case kChartTagLayout:
            read = Oa12ChartParseLayout(rect, &title.layoutFlags, &tag, reader, o);
            break;
          case kChartTagOverlay:
          case kChartTagExtLst:
            return oa12ChartSkipChild(tag, reader);
          default:
            return 0;
        }
        return read != 0 ? read : kOa12ChartConsumed;
      },
      [&](const XmlTagRecord &tag, uint32_t) -> int32_t {
        if (oa12ChartIs(tag, kChartTagTx)) inText = false;
        return 0;
      });

  const uint32_t style =
      Oa12ChartDefineTextStyle(chartTitle ? kOa12ChartTextTitle : kOa12ChartTextAxisTitle, &properties, o);
  title.area = oa12ChartAreaRecord(rect, &shape, true, 0, o);
  oa12ChartRecord(o, kTitleBegin, sizeof title, &title);
  if (richRead) {
    // Rich text without any text gives no cell at all.
    if (rich.paragraphs.items && rich.paragraphs.count && (rich.textFlags & OA12_TEXT_HAS_TEXT)) {
      oa12ChartCellBegin(o);
      oa12ChartOutputRichText(&rich, style, nullptr, chartTitle, !chartTitle, o);
      oa12ChartCellEnd(o);
    }
  } else if (o->stringPoints.count) {
    Oa12ChartOutputStrPointCell(&o->textBuffer, &o->stringPoints, 0, style, o);
  } else if (!chartTitle) {
    Oa12ChartOutputLabelCell(UT_STR_AXIS_TITLE, 0, style, o);
  } else {
    // A chart of one series, or a pie or doughnut chart, is titled by its
    // first series' name when that series has one.
    const uint32_t blocks = nameBlocks(r);
    const bool pie = r.chartType == kPieChartType || r.chartType == kDoughnutChartType;
    if ((blocks == 1 || (pie && blocks > 0)) && oa12ChartSeriesNamed(&r, 0)) {
      Oa12ChartOutputStrPointCell(&r.textBuffer, &r.seriesNamePoints, 0, style, o);
    } else {
      Oa12ChartOutputLabelCell(UT_STR_CHART_TITLE, 0, style, o);
    }
  }
  oa12ChartRecord(o, kTitleEnd, 0, nullptr);
  Oa12DestroyTextData(&rich);
  Oa12DestroyTextData(&properties);
  Oa12DestroyShape(&shape);
  O12TagStackTruncate(stack, depth);
  return status;
}
