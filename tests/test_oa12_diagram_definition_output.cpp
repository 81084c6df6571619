// A diagram without a usable cached drawing as the host receives its
// definition: the diagram and definitions objects, the labels in use with
// their colour lists and text styles, the layout tree with its properties,
// the geometry records, and the data model's points with their text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "oa12_chart.h"
#include "oa12_diagram.h"
#include "oa12_parse.h"
#include "oa12_shape.h"
#include "support_diagram_output.h"

namespace {

// The whole stream of a small diagram, object by object.
TEST(DiagramDefinitionOutput, ObjectStream) {
  // Braces are needed here: with parentheses, DiagramParts() would be read as a parameter and the
  // line would declare a function.
  DiagramDefinition d{DiagramParts()};
  ASSERT_EQ(d.status, 0);
  const std::vector<HostCall> calls = d.run();
  // In the trace "<" opens an object and ">" closes it, "p" is a property with its value or byte
  // length, and "s" is a string. The low half of an object code matches its payload size where the
  // payload is compared below: 2D0018 has 0x18 = 24 bytes, six words, and 2E0014 has 0x14 = 20
  // bytes, five words.
  EXPECT_EQ(DiagramTrace(calls, kTraceObjects | kTraceProperties | kTraceDrawing),
            (Lines{"<202C0010", "<2D0018", "<300000",  "<320008",      ">320008",  "<330008",  ">330008",
                   ">300000",   "<310000", "p275[16]", "p257[16]",     "p276[24]", "p277[24]", "<A008001C",
                   ">A008001C", ">310000", "<35001C",  "s\"diagram\"", "p333=1",   ">35001C",  ">2D0018",
                   "<2E0014",   ">2E0014", "<2E0014",  "<340000",      ">340000",  ">2E0014",  ">202C0010"}));
  const HostCall &diagram = calls.front();
  // The diagram takes its id from the record, not from the counter that numbers objects during
  // output.
  EXPECT_EQ(diagram.arg(1), d.doc->record.objectId);
  EXPECT_EQ(DiagramPayload(diagram), (std::vector<uint32_t>{100, 200, 1100, 700}));
  const std::vector<HostCall> definitions = DiagramObject(calls, OA12_DIAGRAM_DEFINITIONS_OBJECT);
  // The second and third words are the ids of the colour and style labels named node1, which ties
  // the definitions to labels sent as separate objects.
  EXPECT_EQ(DiagramPayload(definitions.front()),
            (std::vector<uint32_t>{23, d.colorLabel(0), d.styleLabel(0), 1, 0, 0}));
  const std::vector<HostCall> colours = DiagramObject(calls, OA12_DIAGRAM_FILL_COLORS_OBJECT);
  EXPECT_EQ(DiagramPayload(colours.front()), (std::vector<uint32_t>{1, OA12_DIAGRAM_METHOD_REPEAT}));
  EXPECT_EQ(DiagramPayload(DiagramObject(calls, OA12_DIAGRAM_LINE_COLORS_OBJECT).front()),
            (std::vector<uint32_t>{2, OA12_DIAGRAM_METHOD_SPAN}));
  const std::vector<HostCall> style = DiagramObject(calls, OA12_TEXT_STYLE_OBJECT);
  // The text style's id is kept in the style label, so it exists before the output and does not
  // change from one output to the next.
  EXPECT_EQ(style.front().arg(1),
            static_cast<const Oa12DiagramStyleLabel *>(d.doc->record.styleLabels.items)->textStyleId);
  // The first word equals the payload's own length, seven words of four bytes, and the second is
  // the id of the style label that holds the text style.
  EXPECT_EQ(DiagramPayload(style.front()),
            (std::vector<uint32_t>{28, d.styleLabel(0), 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  EXPECT_EQ(DiagramPayload(DiagramObject(calls, OA12_DIAGRAM_LAYOUT_NODE_OBJECT).front()),
            (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 4}));
  // The doc point, then the node whose parent it is.
  const std::vector<HostCall> doc = DiagramObject(calls, OA12_DIAGRAM_POINT_OBJECT, 0);
  const std::vector<HostCall> node = DiagramObject(calls, OA12_DIAGRAM_POINT_OBJECT, 1);
  EXPECT_EQ(doc.front().arg(1), d.point(0).objectId);
  // The words of a point are its kind, parent id, order under the parent, and the ids of its
  // parent and sibling transitions. No connection leads to the doc point, so the last four are
  // 0xFFFFFFFF.
  EXPECT_EQ(DiagramPayload(doc.front()),
            (std::vector<uint32_t>{4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  EXPECT_EQ(DiagramPayload(node.front()), (std::vector<uint32_t>{1, d.point(0).objectId, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  // The paragraph mark shows as "? " in the trace, which stands in for its bullet character.
  EXPECT_EQ(DiagramTrace(node, kTraceAttributes | kTraceText),
            (Lines{"a12,196611,0,0", "a98,2,0,0", "a99,2,0,0", "style", "\"? \"", "\"one\"", "break1"}));
  // The character behind that question mark is checked on the recorded call itself, because the
  // trace would look the same for another character it cannot print.
  for (const HostCall &call : DiagramObject(node, OA12_DIAGRAM_PARAGRAPH_MARK_OBJECT))
    if (call.is(HOST_SLOT(HostPutChars))) {
      EXPECT_EQ(call.text(), u"\u2022 ");
    }
}

// The second output of a record sends the same stream; only the objects it
// numbers itself take new ids.
TEST(DiagramDefinitionOutput, SecondOutput) {
  DiagramDefinition d{DiagramParts()};
  ASSERT_EQ(d.status, 0);
  // The counter is read after parsing, so the difference below counts only the ids that the output
  // takes, not those given to points and labels earlier.
  const uint32_t before = d.doc->context()->nextObjectId;
  const std::vector<HostCall> first = d.run();
  const uint32_t taken = d.doc->context()->nextObjectId - before;
  // Definitions, two colour lists, the layout node, a paragraph mark.
  EXPECT_EQ(taken, 5u);
  const std::vector<HostCall> second = d.run();
  // The traces can be equal although some ids differ, since the ids renumbered between the runs
  // are not part of the trace text.
  EXPECT_EQ(DiagramTrace(first), DiagramTrace(second));
  // Both runs number the same objects in the same order, so an object numbered during output moves
  // by exactly the number of ids the first run took.
  EXPECT_EQ(DiagramObject(second, OA12_DIAGRAM_DEFINITIONS_OBJECT).front().arg(1),
            DiagramObject(first, OA12_DIAGRAM_DEFINITIONS_OBJECT).front().arg(1) + taken);
  // A point keeps its id, which lets other points and presentation data refer to it in either run.
  EXPECT_EQ(DiagramObject(second, OA12_DIAGRAM_POINT_OBJECT).front().arg(1),
            DiagramObject(first, OA12_DIAGRAM_POINT_OBJECT).front().arg(1));
}

// "node1" names the label named so exactly; a point's label is the first
// named exactly, else the first that begins with its name.
TEST(DiagramDefinitionOutput, LabelsByName) {
  // The data holds no doc point, so the plain node is point 0 and the two presentation points are
  // 1 and 2. Both name model id 1 as the point they present, since otherwise they would not be
  // sent.
  const std::string points = DiagramPoints(DiagramNode("1", "<a:p><a:r><a:t>x</a:t></a:r></a:p>") +
                                           DiagramPres("2", "presStyleLbl=\"node1\" presAssocID=\"1\"") +
                                           DiagramPres("3", "presStyleLbl=\"node\" presAssocID=\"1\""));
  // In the first case "node1" finds index 1 exactly, while "node" has no exact match and takes
  // index 0, the first name that begins with it. In the second case the definitions get no label,
  // because they accept only an exact "node1", yet both points fall back to "node10". The match
  // does not run the other way: "nod" is shorter than either name and serves neither.
  const struct {
    const char *what;
    std::string colours;
    int node1, point2, point3;  // label index, -1 none
  } cases[] = {
      {"exact after a longer name", "<dgm:styleLbl name=\"node10\"/><dgm:styleLbl name=\"node1\"/>", 1, 1, 0},
      {"no exact name", "<dgm:styleLbl name=\"node10\"/><dgm:styleLbl name=\"other\"/>", -1, 0, 0},
      {"exact first", "<dgm:styleLbl name=\"node1\"/><dgm:styleLbl name=\"node10\"/>", 0, 0, 0},
      {"none", "<dgm:styleLbl name=\"nod\"/>", -1, -1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DiagramParts parts;
    // The same label list goes into the colour and the style part, so one index describes the
    // expected label in both.
    parts.colors = ColorsPart(c.colours);
    parts.quickStyle = QuickStylePart(c.colours);
    parts.data = points;
    DiagramDefinition d(parts);
    ASSERT_EQ(d.status, 0);
    const std::vector<HostCall> calls = d.run();
    // Turns an expected index into the id to look for; -1 becomes 0xFFFFFFFF, the value the
    // definitions carry for a missing label.
    const auto id = [&](int index, bool colour) {
      return index < 0 ? 0xFFFFFFFFu
             : colour  ? d.colorLabel(static_cast<uint32_t>(index))
                       : d.styleLabel(static_cast<uint32_t>(index));
    };
    const std::vector<uint32_t> definitions =
        DiagramPayload(DiagramObject(calls, OA12_DIAGRAM_DEFINITIONS_OBJECT).front());
    EXPECT_EQ(definitions[1], id(c.node1, true));
    EXPECT_EQ(definitions[2], id(c.node1, false));
    // A point without a label differs from the definitions: it omits properties 358 and 359
    // altogether, so the expected list is empty.
    for (const auto &[nth, index] : {std::pair<size_t, int>{1, c.point2}, {2, c.point3}}) {
      const std::vector<HostCall> point = DiagramObject(calls, OA12_DIAGRAM_POINT_OBJECT, nth);
      const Lines expected =
          index < 0 ? Lines{}
                    : Lines{"p358=" + std::to_string(id(index, true)), "p359=" + std::to_string(id(index, false))};
      Lines labels;
      for (const std::string &line : DiagramTrace(point, kTraceProperties))
        if (line.rfind("p358", 0) == 0 || line.rfind("p359", 0) == 0) labels.push_back(line);
      EXPECT_EQ(labels, expected) << nth;
    }
    // Only the labels named are sent.
    std::vector<int> named;
    // Labels are counted once however often they are named. The first case names 1, 1 and 0 and so
    // sends two colour labels; the third names 0 three times and sends one.
    for (int index : {c.node1, c.point2, c.point3})
      if (index >= 0 && std::find(named.begin(), named.end(), index) == named.end()) named.push_back(index);
    size_t sent = 0;
    for (const HostCall &call : calls)
      sent += call.is(HOST_SLOT(HostBeginRecord)) && call.arg(0) == OA12_DIAGRAM_COLOR_LABEL_OBJECT;
    EXPECT_EQ(sent, named.size());
  }
}

// Colours go out with their bytes as signed values and their alphas, a colour
// without an alpha of its own opaque; an empty list sends nothing.
TEST(DiagramDefinitionOutput, ColourLists) {
  DiagramParts parts;
  // The label node1 has a filled fill list, an unknown method and an empty line list; the second
  // label is named by nothing in the diagram.
  parts.colors = ColorsPart(
      "<dgm:styleLbl name=\"node1\"><dgm:fillClrLst meth=\"sideways\"><a:srgbClr val=\"FF8001\"><a:alpha "
      "val=\"50000\"/></a:srgbClr><a:srgbClr val=\"102030\"><a:alpha val=\"100000\"/></a:srgbClr><a:srgbClr "
      "val=\"000000\"/></dgm:fillClrLst><dgm:linClrLst/></dgm:styleLbl><dgm:styleLbl name=\"unused\">"
      "<dgm:fillClrLst><a:srgbClr val=\"FFFFFF\"/></dgm:fillClrLst></dgm:styleLbl>");
  DiagramDefinition d(parts);
  ASSERT_EQ(d.status, 0);
  const std::vector<HostCall> calls = d.run();
  const std::vector<HostCall> label = DiagramObject(calls, OA12_DIAGRAM_COLOR_LABEL_OBJECT);
  // All colours come before all alphas. As signed bytes FF, 80 and 01 read -1, -128 and 1. An
  // alpha of 50000 is half of 255, cut to 127, and a full alpha is 255, which reads -1 and is also
  // what a colour without an alpha gets. No 330008 object appears, because the line list is empty.
  EXPECT_EQ(DiagramTrace(label, kTraceObjects | kTraceColors),
            (Lines{"<300000", "<320008", "rgb-1,-128,1", "rgb16,32,48", "rgb0,0,0", "alpha127", "alpha-1", "alpha-1",
                   ">320008", ">300000"}));
  // The method "sideways" is not a known one and is sent as OTHER, not refused.
  EXPECT_EQ(DiagramPayload(DiagramObject(calls, OA12_DIAGRAM_FILL_COLORS_OBJECT).front()),
            (std::vector<uint32_t>{1, OA12_DIAGRAM_METHOD_OTHER}));
  EXPECT_TRUE(DiagramObject(calls, OA12_DIAGRAM_COLOR_LABEL_OBJECT, 1).empty());
}

// A style label sends what it has; its text style carries its font
// reference's colour, tx1 without one.
TEST(DiagramDefinitionOutput, StyleLabels) {
  // Only two colours matter here: accent1, whose three bytes differ so that their order shows, and
  // dk1, the black that tx1 resolves to.
  const std::string theme =
      "<a:theme name=\"t\"><a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1>"
      "<a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"445566\"/></a:dk2><a:lt2><a:srgbClr "
      "val=\"EEEEEE\"/></a:lt2><a:accent1><a:srgbClr val=\"112233\"/></a:accent1><a:accent2><a:srgbClr "
      "val=\"000000\"/></a:accent2><a:accent3><a:srgbClr val=\"000000\"/></a:accent3><a:accent4><a:srgbClr "
      "val=\"000000\"/></a:accent4><a:accent5><a:srgbClr val=\"000000\"/></a:accent5><a:accent6><a:srgbClr "
      "val=\"000000\"/></a:accent6><a:hlink><a:srgbClr val=\"000000\"/></a:hlink><a:folHlink><a:srgbClr "
      "val=\"000000\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin "
      "typeface=\"Major\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin "
      "typeface=\"Minor\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
      "</a:themeElements></a:theme>";
  DiagramParts parts;
  // The labels separate the cases: a line reference alone, a font reference with a colour, one
  // without, and a label that nothing names.
  parts.quickStyle = QuickStylePart(
      "<dgm:styleLbl name=\"node1\"><dgm:style><a:lnRef idx=\"1\"/></dgm:style></dgm:styleLbl>"
      "<dgm:styleLbl name=\"coloured\"><dgm:style><a:fontRef idx=\"minor\"><a:schemeClr val=\"accent1\"/>"
      "</a:fontRef></dgm:style></dgm:styleLbl><dgm:styleLbl name=\"plain\"><dgm:style><a:fontRef idx=\"major\"/>"
      "</dgm:style></dgm:styleLbl><dgm:styleLbl name=\"unused\"><dgm:style><a:fillRef idx=\"1\"/></dgm:style>"
      "</dgm:styleLbl>");
  // The layout nodes name "coloured" and "plain", which gets those two labels sent after node1.
  parts.layout = LayoutPart("",
                            "<dgm:layoutNode styleLbl=\"coloured\"><dgm:layoutNode styleLbl=\"plain\"/>"
                            "</dgm:layoutNode>");
  DiagramDefinition d(parts, theme);
  ASSERT_EQ(d.status, 0);
  const std::vector<HostCall> calls = d.run();
  // A label without a font reference has no text style object inside it; its line reference alone
  // yields properties 257, 276 and 277.
  EXPECT_EQ(DiagramTrace(DiagramObject(calls, OA12_DIAGRAM_STYLE_LABEL_OBJECT, 0), kTraceObjects | kTraceProperties),
            (Lines{"<310000", "p257[16]", "p276[24]", "p277[24]", ">310000"}));
  const std::vector<HostCall> coloured = DiagramObject(calls, OA12_DIAGRAM_STYLE_LABEL_OBJECT, 1);
  // The colour has red in its lowest byte, so 112233 is traced as 332211.
  EXPECT_EQ(DiagramTrace(coloured, kTraceObjects | kTraceColors),
            (Lines{"<310000", "<A008001C", "colour332211", ">A008001C", ">310000"}));
  const std::vector<HostCall> plain = DiagramObject(calls, OA12_DIAGRAM_STYLE_LABEL_OBJECT, 2);
  EXPECT_EQ(DiagramTrace(plain, kTraceColors), Lines{"colour0"});
  // The latin font of the scheme, selected and named for its script.
  uint32_t selected = 0;
  // Remembers the latest selected font, because the script font call must refer to a font that was
  // selected before it.
  for (const HostCall &call : coloured) {
    if (call.is(HOST_SLOT(HostSelectFont))) selected = call.arg(0);
    if (call.is(HOST_SLOT(HostSetScriptFont))) {
      EXPECT_EQ(call.arg(0), 119u);
      EXPECT_EQ(call.arg(1), selected);
      EXPECT_EQ(call.arg(2), 2u);
    }
  }
  // Without this check a stream that selects no font could pass, as the comparisons inside the
  // loop run only when a script font is set.
  EXPECT_NE(selected, 0u);
  EXPECT_TRUE(DiagramObject(calls, OA12_DIAGRAM_STYLE_LABEL_OBJECT, 3).empty());
}

// Every kind of layout child with the properties it has.
TEST(DiagramDefinitionOutput, LayoutTree) {
  DiagramParts parts;
  // Empty colour, style and data parts leave the layout tree as the only source of objects below
  // the definitions, which keeps the id count at the end exact.
  parts.colors = ColorsPart("");
  parts.quickStyle = QuickStylePart("");
  parts.data = DiagramPoints("");
  // The tree mixes full elements with ones that have little to send: a parameter of unknown type,
  // a parameter with an empty value, a shape of type "none" and a constraint without attributes.
  parts.layout = LayoutPart(
      "",
      "<dgm:layoutNode name=\"root\" moveWith=\"m\"><dgm:alg type=\"lin\"><dgm:param type=\"linDir\" "
      "val=\"fromL\"/><dgm:param type=\"unknown\" val=\"x\"/><dgm:param type=\"ar\" val=\"\"/></dgm:alg>"
      "<dgm:shape type=\"none\"/><dgm:shape type=\"ellipse\" rot=\"1.5\" zOrderOff=\"2\" hideGeom=\"1\"/>"
      "<dgm:shape type=\"chevron\"><dgm:adjLst><dgm:adj idx=\"1\" val=\"0.25\"/></dgm:adjLst></dgm:shape>"
      "<dgm:presOf axis=\"ch desOrSelf\" ptType=\"node\" cnt=\"1\" st=\"2\" step=\"3\" hideLastTrans=\"0\"/>"
      "<dgm:constrLst><dgm:constr type=\"w\" for=\"ch\" forName=\"a\" op=\"equ\" ptType=\"node\" refFor=\"self\" "
      "refForName=\"b\" refPtType=\"asst\" refType=\"h\" fact=\"0.5\" val=\"1\"/><dgm:constr/></dgm:constrLst>"
      "<dgm:ruleLst><dgm:rule type=\"w\" for=\"des\" forName=\"c\" ptType=\"doc\" fact=\"-1\" max=\"2\" "
      "val=\"3\"/></dgm:ruleLst><dgm:forEach ref=\"r\" axis=\"self\"><dgm:choose name=\"ch\"><dgm:if "
      "name=\"i\" func=\"var\" arg=\"dir\" val=\"rev\" axis=\"par\"><dgm:layoutNode name=\"n\"/></dgm:if>"
      "<dgm:else name=\"e\"/></dgm:choose></dgm:forEach></dgm:layoutNode>");
  DiagramDefinition d(parts);
  ASSERT_EQ(d.status, 0);
  const uint32_t before = d.doc->context()->nextObjectId;
  const std::vector<HostCall> calls = d.run();
  const std::vector<HostCall> tree = DiagramObject(calls, OA12_DIAGRAM_LAYOUT_NODE_OBJECT);
  // A string goes out just before the property that refers to it by its number, counted through
  // the whole tree: "root" is 1, "m" is 2, "fromL" is 3. Factors, maxima and values are in
  // ten-thousandths, so 0.5 becomes 5000 and -1 becomes -10000, and the rotation 1.5 is sent as
  // 15. A list of axes repeats property 335, once for each axis. The constraint without attributes
  // still opens and closes its object, while the shape of type "none" is missing.
  EXPECT_EQ(
      DiagramTrace(tree, kTraceObjects | kTraceProperties | kTraceDrawing),
      (Lines{
          "<35001C",    "s\"root\"", "p333=1",      "s\"m\"",     "p334=2",     "<360004", "s\"fromL\"", "p300=3",
          ">360004",    "<3E0000",   "d771",        "p355=15",    "p356=2",     "p357=1",  ">3E0000",    "<3E0000",
          "d846",       ">3E0000",   "<3D0000",     "p335=3",     "p335=5",     "p336=5",  "p337=1",     "p338=2",
          "p339=3",     "p340=0",    ">3D0000",     "<3B0000",    "p345=3",     "s\"a\"",  "p346=4",     "p343=1",
          "p336=5",     "p347=12",   "s\"b\"",      "p348=5",     "p349=3",     "p350=16", "p351=35",    "p352=5000",
          "p344=10000", ">3B0000",   "<3B0000",     ">3B0000",    "<3C0000",    "p345=4",  "s\"c\"",     "p346=6",
          "p336=4",     "p351=35",   "p352=-10000", "p353=20000", "p344=30000", ">3C0000", "<3A0000",    "s\"r\"",
          "p333=7",     "p335=12",   "<370000",     "s\"ch\"",    "p333=8",     "<380000", "s\"i\"",     "p333=9",
          "p341=6",     "p342=8",    "p344=1",      "p335=8",     "<35001C",    "s\"n\"",  "p333=10",    ">35001C",
          ">380000",    "<390000",   "s\"e\"",      "p333=11",    ">390000",    ">370000", ">3A0000",    ">35001C"}));
  // The adjust value of the chevron in its slot.
  for (const HostCall &call : tree) {
    // Record 846 is the chevron's; the ellipse's record 771 has no adjust slots to look at.
    if (!call.is(HOST_SLOT(HostPutDrawingRecord)) || call.arg(0) != 846) continue;
    ASSERT_EQ(call.payload.size(), 88u);
    const auto preset = call.as<Oa12PresetPayload>();
    EXPECT_EQ(preset.size, 88u);
    EXPECT_EQ(preset.adjust[0].present, 1u);
    // Adjust values use a finer scale than factors: 0.25 becomes 25000, in hundred-thousandths.
    // Index 1 fills the first slot, and a slot without a value is marked as not present.
    EXPECT_EQ(preset.adjust[0].value, 25000);
    EXPECT_EQ(preset.adjust[1].present, 0u);
  }
  // Ids: definitions, then every object of the tree (the shape without a
  // type included), in order.
  std::vector<uint32_t> ids;
  // The diagram object is left out because its id comes from the record and does not belong to
  // this run of numbers.
  for (const HostCall &call : calls)
    if (call.is(HOST_SLOT(HostBeginRecord)) && call.arg(0) != OA12_DIAGRAM_OBJECT) ids.push_back(call.arg(1));
  // Fifteen ids are taken but only fourteen objects appear, since the shape of type "none" uses up
  // a number without being sent.
  ASSERT_EQ(ids.size(), 14u);
  EXPECT_EQ(ids[0], before);
  EXPECT_EQ(ids[1], before + 1);
  EXPECT_EQ(ids[2], before + 2);
  EXPECT_EQ(ids[3], before + 4);  // the untyped shape took before + 3
  EXPECT_EQ(d.doc->context()->nextObjectId, before + 15);
}

// A layout shape's image goes out as its byte range; the host names it by
// the reference it sets.
TEST(DiagramDefinitionOutput, ShapeImages) {
  DiagramParts parts;
  // The image id is looked up in the layout part's own relationships, and the target
  // "../media/image1.png" is relative to that part, so it leads to the image added under
  // ppt/media.
  parts.layout = LayoutPart("", "<dgm:layoutNode><dgm:shape type=\"rect\" r:blip=\"rIdImage\"/></dgm:layoutNode>");
  parts.layoutRels = {{"rIdImage", "image", "../media/image1.png"}};
  parts.more = {{"ppt/media/image1.png", std::string(50, 'i')}};
  DiagramDefinition d(parts);
  ASSERT_EQ(d.status, 0);
  Oa12SetPackageLocatorId(7, d.doc->context());
  // The recorder is told which reference to report as set, so that the value can be recognised in
  // property 354.
  d.doc->host().setNextReference(0x7123);
  const std::vector<HostCall> shape = DiagramObject(d.run(), OA12_DIAGRAM_SHAPE_OBJECT);
  std::vector<std::string> sent;
  for (const HostCall &call : shape) {
    if (call.is(HOST_SLOT(HostSetReference))) sent.push_back("set");
    // The third argument is left out of the list: for the image it is where the data starts in the
    // package, which depends on how the package was written. The last argument of the "193,8" call
    // is the image's length, 50 bytes.
    if (call.is(HOST_SLOT(HostPutReference)))
      sent.push_back(std::to_string(call.arg(0)) + "," + std::to_string(call.arg(1)) + "," +
                     std::to_string(call.arg(3)));
    if (call.is(HOST_SLOT(HostPutProperty)))
      sent.push_back("p" + std::to_string(call.arg(0)) + "=" + DiagramHex(call.word(0)));
    if (call.is(HOST_SLOT(HostPutDrawingRecord))) sent.push_back("d" + std::to_string(call.arg(0)));
  }
  // The order matters: geometry first, then the set call with its three reference calls, and the
  // property last, because its value exists only once the host has set the reference.
  EXPECT_EQ(sent, (Lines{"d777", "set", "193,1,0", "193,8,50", "194,0,0", "p354=7123"}));
  // Without a reference from the host the shape must leave out property 354, the only property it
  // had, not send an empty or stale value.
  d.doc->host().setNextReference(std::nullopt);
  for (const HostCall &call : DiagramObject(d.run(), OA12_DIAGRAM_SHAPE_OBJECT))
    EXPECT_FALSE(call.is(HOST_SLOT(HostPutProperty))) << "no reference was set";
}

TEST(DiagramDefinitionOutput, ShapeGeometry) {
  HostRecorder host;
  Oa12Context context{};
  ASSERT_EQ(Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()), 0);
  Oa12Array adjust{};
  // The first number selects the slot and the second is the value. Index 0 names no slot; its
  // entry comes last, so if it were taken for the first slot it would overwrite 111 and show.
  const Oa12AV values[] = {{1, 111}, {3, 333}, {9, 999}, {0, 5}};
  for (const Oa12AV &v : values) {
    ASSERT_EQ(Oa12AddAV(&adjust), 0);
    // The add call has already raised the count, so the new entry is at count - 1. The items
    // pointer is read again after each add, not kept across it.
    static_cast<Oa12AV *>(adjust.items)[adjust.count - 1] = v;
  }
  // The byte counts separate three record forms: 88 bytes with adjust slots, and 24 or 16 bytes
  // without. A record of -1 marks an id for which nothing may be sent.
  const struct {
    uint32_t id;
    int32_t record;
    size_t bytes;
  } cases[] = {
      {179, 884, 88},   // upArrowCallout
      {137, 1006, 88},  // pieWedge
      {122, 1000, 88},  // lineInv
      {OA12_DIAGRAM_SHAPE_CONN, 989, 88},
      {177, 819, 88},  // triangle
      {153, 784, 24},  // roundRect
      {19, 800, 24},   // arc
      {64, 771, 16},   // ellipse
      {121, 773, 16},  // line
      {171, 773, 16},  // straightConnector1
      {143, 777, 16},  // rect
      {0, -1, 0},
      {188, -1, 0},
      {OA12_KIND_CUSTOM, -1, 0},  // without a shape record
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    // Clearing the recorder first makes the count of records below belong to this case alone.
    host.clear();
    Oa12OutputDiagramShapeGeometry(c.id, &adjust, nullptr, &context.hostTable);
    const std::vector<HostCall> records = host.callsOf(HOST_SLOT(HostPutDrawingRecord));
    ASSERT_EQ(records.size(), c.record < 0 ? 0u : 1u);
    if (c.record < 0) continue;
    EXPECT_EQ(records[0].arg(0), static_cast<uint32_t>(c.record));
    ASSERT_EQ(records[0].payload.size(), c.bytes);
    // The short records carry only zeros although the same adjust list was passed in, so roundRect
    // and arc do not take their adjust values from it here.
    if (c.bytes != 88) {
      EXPECT_EQ(records[0].payload, std::vector<uint8_t>(c.bytes, 0));
      continue;
    }
    const auto preset = records[0].as<Oa12PresetPayload>();
    EXPECT_EQ(preset.size, 88u);
    // Joining the fields with OR gives zero only if each of them is zero.
    EXPECT_EQ(preset.left | preset.top | preset.right | preset.bottom | static_cast<int32_t>(preset.zero), 0);
    // "adj" shares the first slot with adj1; adj2 is the second, adj8 the last.
    EXPECT_EQ(preset.adjust[0].value, 111);
    // Index 1 goes to slot 0, index 3 to slot 1 and index 9 to slot 7; from index 2 on the slot is
    // the index less two.
    EXPECT_EQ(preset.adjust[1].value, 333);
    EXPECT_EQ(preset.adjust[7].value, 999);
    EXPECT_EQ(preset.adjust[2].present, 0u);
  }
  // This test has no fixture to clean up after it, so it frees the adjust list and tears down the
  // context itself.
  Oa12DestroyAVList(&adjust);
  Oa12DeInit(&context);
}

// Points carry their relations and labels; presentation points their
// presentation and geometry, and only when they present a point.
TEST(DiagramDefinitionOutput, Points) {
  DiagramParts parts;
  // The second connection is wrong on purpose: its source is a transition point, and its parent
  // and sibling transition ids name points of the opposite kind. The third is a presentation
  // connection, which must not give its target a parent or an order.
  parts.data = DiagramPoints(
      "<dgm:pt modelId=\"0\" type=\"doc\"/><dgm:pt modelId=\"1\"><dgm:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/>"
      "</a:solidFill><a:ln w=\"12700\"/></dgm:spPr></dgm:pt><dgm:pt modelId=\"2\" type=\"parTrans\"/>"
      "<dgm:pt modelId=\"3\" type=\"sibTrans\"/><dgm:pt modelId=\"4\" type=\"asst\"/>"
      "<dgm:pt modelId=\"5\" type=\"other\"/>" +
          DiagramPres("6",
                      "presStyleLbl=\"node1\" presAssocID=\"1\" presName=\"circ\" presStyleCnt=\"3\" "
                      "presStyleIdx=\"-1\" custAng=\"5\" custSzY=\"-7\"",
                      "<dgm:spPr><a:prstGeom prst=\"ellipse\"/></dgm:spPr>") +
          DiagramPres("7", "presAssocID=\"1\"") + DiagramPres("8", "presStyleLbl=\"node1\" presAssocID=\"99\""),
      "<dgm:cxn modelId=\"10\" srcId=\"0\" destId=\"1\" srcOrd=\"2\" parTransId=\"2\" sibTransId=\"3\"/>"
      "<dgm:cxn modelId=\"11\" srcId=\"2\" destId=\"4\" srcOrd=\"5\" parTransId=\"3\" sibTransId=\"2\"/>"
      "<dgm:cxn modelId=\"12\" type=\"presOf\" srcId=\"0\" destId=\"3\" srcOrd=\"1\"/>");
  DiagramDefinition d(parts);
  ASSERT_EQ(d.status, 0);
  const std::vector<HostCall> calls = d.run();
  const auto id = [&](uint32_t i) { return d.point(i).objectId; };
  const uint32_t none = 0xFFFFFFFFu;
  // The first connection gives point 1 its parent, order 2 and both transitions. The second leaves
  // point 4 only its order, 5, because a transition cannot be a parent and each transition id must
  // name a point of the matching kind.
  const std::vector<std::vector<uint32_t>> payloads = {
      {4, none, none, none, none}, {1, id(0), 2, id(2), id(3)}, {2, none, none, none, none},
      {3, none, none, none, none}, {6, none, 5, none, none},    {5, none, none, none, none},
  };
  // Three points are not sent: 5 has an unknown type, 7 has neither a label nor geometry, and 8
  // presents model id 99, which does not exist. The sixth object sent is therefore point 6.
  const uint32_t sentPoints[] = {0, 1, 2, 3, 4, 6};
  for (size_t i = 0; i < payloads.size(); ++i) {
    const std::vector<HostCall> point = DiagramObject(calls, OA12_DIAGRAM_POINT_OBJECT, i);
    ASSERT_FALSE(point.empty()) << i;
    EXPECT_EQ(point.front().arg(1), id(sentPoints[i])) << i;
    EXPECT_EQ(DiagramPayload(point.front()), payloads[i]) << i;
  }
  EXPECT_TRUE(DiagramObject(calls, OA12_DIAGRAM_POINT_OBJECT, payloads.size()).empty());
  // The fill, then the line of the point's shape.
  EXPECT_EQ(DiagramTrace(DiagramObject(calls, OA12_DIAGRAM_POINT_OBJECT, 1), kTraceProperties),
            (Lines{"p275[16]", "p257[16]", "p276[24]", "p277[24]"}));
  const Lines presentation =
      DiagramTrace(DiagramObject(calls, OA12_DIAGRAM_POINT_OBJECT, 5), kTraceProperties | kTraceDrawing);
  // Labels and geometry come first, then the custom values, the id of the presented point and its
  // style count of 3. The style index of -1 sends nothing.
  EXPECT_EQ(presentation, (Lines{"p358=" + std::to_string(d.colorLabel(0)), "p359=" + std::to_string(d.styleLabel(0)),
                                 "d771", "p364[48]", "p360=" + std::to_string(id(1)), "p362=3", "s\"circ\"",
                                 "p361=2"}));  // the layout node's name took string 1
  for (const HostCall &call : DiagramObject(calls, OA12_DIAGRAM_POINT_OBJECT, 5)) {
    if (!call.is(HOST_SLOT(HostPutProperty)) || call.arg(0) != 364) continue;
    // The first word has one bit for each custom value given, here the angle and the vertical
    // size. The values stand at fixed byte offsets, so -7 is in the last word of the 48 bytes
    // whatever else is set.
    EXPECT_EQ(call.word(0), 0x1u | 0x1000u);
    EXPECT_EQ(call.word(4), 5u);
    EXPECT_EQ(static_cast<int32_t>(call.word(44)), -7);
  }
}

}  // namespace

// A long data model, its ids in no order and one of them given twice: each
// connection still finds its points, the first point of a repeated id.
TEST(DiagramDefinitionOutput, LinksOfALongDataModel) {
  constexpr int kPoints = 300;
  std::string points = "<dgm:pt modelId=\"5000\" type=\"doc\"/>";
  std::string connections;
  // Multiplying by 7 modulo 1000 scatters the ids without repeating one, as 7 and 1000 share no
  // factor: i = 300 gives 101 and i = 1 gives 8. They end at 1000, so they cannot meet the doc
  // point's 5000.
  for (int i = kPoints; i >= 1; --i) {
    points += "<dgm:pt modelId=\"" + std::to_string(i * 7 % 1000 + 1) + "\"/>";
    connections += "<dgm:cxn modelId=\"c" + std::to_string(i) + "\" srcId=\"5000\" destId=\"" +
                   std::to_string(i * 7 % 1000 + 1) + "\" srcOrd=\"" + std::to_string(i) + "\"/>";
  }
  // With i counting down, the last node is i = 1 with id 1 * 7 + 1 = 8, the id repeated here.
  points += "<dgm:pt modelId=\"8\" type=\"asst\"/>";  // a second point with the id of the last node
  DiagramParts parts;
  parts.data = DiagramPoints(points, connections);
  DiagramDefinition d(parts);
  ASSERT_EQ(d.status, 0);
  const std::vector<HostCall> calls = d.run();
  const uint32_t root = d.point(0).objectId, none = 0xFFFFFFFFu;
  // Samples the start, the middle and the end of the list. Point n was written for i = 301 - n,
  // which is also its order, so point 1 has order 300 and point 300 has order 1.
  for (int sent : {1, 2, 150, kPoints}) {
    const std::vector<HostCall> point = DiagramObject(calls, OA12_DIAGRAM_POINT_OBJECT, sent);
    ASSERT_FALSE(point.empty()) << sent;
    EXPECT_EQ(DiagramPayload(point.front()), (std::vector<uint32_t>{1, root, uint32_t(kPoints + 1 - sent), none, none}))
        << sent;
  }
  const std::vector<HostCall> repeated = DiagramObject(calls, OA12_DIAGRAM_POINT_OBJECT, kPoints + 1);
  ASSERT_FALSE(repeated.empty());
  // The connection to id 8 went to the first point with that id, so the repeated one is still sent
  // but has neither parent nor order.
  EXPECT_EQ(DiagramPayload(repeated.front()), (std::vector<uint32_t>{6, none, none, none, none}));
}
