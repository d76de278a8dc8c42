#include "engine/domain2d.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "engine/domain_driver.h"
#include "engine/geometry.h"
#include "engine/integration.h"
#include "engine/model_check.h"
#include "resources/string_ids.h"
#include "store/scoped_block.h"
#include "engine/seams.h"
#include "engine/section_props.h"
#include "engine/strain_region.h"
#include "engine/workers.h"

namespace ek {
namespace {

constexpr int32_t kSweepEdges = 6;
constexpr int32_t kSamplesPerEdge = 50;
constexpr int32_t kSweepSamples = kSweepEdges * kSamplesPerEdge;
constexpr int32_t kRefineSteps = 50;  // 51 evaluations
constexpr int32_t kNewtonEvaluations = 100;
constexpr int32_t kRowBytes = static_cast<int32_t>(sizeof(DomainPoint));

// A point of a domain is accepted when the N of its plane lies within this
// fraction of the N range from its target.
constexpr double kTargetTolerance = 1e-6;

// A corner of the region replaces an extreme of the sweep when its N is more
// extreme by more than this fraction of the N range.
constexpr double kCornerMargin = 1e-9;

// Halvings of the angle between a curvature that reaches a level and one that
// does not.
constexpr int32_t kLevelProbes = 6;

// Golden-section steps that close in on an extreme of N between the points of
// the scan (the interval shrinks by 0.618 each).
constexpr int32_t kPolishSteps = 40;

// Room beside the samples of a sweep for the sharpened extremes and corners.
constexpr int32_t kExtraSamples = 4;

// Evaluations of the Newton steps before the ends of the edge are tried for
// a change of sign.
constexpr int32_t kStepsBeforeEnds = 12;

DomainPoint PointOf(const SectionResultant& r) { return {r.n, r.mx, r.my, r.eps0, r.kx, r.k}; }

// The region of one angle as a TurnedRegionCache keeps it: the two lists
// when neither holds more than kCachedPairs pairs (a region with longer
// lists is found again at every level), the ranges and the corners.
constexpr int32_t kCachedPairs = 32;
struct CachedRegion {
  int32_t stored;  // 1 when the entry holds its angle's region
  int32_t lowerCount;
  int32_t upperCount;
  int32_t turned;  // 1 when it holds the cosines and sines of its angle
  double cosine, sine, cosineBack, sineBack;  // of θ and of −θ
  double ranges[6];  // kmin, kmax, e0min, e0max, eTop, eBot of the region
  StrainLimit lower[kCachedPairs];
  StrainLimit upper[kCachedPairs];
};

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
  // region was made for) and derives the ranges. On an error, box gets the
  // message that the region routines show for it (0 for none), unshown.
  int32_t Find(const SectionModel& model, int32_t& box) {
    list = {0, 0, lower_.As<StrainLimit>(), upper_.As<StrainLimit>()};
    box = 0;
    int32_t error = 0;
    // The domain curves gather the limits with CollectStrainLimits (a test
    // may hold them against a reference of its own through the seam).
    seam::DomainStrainLimits(&CollectStrainLimits)(model, list, error);
    if (error != 0) return error;
    box = CurvatureRangeMessage(list, kmin, kmax);
    if (box == 0) box = AxialStrainRangeMessage(list, e0min, e0max, kmin, kmax);
    if (box != 0) return 1;
    double pivot = 0.0;
    BoundaryPlaneAtCurvature(list, eTop, kmax, pivot, kRegionLowSide);
    BoundaryPlaneAtCurvature(list, eBot, kmin, pivot, kRegionLowSide);
    return 0;
  }

  // The same without a message: false when the region has no admissible
  // planes.
  bool OpenQuietly(const SectionModel& model) {
    int32_t box = 0;
    return Find(model, box) == 0;
  }

  // Calls corner(eps0, k) for every corner of the region: where two bounds of
  // the least eps0 (or of the greatest) meet, and the ends of its extreme
  // curvatures. A plane whose fibres reach two bounds at once is a kink of
  // the boundary (the uniform plane of a fully compressed section is one),
  // where the least or the greatest N may lie between the samples.
  template <typename Corner>
  void ForEachCorner(Corner corner) const {
    double eps0 = 0.0, pivot = 0.0;
    for (const int32_t side : {kRegionLowSide, kRegionHighSide}) {
      const StrainLimit* pairs = side == kRegionLowSide ? list.lower : list.upper;
      const int32_t count = side == kRegionLowSide ? list.lowerCount : list.upperCount;
      for (int32_t i = 0; i + 1 < count; ++i) {
        if (pairs[i + 1].y == pairs[i].y) continue;
        const double k = (pairs[i + 1].bound - pairs[i].bound) / (pairs[i + 1].y - pairs[i].y);
        if (!(kmin <= k && k <= kmax)) continue;
        BoundaryPlaneAtCurvature(list, eps0, k, pivot, side);
        corner(eps0, k);
      }
      for (const double k : {kmin, kmax}) {
        BoundaryPlaneAtCurvature(list, eps0, k, pivot, side);
        corner(eps0, k);
      }
    }
  }

  // Keeps the region as opened into the entry, when its lists fit.
  void Keep(CachedRegion& entry) const {
    if (list.lowerCount > kCachedPairs || list.upperCount > kCachedPairs) return;
    entry.lowerCount = list.lowerCount;
    entry.upperCount = list.upperCount;
    std::memcpy(entry.lower, list.lower, static_cast<size_t>(list.lowerCount) * sizeof(StrainLimit));
    std::memcpy(entry.upper, list.upper, static_cast<size_t>(list.upperCount) * sizeof(StrainLimit));
    for (int32_t i = 0; i < 6; ++i) entry.ranges[i] = this->*kRanges[i];
    entry.stored = 1;
  }

  // The region of the entry, as Open found it for the same section.
  void Restore(const CachedRegion& entry) {
    list = {entry.lowerCount, entry.upperCount, lower_.As<StrainLimit>(), upper_.As<StrainLimit>()};
    std::memcpy(list.lower, entry.lower, static_cast<size_t>(entry.lowerCount) * sizeof(StrainLimit));
    std::memcpy(list.upper, entry.upper, static_cast<size_t>(entry.upperCount) * sizeof(StrainLimit));
    for (int32_t i = 0; i < 6; ++i) this->*kRanges[i] = entry.ranges[i];
  }

  StrainLimitList list;
  double kmin = 0.0, kmax = 0.0, e0min = 0.0, e0max = 0.0, eTop = 0.0, eBot = 0.0;

 private:
  // The ranges and corners in the order a cache entry keeps them.
  static constexpr double Region::* kRanges[6] = {&Region::kmin,  &Region::kmax, &Region::e0min,
                                                  &Region::e0max, &Region::eTop, &Region::eBot};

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
// the ordinate of the fibre that fixes it.
SectionResultant EdgePointAtStrain(const SectionModel& model, double* matrices, const Region& region, double eps0,
                                   int32_t side, double& pivot) {
  double k = 0.0;
  BoundaryPlaneAtStrain(region.list, eps0, k, pivot, side);
  SectionResultant r;
  IntegrateSection(model, r, matrices, eps0, k);
  return r;
}

// One end of a stretch of an edge with its N.
struct EdgeEnd {
  double eps0;
  double n;
};

// Newton's method on eps0 along one side of the region, within [lo, hi],
// towards the axial force target from the start eps0; out is the last point
// evaluated, and the result is true when its N lies within the tolerance of
// the target. The step is that of the plane turning about the fibre at the
// pivot, dN/deps0 = ∂N/∂eps0 − ∂N/∂k / pivot. Once two points on either side
// of the target are known (given as bracket, or found on the way), the
// iterate stays between them: a step that would leave them, or that does not
// halve the miss, is replaced by the middle of the pair, so that the method
// cannot cycle. Without such a pair, when the steps stall at an end or have
// not converged after a few evaluations, the two ends are evaluated to find
// one; no pair then means the target is not on this stretch. When slope is
// given it gets dN/deps0 along the edge at out.
bool SolveOnEdge(const SectionModel& model, double* matrices, const Region& region, int32_t side, double lo,
                 double hi, const EdgeEnd* bracket, double start, double target, double tolerance, DomainPoint& out,
                 double* slope = nullptr) {
  auto along = [slope](const SectionResultant& r, double pivot) {
    if (slope != nullptr) *slope = r.dn - r.dny / pivot;
  };
  double below = 0.0, above = 0.0;  // eps0 of points with N under and over the target
  bool haveBelow = false, haveAbove = false;
  auto note = [&](double eps0, double miss) {
    if (miss > 0.0) {
      below = eps0;
      haveBelow = true;
    } else {
      above = eps0;
      haveAbove = true;
    }
  };
  if (bracket != nullptr) {
    note(bracket[0].eps0, target - bracket[0].n);
    note(bracket[1].eps0, target - bracket[1].n);
  }
  bool endsTried = bracket != nullptr;
  double eps0 = start < lo ? lo : (start > hi ? hi : start);
  double previousEps0 = 0.0, previousN = 0.0, previousMiss = 0.0;
  double pivot = 0.0;
  for (int32_t k = 1; k <= kNewtonEvaluations; ++k) {
    const SectionResultant r = EdgePointAtStrain(model, matrices, region, eps0, side, pivot);
    out = PointOf(r);
    const double miss = target - r.n;
    if (std::fabs(miss) <= tolerance) {
      along(r, pivot);
      return true;
    }
    note(eps0, miss);
    const double d = pivot * r.dn - r.dny;
    double step = 0.0;
    if (d != 0.0) {
      step = miss * pivot / d;
    } else if (k > 1 && r.n != previousN) {
      step = (eps0 - previousEps0) * miss / (r.n - previousN);
    } else {
      step = (region.e0max - region.e0min) / 10000.0;
    }
    double next = eps0 + step;
    if (haveBelow && haveAbove) {
      const double a = below < above ? below : above, b = below < above ? above : below;
      const bool slow = k > 1 && std::fabs(miss) > 0.5 * std::fabs(previousMiss);
      if (!(next > a && next < b) || slow) next = 0.5 * (a + b);
    } else {
      next = next < lo ? lo : (next > hi ? hi : next);
      if ((next == eps0 || k >= kStepsBeforeEnds) && !endsTried) {
        endsTried = true;
        for (const double end : {lo, hi}) {
          const SectionResultant e = EdgePointAtStrain(model, matrices, region, end, side, pivot);
          out = PointOf(e);
          if (std::fabs(target - e.n) <= tolerance) {
            along(e, pivot);
            return true;
          }
          note(end, target - e.n);
        }
        if (!(haveBelow && haveAbove)) return false;
        next = 0.5 * (below + above);
      } else if (next == eps0) {
        return false;
      }
    }
    previousEps0 = eps0;
    previousN = r.n;
    previousMiss = miss;
    eps0 = next;
  }
  return false;
}

// True when segment i → i+1 of a closed curve of count points (the last
// point joining the first) straddles N, its ends included.
bool Straddles(const DomainPoint* points, int32_t count, int32_t i, double n) {
  const DomainPoint& a = points[i];
  const DomainPoint& b = points[i + 1 < count ? i + 1 : 0];
  return (a.n <= n && n <= b.n) || (b.n <= n && n <= a.n);
}

// The segments of a closed curve that straddle N: least the one with the
// least mean of the moment (component 1 Mx, 2 My), greatest the one with the
// greatest, the first on ties; −1 for none.
void CrossingSegments(double n, const DomainPoint* points, int32_t count, int32_t component, int32_t& least,
                      int32_t& greatest) {
  auto moment = [component](const DomainPoint& p) { return component == 1 ? p.mx : p.my; };
  least = greatest = -1;
  double leastMean = 0.0, greatestMean = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    if (!Straddles(points, count, i, n)) continue;
    const DomainPoint& a = points[i];
    const DomainPoint& b = points[i + 1 < count ? i + 1 : 0];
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
}

// The point of segment i → i+1 at N, every field interpolated; o is 0 when
// the two ends have one N.
DomainPoint CrossingOn(const DomainPoint* points, int32_t count, int32_t i, double n) {
  const DomainPoint& a = points[i];
  const DomainPoint& b = points[i + 1 < count ? i + 1 : 0];
  const double o = b.n == a.n ? 0.0 : (n - a.n) / (b.n - a.n);
  return {n, a.mx + (b.mx - a.mx) * o, a.my + (b.my - a.my) * o, a.ez + (b.ez - a.ez) * o,
          a.cx + (b.cx - a.cx) * o, a.cy + (b.cy - a.cy) * o};
}

// A closed walk round the boundary of the region: the side of greatest
// curvature from the least eps0 to the greatest, then the side of least
// curvature back. Each point keeps the side it lies on, so that the stretch
// between two neighbours can be solved exactly.
class Boundary {
 public:
  Boundary(const SectionModel& model, double* matrices, const Region& region, int32_t samples)
      : model_(model),
        matrices_(matrices),
        region_(region),
        capacity_(samples + kExtraSamples),
        pointBlock_(int64_t{capacity_} * kRowBytes),
        sideBlock_(int64_t{capacity_} * static_cast<int64_t>(sizeof(int32_t))) {}

  // Samples along the edges knots[i] → knots[i+1] (i < edges), perEdge of
  // them from the start knot (the end knot is the first sample of the next
  // edge), on the sides given per edge; the knots run along side 2 from the
  // least eps0 to the greatest and back along side 1. Each sample is found
  // on its own, spread over the workers given (only where the integration
  // leaves the group matrices as they are).
  void Sweep(const double* knots, const int32_t* sides, int32_t edges, int32_t perEdge, int32_t workers = 1) {
    DomainPoint* points = pointBlock_.As<DomainPoint>();
    int32_t* side = sideBlock_.As<int32_t>();
    count_ = edges * perEdge < capacity_ ? edges * perEdge : capacity_;
    auto sample = [&](int32_t at) {
      const int32_t i = at / perEdge, j = at % perEdge;
      const double a = knots[i], step = (knots[i + 1] - knots[i]) / perEdge;
      double pivot = 0.0;
      points[at] = PointOf(EdgePointAtStrain(model_, matrices_, region_, a + j * step, sides[i], pivot));
      side[at] = sides[i];
    };
    constexpr int32_t kSamplesPerTask = 10;
    const int32_t tasks = (count_ + kSamplesPerTask - 1) / kSamplesPerTask;
    ParallelFor(tasks, workers, [&](int32_t, int32_t t) {
      for (int32_t at = t * kSamplesPerTask; at < count_ && at < (t + 1) * kSamplesPerTask; ++at) sample(at);
    });
  }

  // Sharpens the least and the greatest N of the walk: the curvature between
  // the two neighbours of the sample is scanned on the edge of the least eps0
  // (for the least N) or of the greatest (for the greatest N), and the
  // corners of the region are tried; a point with a more extreme N joins the
  // walk in its place along the boundary. nmin and nmax are then the extremes
  // of the walk. The planes of the scan and the corners are integrated each
  // on its own, and the two searches between the scan's points too, spread
  // over the workers given (only where the integration leaves the group
  // matrices as they are); the points are weighed in the order of the scan,
  // so the walk is the same on any number of threads.
  void SharpenExtremes(int32_t workers = 1) {
    DomainPoint* points = pointBlock_.As<DomainPoint>();
    double least = 0.0, greatest = 0.0;
    int32_t imin = 0, imax = 0;
    MinMaxWithIndex(points, count_, least, greatest, imin, imax, kRowBytes);
    if (count_ < 1) return;
    DomainPoint best[2] = {points[imin - 1], points[imax - 1]};
    bool found[2] = {false, false};
    const int32_t index[2] = {imin - 1, imax - 1};
    double step[2] = {0.0, 0.0};
    // A point of the scan or a corner must gain more than rounding over the
    // sweep: on a plateau of N (every fibre on a flat branch of its law) many
    // planes carry one resultant, and the sample keeps its place unless
    // another plane is more extreme by more than the margin.
    const double margin = kCornerMargin * (greatest - least);

    // The planes to try, in the order they are weighed: the scan of each
    // edge, then the corners (at most two on each side beside one at each
    // pair of neighbouring limits).
    struct Plane {
      double eps0, k;
    };
    const int32_t room = 2 * (kRefineSteps + 1) + region_.list.lowerCount + region_.list.upperCount + 4;
    ScopedBlock planeBlock(int64_t{room} * static_cast<int64_t>(sizeof(Plane)));
    auto* planes = planeBlock.As<Plane>();
    int32_t count = 0;
    auto add = [&](double eps0, double k) {
      if (count < room) planes[count++] = {eps0, k};
    };
    for (int32_t e = 0; e < 2; ++e) {
      const int32_t side = e == 0 ? kRegionLowSide : kRegionHighSide;
      const int32_t v = index[e];
      const DomainPoint& before = points[v == 0 ? count_ - 1 : v - 1];
      const DomainPoint& after = points[v == count_ - 1 ? 0 : v + 1];
      const double k0 = before.cy, s = (after.cy - before.cy) / kRefineSteps;
      step[e] = std::fabs(s);
      for (int32_t j = 0; j <= kRefineSteps; ++j) {
        const double k = k0 + j * s;
        double eps0 = 0.0, pivot = 0.0;
        BoundaryPlaneAtCurvature(region_.list, eps0, k, pivot, side);
        add(eps0, k);
      }
    }
    region_.ForEachCorner(add);
    ScopedBlock triedBlock(int64_t{count > 0 ? count : 1} * kRowBytes);
    auto* tried = triedBlock.As<DomainPoint>();
    constexpr int32_t kPlanesPerTask = 8;
    const int32_t tasks = (count + kPlanesPerTask - 1) / kPlanesPerTask;
    ParallelFor(tasks, workers, [&](int32_t, int32_t t) {
      for (int32_t i = t * kPlanesPerTask; i < count && i < (t + 1) * kPlanesPerTask; ++i) {
        SectionResultant r;
        IntegrateSection(model_, r, matrices_, planes[i].eps0, planes[i].k);
        tried[i] = PointOf(r);
      }
    });
    for (int32_t i = 0; i < count; ++i) Weigh(tried[i], best, found, margin);

    // Last, the extreme between the scan's points: a golden-section search
    // over the curvature one step of the scan either side of the best point,
    // on the same edge (a law's kink, where a bar leaves its yield strain,
    // can fall between them). The two searches are independent.
    DomainPoint polished[2];
    bool searched[2] = {false, false};
    ParallelFor(2, workers > 1 ? 2 : 1, [&](int32_t, int32_t e) {
      const int32_t side = e == 0 ? kRegionLowSide : kRegionHighSide;
      const double sign = e == 0 ? 1.0 : -1.0;  // minimise sign·N
      double a = std::fmax(region_.kmin, best[e].cy - step[e]), b = std::fmin(region_.kmax, best[e].cy + step[e]);
      if (!(b > a)) return;
      auto valueAt = [&](double k, DomainPoint& point) {
        double eps0 = 0.0, pivot = 0.0;
        BoundaryPlaneAtCurvature(region_.list, eps0, k, pivot, side);
        SectionResultant r;
        IntegrateSection(model_, r, matrices_, eps0, k);
        point = PointOf(r);
        return sign * r.n;
      };
      constexpr double kGolden = 0.6180339887498949;
      DomainPoint pc, pd;
      double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
      double fc = valueAt(c, pc), fd = valueAt(d, pd);
      for (int32_t it = 0; it < kPolishSteps; ++it) {
        if (fc <= fd) {
          b = d;
          d = c;
          fd = fc;
          pd = pc;
          c = b - kGolden * (b - a);
          fc = valueAt(c, pc);
        } else {
          a = c;
          c = d;
          fc = fd;
          pc = pd;
          d = a + kGolden * (b - a);
          fd = valueAt(d, pd);
        }
      }
      polished[e] = fc <= fd ? pc : pd;
      searched[e] = true;
    });
    for (int32_t e = 0; e < 2; ++e) {
      const double sign = e == 0 ? 1.0 : -1.0;
      if (searched[e] && sign * polished[e].n < sign * best[e].n - margin) {
        best[e] = polished[e];
        found[e] = true;
      }
    }
    for (int32_t e = 0; e < 2; ++e) {
      if (found[e]) Insert(best[e]);
    }
    MinMaxStrided(points, nmin, nmax, count_, kRowBytes);
  }

  // The exact point at the target N on the stretch of the boundary between
  // point i and the next (through the end of the side when the two lie on
  // different sides), from the start eps0; false when no stretch holds it
  // or the iteration did not converge.
  bool SolveOnSegment(int32_t i, double start, double target, double tolerance, DomainPoint& out) const {
    const DomainPoint* points = pointBlock_.As<DomainPoint>();
    const int32_t* side = sideBlock_.As<int32_t>();
    const int32_t j = i + 1 < count_ ? i + 1 : 0;
    struct Stretch {
      int32_t side;
      EdgeEnd ends[2];
    } stretches[2];
    int32_t n = 0;
    if (side[i] == side[j]) {
      stretches[n++] = {side[i], {{points[i].ez, points[i].n}, {points[j].ez, points[j].n}}};
    } else {
      // Through the end of the side of point i: the greatest eps0 after side
      // 2, the least after side 1.
      const double end = side[i] == kRegionHighSide ? region_.e0max : region_.e0min;
      double pivot = 0.0;
      const SectionResultant r = EdgePointAtStrain(model_, matrices_, region_, end, side[i], pivot);
      stretches[n++] = {side[i], {{points[i].ez, points[i].n}, {end, r.n}}};
      stretches[n++] = {side[j], {{end, r.n}, {points[j].ez, points[j].n}}};
    }
    for (int32_t s = 0; s < n; ++s) {
      const Stretch& t = stretches[s];
      const double na = t.ends[0].n - target, nb = t.ends[1].n - target;
      if (na * nb > 0.0) continue;
      const double lo = std::fmin(t.ends[0].eps0, t.ends[1].eps0), hi = std::fmax(t.ends[0].eps0, t.ends[1].eps0);
      double from = start;
      if (!(lo <= from && from <= hi)) {
        from = na == nb ? lo : t.ends[0].eps0 + (t.ends[1].eps0 - t.ends[0].eps0) * na / (na - nb);
      }
      return SolveOnEdge(model_, matrices_, region_, t.side, lo, hi, t.ends, from, target, tolerance, out);
    }
    return false;
  }

  // Takes given points of the boundary (count at most the room the walk
  // was made for), each integrated again on the side it lies on.
  void Adopt(const DomainPoint* given, int32_t count) {
    DomainPoint* points = pointBlock_.As<DomainPoint>();
    int32_t* side = sideBlock_.As<int32_t>();
    count_ = count < capacity_ ? count : capacity_;
    for (int32_t i = 0; i < count_; ++i) {
      side[i] = SideOf(given[i]);
      double pivot = 0.0;
      points[i] = PointOf(EdgePointAtStrain(model_, matrices_, region_, given[i].ez, side[i], pivot));
    }
  }

  int32_t Count() const { return count_; }
  const DomainPoint* Points() const { return pointBlock_.As<DomainPoint>(); }

  double nmin = 0.0, nmax = 0.0;

 private:
  // A point tried for the extremes replaces the least (best[0]) or the
  // greatest (best[1]) when it is beyond it by more than the margin.
  static void Weigh(const DomainPoint& p, DomainPoint* best, bool* found, double margin) {
    if (p.n < best[0].n - margin) {
      best[0] = p;
      found[0] = true;
    }
    if (p.n > best[1].n + margin) {
      best[1] = p;
      found[1] = true;
    }
  }

  // The side whose edge plane at the point's eps0 is the point's plane, and
  // the point's place along the walk (0 to 1 along side 2, 1 to 2 back along
  // side 1).
  int32_t SideOf(const DomainPoint& p) const {
    double top = 0.0, bottom = 0.0, pivot = 0.0;
    BoundaryPlaneAtStrain(region_.list, p.ez, top, pivot, kRegionHighSide);
    BoundaryPlaneAtStrain(region_.list, p.ez, bottom, pivot, kRegionLowSide);
    return std::fabs(p.cy - top) <= std::fabs(p.cy - bottom) ? kRegionHighSide : kRegionLowSide;
  }
  double Place(const DomainPoint& p, int32_t side) const {
    const double span = region_.e0max - region_.e0min;
    return side == kRegionHighSide ? (p.ez - region_.e0min) / span : 1.0 + (region_.e0max - p.ez) / span;
  }
  void Insert(const DomainPoint& p) {
    if (count_ >= capacity_) return;
    DomainPoint* points = pointBlock_.As<DomainPoint>();
    int32_t* side = sideBlock_.As<int32_t>();
    const int32_t s = SideOf(p);
    const double place = Place(p, s);
    int32_t at = count_;
    for (int32_t i = 0; i < count_; ++i) {
      if (Place(points[i], side[i]) > place) {
        at = i;
        break;
      }
    }
    for (int32_t i = count_; i > at; --i) {
      points[i] = points[i - 1];
      side[i] = side[i - 1];
    }
    points[at] = p;
    side[at] = s;
    ++count_;
  }

  const SectionModel& model_;
  double* matrices_;
  const Region& region_;
  int32_t capacity_;
  int32_t count_ = 0;
  ScopedBlock pointBlock_;
  ScopedBlock sideBlock_;
};

// The crossing of the closed curve with the level of the greatest My, all
// fields interpolated (t = 1 when the two ends have one N); the segment is
// −1 when none straddles the level. With rising set, only the segments along
// which N rises count.
int32_t GreatestCrossing(const DomainPoint* points, int32_t count, double level, DomainPoint& out,
                         bool rising = false) {
  double best = -1e100;
  int32_t segment = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (!Straddles(points, count, i, level)) continue;
    const DomainPoint& a = points[i];
    const DomainPoint& b = points[i + 1 < count ? i + 1 : 0];
    if (rising && !(b.n > a.n)) continue;
    const double t = b.n == a.n ? 1.0 : (level - a.n) / (b.n - a.n);
    const DomainPoint p{level, a.mx + (b.mx - a.mx) * t, a.my + (b.my - a.my) * t, a.ez + (b.ez - a.ez) * t,
                        a.cx + (b.cx - a.cx) * t, a.cy + (b.cy - a.cy) * t};
    if (p.my > best) {
      best = p.my;
      out = p;
      segment = i;
    }
  }
  return segment;
}

// True when the rows close a simple curve in the (Mx, My) plane that runs
// counter-clockwise: an area beyond rounding of the curve's size, and no two
// edges that cross (edges that only touch, an end of the one on the other,
// do not).
bool SimpleCounterClockwise(const DomainPoint* rows, int32_t count) {
  if (count < 3) return false;
  double xlo = rows[0].mx, xhi = xlo, ylo = rows[0].my, yhi = ylo, area = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const DomainPoint& a = rows[i];
    const DomainPoint& b = rows[i + 1 < count ? i + 1 : 0];
    xlo = std::fmin(xlo, a.mx);
    xhi = std::fmax(xhi, a.mx);
    ylo = std::fmin(ylo, a.my);
    yhi = std::fmax(yhi, a.my);
    area += (a.mx - rows[0].mx) * (b.my - rows[0].my) - (b.mx - rows[0].mx) * (a.my - rows[0].my);
  }
  const double size = std::fmax(xhi - xlo, yhi - ylo);
  if (!(area > 1e-9 * size * size)) return false;
  auto side = [](const DomainPoint& a, const DomainPoint& b, const DomainPoint& c) {
    return (b.mx - a.mx) * (c.my - a.my) - (b.my - a.my) * (c.mx - a.mx);
  };
  auto apart = [](double u, double v) { return (u > 0.0 && v < 0.0) || (u < 0.0 && v > 0.0); };
  for (int32_t i = 0; i < count; ++i) {
    const DomainPoint& a = rows[i];
    const DomainPoint& b = rows[i + 1 < count ? i + 1 : 0];
    for (int32_t j = i + 2; j < count; ++j) {
      if (i == 0 && j == count - 1) continue;  // the edges that meet at the first row
      const DomainPoint& c = rows[j];
      const DomainPoint& d = rows[j + 1 < count ? j + 1 : 0];
      if (apart(side(a, b, c), side(a, b, d)) && apart(side(c, d, a), side(c, d, b))) return false;
    }
  }
  return true;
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

// The refusal of an Mx-My curve: the model's, else the N range and the
// level's when not finite (a model within the bound may take them beyond
// it).
int32_t CurveRefusal(const SectionModel& model, double range, double level) {
  const double given[2] = {range, level};
  const int32_t refused = CheckSectionModel(model);
  return refused != 0 ? refused : CheckFinite(given, 2);
}

}  // namespace

void ComputeDomain2D(SectionModel& model, double* groupMatrices, DomainRows& result, int32_t& error, int32_t& box,
                     NoteList* warnings) {
  result = DomainRows();
  box = CheckSectionModel(model);
  error = box != 0 ? 1 : 0;
  if (error != 0) return;
  if (!DomainPointCountInRange(model.settings)) {
    box = kMsgPointCount;
    error = 1;
    return;
  }
  // At the ultimate limit state the integration leaves the group matrices
  // as they are, and the samples, the planes that sharpen the extremes and
  // the rows, each found on its own, are spread over the engine's workers
  // as their work pays for them; under the allowable stresses the
  // integration writes the matrices, and one thread does it all. These are
  // short tasks taken one after another: a thread that starts late or is
  // held up costs at most one of them, so a quarter of the usual work pays
  // for a worker in the rows (a dozen integrations each), and a sixteenth in
  // the samples and the planes (one integration each, eight or ten to a
  // task). The threads are asked for while the region is found.
  const bool spread = model.settings.calcMethod == kMethodSlu;
  const double integration = 4.0 * IntegrationNanoseconds(model);
  const int32_t sweepWorkers = spread ? WorkersForWork(kSweepSamples, 4.0 * integration * kSweepSamples) : 1;
  PrepareEngineThreads(sweepWorkers);
  Region region(model);
  error = region.Find(model, box);
  if (error != 0) return;

  // The boundary: side 2 from the least eps0 to the greatest, split at the
  // top corner and at 0, then side 1 back, split at the bottom corner and 0.
  // Imposed strains or a locked first phase can leave the whole region on
  // one side of eps0 = 0: the split is then at the end of the region nearest
  // to 0, so that every sample is a plane of the region.
  const double zero = region.e0max < 0.0 ? region.e0max : (region.e0min > 0.0 ? region.e0min : 0.0);
  const double knots[kSweepEdges + 1] = {region.e0min,
                                         region.eTop < zero ? region.eTop : zero,
                                         region.eTop < zero ? zero : region.eTop,
                                         region.e0max,
                                         region.eBot >= zero ? region.eBot : zero,
                                         region.eBot >= zero ? zero : region.eBot,
                                         region.e0min};
  const int32_t sides[kSweepEdges] = {kRegionHighSide, kRegionHighSide, kRegionHighSide,
                                      kRegionLowSide,  kRegionLowSide,  kRegionLowSide};
  Boundary boundary(model, groupMatrices, region, kSweepSamples);
  boundary.Sweep(knots, sides, kSweepEdges, kSamplesPerEdge, sweepWorkers);
  boundary.SharpenExtremes(sweepWorkers);

  // The targets run between the extremes as sharpened, so that the first row
  // of each branch is the extreme itself.
  const double nmin = boundary.nmin, nmax = boundary.nmax;
  const DomainPoint* samples = boundary.Points();
  const int32_t count = boundary.Count();
  const int32_t half = model.settings.domainPoints / 2;
  const double range = nmax - nmin, tolerance = kTargetTolerance * range;
  double extent = 0.0;
  for (int32_t i = 0; i < count; ++i) extent = std::fmax(extent, std::fabs(samples[i].my));
  const double margin = kTargetTolerance * extent;
  DomainRows made(2 * half);
  DomainPoint* rows = made.Data();
  ScopedBlock coarseBlock(int64_t{2} * half);
  bool* coarse = coarseBlock.As<bool>();  // rows left at the crossing of the sweep
  auto solveRow = [&](int32_t at) {
    const int32_t branch = at / half, m = at % half + 1;
    const double target = branch == 0 ? nmin + (m - 1) * range / half : nmax - (m - 1) * range / half;
    // Branch 1 takes the point of the boundary at the target N with the
    // greatest moment, branch 2 the one with the least: the point is
    // solved on every stretch of the walk that crosses the target (each on
    // the stretch of the boundary it lies on), and the extreme is kept.
    // The samples are spaced evenly in eps0, not in N: where N changes
    // fast along a side, a stretch between two samples spans much of the
    // N range, and neither the mean of its ends nor its chord tells the
    // moment of its point at the target. The stretch of the greatest (or
    // least) mean of its ends is solved first, and another point replaces
    // its point only when its moment is beyond it by more than the
    // tolerance: where several planes give one point (the apex of a
    // symmetric section) the row keeps the plane of that stretch.
    const double sign = branch == 0 ? 1.0 : -1.0;
    int32_t least = -1, greatest = -1;
    CrossingSegments(target, samples, count, 2, least, greatest);
    const int32_t first = branch == 0 ? greatest : least;
    DomainPoint from{1e100, 0.0, 0.0, 0.0, 0.0, 0.0}, solved{};
    bool crossed = false, found = false;
    auto consider = [&](int32_t i) {
      const DomainPoint crossing = CrossingOn(samples, count, i, target);
      if (!crossed || sign * (crossing.my - from.my) > margin) from = crossing;
      crossed = true;
      DomainPoint last;
      if (boundary.SolveOnSegment(i, crossing.ez, target, tolerance, last) &&
          (!found || sign * (last.my - solved.my) > margin)) {
        solved = last;
        found = true;
      }
    };
    if (first >= 0) {
      consider(first);
      for (int32_t i = 0; i < count; ++i) {
        if (i != first && Straddles(samples, count, i, target)) consider(i);
      }
    }
    DomainPoint& row = rows[at];
    coarse[at] = !found;
    if (found) {
      row = {target, solved.mx, solved.my, solved.ez, 0.0, solved.cy};
    } else {
      // The crossing of the sweep at the target N, named in the run's
      // warnings below so that the approximation is not silent.
      row = from;
      row.n = target;
      row.cx = 0.0;
    }
  };
  // A row solves about a dozen integrations.
  constexpr int32_t kRowsPerTask = 4;
  const int32_t tasks = (2 * half + kRowsPerTask - 1) / kRowsPerTask;
  ParallelFor(tasks, spread ? WorkersForWork(tasks, 12.0 * integration * 2 * half) : 1, [&](int32_t, int32_t t) {
    for (int32_t at = t * kRowsPerTask; at < 2 * half && at < (t + 1) * kRowsPerTask; ++at) solveRow(at);
  });
  if (warnings != nullptr) {
    for (int32_t at = 0; at < 2 * half; ++at) {
      if (coarse[at]) warnings->push_back(NoteOf(kMsgInterpolatedPoint, at + 1));
    }
  }
  result = std::move(made);
}

void DomainCrossingsAtN(double n, const DomainPoint* points, DomainPoint& point1, DomainPoint& point2,
                        int32_t count, int32_t component) {
  point1 = {};
  point2 = {};
  point1.n = point2.n = 1e100;
  int32_t least = -1, greatest = -1;
  CrossingSegments(n, points, count, component, least, greatest);
  if (least >= 0) point1 = CrossingOn(points, count, least, n);
  if (greatest >= 0) point2 = CrossingOn(points, count, greatest, n);
}

void DomainPointAtN(SectionModel& model, const DomainPoint* points, int32_t count, double n, double direction,
                    DomainPoint& out, int32_t& error, int32_t& box) {
  const double given[2] = {n, direction};
  box = CheckSectionModel(model);
  if (box == 0) box = CheckValues(given, 2);
  error = box != 0 ? 1 : 0;
  if (error != 0) return;
  Region region(model);
  error = region.Find(model, box);
  if (error != 0) return;
  double nmin = 0.0, nmax = 0.0;
  MinMaxStrided(points, nmin, nmax, count, kRowBytes);
  const double tolerance = kTargetTolerance * (nmax - nmin);
  int32_t least = -1, greatest = -1;
  CrossingSegments(n, points, count, 2, least, greatest);
  const bool low = direction < 0.0;
  const int32_t segment = low ? least : greatest;
  double matrices[kGroupMatrixReals] = {};
  DomainPoint last;
  bool converged = false;
  if (segment >= 0) {
    // The two rows round the crossing, evaluated again on the sides they lie
    // on, bound the stretch of the boundary that holds the point.
    Boundary stretch(model, matrices, region, 2);
    const DomainPoint ends[2] = {points[segment], points[segment + 1 < count ? segment + 1 : 0]};
    stretch.Adopt(ends, 2);
    const DomainPoint from = CrossingOn(points, count, segment, n);
    converged = stretch.SolveOnSegment(0, from.ez, n, tolerance, last);
  }
  if (!converged) {
    DomainPoint p1, p2;
    DomainCrossingsAtN(n, points, p1, p2, count, 2);
    converged = SolveOnEdge(model, matrices, region, low ? kRegionLowSide : kRegionHighSide, region.e0min,
                            region.e0max, nullptr, low ? p1.ez : p2.ez, n, tolerance, last);
  }
  if (converged) {
    out = {n, last.mx, last.my, last.ez, 0.0, last.cy};
  } else {
    out = last;
    out.cx = 0.0;
    error = 1;
  }
}

void TraceDomainCurve(const SectionModel& model, SectionModel& scratch, double* groupMatrices,
                      const DomainPoint* points2D, DomainPoint* rows, double range, double level, int32_t levelNumber,
                      int32_t pointCount, int32_t angles, const TurnedRegionCache* regions, NoteList& notes,
                      int32_t& error, int32_t& box) {
  box = CurveRefusal(model, range, level);
  error = box != 0 ? 1 : 0;
  if (error != 0 || angles <= 0) return;
  if (regions != nullptr && regions->Angles() != angles) regions = nullptr;
  // The caller's model stays untouched: every angle turns it afresh into
  // the scratch copy of it (only the coordinates and planes of the groups
  // present are written), so that rounding does not build up over the turns.
  // The caller gets the matrices back as they came, also on an error.
  SectionModel& turned = scratch;
  double savedMatrices[kGroupMatrixReals] = {};
  if (groupMatrices != nullptr) std::memcpy(savedMatrices, groupMatrices, sizeof savedMatrices);
  const RestoreOnExit restoreMatrices(groupMatrices, savedMatrices, sizeof savedMatrices);
  auto note = [&](int32_t k) {
    notes.push_back(NoteOf(kMsgInterpolatedAngle, k, levelNumber));
  };

  // Marks per angle: 0 solved, 1 the crossing of the coarse sweep, 2 no
  // plane of this curvature reaches the level.
  enum : int32_t { kSolved = 0, kCoarse = 1, kOutOfReach = 2 };
  ScopedBlock markBlock(int64_t{angles} * static_cast<int64_t>(sizeof(int32_t)));
  int32_t* marks = markBlock.As<int32_t>();
  // Per angle: true when the plane found bends the other way, its curvature
  // pointing against the angle's direction.
  ScopedBlock againstBlock(angles);
  bool* against = againstBlock.As<bool>();
  const int32_t points = pointCount < kMaxDomainPoints ? pointCount : kMaxDomainPoints;
  const int32_t perEdge = points / 4;
  Region region(model);
  const double tolerance = kTargetTolerance * range;
  const bool mta = model.settings.calcMethod == kMethodMta;

  auto turnTo = [&](double theta) {
    TranslateSectionModelInto(model, turned, 0.0, 0.0, theta);
    if (mta && groupMatrices != nullptr) ElasticGroupMatrices(turned, groupMatrices);
  };
  // The point at the level on side 2 of the section turned as it lies, from
  // the start eps0, in the axes of the turned section: Newton's method on
  // the edge; failing that, a coarse closed sweep of the turned section, its
  // extremes sharpened, and the stretch that holds its crossing of the level
  // with the greatest moment, solved on it (or that crossing itself when the
  // solve does not converge: kCoarse). kOutOfReach when no plane of this
  // curvature reaches the level.
  //
  // The planes of the turned section at the level run from one point of the
  // region's edge to another, curvature rising from the one to the other;
  // the angle's point is the end of the greatest curvature, whose moment lies
  // along the angle's direction. Side 2 can hold both ends (a compressed
  // level of a section whose region is narrow at its least eps0): N rises
  // along the side through the angle's point and falls through the other
  // end, which belongs to the opposite side of the curve. A solve that lands
  // there is solved again from own, the start that belongs to the angle (the
  // curve's side of greatest moment, or the row before); when that lands
  // there too, the sweep takes its crossing among those where N rises along
  // its walk, which runs round the region the same way, clockwise in (eps0,
  // curvature).
  auto solveTurned = [&](double start, double own, DomainPoint& point) -> int32_t {
    DomainPoint last;
    double slope = 0.0;
    bool otherEnd = false;
    for (const double from : {start, own}) {
      if (otherEnd && from == start) break;
      if (!SolveOnEdge(turned, groupMatrices, region, kRegionHighSide, region.e0min, region.e0max, nullptr, from,
                       level, tolerance, last, &slope)) {
        break;
      }
      if (!(slope < 0.0)) {
        point = {level, last.mx, last.my, last.ez, 0.0, last.cy};
        return kSolved;
      }
      otherEnd = true;
    }
    if (perEdge <= 0) return kOutOfReach;
    DomainPoint crossing;
    Boundary boundary(turned, groupMatrices, region, 4 * perEdge);
    const double knots[5] = {region.e0min, region.eTop, region.e0max, region.eBot, region.e0min};
    const int32_t sides[4] = {kRegionHighSide, kRegionHighSide, kRegionLowSide, kRegionLowSide};
    boundary.Sweep(knots, sides, 4, perEdge);
    boundary.SharpenExtremes();
    int32_t segment = -1;
    if (otherEnd) segment = GreatestCrossing(boundary.Points(), boundary.Count(), level, crossing, true);
    if (segment < 0) segment = GreatestCrossing(boundary.Points(), boundary.Count(), level, crossing);
    if (segment < 0) return kOutOfReach;
    if (boundary.SolveOnSegment(segment, crossing.ez, level, tolerance, last)) {
      point = {level, last.mx, last.my, last.ez, 0.0, last.cy};
      return kSolved;
    }
    point = {level, crossing.mx, crossing.my, crossing.ez, 0.0, crossing.cy};
    return kCoarse;
  };

  for (int32_t k = 1; k <= angles; ++k) {
    const double theta = (k - 1) * kTwoPi / angles;
    const auto* kept = regions != nullptr ? reinterpret_cast<const CachedRegion*>(regions->Entry(k)) : nullptr;
    if (kept != nullptr && kept->turned == 0) kept = nullptr;  // not filled: found here
    if (kept != nullptr) {
      TranslateSectionModelIntoBy(model, turned, 0.0, 0.0, kept->cosine, kept->sine);
      if (mta && groupMatrices != nullptr) ElasticGroupMatrices(turned, groupMatrices);
    } else {
      turnTo(theta);
    }
    if (kept != nullptr && kept->stored == 1) {
      region.Restore(*kept);
    } else {
      error = region.Find(turned, box);
      if (error != 0) return;
    }

    double start = 0.0, own = 0.0;
    if (k == 1) {
      double nearest = 1e300;
      for (int32_t i = 0; i < pointCount; ++i) {
        const double miss = std::fabs(points2D[i].n - level);
        if (miss < nearest) {
          nearest = miss;
          start = points2D[i].ez;
        }
      }
      // The section as it lies: side 2 is the side of the greatest My of
      // the N-M curve (its first branch), whose crossing of the level is
      // the angle's own start; the point nearest the level may lie on the
      // other branch, which holds the same N.
      DomainPoint least, greatest;
      DomainCrossingsAtN(level, points2D, least, greatest, pointCount, 2);
      own = greatest.n == 1e100 ? start : greatest.ez;
    } else if (k == 2) {
      start = own = rows[0].ez;
    } else {
      start = 2.0 * rows[k - 2].ez - rows[k - 3].ez;
      own = rows[k - 2].ez;
    }
    DomainPoint& row = rows[k - 1];
    marks[k - 1] = solveTurned(start, own, row);
    against[k - 1] = marks[k - 1] != kOutOfReach && row.cy < 0.0;
    if (marks[k - 1] == kOutOfReach) {
      row = {level, 0.0, 0.0, 0.0, 0.0, 0.0};
      continue;
    }
    if (marks[k - 1] == kCoarse) note(k);
    if (kept != nullptr) {
      RotateRowsBy(&row, 1, kept->cosineBack, kept->sineBack);
    } else {
      RotateRows(&row, 1, -theta);
    }
  }

  // The rows must close a curve that runs counter-clockwise round its points
  // without crossing itself. Near the extremes of N, at an angle where no
  // plane of that curvature reaches the level, or where the planes of
  // neighbouring curvatures end in points out of turn, they do not. Then the
  // points on the level are gathered (the rows found, at each of their angles
  // the point of the same curvature on the other side of the section, and
  // those of curvatures between an angle that reaches the level and one that
  // does not, up to where the level is lost), and the rows of the angles
  // without a point of their own, or failing that every row, take the one
  // whose moment along (−sin θ, cos θ) is greatest, which walks round them in
  // turn. Each is a point found on the level, never an interpolated one; a
  // row that takes a point other than its own is named as approximate.
  int32_t found = 0;
  double cx = 0.0, cy = 0.0;
  for (int32_t k = 1; k <= angles; ++k) {
    if (marks[k - 1] == kOutOfReach) continue;
    ++found;
    cx += rows[k - 1].mx;
    cy += rows[k - 1].my;
  }
  if (found == 0) {
    box = kMsgNoConvergenceAtLevel;
    error = 1;
    return;
  }
  cx /= found;
  cy /= found;
  bool inTurn = found == angles;
  double turn = 0.0;
  for (int32_t k = 1; k <= angles && inTurn; ++k) {
    const DomainPoint& a = rows[k - 1];
    const DomainPoint& b = rows[k < angles ? k : 0];
    const double ax = a.mx - cx, ay = a.my - cy, bx = b.mx - cx, by = b.my - cy;
    const double cross = ax * by - ay * bx;
    if (cross < -1e-9 * std::hypot(ax, ay) * std::hypot(bx, by)) inTurn = false;
    turn += std::atan2(cross, ax * bx + ay * by);
  }
  if (inTurn && angles >= 3 && std::fabs(turn - kTwoPi) > 1e-6) inTurn = false;
  // A level that is not convex (a section whose pivot turns with the neutral
  // axis) need not run round the mean of its rows, yet its rows, each the
  // point of its own angle, close a simple counter-clockwise curve: they
  // stand.
  if (!inTurn && found == angles && SimpleCounterClockwise(rows, angles)) inTurn = true;
  if (inTurn) return;

  // Room: the rows, the other side at each, and two points at each probe
  // towards the lost level on either side of every angle found.
  const int64_t room = int64_t{2} * angles + int64_t{4} * kLevelProbes * angles;
  ScopedBlock foundBlock(room * kRowBytes);
  DomainPoint* onLevel = foundBlock.As<DomainPoint>();
  int32_t candidates = 0;
  for (int32_t i = 1; i <= angles; ++i) {
    if (marks[i - 1] != kOutOfReach) onLevel[candidates++] = rows[i - 1];
  }
  // Both points of the section turned by theta, when it reaches the level.
  auto gather = [&](double theta, double start) {
    turnTo(theta);
    if (!region.OpenQuietly(turned)) return false;
    DomainPoint point;
    if (solveTurned(start, start, point) == kOutOfReach) return false;
    RotateRows(&point, 1, -theta);
    onLevel[candidates++] = point;
    DomainPoint last;
    if (SolveOnEdge(turned, groupMatrices, region, kRegionLowSide, region.e0min, region.e0max, nullptr, region.e0min,
                    level, tolerance, last)) {
      DomainPoint other{level, last.mx, last.my, last.ez, 0.0, last.cy};
      RotateRows(&other, 1, -theta);
      onLevel[candidates++] = other;
    }
    return true;
  };
  const double step = kTwoPi / angles;
  for (int32_t i = 1; i <= angles; ++i) {
    if (marks[i - 1] == kOutOfReach) continue;
    const double theta = (i - 1) * step;
    // The other side at the angle itself (the row is already gathered).
    turnTo(theta);
    if (region.OpenQuietly(turned)) {
      DomainPoint last;
      if (SolveOnEdge(turned, groupMatrices, region, kRegionLowSide, region.e0min, region.e0max, nullptr,
                      region.e0min, level, tolerance, last)) {
        DomainPoint other{level, last.mx, last.my, last.ez, 0.0, last.cy};
        RotateRows(&other, 1, -theta);
        onLevel[candidates++] = other;
      }
    }
    // Towards a neighbour that does not reach the level: halving the step,
    // the last curvature that reaches it.
    for (const int32_t towards : {-1, 1}) {
      const int32_t neighbour = (i - 1 + towards + angles) % angles;
      if (marks[neighbour] != kOutOfReach) continue;
      double reached = 0.0, lost = towards * step;
      for (int32_t probe = 0; probe < kLevelProbes; ++probe) {
        const double middle = 0.5 * (reached + lost);
        if (gather(theta + middle, rows[i - 1].ez)) {
          reached = middle;
        } else {
          lost = middle;
        }
      }
    }
  }
  // The point gathered of greatest moment along the direction of angle k.
  // At least one point is gathered (an angle that reaches the level), and
  // the moments of a model the engine's check let through are numbers far
  // within ±1e300, so every point has a position along it; nullptr, were
  // none to have one, is a guard that a checked model does not reach.
  auto greatestAlong = [&](int32_t k) -> const DomainPoint* {
    const double theta = (k - 1) * step;
    const double ux = -std::sin(theta), uy = std::cos(theta);
    double best = -1e300;
    const DomainPoint* from = nullptr;
    for (int32_t i = 0; i < candidates; ++i) {
      const double along = ux * onLevel[i].mx + uy * onLevel[i].my;
      if (along > best) {
        best = along;
        from = &onLevel[i];
      }
    }
    return from;
  };
  // An angle whose section, turned to it, reaches the level with no plane of
  // its own curvature (out of reach, or only bending the other way: near an
  // extreme of N the planes of the level may all bend to one side) has no
  // point of its own; the rows of the other angles are their own points.
  // Where some angles lack a point and the rows of the others, with the
  // gathered point of greatest moment along each lacking angle, close a
  // simple counter-clockwise curve, that is the curve: only the lacking rows
  // take another point. Otherwise every row takes the gathered point of
  // greatest moment along its direction.
  auto lacks = [&](int32_t k) { return marks[k - 1] == kOutOfReach || against[k - 1]; };
  int32_t lacking = 0;
  for (int32_t k = 1; k <= angles; ++k) lacking += lacks(k) ? 1 : 0;
  ScopedBlock tentativeBlock(int64_t{angles} * kRowBytes);
  DomainPoint* tentative = tentativeBlock.As<DomainPoint>();
  std::memcpy(tentative, rows, static_cast<size_t>(angles) * sizeof(DomainPoint));
  bool onlyLacking = lacking > 0 && lacking < angles;
  for (int32_t k = 1; k <= angles && onlyLacking; ++k) {
    if (!lacks(k)) continue;
    const DomainPoint* from = greatestAlong(k);
    if (from == nullptr) {
      onlyLacking = false;
    } else {
      tentative[k - 1] = *from;
    }
  }
  onlyLacking = onlyLacking && SimpleCounterClockwise(tentative, angles);
  for (int32_t k = 1; k <= angles; ++k) {
    if (onlyLacking && !lacks(k)) continue;
    const DomainPoint* from = greatestAlong(k);
    if (from == nullptr) {  // the guard: not reached by a checked model
      box = kMsgNoConvergenceAtLevel;
      error = 1;
      return;
    }
    const bool same = std::memcmp(from, &rows[k - 1], sizeof(DomainPoint)) == 0;
    if (!same && marks[k - 1] != kCoarse) note(k);
    rows[k - 1] = *from;
  }
}

void DomainCurveAtN(NoteList* list, SectionModel& model, double* groupMatrices, const DomainPoint* points2D,
                    DomainPoint* rows, double range, double level, int32_t levelNumber, int32_t pointCount,
                    int32_t angles, int32_t& error, int32_t& box) {
  box = CurveRefusal(model, range, level);
  error = box != 0 ? 1 : 0;
  if (error != 0 || angles <= 0) return;
  // The turns are made in a copy of the model of its own.
  ScopedBlock modelCopy(static_cast<int64_t>(sizeof(SectionModel)));
  auto* scratch = modelCopy.As<SectionModel>();
  std::memcpy(static_cast<void*>(scratch), &model, sizeof(SectionModel));
  NoteList notes;
  TraceDomainCurve(model, *scratch, groupMatrices, points2D, rows, range, level, levelNumber, pointCount, angles,
                   nullptr, notes, error, box);
  if (list != nullptr) list->insert(list->end(), notes.begin(), notes.end());
}

TurnedRegionCache::TurnedRegionCache(int32_t angles) {
  if (angles < 1 || angles > kMaxDomainPoints) return;  // no entries: every angle is found afresh
  angles_ = angles;
  // The entries are written whole by the threads that fill them, where
  // their pages are first touched; the marks say which are.
  entries_ = static_cast<std::byte*>(block_.Unset(angles * static_cast<int32_t>(sizeof(CachedRegion))));
  filled_ = ScopedBlock(angles);
  marks_ = filled_.As<std::byte>();
}

TurnedRegionCache::~TurnedRegionCache() = default;

std::byte* TurnedRegionCache::Slot(int32_t k) const {
  if (block_.Handle() == 0 || k < 1 || k > angles_) FatalError("TurnedRegionCache");
  return entries_ + static_cast<ptrdiff_t>(k - 1) * static_cast<ptrdiff_t>(sizeof(CachedRegion));
}

std::byte* TurnedRegionCache::Entry(int32_t k) const {
  std::byte* slot = Slot(k);
  return marks_[k - 1] != std::byte{0} ? slot : nullptr;
}

void TurnedRegionCache::Fill(const SectionModel& model, SectionModel& scratch, int32_t first, int32_t last) {
  if (block_.Handle() == 0) return;
  Region region(model);
  for (int32_t k = first < 1 ? 1 : first; k <= last && k <= angles_; ++k) {
    auto* entry = new (Slot(k)) CachedRegion{};
    const double theta = (k - 1) * kTwoPi / angles_;
    entry->cosine = std::cos(theta);
    entry->sine = std::sin(theta);
    entry->cosineBack = std::cos(-theta);
    entry->sineBack = std::sin(-theta);
    entry->turned = 1;
    TranslateSectionModelIntoBy(model, scratch, 0.0, 0.0, entry->cosine, entry->sine);
    int32_t box = 0;
    if (region.Find(scratch, box) == 0) region.Keep(*entry);
    marks_[k - 1] = std::byte{1};
  }
}

}  // namespace ek
