// The attributes of VML elements: their codes, the walk over an element's
// attributes, skipping an element, the w10:wrap element, and the attributes
// that every shape element shares.
#include "vml_internal.h"

namespace {

// Attribute names by group, sorted by name; the codes are the family's own.
const XmlTagMapEntry kVmlAttributes[74] = {
    {2, 0, "adj"},
    {62, 0, "alignshape"},
    {8, 0, "alt"},
    {63, 0, "angle"},
    {24, 0, "arcsize"},
    {64, 0, "aspect"},
    {32, 0, "bilevel"},
    {33, 0, "blacklevel"},
    {21, 0, "chromakey"},
    {6, 0, "class"},
    {50, 0, "color"},
    {60, 0, "color2"},
    {65, 0, "colors"},
    {12, 0, "coordorigin"},
    {11, 0, "coordsize"},
    {34, 0, "cropbottom"},
    {35, 0, "cropleft"},
    {36, 0, "cropright"},
    {37, 0, "croptop"},
    {55, 0, "dashstyle"},
    {38, 0, "embosscolor"},
    {47, 0, "endangle"},
    {29, 0, "endarrow"},
    {31, 0, "endarrowlength"},
    {30, 0, "endarrowwidth"},
    {54, 0, "endcap"},
    {15, 0, "fillcolor"},
    {13, 0, "filled"},
    {56, 0, "filltype"},
    {66, 0, "focus"},
    {67, 0, "focusposition"},
    {68, 0, "focussize"},
    {43, 0, "from"},
    {39, 0, "gain"},
    {40, 0, "gamma"},
    {41, 0, "grayscale"},
    {4, 0, "href"},
    {1, 0, "id"},
    {59, 0, "imagealignshape"},
    {57, 0, "imageaspect"},
    {58, 0, "imagesize"},
    {23, 0, "inset"},
    {61, 0, "insetpen"},
    {53, 0, "joinstyle"},
    {51, 0, "linestyle"},
    {69, 0, "method"},
    {52, 0, "miterlimit"},
    {48, 0, "on"},
    {9, 0, "onmouseover"},
    {20, 0, "opacity"},
    {70, 0, "origin"},
    {3, 0, "path"},
    {45, 0, "points"},
    {71, 0, "position"},
    {10, 0, "print"},
    {72, 0, "recolor"},
    {73, 0, "rotate"},
    {74, 0, "size"},
    {42, 0, "src"},
    {46, 0, "startangle"},
    {26, 0, "startarrow"},
    {28, 0, "startarrowlength"},
    {27, 0, "startarrowwidth"},
    {16, 0, "strokecolor"},
    {14, 0, "stroked"},
    {18, 0, "strokeweight"},
    {17, 0, "style"},
    {5, 0, "target"},
    {25, 0, "textboxrect"},
    {7, 0, "title"},
    {44, 0, "to"},
    {19, 0, "type"},
    {49, 0, "weight"},
    {22, 0, "wrapcoords"},
};

// Codes here start at 5001, clear of the 1 to 74 above and of Word's 10001 onwards, so one code
// tells both group and name: "title" is 7 in the VML group and 5043 here. The count 51 is repeated
// in VMLNextAttribute and must change with the table.
const XmlTagMapEntry kOfficeAttributes[51] = {
    {5018, 0, "allowincell"},
    {5019, 0, "allowoverlap"},
    {5039, 0, "althref"},
    {5025, 0, "borderbottomcolor"},
    {5024, 0, "borderleftcolor"},
    {5026, 0, "borderrightcolor"},
    {5023, 0, "bordertopcolor"},
    {5044, 0, "bottom"},
    {5009, 0, "bullet"},
    {5007, 0, "button"},
    {5031, 0, "bwmode"},
    {5033, 0, "bwnormal"},
    {5032, 0, "bwpure"},
    {5045, 0, "column"},
    {5030, 0, "connectortype"},
    {5040, 0, "detectmouseclick"},
    {5006, 0, "doubleclicknotify"},
    {5034, 0, "forcedash"},
    {5010, 0, "hr"},
    {5016, 0, "hralign"},
    {5046, 0, "href"},
    {5013, 0, "hrheight"},
    {5012, 0, "hrnoshade"},
    {5015, 0, "hrpct"},
    {5011, 0, "hrstd"},
    {5014, 0, "hrwidth"},
    {5038, 0, "insetmode"},
    {5047, 0, "left"},
    {5027, 0, "master"},
    {5041, 0, "movie"},
    {5036, 0, "ole"},
    {5035, 0, "oleicon"},
    {5042, 0, "oleid"},
    {5004, 0, "oned"},
    {5051, 0, "opacity2"},
    {5002, 0, "preferrelative"},
    {5005, 0, "regroupid"},
    {5017, 0, "relativeposition"},
    {5048, 0, "relid"},
    {5049, 0, "right"},
    {5028, 0, "ruleinitiator"},
    {5029, 0, "ruleproxy"},
    {5037, 0, "spid"},
    {5003, 0, "spt"},
    {5022, 0, "tablelimits"},
    {5021, 0, "tableproperties"},
    {5043, 0, "title"},
    {5050, 0, "top"},
    {5020, 0, "userdrawn"},
    {5008, 0, "userhidden"},
    {5001, 0, "wrapcoords"},
};

const XmlTagMapEntry kWordAttributes[6] = {
    {10001, 0, "anchorx"}, {10002, 0, "anchory"}, {10003, 0, "shadow"},
    {10004, 0, "side"},    {10005, 0, "type"},    {10006, 0, "width"},
};

// Each type is a bit of its own from 1 to 16, and the sides below start at 0x10000, so the two
// sets share no bits.
const XmlTagMapEntry kWrapTypes[5] = {
    {1, 0, "none"}, {4, 0, "square"}, {16, 0, "through"}, {8, 0, "tight"}, {2, 0, "topAndBottom"},
};

const XmlTagMapEntry kWrapSides[4] = {
    {0x10000, 0, "both"},
    {0x80000, 0, "largest"},
    {0x20000, 0, "left"},
    {0x40000, 0, "right"},
};

}  // namespace

// No entry is 0, because VMLReadWrap takes 0 in the style as "no relative position given yet".
const XmlTagMapEntry kVmlHorizontalRelative[8] = {
    {2, 0, "char"},
    {3, 0, "inner-margin-area"},
    {4, 0, "left-margin-area"},
    {5, 0, "margin"},
    {6, 0, "outer-margin-area"},
    {7, 0, "page"},
    {8, 0, "right-margin-area"},
    {9, 0, "text"},
};

// The same word can have another code than in the horizontal table: "margin" is 4 here and 5
// there, "page" 6 and 7. Each table therefore belongs to its own style field.
const XmlTagMapEntry kVmlVerticalRelative[8] = {
    {1, 0, "bottom-margin-area"},
    {2, 0, "inner-margin-area"},
    {3, 0, "line"},
    {4, 0, "margin"},
    {5, 0, "outer-margin-area"},
    {6, 0, "page"},
    {7, 0, "text"},
    {8, 0, "top-margin-area"},
};

namespace {

// These three repeat the codes of "square", "tight" and "through" in kWrapTypes, the types for
// which VMLReadWrap fills in a side. They must change together with the table.
constexpr uint32_t kWrapSquare = 4;
constexpr uint32_t kWrapTight = 8;
constexpr uint32_t kWrapThrough = 16;
constexpr uint32_t kWrapBothSides = 0x10000;

// The first two are codes that open an item and close the list of a reference; the other two are
// flags that tell a target from a bookmark.
constexpr uint32_t kReferenceStart = 193;
constexpr uint32_t kReferenceEnd = 194;
constexpr uint32_t kReferenceTarget = 128;
constexpr uint32_t kReferenceBookmark = 512;

// The count is in UTF-16 units. The id starts at 0, which applyHyperlink reads as "no string" and
// then sends no item for it.
uint32_t addString(VMLState *s, const uint16_t *chars, uint32_t count) {
  uint32_t id = 0;
  s->hostTable.HostAddString(chars, HOST_CHARSET_UTF16, count, &id, s->hostWord1, s->hostWord2);
  return id;
}

void putReference(VMLState *s, uint32_t code, uint32_t flags, uint32_t value) {
  s->hostTable.HostPutReference(code, flags, value, 0, s->hostWord1, s->hostWord2);
}

// href: the target before the first "#", the bookmark after it.
void applyHyperlink(const uint16_t *value, uint32_t units, VMLState *s) {
  // With "page#top" the scan stops at 4, giving the target "page" and the 3-unit bookmark "top".
  // "#top" has only a bookmark, "page#" only a target, and a value without "#" is all target.
  uint32_t hash = 0;
  while (hash < units && value[hash] != '#') ++hash;
  const uint32_t targetId = hash ? addString(s, value, hash) : 0;
  const uint32_t bookmarkId = hash + 1 < units ? addString(s, value + hash + 1, units - hash - 1) : 0;
  // The reference is opened first, its items follow, and the end code closes it. An empty href
  // still opens and closes a reference, just without items.
  s->hostTable.HostSetReference(&s->shapeState.pendingLinkRef, s->hostWord1, s->hostWord2);
  if (targetId) putReference(s, kReferenceStart, kReferenceTarget, targetId);
  if (bookmarkId) putReference(s, kReferenceStart, kReferenceBookmark, bookmarkId);
  putReference(s, kReferenceEnd, 0, 0);
}

}  // namespace

// Steps over attributes whose group or name is not in the tables, so callers see known codes only.
// Returns 0 with all three outputs set, kVmlNotFound after the last attribute, or kVmlReadFailed;
// in the last two cases the outputs are left untouched.
int16_t VMLNextAttribute(UTXMLReader *reader, uint32_t *codeOut, const uint16_t **valueOut, uint32_t *lengthOut) {
  for (;;) {
    uint32_t group = 0, nameLength = 0, valueLength = 0;
    const uint16_t *name = nullptr, *value = nullptr;
    const int16_t status = UTXMLGetNextAttribute(reader, &group, &name, &value, &nameLength, &valueLength);
    // The status is signed, so -1 would widen to 0xFFFFFFFF and miss the comparison; the cast
    // brings it back to 16 bits first.
    if (static_cast<uint16_t>(status) == 0xFFFFu) return kVmlNotFound;
    if (status != 0) return kVmlReadFailed;
    uint32_t code = 0;
    bool known = false;
    // Of the relationships group only "id" passes. The code is stored in any case but is dropped
    // below when the name does not match.
    if (group == UTXML_GROUP_RELATIONSHIPS) {
      known = UTwsstrcmp(name, "id") == 0;
      code = kVmlAttrRelationshipId;
    } else if (group == kVmlGroupVml) {
      known = UTXMLFindStringInMap(name, kVmlAttributes, 74, &code) == 0;
    } else if (group == kVmlGroupOffice) {
      known = UTXMLFindStringInMap(name, kOfficeAttributes, 51, &code) == 0;
    } else if (group == kVmlGroupWord) {
      known = UTXMLFindStringInMap(name, kWordAttributes, 6, &code) == 0;
    }
    if (!known) continue;
    *codeOut = code;
    *valueOut = value;
    *lengthOut = valueLength;
    return 0;
  }
}

// The relationships "id" is tried first, then the office "relid". An empty first one does not
// count as found, so the second still gets its turn. The outputs are meaningful only when the
// result is true.
bool VMLGetRelationshipId(UTXMLReader *reader, const uint16_t **textOut, uint32_t *lengthOut) {
  const auto found = [&](uint32_t group, const char *name) {
    return UTXMLGetAttribute(reader, group, name, textOut, lengthOut) == UTXML_OK &&
           VMLValueUnits(*textOut, *lengthOut) > 0;
  };
  return found(UTXML_GROUP_RELATIONSHIPS, "id") || found(kVmlGroupOffice, "relid");
}

int16_t VMLSkipElement(const XmlTagRecord *tag, UTXMLReader *reader,
                       const std::function<void(const XmlTagRecord &)> &inner) {
  // An end tag has no content left to pass over, so nothing is read from the reader.
  if (!tag || (tag->flags & UTXML_FLAG_END)) return 0;
  // Without inner elements to show, the reader passes over the content in one step where it can.
  XmlTagRecord end{};
  // The one-step skip counts only if it ended on this element's own end tag; otherwise the tag
  // loop below carries on. With a callback it is not tried, since the inner tags would go by
  // unseen.
  if (!inner && UTXMLSkipElement(reader, UINT32_MAX, &end, nullptr) == UTXML_TAG && VMLSameElement(end, *tag))
    return 0;
  // Counts open elements of the same kind, so that a nested one does not end the skip early: an
  // element within its like goes 1, 2, 1, 0.
  uint32_t depth = 1;
  for (;;) {
    XmlTagRecord next{};
    const int16_t status = UTXMLReadNextTag(reader, &next, nullptr);
    if (status == UTXML_TEXT) continue;
    // Any status other than a tag or text ends the skip and goes to the caller, including one that
    // comes before the end tag was met.
    if (status != 0) return status;
    // The callback gets start tags only, at any depth, nested elements of the skipped kind among
    // them.
    if (inner && !(next.flags & UTXML_FLAG_END)) inner(next);
    // Tags of other elements leave the depth alone, so an unclosed one inside does not upset the
    // count.
    if (!VMLSameElement(next, *tag)) continue;
    if (!(next.flags & UTXML_FLAG_END)) {
      ++depth;
    } else if (--depth == 0) {
      return 0;
    }
  }
}

// Adds the wrap settings to the shape style held in the process info. End tags and reads outside
// document mode leave the style as it was.
int16_t VMLReadWrap(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  if ((tag->flags & UTXML_FLAG_END) || s->mode != VML_MODE_DOCUMENT) return 0;
  VMLShapeStyle &style = s->processInfo->shapeStyle;
  const int16_t status =
      VMLForEachAttribute(reader, [&](uint32_t code, const uint16_t *value, uint32_t length) -> int16_t {
        switch (code) {
          case kVmlAttrWordAnchorX:
            // A relative position that the style gave stays.
            if (style.horizontalRelative == 0)
              VMLLookupKeyword(&style.horizontalRelative, value, length, kVmlHorizontalRelative, 8, nullptr);
            break;
          case kVmlAttrWordAnchorY:
            if (style.verticalRelative == 0)
              VMLLookupKeyword(&style.verticalRelative, value, length, kVmlVerticalRelative, 8, nullptr);
            break;
          // Side and type have no test for an earlier value, unlike the two anchors: a keyword
          // found here replaces what the style held.
          case kVmlAttrWordSide:
            VMLLookupKeyword(&style.wrapSide, value, length, kWrapSides, 4, nullptr);
            break;
          case kVmlAttrWordType:
            VMLLookupKeyword(&style.wrapType, value, length, kWrapTypes, 5, nullptr);
            break;
          default:
            break;
        }
        return 0;
      });
  if (status != 0) return kVmlReadFailed;
  // The default side waits until all attributes are read, because side and type may come in either
  // order. A type "tight" without a side ends as 8 with 0x10000, while "none" and "topAndBottom"
  // keep side 0.
  const uint32_t type = style.wrapType;
  if (style.wrapSide == 0 && (type == kWrapSquare || type == kWrapThrough || type == kWrapTight))
    style.wrapSide = kWrapBothSides;
  return 0;
}

// Stores one shared attribute in the shape state; codes it does not handle are ignored and the
// result is 0. The given bits set here are the ones that take() in the fill and stroke readers
// tests, so a value from the shape outlasts its shapetype's.
int16_t VMLApplyShapeAttr(uint32_t code, const uint16_t *value, uint32_t length, VMLState *s) {
  VMLShapeState &st = s->shapeState;
  const uint32_t units = VMLValueUnits(value, length);
  switch (code) {
    case kVmlAttrHref:
      applyHyperlink(value, units, s);
      break;
    case kVmlAttrTitle:
      st.pendingTitleId = addString(s, value, units);
      st.pendingLinkFlags |= kVmlLinkHasTitle;
      break;
    case kVmlAttrAlt:
      st.pendingAltId = addString(s, value, units);
      break;
    case kVmlAttrFilled:
      st.filled = VMLParseTrueFalse(value, length) ? 1 : 0;
      // The bit says that the attribute was present, not that it was true: a false value counts as
      // given too.
      st.fillGiven |= kVmlGivenOn;
      break;
    case kVmlAttrStroked:
      st.stroked = VMLParseTrueFalse(value, length) ? 1 : 0;
      st.strokeGiven |= kVmlGivenOn;
      break;
    case kVmlAttrFillColor:
      st.fillGiven |= kVmlFillGivenColor;
      VMLParseColor(value, &st.fillColor);
      break;
    case kVmlAttrStrokeColor:
      st.strokeGiven |= kVmlStrokeGivenColor;
      VMLParseColor(value, &st.pen.strokeColor);
      break;
    case kVmlAttrStrokeWeight: {
      st.strokeGiven |= kVmlStrokeGivenWeight;
      VMLValue weight{};
      VMLParseNumber(&weight, value, length, nullptr);
      // The conversion starts from the present weight, which therefore stays if nothing is written
      // to it.
      auto twips = static_cast<int32_t>(st.pen.strokeWeight);
      VMLConvertToTwips(&weight, &twips);
      st.pen.strokeWeight = static_cast<uint32_t>(twips);
      // The pen holds the weight twice, and VMLReadStroke likewise sets both fields to the same
      // number.
      st.pen.strokeWeight2 = st.pen.strokeWeight;
      break;
    }
    default:
      break;
  }
  return 0;
}
