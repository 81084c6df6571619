// The text of a diagram's points as the definition output sends it:
// paragraph attributes from the point's own body, runs with the attributes
// they give and those switched off again after them, sizes and spacing
// scaled without overflow, hyperlinks that pair, and the content of runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oa12_diagram.h"
#include "support_diagram_output.h"

namespace {

// The text of the one node point of a data model, from its first paragraph
// attribute through its last break.
Lines NodeText(const std::string &paragraphs, const std::string &body = "<a:bodyPr spcFirstLastPara=\"1\"/>") {
  DiagramParts parts;
  parts.data = DiagramPoints(DiagramNode("1", paragraphs, body));
  parts.dataRels = {{"rIdLink", "hyperlink", "http://example.com/", true}};
  DiagramDefinition d(parts);
  EXPECT_EQ(d.status, 0);
  const std::vector<HostCall> point = DiagramObject(d.run(), OA12_DIAGRAM_POINT_OBJECT);
  Lines lines = DiagramTrace(point, kTraceObjects | kTraceAttributes | kTraceText);
  // Past the point's own begin and end.
  return lines.size() >= 2 ? Lines(lines.begin() + 1, lines.end() - 1) : Lines{};
}

std::string TextRun(const std::string &text, const std::string &properties = "") {
  return "<a:r>" + (properties.empty() ? "" : "<a:rPr " + properties + "/>") + "<a:t>" + text + "</a:t></a:r>";
}

const Lines kMark = {"<340000", "\"? \"", ">340000"};

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(DiagramModelOutput, RunsAndContent) {
  const std::string long5000(5000, 'x');
  const struct {
    const char *what;
    std::string paragraphs;
    Lines text;
  } cases[] = {
      {"a tab between two letters", "<a:p>" + TextRun("A\tB") + "</a:p>",
       Join({{"a12,196611,0,0", "style"}, kMark, {"\"A\"", "special1", "\"B\"", "break1"}})},
      {"an empty run sends a space", "<a:p><a:r><a:t/></a:r>" + TextRun("x") + "</a:p>",
       Join({{"a12,196611,0,0", "style"}, kMark, {"\" \"", "style", "\"x\"", "break1"}})},
      {"a paragraph without runs", "<a:p>" + TextRun("x") + "</a:p><a:p><a:pPr algn=\"ctr\"/></a:p>",
       Join({{"a12,196611,0,0", "style"}, kMark, {"\"x\"", "break1", "a12,3,0,0", "break1"}})},
      {"line breaks and fields",
       "<a:p>" + TextRun("a") +
           "<a:br/><a:fld type=\"slidenum\"><a:t>9</a:t></a:fld><a:fld type=\"datetime1\"><a:t>d</a:t>"
           "</a:fld></a:p>",
       Join({{"a12,196611,0,0", "style"},
             kMark,
             {"\"a\"", "style", "special5", "style", "style", "special9", "break1"}})},
      {"long text in slices", "<a:p>" + TextRun(long5000) + "</a:p>",
       Join({{"a12,196611,0,0", "style"},
             kMark,
             {"\"" + std::string(2048, 'x') + "\"", "\"" + std::string(2048, 'x') + "\"",
              "\"" + std::string(904, 'x') + "\"", "break1"}})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NodeText(c.paragraphs), c.text);
  }
}

// The slide number goes to the host's character buffer.
TEST(DiagramModelOutput, SlideNumbers) {
  DiagramParts parts;
  parts.data = DiagramPoints(DiagramNode("1", "<a:p><a:fld type=\"slidenum\"><a:t>9</a:t></a:fld></a:p>"));
  DiagramDefinition d(parts);
  ASSERT_EQ(d.status, 0);
  Oa12SetSlideNumber(42, d.doc->context());
  const std::vector<HostCall> calls = d.run();
  const std::vector<HostCall> put = d.doc->host().callsOf(HOST_SLOT(HostPutCharBuffer));
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].arg(0), 2u);
  EXPECT_EQ(put[0].text(), u"42");
}

// Toggles a run switched on are switched off after it, as the text output
// does; a run that states one off sends it off.
TEST(DiagramModelOutput, RunToggles) {
  const Lines text =
      NodeText("<a:p>" + TextRun("a", "b=\"1\" i=\"1\" u=\"sng\" strike=\"sngStrike\"") +
               TextRun("b", "b=\"0\" baseline=\"30000\" sz=\"1000\"") + TextRun("c", "baseline=\"-25000\"") + "</a:p>");
  EXPECT_EQ(text, Join({{"a12,196611,0,0", "style"},
                        kMark,
                        {"a8,2,1,0",   "a8,3,1,0",   "a8,4,1,0",  "a8,12,1,0", "\"a\"",     "a8,2,0,0",
                         "a8,3,0,0",   "a8,4,0,0",   "a8,12,0,0", "style",     "a8,2,0,0",  "a8,11,1,0",
                         "a94,0,60,0", "a9,200,0,0", "\"b\"",     "a94,0,0,0", "a8,11,0,0", "style",
                         "a8,10,1,0",  "a94,1,0,0",  "\"c\"",     "a94,1,0,0", "a8,10,0,0", "break1"}}));
}

// Sizes scale by the point's own body; sizes and shifts beyond 16 bits of
// twips neither wrap nor overflow.
TEST(DiagramModelOutput, Sizes) {
  const struct {
    std::string body, run;
    Lines sent;
  } cases[] = {
      {"<a:bodyPr spcFirstLastPara=\"1\"><a:normAutofit fontScale=\"50000\"/></a:bodyPr>",
       TextRun("x", "sz=\"1800\""),
       {"a9,180,0,0"}},
      {"<a:bodyPr spcFirstLastPara=\"1\"><a:normAutofit fontScale=\"90000\"/></a:bodyPr>",
       TextRun("x", "sz=\"400000\""),
       {"a9,72000,0,0"}},
      {"<a:bodyPr spcFirstLastPara=\"1\"/>",
       TextRun("x", "sz=\"400000\" baseline=\"10000000\""),
       {"a94,0,8000000,0", "a9,80000,0,0", "a94,0,0,0"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.run);
    Lines sizes;
    for (const std::string &line : NodeText("<a:p>" + c.run + "</a:p>", c.body))
      if (line.rfind("a9,", 0) == 0 || line.rfind("a94,", 0) == 0) sizes.push_back(line);
    EXPECT_EQ(sizes, c.sent);
  }
}

// Spacing loses the body's line-space reduction, which never passes a whole
// line; the paragraph attributes go out only when given.
TEST(DiagramModelOutput, ParagraphAttributes) {
  const std::string spacing =
      "<a:p><a:pPr marL=\"12700\" marR=\"25400\" indent=\"-6350\"><a:lnSpc><a:spcPct "
      "val=\"100000\"/></a:lnSpc><a:spcBef><a:spcPct val=\"50000\"/></a:spcBef><a:spcAft><a:spcPts val=\"500\"/>"
      "</a:spcAft><a:tabLst><a:tab pos=\"12700\" algn=\"ctr\"/><a:tab pos=\"25400\" algn=\"dec\"/><a:tab "
      "pos=\"38100\" algn=\"r\"/><a:tab pos=\"50800\"/></a:tabLst></a:pPr></a:p>";
  const struct {
    const char *what;
    std::string reduction;
    Lines sent;
  } cases[] = {
      {"no reduction",
       "",
       {"a12,196611,0,0", "a97,0,0,20", "a97,1,0,40", "a97,2,0,11", "a98,2,120,0", "a99,1,100,0", "a14,4,240,0",
        "a21,0,0,0", "tab3,0,20", "tab4,46,40", "tab2,0,60", "tab1,0,80", "a23,0,0,0", "break1"}},
      {"reduced by 20",
       "8334",
       {"a12,196611,0,0", "a97,0,0,20", "a97,1,0,40", "a97,2,0,11", "a98,2,100,0", "a99,1,91,0", "a14,4,220,0",
        "a21,0,0,0", "tab3,0,20", "tab4,46,40", "tab2,0,60", "tab1,0,80", "a23,0,0,0", "break1"}},
      {"reduced past a line",
       "200000",
       {"a12,196611,0,0", "a97,0,0,20", "a97,1,0,40", "a97,2,0,11", "a98,2,0,0", "a99,1,0,0", "a14,4,0,0", "a21,0,0,0",
        "tab3,0,20", "tab4,46,40", "tab2,0,60", "tab1,0,80", "a23,0,0,0", "break1"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string autofit = c.reduction.empty() ? "" : "<a:normAutofit lnSpcReduction=\"" + c.reduction + "\"/>";
    const std::string body = "<a:bodyPr spcFirstLastPara=\"1\">" + autofit + "</a:bodyPr>";
    // A body holds text only with a run that has some.
    EXPECT_EQ(NodeText(spacing + "<a:p>" + TextRun("x") + "</a:p>", body),
              Join({c.sent, {"a12,196611,0,0", "style"}, kMark, {"\"x\"", "break1"}}));
  }
}

// An external link brackets its run; a link that resolves to nothing sends
// neither its start nor its end.
TEST(DiagramModelOutput, Hyperlinks) {
  const Lines linked = NodeText(
      "<a:p><a:r><a:rPr><a:hlinkClick r:id=\"rIdLink\"/></a:rPr><a:t>l</a:t></a:r>"
      "<a:r><a:rPr><a:hlinkClick r:id=\"rIdNone\"/></a:rPr><a:t>n</a:t></a:r></a:p>");
  Lines objects;
  for (const std::string &line : linked)
    if (line[0] == '<' || line[0] == '>' || line[0] == '"') objects.push_back(line);
  EXPECT_EQ(objects, Join({kMark, {"<8003000C", "\"l\"", ">8003000C", "\"n\""}}));
}

}  // namespace
