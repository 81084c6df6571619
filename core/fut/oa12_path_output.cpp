// One path of a custom geometry as drawing records: a header that maps the
// path's coordinate space onto the shape's box, then runs of points.
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "fut_numbers.h"
#include "oa12_context.h"
#include "oa12_context_access.h"
#include "oa12_path.h"

namespace {

using Host = Oa12TableHost;

// (box << 16) | space, halving both while either is beyond 16 bits.
uint32_t Ratio(int64_t space, int64_t box) {
  if (space > 32767 || box > 32767) {
    while (space > 32767 || box > 32767) {
      space /= 2;
      box /= 2;
    }
    if (space == 0) space = 1;
    if (box == 0) box = 1;
  }
  return (static_cast<uint32_t>(box) << 16) | (static_cast<uint32_t>(space) & 0xFFFFu);
}

int32_t Round(double v) {
  return std::isfinite(v) ? futClampToInt32(static_cast<int64_t>(std::llround(std::fmax(std::fmin(v, 4e18), -4e18))))
                          : 0;
}

// Where an arc that starts at `from` ends: the arc runs on the ellipse of
// radii (wR, hR) from the start angle by the sweep, both taken as the angles
// seen from the ellipse's centre. The arc's two points hold the radii and the
// angles turned into tenths of a degree in the host's sense of rotation.
Oa12Point ArcEnd(Oa12Point from, Oa12Point radii, Oa12Point angles) {
  const double kTenth = 3.14159265358979323846 / 1800.0;
  const double start = (3600 - angles.x) * kTenth, end = (3600 - angles.y) * kTenth;
  auto onEllipse = [&](double angle, double *x, double *y) {
    const double t = std::atan2(radii.x * std::sin(angle), radii.y * std::cos(angle));
    *x = radii.x * std::cos(t);
    *y = radii.y * std::sin(t);
  };
  double sx, sy, ex, ey;
  onEllipse(start, &sx, &sy);
  onEllipse(end, &ex, &ey);
  return {Round(from.x + ex - sx), Round(from.y + ey - sy)};
}

class Walk {
 public:
  Walk(const Host &host, const Oa12Path &path) : host_(host), path_(path) {}
  ~Walk() { Oa12DestroyPointList(&run_); }

  // False when the run list ran out of memory: the walk stops there.
  bool command(const Oa12PathCommand &c) {
    const Oa12Point *p = path_.points.points + source_;
    switch (c.kind) {
      case OA12_PATH_MOVETO:
        if (pending_ != 0) endFigure();
        host_.put(OA12_REC_MOVETO, sizeof(Oa12Point), p);
        current_ = figureStart_ = p[0];
        source_ += 1;
        pending_ = 0;
        return true;
      case OA12_PATH_LNTO:
        if (c.pointCount == 0) {
          if (pending_ != OA12_RUN_LINES) flush();
          pending_ = OA12_RUN_LINES;
          return true;
        }
        return segment(OA12_RUN_LINES, {p[0]}, p[0], 1);
      case OA12_PATH_CUBICBEZTO:
        return segment(OA12_RUN_CUBICS, {p[0], p[1], p[2]}, p[2], 3);
      case OA12_PATH_QUADBEZTO: {
        // The exact cubic of a quadratic: its control points lie two thirds
        // of the way from each end towards the quadratic's control point.
        const Oa12Point q = p[0], e = p[1], s = current_;
        const Oa12Point c1{Round(s.x + 2.0 * (q.x - static_cast<double>(s.x)) / 3.0),
                           Round(s.y + 2.0 * (q.y - static_cast<double>(s.y)) / 3.0)};
        const Oa12Point c2{Round(e.x + 2.0 * (q.x - static_cast<double>(e.x)) / 3.0),
                           Round(e.y + 2.0 * (q.y - static_cast<double>(e.y)) / 3.0)};
        return segment(OA12_RUN_CUBICS, {c1, c2, e}, e, 2);
      }
      case OA12_PATH_ARCTO:
        flush();  // every arc is a run of its own
        return segment(OA12_RUN_ARC, {p[0], p[1]}, ArcEnd(current_, p[0], p[1]), 2);
      case OA12_PATH_CLOSE:
        if (pending_ != 0 && run_.count != 0) {
          flush();
          host_.put(OA12_REC_CLOSE);
        }
        current_ = figureStart_;
        pending_ = 0;
        return true;
      default:
        return true;
    }
  }

  void finish() {
    if (pending_ != 0) endFigure();
  }

 private:
  bool segment(uint32_t kind, std::initializer_list<Oa12Point> points, Oa12Point end, uint32_t consumed) {
    if (pending_ != kind) flush();
    pending_ = kind;
    for (const Oa12Point &point : points) {
      if (Oa12AddPoint(&run_) != 0) return false;
      run_.points[run_.count - 1] = point;
    }
    source_ += consumed;
    current_ = end;
    return true;
  }

  void flush() {
    if (pending_ != 0 && run_.count != 0) Oa12OutputPathPoints(pending_, &run_, host_.table);
    Oa12DestroyPointList(&run_);
  }

  void endFigure() {
    if (run_.count == 0) return;
    flush();
    host_.put(OA12_REC_FIGURE_END);
  }

  const Host &host_;
  const Oa12Path &path_;
  Oa12PointList run_{};
  uint32_t pending_ = 0;
  uint32_t source_ = 0;
  Oa12Point current_{}, figureStart_{};
};

}  // namespace

extern "C" void Oa12OutputPathPoints(uint32_t runKind, Oa12PointList *points, HostFunctionTable *table) {
  if (points == nullptr || table == nullptr) return;
  const Host host(table);
  const uint32_t count = points->points != nullptr ? points->count : 0;
  const uint32_t head[2] = {runKind, count};
  host.put(OA12_REC_RUN_BEGIN, sizeof head, head);
  for (uint32_t i = 0; i < count; i += OA12_RUN_MAX_POINTS) {
    const uint32_t n = count - i < OA12_RUN_MAX_POINTS ? count - i : OA12_RUN_MAX_POINTS;
    host.put(OA12_REC_RUN_POINTS, n * static_cast<uint32_t>(sizeof(Oa12Point)), points->points + i);
  }
  host.put(OA12_REC_RUN_END);
}

extern "C" void Oa12OutputPath(Oa12Shape *shape, Oa12Path *path, HostFunctionTable *table) {
  if (shape == nullptr || path == nullptr || table == nullptr || !path->valid) return;
  // The parser's checks hold only while nothing changed the lists since.
  if (path->w < 0 || path->h < 0 || (path->points.count != 0 && path->points.points == nullptr)) return;
  const Host host(table);
  const Oa12Xfrm &x = shape->xfrm;
  const int32_t left = oa12ShapeTwips(*shape, x.offX), top = oa12ShapeTwips(*shape, x.offY);
  const int32_t width = oa12ShapeTwips(*shape, x.extCx), height = oa12ShapeTwips(*shape, x.extCy);
  // Without a coordinate space of its own the path is in the units the box
  // is held in: EMU, or the child coordinates of the shape's group.
  const int32_t W = path->w != 0 ? path->w : futClampToInt32(x.extCx);
  const int32_t H = path->h != 0 ? path->h : futClampToInt32(x.extCy);

  Oa12PathHeader header{};
  header.headerSize = 24;
  header.spaceWidth = W;
  header.spaceHeight = H;
  header.one = 1;
  header.sixty = 60;
  header.boxLeft = left;
  header.boxTop = top;
  header.horizontalRatio = Ratio(W, width < 0 ? 0 : width);
  header.verticalRatio = Ratio(H, height < 0 ? 0 : height);
  host.put(OA12_REC_PATH_BEGIN, sizeof header, &header);

  {
    Walk walk(host, *path);
    const auto *commands = static_cast<const Oa12PathCommand *>(path->commands.items);
    bool going = true;
    for (uint32_t i = 0; going && commands != nullptr && i < path->commands.count; ++i) going = walk.command(commands[i]);
    if (going) walk.finish();
  }

  host.put(OA12_REC_FIGURES_END);
  const uint32_t fill = OA12_PAINT_FILL, stroke = OA12_PAINT_STROKE;
  if (path->fillMode != OA12_PATHFILL_NONE) host.put(OA12_REC_PAINT, sizeof fill, &fill);
  if (path->stroke != 0) host.put(OA12_REC_PAINT, sizeof stroke, &stroke);
}
