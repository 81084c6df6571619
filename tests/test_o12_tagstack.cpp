// The tag stack and element skipping, on real XML text through the reader.
#include <gtest/gtest.h>

#include <string>

#include "o12.h"
#include "support_xml.h"

namespace {

const char kMain[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char kDraft[] = "http://schemas.openxmlformats.org/drawingml/2006/3/main";
const XmlTagMapEntry kMap[] = {{1, 0, "ext"}, {2, 0, "off"}, {0x100A0, 0, "spPr"}, {0x100C8, 0, "xfrm"}};

struct Stack : O12TagStack {
  Stack() : O12TagStack{-1, 0, 0, nullptr} {}
  ~Stack() { O12DestroyTagStack(this); }
};

int16_t Push(O12TagStack *s, uint32_t key, uint32_t id) {
  const XmlTagRecord t{key, id, 0, 0, 0x90000};
  return O12TagStackPush(&t, s);
}

int16_t Pop(O12TagStack *s, uint32_t key, uint32_t id, uint16_t flags = UTXML_FLAG_END, uint32_t group = 0x90000) {
  const XmlTagRecord t{key, id, flags, 0, group};
  return O12TagStackPop(&t, s);
}

void Maps(UTXMLReader *r) {
  ASSERT_EQ(0, UTXMLAddTagMap(r, kMain, 0x90000, 0x90000, kMap, 4));
  ASSERT_EQ(0, UTXMLAddTagMap(r, kDraft, 0xA0000, 0x90000, kMap, 4));
}

// Reads the next start tag and pushes it, as a caller does before it hands the element on.
void EnterNext(UTXMLReader *r, O12TagStack *s, XmlTagRecord *t = nullptr) {
  XmlTagRecord local;
  XmlTagRecord *tag = t ? t : &local;
  int16_t st;
  while ((st = UTXMLReadNextTag(r, tag, nullptr)) == UTXML_TEXT) {
  }
  ASSERT_EQ(0, st);
  ASSERT_FALSE(tag->flags & UTXML_FLAG_END);
  ASSERT_EQ(0, O12TagStackPush(tag, s));
}

TEST(O12TagStack, GrowsTenAtATimeAndPopsOnlyItsOwnEndTag) {
  Stack s;
  EXPECT_EQ(15, Pop(&s, 1, 1));
  for (uint32_t i = 0; i < 21; ++i) {
    ASSERT_EQ(0, Push(&s, 1, i));
    EXPECT_EQ(static_cast<int32_t>(i), s.topIndex);
    EXPECT_EQ(i < 10 ? 10u : i < 20 ? 20u : 30u, s.entryCapacity);
    EXPECT_EQ(1u, SYSNativeTestLockCount(s.entryHandle));
  }
  // Another key with the same id (the draft form closing the final one) does not match.
  EXPECT_EQ(9, Pop(&s, 2, 20, UTXML_FLAG_END));
  EXPECT_EQ(9, Pop(&s, 1, 19, UTXML_FLAG_END));
  EXPECT_EQ(20, s.topIndex);
  // Flags and group are not compared.
  EXPECT_EQ(0, Pop(&s, 1, 20, 0x1234, 0x777));
  EXPECT_EQ(19, s.topIndex);
  O12TagStackReset(&s);
  EXPECT_EQ(-1, s.topIndex);
  EXPECT_EQ(30u, s.entryCapacity);
  EXPECT_EQ(0, Push(&s, 3, 3));
  EXPECT_EQ(3u, s.entries[0].registrationKey);
}

TEST(O12TagStack, TruncatePutsBackANotedDepthAndNeverDeepens) {
  Stack s;
  EXPECT_EQ(-1, O12TagStackDepth(&s));
  ASSERT_EQ(0, Push(&s, 1, 1));
  const int32_t depth = O12TagStackDepth(&s);
  for (uint32_t i = 0; i < 5; ++i) ASSERT_EQ(0, Push(&s, 1, 10 + i));
  O12TagStackTruncate(&s, depth);
  EXPECT_EQ(0, s.topIndex);
  EXPECT_EQ(0, Pop(&s, 1, 1));
  // Already below the noted depth: nothing changes.
  O12TagStackTruncate(&s, depth);
  EXPECT_EQ(-1, s.topIndex);
  O12TagStackTruncate(nullptr, 0);
  EXPECT_EQ(-1, O12TagStackDepth(nullptr));
}

TEST(O12TagStack, FailedGrowthLeavesTheStackAsItWas) {
  const uint64_t live = SYSNativeTestLiveBlocks();
  {
    Stack s;
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ALLOC, 1);
    EXPECT_EQ(-102, Push(&s, 1, 0));
    EXPECT_EQ(-1, s.topIndex);
    EXPECT_EQ(0u, s.entryHandle);
    for (uint32_t i = 0; i < 10; ++i) ASSERT_EQ(0, Push(&s, 1, i));

    // The eleventh entry needs a re-allocation; when it fails the old block and its entries stay.
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);
    const SYSHANDLE before = s.entryHandle;
    EXPECT_EQ(-102, Push(&s, 1, 10));
    EXPECT_EQ(9, s.topIndex);
    EXPECT_EQ(10u, s.entryCapacity);
    EXPECT_EQ(before, s.entryHandle);
    ASSERT_NE(nullptr, s.entries);
    EXPECT_EQ(9u, s.entries[9].elementId);
    EXPECT_EQ(0, Pop(&s, 1, 9));
    EXPECT_EQ(0, Push(&s, 1, 9));

    // A lock that fails after the growth: no entry stored, and the next push locks again.
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_LOCK, 1);
    EXPECT_EQ(-102, Push(&s, 1, 10));
    EXPECT_EQ(9, s.topIndex);
    EXPECT_EQ(0, Push(&s, 1, 10));
    EXPECT_EQ(10, s.topIndex);
    EXPECT_EQ(9u, s.entries[9].elementId);
    EXPECT_EQ(1u, SYSNativeTestLockCount(s.entryHandle));
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
  }
  EXPECT_EQ(live, SYSNativeTestLiveBlocks()) << "destroying after failures frees the block once";
}

TEST(O12TagStack, DestroyLeavesAnEmptyRecord) {
  Stack s;
  O12DestroyTagStack(&s);  // nothing allocated yet
  ASSERT_EQ(0, Push(&s, 1, 1));
  O12DestroyTagStack(&s);
  EXPECT_EQ(0u, s.entryHandle);
  EXPECT_EQ(nullptr, s.entries);
  EXPECT_EQ(-1, s.topIndex);
  O12DestroyTagStack(&s);  // and again, without a second free
}

TEST(O12SkipTag, SkipsElementsWithTheirContent) {
  XmlText x(R"(<a:spPr xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">
  <a:off/>
  <a:xfrm rot="1"><x:deep xmlns:x="urn:x"><x:deeper>text &amp; more<a:ext/></x:deeper></x:deep>tail</a:xfrm>
  <a:ext/>
</a:spPr>)");
  UTXMLReader *r = x.reader();
  Maps(r);
  Stack s;
  EnterNext(r, &s);  // spPr
  EnterNext(r, &s);  // off, empty: one event, its end tag
  EXPECT_EQ(0, O12SkipTag(r, &s));
  EXPECT_EQ(0, s.topIndex);
  EnterNext(r, &s);  // xfrm with nested children of another namespace and text
  EXPECT_EQ(0, O12SkipTag(r, &s));
  EXPECT_EQ(0, s.topIndex);
  XmlTagRecord t;
  EnterNext(r, &s, &t);
  EXPECT_EQ(1u, t.elementId) << "reading resumes after the skipped element";
}

TEST(O12SkipTag, StopsAtTheEndOfTheDocumentAndAtMisnesting) {
  {
    XmlText x("<a><b><c>");
    Stack s;
    EnterNext(x.reader(), &s);
    EXPECT_EQ(UTXML_E_SYNTAX, O12SkipTag(x.reader(), &s));
  }
  {
    // The draft form cannot close the final form: the stack sees a foreign end tag.
    XmlText x("<a:spPr xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><a:xfrm/></a:spPr>");
    Maps(x.reader());
    Stack s;
    EnterNext(x.reader(), &s);
    s.entries[0].registrationKey = 0xA0000;
    EXPECT_EQ(9, O12SkipTag(x.reader(), &s));
  }
  {
    // Skipping from an empty stack meets the end of the document.
    XmlText x("<a/>");
    Stack s;
    EXPECT_EQ(UTXML_END_OF_DOCUMENT, O12SkipTag(x.reader(), &s));
  }
}

// The loop every element reader follows, for an element that may not contain itself.
int16_t ReadSpPr(UTXMLReader *r, O12TagStack *s) {
  for (;;) {
    XmlTagRecord t;
    const int16_t st = UTXMLReadNextTag(r, &t, nullptr);
    if (st == UTXML_TEXT) continue;
    if (st != UTXML_TAG) return st;
    if (t.flags & UTXML_FLAG_END) {
      const int16_t popped = O12TagStackPop(&t, s);
      if (popped != 0 || t.elementId == 0x100A0) return popped;
      continue;
    }
    const int16_t pushed = O12TagStackPush(&t, s);
    if (pushed != 0) return pushed;
    if (t.elementId == 0x100A0) return 9;
    const int16_t skipped = O12SkipTag(r, s);
    if (skipped != 0) return skipped;
  }
}

TEST(O12SkipTag, TheReaderLoopConsumesItsElementAndRefusesItselfNested) {
  struct Case {
    const char *body;
    int16_t status;
    int32_t depth;
  };
  const Case cases[] = {
      {"<a:off/><a:xfrm><a:ext/></a:xfrm>", 0, -1},
      {"<a:xfrm><a:spPr/></a:xfrm>", 0, -1},  // inside a skipped child it is just content
      {"<a:spPr/>", 9, 1},
      {"<a:off></a:ext>", UTXML_E_SYNTAX, 1},
  };
  for (const Case &c : cases) {
    XmlText x(std::string("<a:spPr xmlns:a='") + kMain + "'>" + c.body + "</a:spPr>");
    Maps(x.reader());
    Stack s;
    EnterNext(x.reader(), &s);
    EXPECT_EQ(c.status, ReadSpPr(x.reader(), &s)) << c.body;
    EXPECT_EQ(c.depth, s.topIndex) << c.body;
  }
}

TEST(O12SkipTag, ContentDeeperThanTheLockedBlockIsWalkedAndAFailedGrowthReported) {
  std::string text = "<r><skip>";
  for (int i = 0; i < 9; ++i) text += "<x>";  // the ninth needs the eleventh entry
  for (int i = 0; i < 9; ++i) text += "</x>";
  text += "</skip><next/></r>";
  for (const bool failing : {false, true}) {
    XmlText x(text);
    Stack s;
    EnterNext(x.reader(), &s);
    EnterNext(x.reader(), &s);
    ASSERT_EQ(10u, s.entryCapacity);
    if (failing) SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);
    const int16_t st = O12SkipTag(x.reader(), &s);
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
    if (failing) {
      // The eleventh entry could not be had: the walk stops there, as the pushes it made left the stack.
      EXPECT_EQ(-102, st);
      EXPECT_EQ(9, s.topIndex);
      continue;
    }
    EXPECT_EQ(0, st);
    EXPECT_EQ(0, s.topIndex);
    EXPECT_EQ(20u, s.entryCapacity) << "the content was walked, the stack growing for it";
    const uint16_t *name = nullptr;
    XmlTagRecord t;
    ASSERT_EQ(UTXML_TAG, UTXMLReadNextTag(x.reader(), &t, &name));
    EXPECT_EQ(u"next", wideText(name));
  }
}

TEST(O12SkipTag, ExtentsBracketTheSkippedElement) {
  const std::string text = "<r><skip><x/>text</skip><next/></r>";
  XmlText x(text);
  Stack s;
  EnterNext(x.reader(), &s);
  EnterNext(x.reader(), &s);
  uint32_t start = 0, end = 0;
  EXPECT_EQ(0, O12SkipTagReturningExtents(x.reader(), &s, &start, &end));
  EXPECT_EQ(text.find("<skip>"), start);
  EXPECT_EQ(text.find("<next/>"), end);
  EnterNext(x.reader(), &s);
  end = 0;
  EXPECT_EQ(0, O12SkipTagReturningExtents(x.reader(), &s, nullptr, &end));
  EXPECT_EQ(text.size(), end) << "nothing begins after it";
}

}  // namespace
