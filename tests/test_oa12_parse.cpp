// Shape property parsers through the real reader: transforms, presets and
// adjust values, non-visual properties, hyperlinks through the callback, and
// the first-occurrence rules of spPr.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "oa12_context.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "support_drawingml.h"
#include "support_wide.h"
#include "support_zip.h"
#include "ut_mem.h"

namespace {

// Enters the first element with `id`, runs `parse` on it and checks that the
// parser consumed its element through the end tag.
template <class Parse>
int16_t ParseElement(DrawingMLDoc &doc, uint32_t id, Parse parse) {
  if (!doc.enter(id)) {
    ADD_FAILURE() << "element " << id << " not found";
    return -1;
  }
  // Taken with the element already open, so one level less means that the parser has read past its
  // end tag.
  const int32_t depth = doc.depth();
  const int16_t status = parse();
  // On an error the parser may stop anywhere inside the element, so the position is checked only
  // after success.
  if (status == 0) {
    EXPECT_EQ(doc.depth(), depth - 1) << "element " << id << " not consumed";
  }
  return status;
}

struct ShapeDoc {
  explicit ShapeDoc(const std::string &xml) : doc(xml) {}
  // Releases what the parsers attached to the shape, after a failed parse as well. Tests therefore
  // need no cleanup of their own.
  ~ShapeDoc() { Oa12DestroyShape(&shape); }
  int16_t Parse(uint32_t id) {
    return ParseElement(doc, id, [&]() -> int16_t {
      switch (id) {
        case kOa12TagCNvPr:
          return Oa12ParseCNVPR(doc.reader(), &shape, doc.context());
        case kOa12TagSpPr:
          return Oa12ParseSPPR(doc.reader(), &shape, doc.context());
        case kOa12TagPrstGeom:
          return Oa12ParsePRSTGEOM(doc.reader(), &shape, doc.context());
        // This parser gets only the transform and not the shape, so it cannot touch shapeFlags.
        // The presence bit for a:xfrm is seen only when parsing starts from a:spPr.
        case kOa12TagXfrm:
          return Oa12ParseXFRM(doc.reader(), &shape.xfrm, doc.context());
        default:
          ADD_FAILURE() << "no parser for " << id;
          return -1;
      }
    });
  }
  DrawingMLDoc doc;
  Oa12Shape shape{};
};

std::u16string Name(const Oa12Shape &s) {
  // Text that no name in these tests uses, so a name that was never stored differs from one that
  // is stored but empty.
  if (s.nameHandle == 0) return u"<none>";
  const auto *units = static_cast<const uint16_t *>(SYSNativeLock(s.nameHandle));
  // Copied while the block is locked; the returned string does not depend on the handle
  // afterwards.
  std::u16string out = U16(units, s.nameLength);
  SYSNativeUnlock(s.nameHandle);
  return out;
}

std::u16string Target(const Oa12Hyperlink &link) {
  return link.target != nullptr ? U16(link.target, link.targetLength) : u"<none>";
}

// ---- transforms ----

TEST(ParseXfrm, RotationIsNormalised) {
  // Angles are in 60000ths of a degree, a full turn being 21600000. The cases fit this rule: above
  // a full turn the remainder is kept (27000000 gives 5400000, 43200000 gives 0), and a negative
  // angle gets a full turn added to its remainder, so -21600000 ends as 21600000. Exactly one turn
  // is left alone, and text that is no number counts as 0.
  const struct {
    const char *rot;
    int32_t expected;
  } cases[] = {{"-5400000", 16200000}, {"21600000", 21600000}, {"27000000", 5400000},
               {"43200000", 0},        {"-21600000", 21600000}, {"5400000", 5400000}, {"junk", 0}};
  for (const auto &c : cases) {
    ShapeDoc d(std::string("<a:xfrm rot=\"") + c.rot + "\"/>");
    ASSERT_EQ(d.Parse(kOa12TagXfrm), 0) << c.rot;
    EXPECT_EQ(d.shape.xfrm.rot, c.expected) << c.rot;
  }
}

// Only "1" and "true" switch a flip on. Other text, even an empty value, counts as false and is
// not an error. Both attributes get the same value, so the two bits must appear or be missing
// together.
TEST(ParseXfrm, FlipsReadXsdBoolean) {
  const struct {
    const char *value;
    bool set;
  } cases[] = {{"1", true}, {"true", true}, {"0", false}, {"false", false}, {"yes", false}, {"", false}};
  for (const auto &c : cases) {
    ShapeDoc d(std::string("<a:xfrm flipH=\"") + c.value + "\" flipV=\"" + c.value + "\"/>");
    ASSERT_EQ(d.Parse(kOa12TagXfrm), 0);
    EXPECT_EQ(d.shape.xfrm.xfrmFlags, c.set ? OA12_XFRM_FLIPH | OA12_XFRM_FLIPV : 0u) << c.value;
  }
}

TEST(ParseXfrm, OffsetsExtentsAndChildFrame) {
  // The a:off inside the unknown a:foo must not be taken for the transform's own offset; if it
  // were, offX would end as 1. The a:extLst inside a:off checks that children of the leaf elements
  // are skipped too.
  ShapeDoc d(
      "<a:xfrm><a:off x=\"-100\" y=\"200\"><a:extLst/></a:off><a:ext cx=\"-5\" cy=\"300\"/>"
      "<a:chOff x=\"7\"/><a:chExt cx=\"8\" cy=\"9\"/><a:foo><a:off x=\"1\" y=\"1\"/></a:foo></a:xfrm>");
  d.shape.xfrm.chOffY = 77;  // an absent attribute keeps its value
  ASSERT_EQ(d.Parse(kOa12TagXfrm), 0);
  const Oa12Xfrm &x = d.shape.xfrm;
  EXPECT_EQ(x.offX, -100);
  EXPECT_EQ(x.offY, 200);
  // Extents are unsigned, so the negative cx is held at 0; it must not wrap to a huge width.
  // Offsets are signed and keep their sign.
  EXPECT_EQ(x.extCx, 0u);
  EXPECT_EQ(x.extCy, 300u);
  EXPECT_EQ(x.chOffX, 7);
  EXPECT_EQ(x.chOffY, 77);
  EXPECT_EQ(x.chExtCx, 8u);
  EXPECT_EQ(x.chExtCy, 9u);
}

// The element may not contain itself. Status 9 is what the parsers in these tests return for wrong
// nesting.
TEST(ParseXfrm, NestedTransformIsMalformed) {
  ShapeDoc d("<a:xfrm><a:xfrm/></a:xfrm>");
  EXPECT_EQ(d.Parse(kOa12TagXfrm), 9);
}

// ---- preset geometry ----

TEST(ParsePrstGeom, PresetIds) {
  // Names are compared with regard to case, so "Rect" is unknown. Unknown and empty names give
  // kind 0 while the parse still succeeds. The ids in this table rise in the alphabetical order of
  // their names.
  const struct {
    const char *prst;
    uint32_t kind;
  } cases[] = {{"rect", 143}, {"ellipse", 64}, {"Rect", 0}, {"accentBorderCallout1", 1},
               {"wedgeRoundRectCallout", 187}, {"star4", 166}, {"nonIsoscelesTrapezoid", 131}, {"", 0}};
  for (const auto &c : cases) {
    ShapeDoc d(std::string("<a:prstGeom prst=\"") + c.prst + "\"/>");
    ASSERT_EQ(d.Parse(kOa12TagPrstGeom), 0);
    EXPECT_EQ(d.shape.shapeKind, c.kind) << c.prst;
  }
}

// "adj" has index 1 and "adjN" has N + 1, so adj2 gives 3 and adj8 gives 9; any other name gives
// 0. Digits are read up to the first other character, so "7px" is 7. A "val" without digits,
// another formula or a missing fmla adds nothing. A repeated name is added again and does not
// replace the earlier entry. The list is read even though the preset is unknown.
TEST(ParsePrstGeom, AdjustValues) {
  ShapeDoc d(
      "<a:prstGeom prst=\"noSuchShape\"><a:avLst>"
      "<a:gd name=\"adj\" fmla=\"val 50000\"/>"
      "<a:gd name=\"adj2\" fmla=\"val -2500\"/>"
      "<a:gd name=\"other\" fmla=\"val 3\"/>"
      "<a:gd name=\"adj8\" fmla=\"val 7px\"/>"
      "<a:gd name=\"adj1\" fmla=\"val \"/>"
      "<a:gd name=\"adj1\" fmla=\"*/ h 1 2\"/>"
      "<a:gd name=\"adj1\" fmla=\"val -\"/>"
      "<a:gd name=\"adj3\"/>"
      "<a:gd name=\"adj2\" fmla=\"val 1\"/>"
      "<a:extLst/></a:avLst></a:prstGeom>");
  ASSERT_EQ(d.Parse(kOa12TagPrstGeom), 0);
  EXPECT_EQ(d.shape.shapeKind, 0u);
  // Formulas other than "val n" make no entry, so the preset keeps its default.
  const Oa12AV expected[] = {{1, 50000}, {3, -2500}, {0, 3}, {9, 7}, {3, 1}};
  // ASSERT, because the loop below reads five entries and must not run on a shorter list.
  ASSERT_EQ(d.shape.adjustList.count, 5u);
  const auto *av = static_cast<const Oa12AV *>(d.shape.adjustList.items);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(av[i].index, expected[i].index) << i;
    EXPECT_EQ(av[i].value, expected[i].value) << i;
  }
}

TEST(ParsePrstGeom, MisnestingAndMemory) {
  ShapeDoc nested("<a:prstGeom prst=\"rect\"><a:avLst><a:avLst/></a:avLst></a:prstGeom>");
  EXPECT_EQ(nested.Parse(kOa12TagPrstGeom), 9);

  ShapeDoc full("<a:prstGeom prst=\"rect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 1\"/>"
                "<a:gd name=\"adj1\" fmla=\"val 2\"/></a:avLst></a:prstGeom>");
  // The element is entered by hand so that the failure can be set up after the document is built
  // and just before the parser runs; otherwise it could hit an allocation of the set-up.
  ASSERT_TRUE(full.doc.enter(kOa12TagPrstGeom));
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);  // the second entry cannot be grown
  EXPECT_EQ(Oa12ParsePRSTGEOM(full.doc.reader(), &full.shape, full.doc.context()), -102);
  // The failure setting is global, so it is switched off before anything else allocates.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
  // The entry read before the failure stays valid and counted, so the shape can still be destroyed
  // normally.
  EXPECT_EQ(full.shape.adjustList.count, 1u);
  EXPECT_EQ(static_cast<const Oa12AV *>(full.shape.adjustList.items)[0].value, 1);
}

// ---- non-visual properties ----

TEST(ParseCNvPr, NamesTextBoxesAndHidden) {
  // A name beginning with "TextBox" or "Text Box" marks a text box, with regard to case: "Textbox
  // 1" does not. An empty name is not stored at all, and hidden follows the same boolean rule as
  // the flips, so "yes" is false.
  const struct {
    const char *attrs;
    const char16_t *name;
    uint16_t textBox;
    bool hidden;
  } cases[] = {
      {"id=\"4\" name=\"TextBox\"", u"TextBox", 1, false},
      {"id=\"4\" name=\"Text Box 12\"", u"Text Box 12", 1, false},
      {"id=\"4\" name=\"Textbox 1\"", u"Textbox 1", 0, false},
      {"id=\"4\" name=\"A\" hidden=\"true\"", u"A", 0, true},
      {"id=\"4\" name=\"\" hidden=\"1\"", u"<none>", 0, true},
      {"id=\"4\" hidden=\"0\"", u"<none>", 0, false},
      {"id=\"4\" hidden=\"yes\"", u"<none>", 0, false},
  };
  for (const auto &c : cases) {
    ShapeDoc d(std::string("<a:cNvPr ") + c.attrs + "/>");
    ASSERT_EQ(d.Parse(kOa12TagCNvPr), 0) << c.attrs;
    EXPECT_EQ(d.shape.shapeId, 4u);
    EXPECT_EQ(narrow(Name(d.shape)), narrow(c.name)) << c.attrs;
    EXPECT_EQ(d.shape.textBox, c.textBox) << c.attrs;
    EXPECT_EQ((d.shape.shapeFlags & OA12_SHAPE_HIDDEN) != 0, c.hidden) << c.attrs;
  }
}

TEST(ParseCNvPr, DescriptionOfOneCharacterIsKeptAnEmptyOneIsNot) {
  // The element is found under the pic prefix as well as under a. An id that is not a number reads
  // as 0 without failing the parse.
  ShapeDoc one("<pic:cNvPr id=\"x\" descr=\"d\"/>");
  ASSERT_EQ(one.Parse(kOa12TagCNvPr), 0);
  EXPECT_EQ(one.shape.shapeId, 0u);
  EXPECT_EQ(one.shape.descrLength, 1u);
  EXPECT_NE(one.shape.descrHandle, 0u);

  ShapeDoc empty("<a:cNvPr id=\"2\" descr=\"\"/>");
  ASSERT_EQ(empty.Parse(kOa12TagCNvPr), 0);
  EXPECT_EQ(empty.shape.descrHandle, 0u);
}

TEST(ParseCNvPr, NameWithoutMemoryStillReadsTheOtherAttributes) {
  // The attribute hidden stands after name, so it can only be read if the loop over the attributes
  // goes on once the name's allocation has failed. The error is still reported at the end.
  ShapeDoc d("<a:cNvPr id=\"9\" name=\"Shape\" hidden=\"1\"><a:hlinkClick r:id=\"\" action=\"ppaction://x\"/></a:cNvPr>");
  ASSERT_TRUE(d.doc.enter(kOa12TagCNvPr));
  // Set after entering the element, so the first allocation counted is the one for the name.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ALLOC, 1);
  EXPECT_EQ(Oa12ParseCNVPR(d.doc.reader(), &d.shape, d.doc.context()), -102);
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
  EXPECT_EQ(d.shape.nameHandle, 0u);
  EXPECT_EQ(d.shape.shapeId, 9u);
  EXPECT_NE(d.shape.shapeFlags & OA12_SHAPE_HIDDEN, 0u);
}

TEST(ParseCNvPr, NestedCNvPrIsMalformed) {
  // The prefixes differ, yet the inner element still counts as the same one nested in itself.
  ShapeDoc d("<a:cNvPr id=\"1\"><pic:cNvPr id=\"2\"/></a:cNvPr>");
  EXPECT_EQ(d.Parse(kOa12TagCNvPr), 9);
}

// This parser reads only attributes and stops right behind the start tag. ParseElement would
// report that as an element not consumed, so the test enters the element and compares the depth
// itself.
TEST(ParseCNvSpPr, TextBoxReadsXsdBooleanAndLeavesTheContent) {
  for (const char *v : {"1", "true"}) {
    DrawingMLDoc doc(std::string("<a:cNvSpPr txBox=\"") + v + "\"><a:spLocks/></a:cNvSpPr>");
    ASSERT_TRUE(doc.enter(kOa12TagCNvSpPr));
    const int32_t depth = doc.depth();
    Oa12Shape shape{};
    EXPECT_EQ(Oa12ParseCNVSPPR(doc.reader(), &shape, doc.context()), 0);
    EXPECT_EQ(shape.textBox, 1) << v;
    EXPECT_EQ(doc.depth(), depth);  // the caller meets a:spLocks and the end tag
  }
}

// ---- hyperlinks through the callback ----

struct CallbackLog {
  // With 0 the text in the buffer becomes the target; in the cases below a reply of 1 means that
  // no link is made, whatever the buffer holds.
  uint16_t reply = 0;
  std::u16string text;
  // Writes every unit of the buffer, leaving no zero behind the text, to check that the reader
  // stops at the end of the buffer.
  bool fillWholeBuffer = false;
  int calls = 0;
  std::u16string action;
  uintptr_t data = 0;
};

uint16_t ActionCallback(uint32_t opcode, void *buffer, void *request) {
  const auto *r = static_cast<const Oa12ActionRequest *>(request);
  // The address given to Oa12SetHyperlinkCallback comes back in the request, which is how this
  // free function finds the log of the running test.
  auto *log = reinterpret_cast<CallbackLog *>(r->hyperlinkCallbackData);
  EXPECT_EQ(opcode, 3u);
  ++log->calls;
  log->action = reinterpret_cast<const char16_t *>(r->action);
  auto *units = static_cast<uint16_t *>(buffer);
  // The buffer must arrive cleared, because the copy below writes no terminating zero: the zeros
  // already present end the text.
  for (int i = 0; i < OA12_ACTION_BUFFER_UNITS; ++i) EXPECT_EQ(units[i], 0) << "buffer not cleared";
  if (log->fillWholeBuffer) {
    for (int i = 0; i < OA12_ACTION_BUFFER_UNITS; ++i) units[i] = u'x';
  } else {
    std::memcpy(units, log->text.data(), log->text.size() * 2);
  }
  return log->reply;
}

struct ActionDoc : ShapeDoc {
  // The r:id is present but empty, which sends the action to the callback and not to the
  // relationships. The a:snd child has to be skipped for the parse to end behind the element.
  ActionDoc(const std::string &action, CallbackLog *log)
      : ShapeDoc("<a:cNvPr id=\"1\" name=\"n\"><a:hlinkClick r:id=\"\" action=\"" + action +
                 "\"><a:snd r:embed=\"x\"/></a:hlinkClick></a:cNvPr>") {
    // Done in the constructor body, because the context exists only once the base class has built
    // the document. The log must outlive the parse.
    Oa12SetHyperlinkCallback(ActionCallback, reinterpret_cast<uintptr_t>(log), doc.context());
  }
};

// An action reaches the callback if it begins with "ppaction:" in lower case; the prefix alone is
// enough, "ppactio" is too short, and a web address is not passed on. A call that yields empty
// text makes no link.
TEST(ParseHlinkClick, ActionsGoThroughTheCallback) {
  const struct {
    const char *action;
    uint16_t reply;
    const char16_t *text;
    int calls;
    uint32_t kind;
    const char16_t *target;
  } cases[] = {
      {"ppaction://hlinksldjump", 0, u"slide3.xml", 1, OA12_LINK_INTERNAL, u"slide3.xml"},
      {"ppaction:", 0, u"t", 1, OA12_LINK_INTERNAL, u"t"},
      {"ppaction://hlinkshowjump?jump=nextslide", 1, u"ignored", 1, OA12_LINK_NONE, u"<none>"},
      {"ppaction://noop", 0, u"", 1, OA12_LINK_NONE, u"<none>"},
      {"PPACTION://hlinksldjump", 0, u"x", 0, OA12_LINK_NONE, u"<none>"},
      {"ppactio", 0, u"x", 0, OA12_LINK_NONE, u"<none>"},
      {"http://example.com", 0, u"x", 0, OA12_LINK_NONE, u"<none>"},
  };
  for (const auto &c : cases) {
    CallbackLog log;
    log.reply = c.reply;
    log.text = c.text;
    ActionDoc d(c.action, &log);
    ASSERT_EQ(d.Parse(kOa12TagCNvPr), 0) << c.action;
    EXPECT_EQ(log.calls, c.calls) << c.action;
    if (c.calls) {
      EXPECT_EQ(narrow(log.action), c.action);
    }
    // The flag records that an a:hlinkClick was there and is set in every case, even without a
    // usable target. Code that needs a link has to look at linkKind.
    EXPECT_NE(d.shape.shapeFlags & OA12_SHAPE_HLINK, 0u) << c.action;
    EXPECT_EQ(d.shape.hyperlink.linkKind, c.kind) << c.action;
    EXPECT_EQ(narrow(Target(d.shape.hyperlink)), narrow(c.target)) << c.action;
  }
}

TEST(ParseHlinkClick, CallbackTextIsBoundedByTheBuffer) {
  CallbackLog log;
  log.fillWholeBuffer = true;
  ActionDoc d("ppaction://macro?name=m", &log);
  ASSERT_EQ(d.Parse(kOa12TagCNvPr), 0);
  EXPECT_EQ(d.shape.hyperlink.linkKind, OA12_LINK_INTERNAL);
  // With no zero anywhere in the buffer, the length must be exactly its size, neither one unit
  // short nor reading beyond it.
  EXPECT_EQ(d.shape.hyperlink.targetLength, static_cast<uint32_t>(OA12_ACTION_BUFFER_UNITS));
}

TEST(ParseHlinkClick, WithoutRelationshipIdOrCallbackThereIsNoLink) {
  // The parse succeeds and the flag is set, but linkKind stays OA12_LINK_NONE.
  ShapeDoc noId("<a:cNvPr id=\"1\"><a:hlinkClick action=\"ppaction://x\"/></a:cNvPr>");
  ASSERT_EQ(noId.Parse(kOa12TagCNvPr), 0);
  EXPECT_EQ(noId.shape.hyperlink.linkKind, OA12_LINK_NONE);
  EXPECT_NE(noId.shape.shapeFlags & OA12_SHAPE_HLINK, 0u);

  ShapeDoc noCallback("<a:cNvPr id=\"1\"><a:hlinkClick r:id=\"\" action=\"ppaction://x\"/></a:cNvPr>");
  ASSERT_EQ(noCallback.Parse(kOa12TagCNvPr), 0);
  EXPECT_EQ(noCallback.shape.hyperlink.linkKind, OA12_LINK_NONE);
}

TEST(ParseHlinkClick, SecondLinkReplacesTheFirstWithoutLeaking) {
  CallbackLog log;
  log.text = u"first";
  ShapeDoc d("<a:cNvPr id=\"1\"><a:hlinkClick r:id=\"\" action=\"ppaction://a\"/>"
             "<a:hlinkClick r:id=\"\" action=\"ppaction://b\"/></a:cNvPr>");
  Oa12SetHyperlinkCallback(ActionCallback, reinterpret_cast<uintptr_t>(&log), d.doc.context());
  ASSERT_TRUE(d.doc.enter(kOa12TagCNvPr));
  // Counted after the document is built and the element entered, so that only blocks allocated by
  // the parser and still held by the shape can make a difference.
  const uint64_t live = SYSNativeTestLiveBlocks();
  ASSERT_EQ(Oa12ParseCNVPR(d.doc.reader(), &d.shape, d.doc.context()), 0);
  // Both links get the same text from the log, so the target cannot show which one won; the number
  // of calls shows that the second one was processed too.
  EXPECT_EQ(log.calls, 2);
  EXPECT_EQ(narrow(Target(d.shape.hyperlink)), "first");
  // Called here so that the blocks can be counted, and called once more by the destructor of
  // ShapeDoc. Destroying a shape must therefore leave it in a state that can be destroyed again.
  Oa12DestroyShape(&d.shape);
  EXPECT_EQ(SYSNativeTestLiveBlocks(), live);
}

// ---- hyperlinks by relationship ----

class RelationshipLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Builds a slide with one external and one internal relationship; the lambda adds the part
    // that the internal one points to. Both statuses are checked, since the package may open while
    // the slide does not.
    package_ = std::make_unique<SlidePackage>(
        std::vector<qvtest::Rel>{{"rId1", qvtest::relType("hyperlink"), "http://example.com/a", true},
                                 {"rId2", qvtest::relType("slide"), "slide2.xml"}},
        [](qvtest::ZipBuilder &zip) { zip.add("ppt/slides/slide2.xml", "<sld/>"); });
    ASSERT_EQ(package_->package.status, 0);
    ASSERT_EQ(package_->slideStatus, 0);
  }
  void Link(const char *rid, ShapeDoc &d) {
    // Relationship ids have a meaning only within one part, so the slide is put into the context
    // before the parse looks them up.
    Oa12SetPkgFile(package_->slide, d.doc.context());
    ASSERT_EQ(d.Parse(kOa12TagCNvPr), 0) << rid;
  }
  std::unique_ptr<SlidePackage> package_;
};

TEST_F(RelationshipLinks, ExternalAndInternalTargets) {
  ShapeDoc external("<a:cNvPr id=\"1\"><a:hlinkClick r:id=\"rId1\"/></a:cNvPr>");
  Link("rId1", external);
  EXPECT_EQ(external.shape.hyperlink.linkKind, OA12_LINK_EXTERNAL);
  EXPECT_EQ(narrow(Target(external.shape.hyperlink)), "http://example.com/a");

  // The id takes precedence over the action: no callback is registered here, yet the link gets its
  // target. The relative "slide2.xml" becomes a path from the root of the package, without a
  // leading slash.
  ShapeDoc internal("<a:cNvPr id=\"1\"><a:hlinkClick r:id=\"rId2\" action=\"ppaction://hlinksldjump\"/></a:cNvPr>");
  Link("rId2", internal);
  EXPECT_EQ(internal.shape.hyperlink.linkKind, OA12_LINK_INTERNAL);
  EXPECT_EQ(narrow(Target(internal.shape.hyperlink)), "ppt/slides/slide2.xml");  // resolved against the part
}

// An id that the part does not hold drops the link and keeps the shape.
TEST_F(RelationshipLinks, DanglingIdLosesOnlyTheLink) {
  ShapeDoc d("<a:cNvPr id=\"3\" name=\"Kept\"><a:hlinkClick r:id=\"rId9\"/></a:cNvPr>");
  Link("rId9", d);
  EXPECT_EQ(d.shape.hyperlink.linkKind, OA12_LINK_NONE);
  EXPECT_NE(d.shape.shapeFlags & OA12_SHAPE_HLINK, 0u);
  EXPECT_EQ(narrow(Name(d.shape)), "Kept");
}

// ---- shape properties ----

TEST(ParseSpPr, FirstOccurrenceWins) {
  // Every value of the second a:xfrm and a:prstGeom differs from the first, so any overwriting or
  // merging would show. The list of adjust values in particular must not grow to two entries.
  ShapeDoc d(
      "<a:spPr><a:xfrm rot=\"60000\"><a:off x=\"1\" y=\"2\"/></a:xfrm>"
      "<a:xfrm rot=\"120000\"><a:off x=\"3\" y=\"4\"/></a:xfrm>"
      "<a:prstGeom prst=\"ellipse\"><a:avLst><a:gd name=\"adj\" fmla=\"val 5\"/></a:avLst></a:prstGeom>"
      "<a:prstGeom prst=\"rect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 6\"/></a:avLst></a:prstGeom>"
      "<a:grpFill/><a:scene3d><a:camera prst=\"x\"/></a:scene3d></a:spPr>");
  ASSERT_EQ(d.Parse(kOa12TagSpPr), 0);
  EXPECT_EQ(d.shape.xfrm.rot, 60000);
  EXPECT_EQ(d.shape.xfrm.offX, 1);
  EXPECT_EQ(d.shape.shapeKind, 64u);
  EXPECT_EQ(d.shape.adjustList.count, 1u);
  // The flags are compared as a whole: the geometry sets no bit of its own, and the unhandled
  // a:scene3d leaves no trace.
  EXPECT_EQ(d.shape.shapeFlags, OA12_SHAPE_XFRM | OA12_SHAPE_GROUP_FILL);
}

TEST(ParseSpPr, FillsAndLinesFirstOccurrence) {
  // The first fill of any kind decides, and a:grpFill counts as one. It sets its own bit and
  // leaves the kind unset, whereas a:noFill is a stated fill with kind OA12_FILL_NONE. The solid
  // fill "0000FF" reads as 0xFF0000 because red is kept in the lowest byte.
  const struct {
    const char *children;
    uint32_t fillKind, flags;
    uint32_t colour;  // the solid fill's colour value when one was read
  } cases[] = {
      {"<a:noFill/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>", OA12_FILL_NONE, OA12_SHAPE_FILL, 0},
      {"<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:noFill/>", OA12_FILL_SOLID, OA12_SHAPE_FILL,
       0xFF0000},
      {"<a:grpFill/><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>", OA12_FILL_UNSET,
       OA12_SHAPE_GROUP_FILL, 0},
      {"<a:pattFill prst=\"cross\"/><a:grpFill/>", OA12_FILL_PATTERN, OA12_SHAPE_FILL, 0},
  };
  for (const auto &c : cases) {
    ShapeDoc d(std::string("<a:spPr>") + c.children + "</a:spPr>");
    ASSERT_EQ(d.Parse(kOa12TagSpPr), 0) << c.children;
    EXPECT_EQ(d.shape.fill.fillKind, c.fillKind) << c.children;
    EXPECT_EQ(d.shape.shapeFlags, c.flags) << c.children;
    if (c.fillKind == OA12_FILL_SOLID) {
      EXPECT_EQ(d.shape.fill.fillColor.colorValue, c.colour) << c.children;
    }
  }

  ShapeDoc lines("<a:spPr><a:ln w=\"12700\"><a:noFill/></a:ln><a:ln w=\"25400\"/></a:spPr>");
  ASSERT_EQ(lines.Parse(kOa12TagSpPr), 0);
  EXPECT_EQ(lines.shape.shapeFlags, OA12_SHAPE_LINE);
  // 12700 / 635 = 20; the second a:ln would have given 40.
  EXPECT_EQ(lines.shape.line.lineWidth, 20u);  // 12700 EMU, the first a:ln
}

TEST(ParseSpPr, PresenceBitsSetBeforeAreRespected) {
  ShapeDoc d("<a:spPr><a:xfrm rot=\"60000\"/><a:grpFill/><a:effectLst><a:softEdge rad=\"6350\"/></a:effectLst></a:spPr>");
  // Bits set before the parse work like an earlier occurrence: the elements are read past without
  // being applied. The bit for an ordinary fill also shuts out a:grpFill, so OA12_SHAPE_GROUP_FILL
  // must not appear.
  d.shape.shapeFlags = OA12_SHAPE_XFRM | OA12_SHAPE_FILL | OA12_SHAPE_EFFECTS;
  ASSERT_EQ(d.Parse(kOa12TagSpPr), 0);
  EXPECT_EQ(d.shape.xfrm.rot, 0);
  EXPECT_EQ(d.shape.shapeFlags, OA12_SHAPE_XFRM | OA12_SHAPE_FILL | OA12_SHAPE_EFFECTS);
  EXPECT_EQ(d.shape.softEdgeFlags, 0u);
}

// The radius is EMU divided by 635 and rounded down: 600 gives 0 and 63500 gives 100. A result of
// 0 or a negative radius leaves the radius bit unset. The second a:effectLst would give 157 and
// must be ignored, even when the first one gave no radius.
TEST(ParseSpPr, SoftEdge) {
  const struct {
    const char *rad;
    int32_t radius;
    uint32_t flags;
  } cases[] = {{"600", 0, 0}, {"635", 1, OA12_SOFTEDGE_RADIUS}, {"63500", 100, OA12_SOFTEDGE_RADIUS}, {"-635", 0, 0}};
  for (const auto &c : cases) {
    ShapeDoc d(std::string("<a:spPr><a:effectLst><a:outerShdw/><a:softEdge rad=\"") + c.rad +
               "\"/></a:effectLst><a:effectLst><a:softEdge rad=\"99999\"/></a:effectLst></a:spPr>");
    ASSERT_EQ(d.Parse(kOa12TagSpPr), 0) << c.rad;
    EXPECT_EQ(d.shape.softEdgeRadius, c.radius) << c.rad;
    EXPECT_EQ(d.shape.softEdgeFlags, c.flags) << c.rad;
    // The presence bit depends on the element and not on the radius, so it is set for the rejected
    // values as well.
    EXPECT_NE(d.shape.shapeFlags & OA12_SHAPE_EFFECTS, 0u);
  }
}

TEST(ParseSpPr, Misnesting) {
  for (const char *xml : {"<a:spPr><a:spPr/></a:spPr>", "<a:spPr><a:effectLst><a:effectLst/></a:effectLst></a:spPr>",
                          "<a:spPr><a:xfrm><a:xfrm/></a:xfrm></a:spPr>"}) {
    ShapeDoc d(xml);
    EXPECT_EQ(d.Parse(kOa12TagSpPr), 9) << xml;
    // A presence bit is set only once its element has been read without error, so a transform or
    // effect list that fails halfway is not announced as present.
    EXPECT_EQ(d.shape.shapeFlags & (OA12_SHAPE_XFRM | OA12_SHAPE_EFFECTS), 0u) << xml;
  }
}

}  // namespace
