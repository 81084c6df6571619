// Custom geometry through the real reader: paths, their checks, guides given
// by name, and the drawing records of each path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_path.h"
#include "oa12_shape.h"
#include "support_drawingml.h"
#include "ut_mem.h"

namespace {

// One drawing record as the tests compare it: the record number, and its payload split into signed
// 32-bit words. Equality covers both, so whole sequences can be compared as vectors.
struct Record {
  uint32_t number;
  std::vector<int32_t> words;
  bool operator==(const Record &o) const { return number == o.number && words == o.words; }
};

std::ostream &operator<<(std::ostream &os, const Record &r) {
  os << r.number << " {";
  for (int32_t w : r.words) os << ' ' << w;
  return os << " }";
}

}  // namespace

// These two operators sit outside the unnamed namespace because Oa12Point is a global type. The
// comparison of std::vector elements finds them by argument-dependent lookup, which would not
// search the unnamed namespace.
bool operator==(const Oa12Point &a, const Oa12Point &b) { return a.x == b.x && a.y == b.y; }
std::ostream &operator<<(std::ostream &os, const Oa12Point &p) { return os << '(' << p.x << ", " << p.y << ')'; }

namespace {

// A shape whose spPr holds a box of cx x cy EMU and the custGeom given.
struct Geometry {
  // The offset is 1 by 2 twips at 635 EMU each, and the default extent of 914400 by 457200 EMU is
  // 1440 by 720 twips. The expected values of the header and guide tests rest on these numbers.
  explicit Geometry(const std::string &custGeom, uint32_t cx = 914400, uint32_t cy = 457200)
      : doc("<a:spPr><a:xfrm><a:off x=\"635\" y=\"1270\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" +
            std::to_string(cy) + "\"/></a:xfrm>" + custGeom + "</a:spPr>") {
    // The reader has to stand on the spPr element before the parse starts, so a failed enter is
    // reported here and not as a puzzling status later.
    EXPECT_TRUE(doc.enter(kOa12TagSpPr));
    status = Oa12ParseSPPR(doc.reader(), &shape, doc.context());
  }
  ~Geometry() { Oa12DestroyShape(&shape); }

  // The index is not checked against pathList.count, so a test confirms the count or the parse
  // status before it asks for a path.
  Oa12Path &path(uint32_t i = 0) { return static_cast<Oa12Path *>(shape.pathList.items)[i]; }
  // Copies the stored points, not the emitted ones. A moveTo, lnTo or curve stores its points as
  // given, while an arc takes two entries: its radii, then a pair of angles.
  std::vector<Oa12Point> points(uint32_t i = 0) {
    Oa12Path &p = path(i);
    return std::vector<Oa12Point>(p.points.points, p.points.points + p.points.count);
  }
  // The drawing records of one path, headers left out.
  std::vector<Record> output(uint32_t i = 0, bool withHeader = false) {
    // Calls recorded earlier are dropped first, so output() can be called repeatedly and each
    // result holds one pass over the path.
    doc.host().clear();
    Oa12OutputPath(&shape, &path(i), &doc.context()->hostTable);
    std::vector<Record> out;
    for (const HostCall &c : doc.host().callsOf(HOST_SLOT(HostPutDrawingRecord))) {
      if (c.arg(0) == OA12_REC_PATH_BEGIN && !withHeader) continue;
      Record r{c.arg(0), {}};
      // The payload is read four bytes at a time, and a record without payload yields an empty
      // word list. The cast to signed lets negative coordinates compare as written.
      for (size_t at = 0; at + 4 <= c.payload.size(); at += 4) r.words.push_back(static_cast<int32_t>(c.word(at)));
      out.push_back(r);
    }
    return out;
  }

  // The document outlives the shape's contents: the destructor body destroys the shape before the
  // members go, and the document with its context is still there at that point.
  DrawingMLDoc doc;
  Oa12Shape shape{};
  // Starts at -1 so that a parse which never ran cannot pass for the 0 of success.
  int16_t status = -1;
};

// Wraps the commands in a geometry with one path and empty guide lists. The attributes are pasted
// in unchanged, so a test can leave out w and h or give unusual values.
std::string Path(const std::string &attributes, const std::string &commands) {
  return "<a:custGeom><a:avLst/><a:gdLst/><a:pathLst><a:path " + attributes + ">" + commands +
         "</a:path></a:pathLst></a:custGeom>";
}
std::string Pt(int x, int y) { return "<a:pt x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>"; }
std::string Cmd(const std::string &name, const std::string &points) { return "<a:" + name + ">" + points + "</a:" + name + ">"; }

// The word of a paint record selects the operation: 2 fills and 1 strokes. When both are wanted,
// the fill goes out first.
const Record kFill{OA12_REC_PAINT, {2}}, kStroke{OA12_REC_PAINT, {1}};
const Record kRunEnd{OA12_REC_RUN_END, {}}, kFigureEnd{OA12_REC_FIGURE_END, {}}, kFiguresEnd{OA12_REC_FIGURES_END, {}};

// Neighbouring lines share one run, whose opening record holds the segment kind (7 for lines) and
// the number of points, here 2. The close record stands where an open figure would have its figure
// end.
TEST(CustomGeometry, LinesAndCloseMakeOneFigure) {
  Geometry g(Path("w=\"100\" h=\"50\"", Cmd("moveTo", Pt(0, 0)) + Cmd("lnTo", Pt(100, 0)) + Cmd("lnTo", Pt(100, 50)) +
                                           "<a:close/>"));
  ASSERT_EQ(g.status, 0);
  EXPECT_EQ(g.shape.shapeKind, OA12_KIND_CUSTOM);
  ASSERT_EQ(g.shape.pathList.count, 1u);
  EXPECT_EQ(g.path().valid, 1);
  EXPECT_EQ(g.output(), (std::vector<Record>{{OA12_REC_MOVETO, {0, 0}},
                                             {OA12_REC_RUN_BEGIN, {7, 2}},
                                             {OA12_REC_RUN_POINTS, {100, 0, 100, 50}},
                                             kRunEnd,
                                             {OA12_REC_CLOSE, {}},
                                             kFiguresEnd,
                                             kFill,
                                             kStroke}));
}

// A quadratic goes out as the one cubic that draws the same curve: control
// points two thirds of the way from each end towards the quadratic's own.
TEST(CustomGeometry, QuadraticIsElevatedExactly) {
  Geometry g(Path("w=\"300\" h=\"300\"", Cmd("moveTo", Pt(0, 0)) + Cmd("cubicBezTo", Pt(10, 20) + Pt(30, 40) + Pt(60, 0)) +
                                             Cmd("quadBezTo", Pt(150, 300) + Pt(240, 0)) + Cmd("lnTo", Pt(0, 0))));
  ASSERT_EQ(g.status, 0);
  // From (60, 0) over (150, 300) to (240, 0): (60 + 2/3 * 90, 200) and (240 - 2/3 * 90, 200).
  EXPECT_EQ(g.output(), (std::vector<Record>{{OA12_REC_MOVETO, {0, 0}},
                                             {OA12_REC_RUN_BEGIN, {9, 6}},
                                             {OA12_REC_RUN_POINTS, {10, 20, 30, 40, 60, 0, 120, 200, 180, 200, 240, 0}},
                                             kRunEnd,
                                             {OA12_REC_RUN_BEGIN, {7, 1}},
                                             {OA12_REC_RUN_POINTS, {0, 0}},
                                             kRunEnd,
                                             kFigureEnd,
                                             kFiguresEnd,
                                             kFill,
                                             kStroke}));
}

// Two arcs in a row have the same kind (11) but are not merged as lines and cubics are; each gets
// its own begin, points and end.
TEST(CustomGeometry, EveryArcIsARunOfItsOwn) {
  const std::string arc = "<a:arcTo wR=\"50\" hR=\"50\" stAng=\"0\" swAng=\"5400000\"/>";
  Geometry g(Path("w=\"100\" h=\"100\"", Cmd("moveTo", Pt(100, 50)) + arc + arc));
  ASSERT_EQ(g.status, 0);
  // The second entry of an arc is its start and end angle, in tenths of a degree counted down from
  // 3600. Start 0 gives 3600, and the end at 0 + 90 degrees gives 3600 - 900 = 2700.
  EXPECT_EQ(g.points(), (std::vector<Oa12Point>{{100, 50}, {50, 50}, {3600, 2700}, {50, 50}, {3600, 2700}}));
  const Record run{OA12_REC_RUN_BEGIN, {11, 2}}, points{OA12_REC_RUN_POINTS, {50, 50, 3600, 2700}};
  EXPECT_EQ(g.output(), (std::vector<Record>{{OA12_REC_MOVETO, {100, 50}}, run, points, kRunEnd, run, points, kRunEnd,
                                             kFigureEnd, kFiguresEnd, kFill, kStroke}));
}

// After an arc a quadratic starts where the arc ended: a quarter turn of a
// circle of radius 50 from (100, 50) ends at (50, 100).
TEST(CustomGeometry, QuadraticAfterAnArcStartsAtTheArcsEnd) {
  // The last stored entry of the arc is an angle pair, not a position, so the curve's start has to
  // be computed. From (50, 100) over (50, 250) to (200, 100) the control points are (50, 100 + 2/3
  // * 150) = (50, 200) and (200 - 2/3 * 150, 200) = (100, 200).
  Geometry g(Path("w=\"300\" h=\"300\"", Cmd("moveTo", Pt(100, 50)) +
                                             "<a:arcTo wR=\"50\" hR=\"50\" stAng=\"0\" swAng=\"5400000\"/>" +
                                             Cmd("quadBezTo", Pt(50, 250) + Pt(200, 100))));
  ASSERT_EQ(g.status, 0);
  const std::vector<Record> out = g.output();
  // Records 0 to 3 are the moveTo and the arc's run, so the quadratic's run begins at index 4. The
  // size is asserted because indexing past the end would be undefined.
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[4], (Record{OA12_REC_RUN_BEGIN, {9, 3}}));
  EXPECT_EQ(out[5], (Record{OA12_REC_RUN_POINTS, {50, 200, 100, 200, 200, 100}}));
}

// A missing attribute means painted, and so does an unknown fill value such as "bogus". Only
// "none" turns the fill off here, while "0" and "false" both turn off the stroke. A lone moveTo
// opens no figure, so kFigureEnd is absent.
TEST(CustomGeometry, PaintFollowsFillAndStroke) {
  const struct {
    const char *attributes;
    std::vector<Record> tail;
  } cases[] = {
      {"fill=\"none\" stroke=\"0\"", {kFiguresEnd}},
      {"fill=\"none\" stroke=\"false\"", {kFiguresEnd}},
      {"fill=\"darken\" stroke=\"true\"", {kFiguresEnd, kFill, kStroke}},
      {"fill=\"bogus\"", {kFiguresEnd, kFill, kStroke}},
      {"fill=\"none\"", {kFiguresEnd, kStroke}},
  };
  for (const auto &c : cases) {
    Geometry g(Path(c.attributes, Cmd("moveTo", Pt(0, 0))));
    ASSERT_EQ(g.status, 0);
    std::vector<Record> out = g.output();
    out.erase(out.begin());  // the moveTo
    EXPECT_EQ(out, c.tail) << c.attributes;
  }
}

TEST(CustomGeometry, LongRunsGoOutInRecordsOf128Points) {
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += Cmd("lnTo", Pt(i, i));
  Geometry g(Path("w=\"300\" h=\"300\"", Cmd("moveTo", Pt(0, 0)) + lines));
  ASSERT_EQ(g.status, 0);
  std::vector<uint32_t> numbers, sizes;
  for (const Record &r : g.output()) {
    numbers.push_back(r.number);
    sizes.push_back(static_cast<uint32_t>(r.words.size()));
  }
  // Written as plain numbers, this pins the values of the record constants too: 791 moveTo, 775
  // run begin, 787 points, 776 run end, 818 figure end, 779 figures end, 781 paint.
  EXPECT_EQ(numbers, (std::vector<uint32_t>{791, 775, 787, 787, 787, 776, 818, 779, 781, 781}));
  EXPECT_EQ(sizes[1], 2u);
  // The run announces its full length of 300 up front, although the points follow in pieces of
  // 128, 128 and 44. At two words a point that gives the sizes 256, 256 and 88 below.
  EXPECT_EQ(g.output()[1].words[1], 300);
  EXPECT_EQ((std::vector<uint32_t>(sizes.begin() + 2, sizes.begin() + 5)), (std::vector<uint32_t>{256, 256, 88}));
}

// A wrong number of points, or an arc without its sweep, marks the path invalid but leaves the
// parse status at 0. An empty lnTo is the exception: it is tolerated, while an lnTo with two
// points is not.
TEST(CustomGeometry, PointCountsDecideValidity) {
  const struct {
    std::string commands;
    uint16_t valid;
  } cases[] = {
      {"<a:arcTo wR=\"1\" hR=\"1\" stAng=\"0\"/>", 0},
      {Cmd("moveTo", Pt(0, 0) + Pt(1, 1)), 0},
      {Cmd("quadBezTo", Pt(0, 0)), 0},
      {Cmd("cubicBezTo", Pt(0, 0) + Pt(1, 1)), 0},
      {Cmd("moveTo", Pt(0, 0)) + "<a:lnTo/>" + "<a:close/>", 1},
      {Cmd("lnTo", Pt(0, 0) + Pt(1, 1)), 0},
  };
  for (const auto &c : cases) {
    Geometry g(Path("", c.commands));
    ASSERT_EQ(g.status, 0) << c.commands;
    EXPECT_EQ(g.path().valid, c.valid) << c.commands;
  }
  Geometry lnTo(Path("", Cmd("moveTo", Pt(0, 0)) + "<a:lnTo/>"));
  // The empty lnTo adds no point, so the moveTo's is the only one stored.
  EXPECT_EQ(lnTo.path().points.count, 1u);
}

// A negative coordinate space has no mapping onto the box: the path is not drawn.
TEST(CustomGeometry, NegativeSpaceIsRejected) {
  for (const char *attributes : {"w=\"-100\" h=\"100\"", "w=\"100\" h=\"-1\""}) {
    Geometry g(Path(attributes, Cmd("moveTo", Pt(0, 0)) + Cmd("lnTo", Pt(1, 1))));
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.path().valid, 0) << attributes;
    // Asked for with the header included, so an invalid path is shown to emit nothing at all, not
    // even its opening record.
    EXPECT_TRUE(g.output(0, true).empty());
  }
}

// The header maps the path's space onto the box in twips. Without w and h
// the points are in the box's own units (EMU), so the space is the box's
// extent in EMU; pairs beyond 16 bits are halved together.
TEST(CustomGeometry, HeaderMapsTheSpaceOntoTheBox) {
  // Each ratio packs the box size in the high 16 bits and the space in the low 16. Halving goes on
  // until both fit a signed 16-bit value: 1440 over 100000 becomes 720 over 50000, still too
  // large, then 360 over 25000. Likewise 1440 over 914400 takes five halvings to reach 45 over
  // 28575.
  const struct {
    const char *attributes;
    uint32_t twips;
    int32_t W, H;
    uint32_t hRatio, vRatio;
  } cases[] = {
      {"w=\"100\" h=\"50\"", 0, 100, 50, (1440u << 16) | 100, (720u << 16) | 50},
      {"w=\"100000\" h=\"50\"", 0, 100000, 50, (360u << 16) | 25000, (720u << 16) | 50},
      {"", 0, 914400, 457200, (45u << 16) | 28575, (45u << 16) | 28575},
      {"", 1, 914400, 457200, (28575u << 16) | 28575, (28575u << 16) | 28575},
  };
  for (const auto &c : cases) {
    Geometry g(Path(c.attributes, Cmd("moveTo", Pt(0, 0))));
    // The flag acts at output time, so it is set after the parse. With it the stored numbers pass
    // through undivided: the offset stays 635 by 1270 instead of 1 by 2.
    g.shape.twipsFlag = c.twips;
    const std::vector<Record> out = g.output(0, true);
    ASSERT_FALSE(out.empty());
    const std::vector<int32_t> &h = out[0].words;
    ASSERT_EQ(h.size(), 16u);
    EXPECT_EQ(out[0].number, OA12_REC_PATH_BEGIN);
    EXPECT_EQ(h[0], 24);
    EXPECT_EQ(h[3], c.W) << c.attributes;
    EXPECT_EQ(h[4], c.H) << c.attributes;
    EXPECT_EQ(h[5], 1);
    EXPECT_EQ(h[6], 60);
    EXPECT_EQ(h[9], c.twips ? 635 : 1);
    EXPECT_EQ(h[10], c.twips ? 1270 : 2);
    EXPECT_EQ(static_cast<uint32_t>(h[11]), c.hRatio) << c.attributes;
    EXPECT_EQ(static_cast<uint32_t>(h[12]), c.vRatio) << c.attributes;
  }
}

// Coordinates and arc values may name a guide of the geometry or a built-in.
TEST(CustomGeometry, NamedCoordinatesTakeTheGuidesValues) {
  // With w = 914400, x1 is 914400 * 25000 / 100000 = 228600 and r is 228600 - 100 = 228500. The
  // guide r shares its name with the built-in right edge, so this also shows that the geometry's
  // own guides win.
  Geometry g("<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 25000\"/></a:avLst>"
             "<a:gdLst><a:gd name=\"x1\" fmla=\"*/ w adj 100000\"/><a:gd name=\"r\" fmla=\"+- x1 0 100\"/></a:gdLst>"
             "<a:pathLst><a:path>" +
             Cmd("moveTo", "<a:pt x=\"x1\" y=\"hd2\"/>") + "<a:arcTo wR=\"r\" hR=\"ss\" stAng=\"cd4\" swAng=\"0\"/>" +
             Cmd("lnTo", "<a:pt x=\"nothing\" y=\"b\"/>") + "</a:path></a:pathLst></a:custGeom>");
  ASSERT_EQ(g.status, 0);
  EXPECT_EQ(g.path().valid, 1);
  // hd2 is half the height, 228600, and ss the shorter side, 457200. Start cd4 with sweep 0 puts
  // both angles at 2700. The unknown name "nothing" reads as 0 and does not invalidate the path.
  EXPECT_EQ(g.points(), (std::vector<Oa12Point>{{228600, 228600}, {228500, 457200}, {2700, 2700}, {0, 457200}}));
}

// Guides that each use the previous one twice are evaluated once each, not
// once per use.
TEST(CustomGeometry, GuideChainsEvaluateOnce) {
  // Each guide is (previous + previous) / 2, so the value stays 1 down the chain. Evaluating per
  // use would double the work at each of the 80 steps, about 2^80 evaluations, and the test would
  // not finish.
  std::string guides = "<a:gd name=\"g0\" fmla=\"val 1\"/>";
  for (int i = 1; i <= 80; ++i) {
    guides += "<a:gd name=\"g" + std::to_string(i) + "\" fmla=\"+/ g" + std::to_string(i - 1) + " g" +
              std::to_string(i - 1) + " 2\"/>";
  }
  Geometry g("<a:custGeom><a:gdLst>" + guides + "</a:gdLst><a:pathLst><a:path>" +
             Cmd("moveTo", "<a:pt x=\"g80\" y=\"0\"/>") + "</a:path></a:pathLst></a:custGeom>");
  ASSERT_EQ(g.status, 0);
  EXPECT_EQ(g.points()[0].x, 1);
}

// It is the pathLst element that makes the shape custom, even when it is empty. A custGeom with
// guides alone leaves the kind at 0.
TEST(CustomGeometry, KindNeedsAPathList) {
  Geometry none("<a:custGeom><a:avLst/></a:custGeom>");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.shape.shapeKind, 0u);
  Geometry empty("<a:custGeom><a:pathLst/></a:custGeom>");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.shape.shapeKind, OA12_KIND_CUSTOM);
  EXPECT_EQ(empty.shape.pathList.count, 0u);
}

// A geometry, path list, path or command inside another of its sort stops the parse with status 9,
// unlike a wrong point count, which spoils just the one path.
TEST(CustomGeometry, NestingIsMalformed) {
  for (const char *inner : {"<a:pathLst><a:path><a:path/></a:path></a:pathLst>",
                            "<a:pathLst><a:pathLst/></a:pathLst>",
                            "<a:pathLst><a:path><a:moveTo><a:lnTo/></a:moveTo></a:path></a:pathLst>",
                            "<a:custGeom/>"}) {
    Geometry g(std::string("<a:custGeom>") + inner + "</a:custGeom>");
    EXPECT_EQ(g.status, 9) << inner;
  }
}

// Only the shape's first geometry counts.
TEST(CustomGeometry, APresetShapeKeepsItsKind) {
  // The preset comes first and sets kind 143. The custom geometry after it is passed over without
  // an error and adds no path.
  Geometry g("<a:prstGeom prst=\"rect\"/>" + Path("", Cmd("moveTo", Pt(0, 0))));
  ASSERT_EQ(g.status, 0);
  EXPECT_EQ(g.shape.shapeKind, 143u);
  EXPECT_EQ(g.shape.pathList.count, 0u);
}

TEST(PointList, GrowsByTenAndStaysAhead) {
  Oa12PointList list{};
  for (uint32_t i = 0; i < 25; ++i) {
    ASSERT_EQ(Oa12AddPoint(&list), 0);
    // Capacity must exceed the count, not just match it: at 10 points it already has to be 20, and
    // at 20 it has to be 30.
    EXPECT_GT(list.capacity, list.count);
    EXPECT_EQ(list.capacity % 10, 0u);
  }
  EXPECT_EQ(list.capacity, 30u);
  // Destroying also resets the fields, so the list can be used or destroyed again without touching
  // the freed block.
  Oa12DestroyPointList(&list);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.capacity, 0u);
  EXPECT_EQ(list.handle, 0u);
}

}  // namespace

namespace {

// Running out of memory anywhere in a geometry ends the parse with -102 and
// leaves lists that output and teardown can still walk.
TEST(CustomGeometry, EveryFailedAllocationIsReportedAndSafe) {
  std::string lines;
  for (int i = 0; i < 25; ++i) lines += Cmd("lnTo", Pt(i, i));
  // The first path stores 26 points, so its list has to grow more than once, and the second path
  // makes the path list take another entry. Failures can therefore hit first allocations as well
  // as later growth.
  const std::string body = "<a:spPr>" + Path("", Cmd("moveTo", Pt(0, 0)) + lines + "<a:close/>") +
                           Path("", Cmd("moveTo", Pt(1, 1))) + "</a:spPr>";
  const uint64_t live = SYSNativeTestLiveBlocks();
  bool succeeded = false;
  // Round n makes the nth allocation fail. Once the parse needs fewer than n allocations it
  // succeeds, and the loop ends with each earlier failure point tried.
  for (uint32_t n = 1; !succeeded && n < 400; ++n) {
    {
      DrawingMLDoc doc(body);
      ASSERT_TRUE(doc.enter(kOa12TagSpPr));
      Oa12Shape shape{};
      // Armed after the document is set up and disarmed right after the parse, so the count covers
      // the parser's allocations and the checks below run with working memory.
      SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, n);
      const int16_t status = Oa12ParseSPPR(doc.reader(), &shape, doc.context());
      SYSNativeTestFailNth(0, 0);
      EXPECT_TRUE(status == 0 || status == -102) << n << ": " << status;
      succeeded = status == 0;
      auto *paths = static_cast<Oa12Path *>(shape.pathList.items);
      // The list pointer is tested as well as the count, since the failed allocation may have been
      // the one for the list itself.
      for (uint32_t i = 0; paths != nullptr && i < shape.pathList.count; ++i) {
        Oa12OutputPath(&shape, &paths[i], &doc.context()->hostTable);
      }
      Oa12DestroyShape(&shape);
    }
    // Checked after the inner scope, when shape and document are both gone. A count above the
    // starting one means that failure n leaked a block.
    EXPECT_EQ(SYSNativeTestLiveBlocks(), live) << n;
  }
  // Without this, a parse that still failed at the limit of 400 would look like a pass.
  EXPECT_TRUE(succeeded);
}

// Output that runs out of memory for its run list still ends the path.
TEST(CustomGeometry, OutputWithoutMemoryStillEndsThePath) {
  Geometry g(Path("w=\"10\" h=\"10\"", Cmd("moveTo", Pt(0, 0)) + Cmd("lnTo", Pt(1, 1))));
  ASSERT_EQ(g.status, 0);
  g.doc.host().clear();
  // From here on all allocations fail, not just one. The output function is called directly, which
  // keeps the header record, and the failure is switched off before the results are collected.
  SYSNativeTestFailFrom(SYS_NATIVE_FAIL_ANY, 1);
  Oa12OutputPath(&g.shape, &g.path(), &g.doc.context()->hostTable);
  SYSNativeTestFailNth(0, 0);
  std::vector<uint32_t> numbers;
  for (const HostCall &c : g.doc.host().callsOf(HOST_SLOT(HostPutDrawingRecord))) numbers.push_back(c.arg(0));
  // The header (778), moveTo, figures end and both paints still go out. The run records are
  // missing, and with them the figure end 818, so the host sees a complete path without its line.
  EXPECT_EQ(numbers, (std::vector<uint32_t>{778, 791, 779, 781, 781}));
}

}  // namespace
