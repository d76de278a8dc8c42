#include "engine/domain2d.h"

#include <cmath>
#include <cstring>

#include "engine/geometry.h"
#include "engine/integration.h"
#include "engine/scoped_block.h"
#include "engine/section_props.h"
#include "engine/strain_region.h"
#include "store/box.h"
#include "store/document_settings.h"

namespace ek {
namespace {

constexpr int32_t kMsgNoConvergenceAtLevel = 14276;  // "Assenza di convergenza 3 (azione assiale oltre i limiti)"
constexpr int32_t kMsgInterpolatedAngle = 14277;     // "Attenzione: il punto [§I] del dominio [§I] ..."
constexpr int32_t kMsgInterpolatedPoint = 14282;     // "Attenzione: il punto [§I] del dominio N-M ..."
constexpr int32_t kMsgPointCount = 14286;            // "Numero punti calcolo dominio oltre i limiti"

constexpr int32_t kSweepEdges = 6;
constexpr int32_t kSamplesPerEdge = 50;
constexpr int32_t kSweepSamples = kSweepEdges * kSamplesPerEdge;
constexpr int32_t kRefineSteps = 50;  // 51 evaluations
constexpr int32_t kNewtonEvaluations = 100;
constexpr int32_t kRowBytes = static_cast<int32_t>(sizeof(DomainPoint));
constexpr double kTwoPi = 6.283185307179586;

DomainPoint PointOf(const SectionResultant& r) { return {r.n, r.mx, r.my, r.eps0, r.kx, r.k}; }

// The admissible strain region of the model as it lies: its two fibre lists
// (room for the model's element count, freed with the object), its ranges of
// curvature and of eps0 and the abscissae of its two corners.
class Region {
 public:
  explicit Region(const SectionModel& model)
      : capacity_(Capacity(model)),
        lower_(int64_t{capacity_} * static_cast<int64_t>(sizeof(StrainLimit))),
        upper_(int64_t{capacity_} * static_cast<int64_t>(sizeof(StrainLimit))) {}

  // Collects the limits of the model (which must have the element count the
  // region was made for) and derives the ranges; the region routines show
  // their message on an error.
  int32_t Open(const SectionModel& model) {
    list = {0, 0, lower_.As<StrainLimit>(), upper_.As<StrainLimit>()};
    int32_t error = 0;
    CollectStrainLimits(model, list, error);
    if (error != 0) return error;
    CurvatureRange(list, kmin, kmax, error);
    if (error != 0) return error;
    AxialStrainRange(list, e0min, e0max, kmin, kmax, error);
    if (error != 0) return error;
    double pivot = 0.0;
    BoundaryPlaneAtCurvature(list, eTop, kmax, pivot, kRegionLowSide);
    BoundaryPlaneAtCurvature(list, eBot, kmin, pivot, kRegionLowSide);
    return 0;
  }

  StrainLimitList list;
  double kmin = 0.0, kmax = 0.0, e0min = 0.0, e0max = 0.0, eTop = 0.0, eBot = 0.0;

 private:
  static int32_t Capacity(const SectionModel& model) {
    int32_t n = 0;
    CountElements(model, n);
    return n;
  }
  int32_t capacity_;
  ScopedBlock lower_;
  ScopedBlock upper_;
};

// The edge plane of the region at eps0 on the side, integrated; pivot gets
// the ordinate of the fibre that fixes the plane.
SectionResultant EdgePointAtStrain(const SectionModel& model, double* matrices, const Region& region, double eps0,
                                   int32_t side, double& pivot) {
  double k = 0.0;
  BoundaryPlaneAtStrain(region.list, eps0, k, pivot, side);
  SectionResultant r;
  IntegrateSection(model, r, matrices, eps0, k);
  return r;
}

// Samples along the edges knots[i] → knots[i+1] (i < edges), perEdge samples
// each from the start knot (the end knot is the first sample of the next
// edge), on the sides given per edge.
void SweepEdges(const SectionModel& model, double* matrices, const Region& region, const double* knots,
                const int32_t* sides, int32_t edges, int32_t perEdge, DomainPoint* out) {
  for (int32_t i = 0; i < edges; ++i) {
    const double a = knots[i], step = (knots[i + 1] - knots[i]) / perEdge;
    for (int32_t j = 0; j < perEdge; ++j) {
      double pivot = 0.0;
      out[i * perEdge + j] = PointOf(EdgePointAtStrain(model, matrices, region, a + j * step, sides[i], pivot));
    }
  }
}

// Sharpens the samples of the least and of the greatest N of a closed sweep:
// the curvature between the two neighbours is scanned on the edge of the
// least eps0 (for the least N) or of the greatest (for the greatest N), and a
// point with a more extreme N replaces the sample. nmin and nmax are the
// extremes as the sweep found them.
void RefineExtremes(const SectionModel& model, double* matrices, const Region& region, DomainPoint* samples,
                    int32_t count, double& nmin, double& nmax) {
  int32_t imin = 0, imax = 0;
  MinMaxWithIndex(samples, count, nmin, nmax, imin, imax, kRowBytes);
  if (count < 1) return;
  const struct {
    int32_t index;
    int32_t side;
  } extremes[2] = {{imin, kRegionLowSide}, {imax, kRegionHighSide}};
  for (const auto& e : extremes) {
    const int32_t v = e.index - 1;  // 0-based
    const DomainPoint& before = samples[v == 0 ? count - 1 : v - 1];
    const DomainPoint& after = samples[v == count - 1 ? 0 : v + 1];
    const double k0 = before.cy, s = (after.cy - before.cy) / kRefineSteps;
    for (int32_t j = 0; j <= kRefineSteps; ++j) {
      const double k = k0 + j * s;
      double eps0 = 0.0, pivot = 0.0;
      BoundaryPlaneAtCurvature(region.list, eps0, k, pivot, e.side);
      SectionResultant r;
      IntegrateSection(model, r, matrices, eps0, k);
      const bool better = e.side == kRegionLowSide ? r.n < samples[v].n : r.n > samples[v].n;
      if (better) samples[v] = PointOf(r);
    }
  }
}

// Newton's method on eps0 along one side of the region towards the axial
// force target, from the start eps0. out is the last point evaluated;
// returns true when it converged within 100 evaluations.
bool NewtonOnEdge(const SectionModel& model, double* matrices, const Region& region, int32_t side, double start,
                  double target, double tolerance, DomainPoint& out) {
  double eps0 = start, step = 0.0, previousEps0 = 0.0, previousN = 0.0;
  double pivot = 0.0;
  for (int32_t k = 1; k <= kNewtonEvaluations; ++k) {
    eps0 += step;
    if (eps0 < region.e0min) eps0 = region.e0min;
    if (eps0 > region.e0max) eps0 = region.e0max;
    const SectionResultant r = EdgePointAtStrain(model, matrices, region, eps0, side, pivot);
    out = PointOf(r);
    const double miss = target - r.n;
    const double scale = std::fabs(target) + std::fabs(r.n);
    if (std::fabs(miss) < tolerance || (scale > 0.0 && std::fabs(miss) / scale < 0.0005)) return true;
    // Along the edge the plane turns about the fibre at the pivot, so that
    // dN/deps0 = ∂N/∂eps0 − ∂N/∂k / pivot.
    const double d = pivot * r.dn - r.dny;
    if (d != 0.0) {
      step = miss * pivot / d;
    } else if (k > 1 && r.n != previousN) {
      step = (eps0 - previousEps0) * miss / (r.n - previousN);
    } else {
      step = (region.e0max - region.e0min) / 10000.0;
    }
    previousEps0 = eps0;
    previousN = r.n;
  }
  return false;
}

// The crossing of the closed curve with the level of the greatest My, all
// fields interpolated; false when no segment straddles the level.
bool GreatestCrossing(const DomainPoint* points, int32_t count, double level, DomainPoint& out) {
  double best = -1e100;
  bool found = false;
  for (int32_t i = 0; i < count; ++i) {
    const DomainPoint& a = points[i];
    const DomainPoint& b = points[i + 1 < count ? i + 1 : 0];
    if (!((a.n <= level && level <= b.n) || (b.n <= level && level <= a.n))) continue;
    const double t = b.n == a.n ? 1.0 : (level - a.n) / (b.n - a.n);
    const DomainPoint p{level, a.mx + (b.mx - a.mx) * t, a.my + (b.my - a.my) * t, a.ez + (b.ez - a.ez) * t,
                        a.cx + (b.cx - a.cx) * t, a.cy + (b.cy - a.cy) * t};
    if (p.my > best) {
      best = p.my;
      out = p;
      found = true;
    }
  }
  return found;
}

// Puts the bytes of a saved block back when it goes out of scope (nothing
// for a null target).
class RestoreOnExit {
 public:
  RestoreOnExit(void* target, const void* saved, size_t bytes) : target_(target), saved_(saved), bytes_(bytes) {}
  ~RestoreOnExit() {
    if (target_ != nullptr) std::memcpy(target_, saved_, bytes_);
  }
  RestoreOnExit(const RestoreOnExit&) = delete;
  RestoreOnExit& operator=(const RestoreOnExit&) = delete;

 private:
  void* target_;
  const void* saved_;
  size_t bytes_;
};

}  // namespace

void ComputeDomain2D(SectionModel& model, double* groupMatrices, int32_t& error, MessageList* warnings) {
  error = 0;
  const int32_t n = DocSettings().words[kWordDomainPoints];
  if (n < kMinDomainPoints || n > kMaxDomainPoints) {
    MsgBox(kMsgPointCount, kBoxError);
    error = 1;
    return;
  }
  Region region(model);
  error = region.Open(model);
  if (error != 0) return;

  // The boundary: side 2 from the least eps0 to the greatest, split at the
  // top corner and at 0, then side 1 back, split at the bottom corner and 0.
  const double knots[kSweepEdges + 1] = {region.e0min,
                                         region.eTop < 0.0 ? region.eTop : 0.0,
                                         region.eTop < 0.0 ? 0.0 : region.eTop,
                                         region.e0max,
                                         region.eBot >= 0.0 ? region.eBot : 0.0,
                                         region.eBot >= 0.0 ? 0.0 : region.eBot,
                                         region.e0min};
  const int32_t sides[kSweepEdges] = {kRegionHighSide, kRegionHighSide, kRegionHighSide,
                                      kRegionLowSide,  kRegionLowSide,  kRegionLowSide};
  ScopedBlock sampleBlock(int64_t{kSweepSamples} * kRowBytes);
  DomainPoint* samples = sampleBlock.As<DomainPoint>();
  SweepEdges(model, groupMatrices, region, knots, sides, kSweepEdges, kSamplesPerEdge, samples);
  double nmin = 0.0, nmax = 0.0;
  RefineExtremes(model, groupMatrices, region, samples, kSweepSamples, nmin, nmax);

  const int32_t half = n / 2;
  const double range = nmax - nmin, tolerance = range / 100000.0;
  ScopedBlock rowBlock(int64_t{2} * half * kRowBytes);
  DomainPoint* rows = rowBlock.As<DomainPoint>();
  for (int32_t branch = 0; branch < 2; ++branch) {
    for (int32_t m = 1; m <= half; ++m) {
      const double target = branch == 0 ? nmin + (m - 1) * range / half : nmax - (m - 1) * range / half;
      DomainPoint p1, p2;
      DomainCrossingsAtN(target, samples, p1, p2, kSweepSamples, 2);
      const DomainPoint& from = branch == 0 ? p2 : p1;
      const int32_t side = branch == 0 ? kRegionHighSide : kRegionLowSide;
      DomainPoint& row = rows[branch * half + m - 1];
      DomainPoint last;
      if (NewtonOnEdge(model, groupMatrices, region, side, from.ez, target, tolerance, last)) {
        row = {target, last.mx, last.my, last.ez, 0.0, last.cy};
      } else {
        // The crossing the iteration started from, at the target N; named
        // in the run's warnings so that the approximation is not silent.
        row = from;
        row.n = target;
        row.cx = 0.0;
        if (warnings != nullptr) MsgListAddIdInt(*warnings, kMsgInterpolatedPoint, branch * half + m, kSeverityWarning);
      }
    }
  }
  void* packet = BoxPacketNew(2 * half * kRowBytes, 2 * half, kPkDomain2D, 0);
  std::memcpy(packet, rows, static_cast<size_t>(2 * half) * sizeof(DomainPoint));
}

void DomainCrossingsAtN(double n, const DomainPoint* points, DomainPoint& point1, DomainPoint& point2,
                        int32_t count, int32_t component) {
  point1 = {};
  point2 = {};
  point1.n = point2.n = 1e100;
  auto moment = [component](const DomainPoint& p) { return component == 1 ? p.mx : p.my; };
  int32_t least = -1, greatest = -1;
  double leastMean = 0.0, greatestMean = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const DomainPoint& a = points[i];
    const DomainPoint& b = points[i + 1 < count ? i + 1 : 0];
    if (!((a.n <= n && n <= b.n) || (b.n <= n && n <= a.n))) continue;
    const double mean = 0.5 * (moment(a) + moment(b));
    if (least < 0 || mean < leastMean) {
      least = i;
      leastMean = mean;
    }
    if (greatest < 0 || mean > greatestMean) {
      greatest = i;
      greatestMean = mean;
    }
  }
  auto at = [&](int32_t i, DomainPoint& out) {
    const DomainPoint& a = points[i];
    const DomainPoint& b = points[i + 1 < count ? i + 1 : 0];
    const double o = b.n == a.n ? 0.0 : (n - a.n) / (b.n - a.n);
    out = {n, a.mx + (b.mx - a.mx) * o, a.my + (b.my - a.my) * o, a.ez + (b.ez - a.ez) * o,
           a.cx + (b.cx - a.cx) * o, a.cy + (b.cy - a.cy) * o};
  };
  if (least >= 0) at(least, point1);
  if (greatest >= 0) at(greatest, point2);
}

void DomainPointAtN(SectionModel& model, const DomainPoint* points, int32_t count, double n, double direction,
                    DomainPoint& out, int32_t& error) {
  error = 0;
  Region region(model);
  error = region.Open(model);
  if (error != 0) return;
  double nmin = 0.0, nmax = 0.0;
  MinMaxStrided(points, nmin, nmax, count, kRowBytes);
  const double tolerance = (nmax - nmin) / 100000.0;
  DomainPoint p1, p2;
  DomainCrossingsAtN(n, points, p1, p2, count, 2);
  const bool low = direction < 0.0;
  double matrices[kGroupMatrixReals] = {};
  DomainPoint last;
  if (NewtonOnEdge(model, matrices, region, low ? kRegionLowSide : kRegionHighSide, low ? p1.ez : p2.ez, n,
                   tolerance, last)) {
    out = {n, last.mx, last.my, last.ez, 0.0, last.cy};
  } else {
    out = last;
    out.cx = 0.0;
    error = 1;
  }
}

void DomainCurveAtN(MessageList* list, SectionModel& model, double* groupMatrices, const DomainPoint* points2D,
                    DomainPoint* rows, double range, double level, int32_t levelNumber, int32_t pointCount,
                    int32_t angles, int32_t& error) {
  error = 0;
  if (angles <= 0) return;
  // Every angle starts from a block copy of the untouched model, so that
  // rounding does not build up over the turns; the caller gets the model and
  // the matrices back as they came, also on an error.
  ScopedBlock modelCopy(static_cast<int64_t>(sizeof(SectionModel)));
  SectionModel& original = *modelCopy.As<SectionModel>();
  std::memcpy(static_cast<void*>(&original), &model, sizeof(SectionModel));
  const RestoreOnExit restoreModel(&model, &original, sizeof(SectionModel));
  double savedMatrices[kGroupMatrixReals] = {};
  if (groupMatrices != nullptr) std::memcpy(savedMatrices, groupMatrices, sizeof savedMatrices);
  const RestoreOnExit restoreMatrices(groupMatrices, savedMatrices, sizeof savedMatrices);

  ScopedBlock markBlock(int64_t{angles} * static_cast<int64_t>(sizeof(int32_t)));
  int32_t* marks = markBlock.As<int32_t>();
  const int32_t points = pointCount < kMaxDomainPoints ? pointCount : kMaxDomainPoints;
  const int32_t perEdge = points / 4;
  ScopedBlock fallbackBlock(int64_t{4} * (perEdge > 0 ? perEdge : 1) * kRowBytes);
  DomainPoint* fallback = fallbackBlock.As<DomainPoint>();
  Region region(model);
  const double tolerance = range / 100000.0;
  const bool mta = DocSettings().calcMethod == kMethodMta;

  for (int32_t k = 1; k <= angles; ++k) {
    const double theta = (k - 1) * kTwoPi / angles;
    std::memcpy(static_cast<void*>(&model), &original, sizeof(SectionModel));
    TranslateSectionModel(model, 0.0, 0.0, theta);
    if (mta && groupMatrices != nullptr) ElasticGroupMatrices(model, groupMatrices);
    error = region.Open(model);
    if (error != 0) return;

    double start = 0.0;
    if (k == 1) {
      double nearest = 1e300;
      for (int32_t i = 0; i < pointCount; ++i) {
        const double miss = std::fabs(points2D[i].n - level);
        if (miss < nearest) {
          nearest = miss;
          start = points2D[i].ez;
        }
      }
    } else if (k == 2) {
      start = rows[0].ez;
    } else {
      start = 2.0 * rows[k - 2].ez - rows[k - 3].ez;
    }
    DomainPoint& row = rows[k - 1];
    DomainPoint last;
    if (NewtonOnEdge(model, groupMatrices, region, kRegionHighSide, start, level, tolerance, last)) {
      row = {level, last.mx, last.my, last.ez, 0.0, last.cy};
    } else {
      // A coarse closed sweep of the turned section, its extremes sharpened,
      // and the crossing of the level with the greatest moment.
      bool found = false;
      DomainPoint crossing;
      if (perEdge > 0) {
        const double knots[5] = {region.e0min, region.eTop, region.e0max, region.eBot, region.e0min};
        const int32_t sides[4] = {kRegionHighSide, kRegionHighSide, kRegionLowSide, kRegionLowSide};
        SweepEdges(model, groupMatrices, region, knots, sides, 4, perEdge, fallback);
        double nmin = 0.0, nmax = 0.0;
        RefineExtremes(model, groupMatrices, region, fallback, 4 * perEdge, nmin, nmax);
        found = GreatestCrossing(fallback, 4 * perEdge, level, crossing);
      }
      if (!found) {
        MsgBox(kMsgNoConvergenceAtLevel, kBoxError);
        error = 1;
        return;
      }
      row = {level, crossing.mx, crossing.my, crossing.ez, 0.0, crossing.cy};
      if (list != nullptr) MsgListAddIdInt2(*list, kMsgInterpolatedAngle, k, levelNumber, kSeverityWarning);
      marks[k - 1] = 1;
    }
    RotateRows(&row, 1, -theta);
  }

  // Each interpolated row takes the line between its nearest converged
  // neighbours, counted cyclically round the turn.
  for (int32_t k = 1; k <= angles; ++k) {
    if (marks[k - 1] == 0) continue;
    int32_t p = 0, q = 0;
    for (int32_t s = 1; s < angles; ++s) {
      const int32_t i = (k - 1 - s + angles) % angles + 1;
      if (marks[i - 1] == 0) {
        p = i;
        break;
      }
    }
    if (p == 0) break;  // no converged row: the fallback values stay
    for (int32_t s = 1; s < angles; ++s) {
      const int32_t i = (k - 1 + s) % angles + 1;
      if (marks[i - 1] == 0) {
        q = i;
        break;
      }
    }
    const int32_t pp = p > k ? p - angles : p, qq = q < k ? q + angles : q;
    const double f = pp == qq ? 0.0 : static_cast<double>(k - pp) / (qq - pp);
    const DomainPoint& a = rows[p - 1];
    const DomainPoint& b = rows[q - 1];
    DomainPoint& r = rows[k - 1];
    r.mx = a.mx + (b.mx - a.mx) * f;
    r.my = a.my + (b.my - a.my) * f;
    r.ez = a.ez + (b.ez - a.ez) * f;
    r.cx = a.cx + (b.cx - a.cx) * f;
    r.cy = a.cy + (b.cy - a.cy) * f;
  }
}

void IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double& t, double& u, int32_t& flag) {
  const double m = (y2 - y1) * (x4 - x3) - (x2 - x1) * (y4 - y3);
  if (m == 0.0) {
    flag = 0;
    return;
  }
  t = ((y4 - y3) * (x1 - x3) - (x4 - x3) * (y1 - y3)) / m;
  u = ((y2 - y1) * (x1 - x3) - (x2 - x1) * (y1 - y3)) / m;
  flag = 1;
}

}  // namespace ek
