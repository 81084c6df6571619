// The data model of a diagram sent as its definition: one object per point
// with its relations, labels, fill and line, and either its text (content
// points) or its presentation properties and geometry (presentation points).
// Text goes out with the attributes the point's own body gives; the spacing,
// the sizes and the switching off of run toggles are the text output's.
#include "fut_numbers.h"
#include "oa12_diagram_internal.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_shape.h"
#include "oa12_text_internal.h"

namespace {

enum : uint32_t {
  kPropColorLabel = 358,
  kPropStyleLabel = 359,
  kPropPresAssoc = 360,
  kPropPresName = 361,
  kPropPresStyleCnt = 362,
  kPropPresStyleIdx = 363,
  kPropCustom = 364,
};

// Attribute codes for HostSetAttribute. Two of them take a selector as the first operand: kToggle
// the toggle's number, with 1 or 0 as the second operand, and kIndent 0, 1 or 2 for the left
// margin, the right margin and the first line.
enum : uint32_t {
  kToggle = 8,
  kSize = 9,
  kAlignment = 12,
  kLineSpacing = 14,
  kTabListBegin = 21,
  kTabListEnd = 23,
  kDefaultTab = 88,
  kIndent = 97,
  kSpaceBefore = 98,
  kSpaceAfter = 99,
};

enum : uint32_t { kSpecialLineBreak = 5, kSpecialField = 9 };

// Paragraphs without an alignment of their own go out with the host's default.
constexpr uint32_t kDefaultAlignment = 0x30003;
// The upper bound of a line space reduction. body() clamps to the range from 0 to this value: 300
// goes on as 240, -20 as 0.
constexpr int32_t kFullReduction = 240;
constexpr uint16_t kParagraphMark[2] = {0x2022, 0x20};
constexpr uint32_t kLastField = 15;

// The host's point types: node, parTrans, sibTrans, doc, pres, asst.
uint32_t HostType(uint32_t type) {
  // Zero stands for a type the host has no number for. point() tests it before opening a record,
  // so such a point leaves nothing in the output.
  switch (type) {
    case OA12_DIAGRAM_PT_NODE:
      return 1;
    case OA12_DIAGRAM_PT_PARTRANS:
      return 2;
    case OA12_DIAGRAM_PT_SIBTRANS:
      return 3;
    case OA12_DIAGRAM_PT_DOC:
      return 4;
    case OA12_DIAGRAM_PT_PRES:
      return 5;
    case OA12_DIAGRAM_PT_ASST:
      return 6;
    default:
      return 0;
  }
}

// The pointers are borrowed, and the entry function has checked that none is null. The methods are
// const, yet they change the context: they take object ids from nextObjectId and swap
// currentShape.
struct Text {
  Oa12DiagramRecord *d;
  Oa12Context *c;
  HostFunctionTable *t;

  void attr(uint32_t code, uint32_t a, uint32_t b = 0, uint32_t e = 0) const {
    t->HostSetAttribute(code, a, b, e, c->hostWord1, c->hostWord2);
  }
  // The style comes from the label at node1StyleLabel, not from the point, so the runs of all
  // points share it. The all-ones id is sent when the lookup finds no label.
  uint32_t textStyle() const {
    const auto *label = oa12DiagramLabelAt<const Oa12DiagramStyleLabel>(d->styleLabels, d->node1StyleLabel);
    return label != nullptr ? label->textStyleId : 0xFFFFFFFFu;
  }

  void paragraphProps(const Oa12ParaProps &p, int32_t reduction) const {
    const auto has = [&](uint32_t bit) { return (p.paraFlags & bit) != 0; };
    attr(kAlignment, has(OA12_PARA_ALIGN) && p.alignment != 0 ? p.alignment : kDefaultAlignment);
    if (has(OA12_PARA_MARL)) attr(kIndent, 0, 0, static_cast<uint32_t>(p.leftMargin));
    if (has(OA12_PARA_MARR)) attr(kIndent, 1, 0, static_cast<uint32_t>(p.rightMargin));
    // The first line goes out as a position of its own, while firstIndent is relative to the left
    // margin, hence the sum: 720 and -360 give 360. It is formed in 64 bits and clamped so that
    // two large values can't wrap.
    if (has(OA12_PARA_INDENT))
      attr(kIndent, 2, 0, static_cast<uint32_t>(futClampToInt32(static_cast<int64_t>(p.leftMargin) + p.firstIndent)));
    // The default tab goes out with its eighth as the second operand: 720 is sent with 90.
    if (has(OA12_PARA_DEFTAB) && p.defaultTab != 0) {
      const auto tab = static_cast<uint32_t>(p.defaultTab);
      attr(kDefaultTab, tab, tab >> 3);
    }
    if (has(OA12_PARA_SPCBEF) && p.spaceBefore != 0)
      oa12SendSpacing(kSpaceBefore, 1, 2, p.spaceBefore, reduction, c, t);
    if (has(OA12_PARA_SPCAFT) && p.spaceAfter != 0) oa12SendSpacing(kSpaceAfter, 1, 2, p.spaceAfter, reduction, c, t);
    if (has(OA12_PARA_LNSPC) && p.lineSpacing != 0) oa12SendSpacing(kLineSpacing, 3, 4, p.lineSpacing, reduction, c, t);
    const auto *stops = static_cast<const Oa12TabStop *>(p.tabStops.items);
    if (has(OA12_PARA_TABS) && stops != nullptr && p.tabStops.count != 0) {
      attr(kTabListBegin, 0);
      for (uint32_t i = 0; i < p.tabStops.count; ++i) {
        const Oa12TabStopRecord stop = oa12TabStopRecord(stops[i]);
        t->HostPutTabStop(&stop, c->hostWord1, c->hostWord2);
      }
      attr(kTabListEnd, 0);
    }
  }

  // The attributes a run gives, each only when it gives it.
  void charProps(Oa12CharProps &p) const {
    // Two masks work together: charFlags says whether the run states a property at all, charStyle
    // holds its value. A run that states bold as off sends toggle 2 with 0, while one that says
    // nothing about bold sends nothing.
    const auto has = [&](uint32_t bit) { return (p.charFlags & bit) != 0; };
    const auto styled = [&](uint32_t bit) { return (p.charStyle & bit) != 0 ? 1u : 0u; };
    if (has(OA12_CHAR_BOLD)) attr(kToggle, 2, styled(OA12_STYLE_BOLD));
    if (has(OA12_CHAR_ITALIC)) attr(kToggle, 3, styled(OA12_STYLE_ITALIC));
    if (has(OA12_CHAR_UNDERLINE)) attr(kToggle, 4, styled(OA12_STYLE_UNDERLINE));
    // A strike value other than zero is itself the number of the toggle to switch on. Zero doesn't
    // say which kind was on before, so both 12 and 40 are switched off.
    if (has(OA12_CHAR_STRIKE)) {
      if (p.strike != 0) {
        attr(kToggle, p.strike, 1);
      } else {
        attr(kToggle, 12, 0);
        attr(kToggle, 40, 0);
      }
    }
    oa12BeginBaseline(p, c, t);
    if (has(OA12_CHAR_FILL)) {
      uint32_t colour = 0;
      Oa12GetTextColor(&colour, &p, c);
      t->HostSetColor(0, colour, c->hostWord1, c->hostWord2);
    }
    oa12OutputDiagramFonts(p.fonts, p.charFlags, c, t);
    if (has(OA12_CHAR_SIZE) && p.fontSize != 0) attr(kSize, static_cast<uint32_t>(oa12ScaledFontSize(p.fontSize, c)));
  }

  void content(const Oa12Run &run) const {
    const auto special = [&](uint32_t code) { t->HostPutSpecialChar(code, c->hostWord1, c->hostWord2); };
    // The order of the tests decides: a break is settled before field type or text is looked at,
    // and a field of type 1 to 15 before any text it carries. A higher field type falls through to
    // its text, and a run without text still sends one space.
    if (run.runKind == OA12_RUN_BREAK) {
      special(kSpecialLineBreak);
    } else if (run.fieldType == 1) {
      oa12OutputSlideNumber(c, t);
    } else if (run.fieldType >= 2 && run.fieldType <= kLastField) {
      special(kSpecialField);
    } else if (run.runText.textLength == 0 || run.runText.text == nullptr) {
      oa12OutputChar(0x20, c, t);
    } else {
      oa12OutputRunText(run.runText, c, t);
    }
  }

  void paragraph(Oa12Para &para, int32_t reduction) const {
    paragraphProps(para.paraLevel.paraProps, reduction);
    auto *runs = static_cast<Oa12Run *>(para.runs.items);
    for (uint32_t i = 0; runs != nullptr && i < para.runs.count; ++i) {
      Oa12Run &run = runs[i];
      t->HostSetTextStyle(textStyle(), c->hostWord1, c->hostWord2);
      if (i == 0) {
        // The id is held in a local so that the begin and the end of the record carry the same
        // number. The counter moves on afterwards, ready for the next object.
        const uint32_t mark = c->nextObjectId;
        t->HostBeginRecord(OA12_DIAGRAM_PARAGRAPH_MARK_OBJECT, mark, nullptr, c->hostWord1, c->hostWord2);
        t->HostPutChars(kParagraphMark, 2, HOST_CHARSET_UTF16, c->hostWord1, c->hostWord2);
        t->HostEndRecord(OA12_DIAGRAM_PARAGRAPH_MARK_OBJECT, mark, c->hostWord1, c->hostWord2);
        ++c->nextObjectId;
      }
      // The link's end goes out on the same test as its start.
      Oa12Hyperlink &link = run.charProps.hyperlink;
      const bool linked = link.linkKind == OA12_LINK_EXTERNAL && oa12SendsHyperlink(link);
      if (linked) Oa12OutputHyperlink(&link, c, t);
      charProps(run.charProps);
      content(run);
      oa12EndCharProps(run.charProps, c, t);
      if (linked) t->HostEndRecord(OA12_HYPERLINK_OBJECT, 0xFFFFFFFFu, c->hostWord1, c->hostWord2);
    }
    const Oa12CharProps &end = para.endCharProps;
    // This size is sent after the last run's properties have been ended and before the break, so
    // it belongs to the paragraph's end and not to the text.
    if ((end.charFlags & OA12_CHAR_SIZE) != 0 && end.fontSize != 0) attr(kSize, static_cast<uint32_t>(end.fontSize));
    t->HostBreak(HOST_BREAK_PARAGRAPH, 0, c->hostWord1, c->hostWord2);
  }

  // The point's text; its shape is the current one meanwhile, so that sizes
  // scale by its own body.
  void body(Oa12DiagramPoint &p) const {
    Oa12TextData &text = p.shape.textBody;
    auto *paras = static_cast<Oa12Para *>(text.paragraphs.items);
    if ((text.textFlags & OA12_TEXT_HAS_TEXT) == 0 || paras == nullptr || text.paragraphs.count == 0) return;
    // A reduction past the whole line would turn the spacing around.
    int32_t reduction = (text.textFlags & OA12_TEXT_LNSPCRED) != 0 ? text.lineSpaceReduction : 0;
    reduction = reduction < 0 ? 0 : (reduction > kFullReduction ? kFullReduction : reduction);
    // Nothing between this swap and the restore below returns early. An exit added there would
    // leave later output scaling by this point's shape.
    Oa12Shape *const previous = c->currentShape;
    c->currentShape = &p.shape;
    for (uint32_t i = 0; i < text.paragraphs.count; ++i) paragraph(paras[i], reduction);
    c->currentShape = previous;
  }

  void presentation(Oa12DiagramPoint &p) const {
    if (p.shape.shapeKind != 0) Oa12OutputDiagramShapeGeometry(p.shape.shapeKind, &p.shape.adjustList, &p.shape, t);
    // The 48 bytes start at customFlags and run on over the members behind it, so their order and
    // sizes in Oa12DiagramPoint are part of what the host receives.
    if (p.customFlags != 0) t->HostPutProperty(kPropCustom, 48, &p.customFlags, c->hostWord1, c->hostWord2);
    oa12PutDiagramProperty(kPropPresAssoc, static_cast<uint32_t>(p.presAssocObjectId), c, t);
    // Here -1 means not given, whereas 0 is a value and is sent. The association above needs no
    // such test because point() has already dropped points that have -1 there.
    if (p.presStyleCnt != -1) oa12PutDiagramProperty(kPropPresStyleCnt, static_cast<uint32_t>(p.presStyleCnt), c, t);
    if (p.presStyleIdx != -1) oa12PutDiagramProperty(kPropPresStyleIdx, static_cast<uint32_t>(p.presStyleIdx), c, t);
    oa12PutDiagramString(kPropPresName, p.presName, c, t);
  }

  template <class Label>
  void label(uint32_t property, const Oa12Array &labels, int32_t index) const {
    if (const Label *found = oa12DiagramLabelAt<const Label>(labels, index))
      oa12PutDiagramProperty(property, found->objectId, c, t);
  }

  void point(Oa12DiagramPoint &p) const {
    const uint32_t type = HostType(p.type);
    if (type == 0) return;
    // A presentation point that presents nothing is not sent.
    if (p.type == OA12_DIAGRAM_PT_PRES && p.presAssocObjectId == -1) return;
    const int32_t payload[5] = {static_cast<int32_t>(type), p.parentId, p.parOfOrder, p.parTransObjectId,
                                p.sibTransObjectId};
    t->HostBeginRecord(OA12_DIAGRAM_POINT_OBJECT, p.objectId, payload, c->hostWord1, c->hostWord2);
    label<Oa12DiagramColorLabel>(kPropColorLabel, d->colorLabels, p.colorLabelIndex);
    label<Oa12DiagramStyleLabel>(kPropStyleLabel, d->styleLabels, p.styleLabelIndex);
    if ((p.shape.shapeFlags & OA12_SHAPE_FILL) != 0) Oa12OutputFill(&p.shape.fill, c, t);
    if ((p.shape.shapeFlags & OA12_SHAPE_LINE) != 0) Oa12OutputLine(&p.shape.line, c, t);
    if (p.type == OA12_DIAGRAM_PT_PRES) {
      presentation(p);
    } else {
      body(p);
    }
    t->HostEndRecord(OA12_DIAGRAM_POINT_OBJECT, p.objectId, c->hostWord1, c->hostWord2);
  }
};

// The low 16 bits of the record type hold the payload's size in bytes, 5 * 4 = 20. The 5 is
// written out here, so it has to change together with the array in point().
static_assert(sizeof(int32_t) * 5 == (OA12_DIAGRAM_POINT_OBJECT & 0xFFFF), "the point payload is five words");

}  // namespace

// Points go out in the order of d->points, each as a record of its own; a null argument or an
// empty list sends nothing. The counter c->nextObjectId moves on for each paragraph that has runs.
extern "C" void Oa12OutputDiagramDataModel(Oa12DiagramRecord *d, Oa12Context *c, HostFunctionTable *t) {
  if (d == nullptr || c == nullptr || t == nullptr) return;
  const Text out{d, c, t};
  auto *points = static_cast<Oa12DiagramPoint *>(d->points.items);
  for (uint32_t i = 0; points != nullptr && i < d->points.count; ++i) out.point(points[i]);
}
