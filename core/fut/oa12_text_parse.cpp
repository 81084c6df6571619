// Text body readers: the body, its body properties, its list style and the
// text of a shape's a:txSp.
#include <algorithm>

#include "oa12_parse.h"
#include "oa12_text_internal.h"

namespace {

// The groups whose text-body element (a:txBody, c:rich, c:txPr, dgm:t, the
// host's txBody) this reader reads.
constexpr uint32_t kBodyGroups = Oa12GroupBit(kOa12GroupHost) | Oa12GroupBit(kOa12GroupMain) |
                                 Oa12GroupBit(kOa12GroupChart) | Oa12GroupBit(kOa12GroupHost2) |
                                 Oa12GroupBit(kOa12GroupDiagram) | Oa12GroupBit(kOa12GroupChartDrawing) |
                                 Oa12GroupBit(kOa12GroupDiagramDrawing);
// The groups whose txSp end tag ends the loop in Oa12ParseTXSP. The chart, diagram and drawing
// groups of kBodyGroups are left out, so a txSp in one of them is not taken as the reader's own.
constexpr uint32_t kTxSpGroups =
    Oa12GroupBit(kOa12GroupHost) | Oa12GroupBit(kOa12GroupMain) | Oa12GroupBit(kOa12GroupHost2);

// The numbers are stored in the anchor field and read again by frameFlags in the frame output: 3
// gives a bottom frame, 1 a centred one, and the rest, "just" with its 4 included, a top one.
constexpr Oa12Keyword kAnchors[] = {{"b", 3}, {"ctr", 1}, {"just", 4}, {"t", 2}};
// The frame output depends on two of these numbers: 2 leaves the frame unturned and 5 turns it by
// 270 degrees. Other directions turn it by 90 degrees, so a new entry gets that turn unless
// turnVertical learns about it.
constexpr Oa12Keyword kDirections[] = {{"eaVert", 1},  {"horz", 2},        {"mongolianVert", 3}, {"vert", 4},
                                       {"vert270", 5}, {"wordArtVert", 6}, {"wordArtVertRtl", 7}};

// The position is the level number that levelIndex returns and readStyleLevel stores: a:defPPr is
// 0, a:lvl1pPr is 1 and a:lvl9pPr is 9. Reordering the entries would move properties to other
// levels.
constexpr uint32_t kLevelTags[OA12_STYLE_LEVELS] = {kOa12TagDefPPr,  kOa12TagLvl1pPr, kOa12TagLvl2pPr, kOa12TagLvl3pPr,
                                                    kOa12TagLvl4pPr, kOa12TagLvl5pPr, kOa12TagLvl6pPr, kOa12TagLvl7pPr,
                                                    kOa12TagLvl8pPr, kOa12TagLvl9pPr};

// Index 0..9 of a list-style level element, or -1.
int levelIndex(const XmlTagRecord &tag) {
  if (tag.namespaceGroup != kOa12GroupMain) return -1;
  for (int i = 0; i < OA12_STYLE_LEVELS; ++i) {
    if (tag.elementId == kLevelTags[i]) return i;
  }
  return -1;
}

// An absent attribute leaves both the inset and its bit alone, so a default set beforehand stays
// in force while the bit still tells a written inset from a default one.
void readInset(UTXMLReader *reader, const char *name, int32_t *inset, uint32_t bit, Oa12TextData *text) {
  int32_t v;
  if (Oa12AttrNumber(reader, name, &v)) {
    *inset = v;
    text->textFlags |= bit;
  }
}

// Merges the attributes over what the text data already holds. Defaults must therefore be in place
// before this runs, as Oa12ParseBODYPR arranges.
void readBodyAttributes(UTXMLReader *reader, Oa12TextData *text) {
  Oa12Text value;
  if (Oa12GetAttr(reader, kOa12GroupMain, "anchor", &value)) {
    if (const Oa12Keyword *k = Oa12FindKeyword(kAnchors, value)) text->anchor = k->value;
    // The bit records that the attribute was there. With a keyword outside kAnchors the anchor
    // keeps its earlier value.
    text->textFlags |= OA12_TEXT_ANCHOR;
  }
  readInset(reader, "lIns", &text->leftInset, OA12_TEXT_LINS, text);
  readInset(reader, "tIns", &text->topInset, OA12_TEXT_TINS, text);
  readInset(reader, "rIns", &text->rightInset, OA12_TEXT_RINS, text);
  readInset(reader, "bIns", &text->bottomInset, OA12_TEXT_BINS, text);
  // A written false has to clear the bit and not just leave it, since the text data may carry the
  // bit from an earlier read.
  if (Oa12GetAttr(reader, kOa12GroupMain, "anchorCtr", &value)) {
    if (Oa12IsTrue(value)) {
      text->textFlags |= OA12_TEXT_ANCHOR_CTR;
    } else {
      text->textFlags &= ~OA12_TEXT_ANCHOR_CTR;
    }
  }
  if (Oa12GetAttr(reader, kOa12GroupMain, "spcFirstLastPara", &value) && Oa12IsTrue(value)) {
    text->textFlags |= OA12_TEXT_SPC_FIRST_LAST;
  }
  // Wrapping is the default, so "none" is the one value that sets the bit; "square" or anything
  // else clears it.
  if (Oa12GetAttr(reader, kOa12GroupMain, "wrap", &value)) {
    if (Oa12TextEquals(value, "none")) {
      text->textFlags |= OA12_TEXT_NOWRAP;
    } else {
      text->textFlags &= ~OA12_TEXT_NOWRAP;
    }
  }
  if (Oa12GetAttr(reader, kOa12GroupMain, "vert", &value)) {
    if (const Oa12Keyword *k = Oa12FindKeyword(kDirections, value)) text->textDirection = k->value;
    // The test is on the stored direction, not on the keyword: an unknown keyword over a direction
    // of 0 leaves the bit clear, and isVertical then treats the text as horizontal.
    if (text->textDirection != 0) text->textFlags |= OA12_TEXT_DIRECTION;
  }
  int32_t v;
  if (Oa12AttrNumber(reader, "rot", &v)) {
    // Kept as an angle within one turn either way, so that hostile values
    // cannot overflow the sum; the frame output brings it into one turn.
    text->textXfrm.rot = static_cast<int32_t>((static_cast<int64_t>(text->textXfrm.rot) + v) % OA12_ROT_FULL);
    // The value as written is kept apart, because textXfrm.rot now holds the sum with whatever
    // rotation was there before.
    text->bodyRotation = v;
    text->textFlags |= OA12_TEXT_ROTATION;
  }
  // One column is plain text and needs no flag, so 1 is passed over just like counts outside 2 to
  // 16.
  if (Oa12AttrNumber(reader, "numCol", &v) && v >= 2 && v <= 16) {
    text->columnCount = static_cast<uint32_t>(v);
    text->textFlags |= OA12_TEXT_NUMCOL;
  }
}

void readAutofit(UTXMLReader *reader, Oa12TextData *text) {
  int32_t v;
  if (Oa12AttrNumber(reader, "fontScale", &v)) {
    // The scale is in thousandths of a percent, so the limits are 1% and 100%: 92500 stays as it
    // is and 120000 becomes 100000.
    text->fontScale = std::clamp(v, 1000, 100000);
    text->textFlags |= OA12_TEXT_FONTSCALE;
  }
  if (Oa12AttrNumber(reader, "lnSpcReduction", &v)) {
    // Turns thousandths of a percent into 240ths of a line: 100000 gives 240 and 20000 gives 48.
    // Clamping comes first so that the product, at most 39600000, fits in 32 bits.
    text->lineSpaceReduction = std::clamp(v, 0, 13200000) * 3 / 1250;
    text->textFlags |= OA12_TEXT_LNSPCRED;
  }
}

// Level attributes of a list style: those of a:pPr less lvl and rtl, plus the default tab.
void readStyleLevelAttributes(UTXMLReader *reader, Oa12ParaProps *props) {
  oa12ReadLevelAttributes(reader, props);
  int32_t v;
  if (Oa12AttrNumber(reader, "defTabSz", &v)) {
    // Rounds EMU to twips at 635 EMU each, with 318 as the half: 914400 gives 1440. The sum is
    // made in 64 bits, so the largest input cannot overflow. The cap is what the largest 32-bit
    // input converts to. An input below -318 wraps to a large unsigned number and ends at that cap
    // as well.
    const uint32_t sum = static_cast<uint32_t>(static_cast<int64_t>(v) + 318);
    const uint32_t twips = sum / 635;
    props->defaultTab = static_cast<int32_t>(twips > 3381864u ? 3381864u : twips);
    props->paraFlags |= OA12_PARA_DEFTAB;
  }
}

// Fills one entry of the list in place. The attributes are read before the children, while the
// reader still stands on the level's start tag.
int16_t readStyleLevel(UTXMLReader *reader, int index, Oa12StyleList *list, Oa12Context *context) {
  Oa12ListLevel &level = list->levels[index];
  level.levelNumber = static_cast<uint32_t>(index);
  readStyleLevelAttributes(reader, &level.paraProps);
  // The end test accepts a level tag of any index, not just this one, which is enough because
  // level elements do not nest in each other.
  const int16_t status =
      oa12ReadParaChildren(reader, &level, context, [](const XmlTagRecord &tag) { return levelIndex(tag) >= 0; });
  // A level element that sets nothing is not marked, so an empty a:lvl3pPr does not by itself make
  // the list count as having levels. The marks are set even when reading the children failed.
  if (level.defCharProps.charFlags != 0 || level.paraProps.paraFlags != 0) {
    level.levelHasProps = 1;
    list->hasLevels = 1;
  }
  return status;
}

// The space before the first and after the last paragraph are zero unless
// the body keeps them.
void zeroOuterSpacing(Oa12TextData *text) {
  if ((text->textFlags & OA12_TEXT_HAS_TEXT) == 0 || (text->textFlags & OA12_TEXT_SPC_FIRST_LAST) != 0) return;
  Oa12Para *paras = oa12Items<Oa12Para>(text->paragraphs);
  // The count test also protects the index of the last paragraph below, where count - 1 would wrap
  // round for an empty array.
  if (paras == nullptr || text->paragraphs.count == 0) return;
  Oa12ParaProps &first = paras[0].paraLevel.paraProps;
  // The constant alone, with no amount added, stands for the zero spacing, and the flag marks it
  // as set. With a single paragraph, first and last are the same record and it gets both changes.
  first.spaceBefore = static_cast<int32_t>(OA12_SPACING_LINES);
  first.paraFlags |= OA12_PARA_SPCBEF;
  Oa12ParaProps &last = paras[text->paragraphs.count - 1].paraLevel.paraProps;
  last.spaceAfter = static_cast<int32_t>(OA12_SPACING_LINES);
  last.paraFlags |= OA12_PARA_SPCAFT;
}

}  // namespace

// Works in three steps whose order matters: defaults, then attributes over them, then the child
// elements. With applyDefaults at 0 the values already in the text data serve as the base. A null
// argument returns 15 before anything is touched.
extern "C" int16_t Oa12ParseBODYPR(UTXMLReader *reader, Oa12TextData *text, int16_t applyDefaults,
                                   Oa12Context *context) {
  if (reader == nullptr || text == nullptr || context == nullptr) return 15;
  if (applyDefaults != 0) {
    text->anchor = 2;
    // A tenth of an inch at the sides and a twentieth at top and bottom, in EMU (914400 to the
    // inch). No inset bit is set here, as these are not written values.
    text->leftInset = text->rightInset = 91440;
    text->topInset = text->bottomInset = 45720;
  }
  readBodyAttributes(reader, text);
  auto own = [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagBodyPr); };
  return Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
    // The attributes are all that is taken from a:normAutofit, so the element is then skipped like
    // the others.
    if (tag.elementId == kOa12TagNormAutofit) readAutofit(reader, text);
    if (tag.elementId == kOa12TagScene3d || tag.elementId == kOa12TagSp3d) text->textFlags |= OA12_TEXT_EFFECTS;
    return kOa12SkipChild;
  });
}

extern "C" int16_t Oa12ParseStyleList(UTXMLReader *reader, Oa12StyleList *list, Oa12Context *context) {
  if (reader == nullptr || list == nullptr || context == nullptr) return 15;
  // A container of the host ends with its own end tag, whatever its name.
  const int32_t depth = context->tagStack.topIndex;
  // Held by reference so that the end test sees the current depth of the stack, while depth above
  // is a copy from entry. An end tag seen at a smaller depth must belong to the container.
  const O12TagStack &stack = context->tagStack;
  auto own = [&](const XmlTagRecord &tag) {
    return Oa12IsMain(tag, kOa12TagLstStyle) || (Oa12IsEndTag(tag) && stack.topIndex < depth);
  };
  return Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    const int index = levelIndex(tag);
    return index < 0 ? kOa12SkipChild : readStyleLevel(reader, index, list, context);
  });
}

// Reads the body properties, the list style and the paragraphs into one text record. Children
// outside the main group are skipped.
extern "C" int16_t Oa12ParseTXBODY(UTXMLReader *reader, Oa12TextData *text, int16_t applyDefaults,
                                   Oa12Context *context) {
  if (reader == nullptr || text == nullptr || context == nullptr) return 15;
  auto own = [](const XmlTagRecord &tag) {
    return tag.elementId == kOa12TagTxBody && Oa12InGroups(kBodyGroups, tag.namespaceGroup);
  };
  const int16_t status = Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
    switch (tag.elementId) {
      case kOa12TagBodyPr:
        return Oa12ParseBODYPR(reader, text, applyDefaults, context);
      case kOa12TagLstStyle: {
        const int16_t read = Oa12ParseStyleList(reader, &text->listStyle, context);
        if (read == 0) text->textFlags |= OA12_TEXT_LSTSTYLE;
        return read;
      }
      case kOa12TagP: {
        if (Oa12AddPara(&text->paragraphs) != 0) return kOa12TextGrowthFailed;
        // Fetched after the append, so that it points at the new record in the array as it now
        // stands. The paragraph is then read straight into it.
        Oa12Para *para = oa12LastItem<Oa12Para>(text->paragraphs);
        if (para == nullptr) return kOa12TextGrowthFailed;
        const int16_t read = Oa12ParseP(reader, para, applyDefaults, context);
        // Both marks are gathered before the status is returned, so a paragraph that fails halfway
        // still counts. Without OA12_TEXT_HAS_TEXT, zeroOuterSpacing does nothing and
        // Oa12OutputShapeText writes no frame.
        if (para->hasText) text->textFlags |= OA12_TEXT_HAS_TEXT;
        if (para->hasEffects) text->textFlags |= OA12_TEXT_EFFECTS;
        return read;
      }
      default:
        return kOa12SkipChild;
    }
  });
  // Has to wait for the end of the loop, since only then is the last paragraph known. It also
  // needs the attributes of a:bodyPr, which may switch it off.
  zeroOuterSpacing(text);
  return status;
}

// Reads the text body and the transform of the text into the shape. The text gets a transform of
// its own either from a:useSpRect, which copies the shape's, or from an xfrm child; whichever
// comes first is kept.
extern "C" int16_t Oa12ParseTXSP(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (reader == nullptr || shape == nullptr || context == nullptr) return 15;
  Oa12TextData &text = shape->textBody;
  auto own = [](const XmlTagRecord &tag) {
    return tag.elementId == kOa12TagTxSp && Oa12InGroups(kTxSpGroups, tag.namespaceGroup);
  };
  return Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    // Worked out anew for each child, so that a transform taken from an earlier sibling shuts out
    // the later ones.
    const bool ownXfrm = (text.textFlags & OA12_TEXT_OWN_XFRM) != 0;
    // Once a body has been read without error, the shape's flag makes any further a:txBody fall
    // through to be skipped, so paragraphs of two bodies do not mix.
    if (Oa12IsMain(tag, kOa12TagTxBody) && (shape->shapeFlags & OA12_SHAPE_TEXT) == 0) {
      const int16_t read = Oa12ParseTXBODY(reader, &text, 1, context);
      if (read == 0) shape->shapeFlags |= OA12_SHAPE_TEXT;
      return read;
    }
    if (Oa12IsMain(tag, kOa12TagUseSpRect) && !ownXfrm) {
      text.textXfrm = shape->xfrm;
      text.textFlags |= OA12_TEXT_OWN_XFRM;
    }
    if (tag.elementId == kOa12TagXfrm && !ownXfrm) {
      text.textFlags |= OA12_TEXT_OWN_XFRM;
      return Oa12ParseXFRM(reader, &text.textXfrm, context);
    }
    return kOa12SkipChild;
  });
}
