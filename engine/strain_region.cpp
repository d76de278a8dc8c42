#include "engine/strain_region.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "resources/string_ids.h"

namespace ek {
namespace {

constexpr double kNone = 1e100;
constexpr double kSameOrdinate = 1e-12;  // of the ordinates' size
constexpr double kAbsent = 1e99;
// Fibres within this fraction of the section's greatest ordinate from an end
// of their group count as at that end (a thousand times the merging margin).
constexpr double kEndMargin = 1e-9;

bool IsAbsent(const StrainLimit& p, int32_t kind) {
  return kind == kLowerLimits ? p.bound < -kAbsent : p.bound > kAbsent;
}

void Append(StrainLimitList& list, double y, double lower, double upper) {
  list.lower[list.lowerCount++] = {y, lower};
  list.upper[list.upperCount++] = {y, upper};
}

// The imposed strain of a group at a fibre.
double Imposed(const StrainPlane& p, double x, double y) { return p.ez + p.cx * x + p.cy * y; }

// The least and greatest ordinate of the fibres of groups 1-5, and the
// greatest size of an ordinate over every fibre of the section.
struct OrdinateExtent {
  double low[5];
  double high[5];
  double scale = 0.0;
};

// The ordinate of fibre i of a group: of a row, or of a bar of the model.
template <typename Row>
double OrdinateOf(const Row* rows, int32_t i) {
  return rows[i].y;
}
double OrdinateOf(const BarSet* bars, int32_t i) { return bars->y[i]; }

template <typename Rows>
void Extremes(const Rows* rows, int32_t count, double& low, double& high, double& scale) {
  // A count of 0, or ordinates that are not numbers, leave the ends open.
  // Four running extremes side by side, so that the comparisons do not
  // wait on each other; the least and greatest do not depend on the order.
  constexpr double kOpen = std::numeric_limits<double>::infinity();
  double lo[4] = {kOpen, kOpen, kOpen, kOpen}, hi[4] = {-kOpen, -kOpen, -kOpen, -kOpen};
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    for (int32_t j = 0; j < 4; ++j) {
      const double y = OrdinateOf(rows, i + j);
      lo[j] = y < lo[j] ? y : lo[j];
      hi[j] = y > hi[j] ? y : hi[j];
    }
  }
  for (; i < count; ++i) {
    const double y = OrdinateOf(rows, i);
    lo[0] = y < lo[0] ? y : lo[0];
    hi[0] = y > hi[0] ? y : hi[0];
  }
  low = std::min({lo[0], lo[1], lo[2], lo[3]});
  high = std::max({hi[0], hi[1], hi[2], hi[3]});
  if (count > 0) scale = std::max({scale, std::fabs(low), std::fabs(high)});
}

OrdinateExtent ExtentOf(const SectionModel& model) {
  OrdinateExtent e;
  for (int32_t g = 1; g <= 5; ++g) {
    const int32_t count = ModelCount(model, g);
    if (g <= 3) {
      Extremes(model.polygon[g - 1], count, e.low[g - 1], e.high[g - 1], e.scale);
    } else {
      Extremes(&model.bars[g - 4], count, e.low[g - 1], e.high[g - 1], e.scale);
    }
  }
  double low = 0.0, high = 0.0;
  Extremes(model.tendons, model.tendonCount, low, high, e.scale);
  return e;
}

void CollectFibres(const SectionModel& model, StrainLimitList& list) {
  const OrdinateExtent extent = ExtentOf(model);
  for (int32_t g = 1; g <= 5; ++g) {
    const int32_t count = ModelCount(model, g);
    double lo = 0.0, hi = 0.0;
    if (count == 0 || !GroupStrainRange(model, g, lo, hi)) continue;
    const StrainPlane& plane = model.planes[g - 1];
    // Without an imposed curvature every fibre of the group has the same two
    // bounds, and one strictly between the group's least and greatest
    // ordinate lies on the straight line between the group's two outermost
    // pairs, so it is never a corner of an envelope: only the fibres near
    // either end are gathered. The margin keeps every pair that the merging
    // of ordinates equal to rounding could join with an outermost one.
    const bool uniform = plane.cx == 0.0 && plane.cy == 0.0 && count > 2;
    const double near = kEndMargin * extent.scale;
    const double low = extent.low[g - 1] + near, high = extent.high[g - 1] - near;
    // point(i) is fibre i of the group.
    auto gather = [&](auto point) {
      for (int32_t i = 0; i < count; ++i) {
        const Vertex p = point(i);
        const double x = p.x, y = p.y;
        if (uniform && y > low && y < high) continue;
        const double o = Imposed(plane, x, y);
        Append(list, y, lo - o, hi - o);
      }
    };
    if (g <= 3) {
      const Vertex* vertices = model.polygon[g - 1];
      gather([vertices](int32_t i) { return vertices[i]; });
    } else {
      const BarSet& bars = model.bars[g - 4];
      gather([&bars](int32_t i) { return Vertex{bars.x[i], bars.y[i]}; });
    }
  }
}

// The compression pivot of a concrete group at the ultimate limit state: two
// lower pairs at r·H from either edge, where the strain may not pass εc2.
void AddPivotPairs(const SectionModel& model, int32_t group, StrainLimitList& list) {
  const int32_t count = model.vertexCount[group - 1];
  if (count == 0) return;
  const ConcreteDesignValues& c = model.concrete[group - 2];
  if (c.epsCu == 0.0) return;
  const double r = (c.epsCu - c.epsPivot) / c.epsCu;
  if (!(r > 0.0)) return;
  double ymin = model.polygon[group - 1][0].y, ymax = ymin;
  for (int32_t i = 1; i < count; ++i) {
    ymin = std::min(ymin, model.polygon[group - 1][i].y);
    ymax = std::max(ymax, model.polygon[group - 1][i].y);
  }
  const double h = ymax - ymin;
  const StrainPlane& plane = model.planes[group - 1];
  for (const double y : {ymin + r * h, ymax - r * h}) {
    list.lower[list.lowerCount++] = {y, c.epsPivot - plane.ez - plane.cy * y};
  }
}

// The passes that turn a list of fibre bounds into its envelope.
void Reduce(StrainLimit* pairs, int32_t& count, int32_t kind) {
  ReduceStrainLimits(pairs, count, kind, kDropAbsentLimits);
  ReduceStrainLimits(pairs, count, kind, kSortLimits);
  ReduceStrainLimits(pairs, count, kind, kMergeEqualLimits);
  ReduceStrainLimits(pairs, count, kind, kDropAbsentLimits);
  if (count == 0) return;
  // One pass leaves the envelope: every three consecutive pairs it keeps
  // were tested, with the same operands, when the third was taken, so a
  // repetition would drop nothing.
  ReduceStrainLimits(pairs, count, kind, kEnvelopeLimits);
  ReduceStrainLimits(pairs, count, kind, kDropAbsentLimits);
}

// The pairs within the tolerance of the axis become one, at the first of
// them, with the tightest of their bounds. Split into two at ±tol by the shift
// that follows, it then holds every fibre between: a bound met at −tol and at
// +tol is met at every ordinate between, whereas a fibre merely pushed out to
// the tolerance on its own side would be checked at the wrong ordinate.
void GatherNearAxis(StrainLimit* pairs, int32_t& count, double tolerance, int32_t kind) {
  int32_t first = -1, kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (std::fabs(pairs[i].y) < tolerance) {
      if (first >= 0) {
        double& b = pairs[first].bound;
        b = kind == kLowerLimits ? std::max(b, pairs[i].bound) : std::min(b, pairs[i].bound);
        continue;
      }
      first = kept;
    }
    pairs[kept++] = pairs[i];
  }
  count = kept;
}

double Span(const StrainLimit* pairs, int32_t count) { return count > 0 ? pairs[count - 1].y - pairs[0].y : 0.0; }

}  // namespace

void CountElements(const SectionModel& model, int32_t& n) {
  n = 5;
  for (int32_t g = 1; g <= 6; ++g) n += ModelCount(model, g);
}

void ReduceStrainLimits(StrainLimit* pairs, int32_t& count, int32_t kind, int32_t operation) {
  const double absent = kind == kLowerLimits ? -kNone : kNone;
  switch (operation) {
    case kDropAbsentLimits: {
      int32_t kept = 0;
      for (int32_t i = 0; i < count; ++i) {
        if (!IsAbsent(pairs[i], kind)) pairs[kept++] = pairs[i];
      }
      count = kept;
      break;
    }
    case kSortLimits:
      // A plain sort in place of the pairwise exchanges: the order of pairs
      // of equal y does not matter, the next pass merges them.
      std::sort(pairs, pairs + count, [](const StrainLimit& a, const StrainLimit& b) { return a.y < b.y; });
      break;
    case kMergeEqualLimits: {
      // Ordinates that differ by rounding alone (the vertices of one edge of
      // a turned polygon) count as equal: two pairs a hair apart would make
      // a line of any slope between them.
      const double same = count > 0 ? kSameOrdinate * (std::fabs(pairs[0].y) + std::fabs(pairs[count - 1].y)) : 0.0;
      for (int32_t i = 1; i < count; ++i) {
        if (pairs[i].y - pairs[i - 1].y > same) continue;
        const double a = pairs[i - 1].bound, b = pairs[i].bound;
        pairs[i].bound = kind == kLowerLimits ? std::max(a, b) : std::min(a, b);
        pairs[i - 1].bound = absent;
      }
      break;
    }
    case kEnvelopeLimits: {
      // The envelope in one pass over the sorted pairs (a monotone chain),
      // O(F) after the O(F log F) sort: a pair is dropped when it lies on or
      // inside the line from the last pair kept to the next one, so the pairs
      // left are the corners of the upper convex hull of the lower bounds (the
      // lower hull of the upper bounds), the same pairs that repeated passes
      // of the neighbour test leave. The pairs are kept in place, compacted.
      int32_t kept = 0;
      for (int32_t i = 0; i < count; ++i) {
        const StrainLimit c = pairs[i];
        while (kept >= 2) {
          const StrainLimit& a = pairs[kept - 2];
          const StrainLimit& b = pairs[kept - 1];
          const double cross = (c.y - a.y) * (b.bound - a.bound) - (c.bound - a.bound) * (b.y - a.y);
          if (kind == kLowerLimits ? cross > 0.0 : cross < 0.0) break;
          --kept;
        }
        pairs[kept++] = c;
      }
      for (int32_t i = kept; i < count; ++i) pairs[i].bound = absent;
      count = kept;
      break;
    }
    default:
      break;
  }
}

void ShiftStrainLimitsOffAxis(StrainLimit* pairs, int32_t& count, double tolerance) {
  for (int32_t i = 0; i < count; ++i) {
    if (std::fabs(pairs[i].y) < tolerance) {
      pairs[count] = {tolerance, pairs[i].bound};
      pairs[i].y = -tolerance;
      ++count;
      break;
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    double& y = pairs[i].y;
    y = y <= 0.0 ? std::min(y, -tolerance) : std::max(y, tolerance);
  }
}

bool GroupStrainRange(const SectionModel& model, int32_t group, double& lo, double& hi) {
  const bool mta = model.settings.calcMethod == kMethodMta;
  if (!mta && model.settings.calcMethod != kMethodSlu) return false;
  if (group < 1 || group > 6) return false;
  if (mta) {
    lo = model.mta[group - 1].epsMinus;
    hi = model.mta[group - 1].epsPlus;
  } else if (group == 1) {
    lo = -model.steel.limitStrain;
    hi = model.steel.limitStrain;
  } else if (group <= 3) {
    lo = model.concrete[group - 2].epsCu;
    hi = model.concrete[group - 2].upperLimit;
  } else if (group <= 5) {
    lo = -model.barSteel[group - 4].limitStrain;
    hi = model.barSteel[group - 4].limitStrain;
  } else {
    lo = -model.tendonSteel.limitStrain;
    hi = model.tendonSteel.limitStrain;
  }
  return true;
}

void AppendTendonLimits(const SectionModel& model, StrainLimitList& list) {
  double lo = 0.0, hi = 0.0;
  if (!GroupStrainRange(model, kGroupTendons, lo, hi)) return;
  const bool mta = model.settings.calcMethod == kMethodMta;
  // A tendon's strain is cos²α times the plane's strain plus its initial
  // strain σp/E, so its bounds on the plane are those of the steel less the
  // initial strain, over cos²α.
  const double e = mta ? model.mta[5].E : model.tendonSteel.Ep;
  for (int32_t i = 0; i < model.tendonCount; ++i) {
    const TendonRow& t = model.tendons[i];
    const double c = std::cos(t.alfa) * std::cos(t.alfa);
    const double initial = e != 0.0 ? t.sigma / e : 0.0;
    if (c == 0.0) {
      Append(list, t.y, -kNone, kNone);  // a tendon across the section takes no strain
      continue;
    }
    const double o = Imposed(model.planes[5], t.x, t.y);  // zero: tendons carry no imposed plane
    Append(list, t.y, (lo - initial) / c - o, (hi - initial) / c - o);
  }
}

void AppendPivotLimits(const SectionModel& model, StrainLimitList& list) {
  if (model.settings.calcMethod != kMethodSlu) return;
  AddPivotPairs(model, kGroupConcrete, list);
  if (model.settings.confinedMode == 1) AddPivotPairs(model, kGroupSecondCasting, list);
}

void ReduceCollectedLimits(StrainLimitList& list) {
  Reduce(list.lower, list.lowerCount, kLowerLimits);
  Reduce(list.upper, list.upperCount, kUpperLimits);
  const double tol =
      std::max(Span(list.lower, list.lowerCount), Span(list.upper, list.upperCount)) / 100.0;
  // Off the axis, then the envelope again: moving pairs changes the lines
  // between them, and the corners of the region are taken from consecutive
  // pairs, which must be those of the envelope.
  for (const int32_t kind : {kLowerLimits, kUpperLimits}) {
    StrainLimit* pairs = kind == kLowerLimits ? list.lower : list.upper;
    int32_t& count = kind == kLowerLimits ? list.lowerCount : list.upperCount;
    GatherNearAxis(pairs, count, tol, kind);
    ShiftStrainLimitsOffAxis(pairs, count, tol);
    Reduce(pairs, count, kind);
  }
}

void CollectStrainLimits(const SectionModel& model, StrainLimitList& list, int32_t& error) {
  error = 0;
  list.lowerCount = list.upperCount = 0;
  CollectFibres(model, list);
  AppendTendonLimits(model, list);
  AppendPivotLimits(model, list);
  ReduceCollectedLimits(list);
}

int32_t CurvatureRangeMessage(const StrainLimitList& list, double& kmin, double& kmax) {
  kmin = -kNone;
  kmax = kNone;
  for (int32_t i = 0; i < list.lowerCount; ++i) {
    const StrainLimit& l = list.lower[i];
    for (int32_t j = 0; j < list.upperCount; ++j) {
      const StrainLimit& u = list.upper[j];
      if (u.y == l.y) continue;
      const double s = (u.bound - l.bound) / (u.y - l.y);
      if (u.y > l.y) {
        kmax = std::min(kmax, s);
      } else {
        kmin = std::max(kmin, s);
      }
    }
  }
  int32_t id = 0;
  if (kmax <= kmin) id = kMsgNoStrainStates;
  if (kmin >= 0.0 || kmax <= 0.0) id = kMsgStrainStatesRefused;
  if (kmin < -9.9e99 || kmax > 9.9e99) id = kMsgStrainStatesTooLarge;
  return id;
}

int32_t AxialStrainRangeMessage(const StrainLimitList& list, double& eps0min, double& eps0max, double kmin,
                                double kmax) {
  // The planes at the two extreme curvatures, where the region narrows to
  // one eps0 each.
  double a = -kNone, b = kNone;
  for (int32_t i = 0; i < list.lowerCount; ++i) a = std::max(a, list.lower[i].bound - kmin * list.lower[i].y);
  for (int32_t j = 0; j < list.upperCount; ++j) b = std::min(b, list.upper[j].bound - kmax * list.upper[j].y);
  eps0min = std::min(a, b);
  eps0max = std::max(a, b);
  // The corners between: each edge of an envelope whose slope lies within the
  // curvature range.
  for (int32_t i = 0; i + 1 < list.lowerCount; ++i) {
    const StrainLimit& p = list.lower[i];
    const StrainLimit& q = list.lower[i + 1];
    if (q.y == p.y) continue;
    const double s = (q.bound - p.bound) / (q.y - p.y);
    if (kmin <= s && s <= kmax) eps0min = std::min(eps0min, p.bound - s * p.y);
  }
  for (int32_t j = 0; j + 1 < list.upperCount; ++j) {
    const StrainLimit& p = list.upper[j];
    const StrainLimit& q = list.upper[j + 1];
    if (q.y == p.y) continue;
    const double s = (q.bound - p.bound) / (q.y - p.y);
    if (kmin <= s && s <= kmax) eps0max = std::max(eps0max, p.bound - s * p.y);
  }
  return eps0min >= eps0max ? kMsgNoStrainStates : 0;
}

void BoundaryPlaneAtCurvature(const StrainLimitList& list, double& eps0, double k, double& pivot, int32_t side) {
  const bool low = side == kRegionLowSide;
  if (!low && side != kRegionHighSide) return;
  const StrainLimit* pairs = low ? list.lower : list.upper;
  const int32_t count = low ? list.lowerCount : list.upperCount;
  if (count <= 0) {
    eps0 = low ? -kNone : kNone;
    return;
  }
  int32_t best = 0;
  double value = pairs[0].bound - k * pairs[0].y;
  for (int32_t i = 1; i < count; ++i) {
    const double e = pairs[i].bound - k * pairs[i].y;
    if (low ? e > value : e < value) {
      value = e;
      best = i;
    }
  }
  eps0 = value;
  pivot = pairs[best].y;
}

void BoundaryPlaneAtStrain(const StrainLimitList& list, double eps0, double& k, double& pivot, int32_t side) {
  const bool low = side == kRegionLowSide;
  if (!low && side != kRegionHighSide) return;
  double value = low ? -kNone : kNone;
  const StrainLimit* from = nullptr;
  // Side 1: lower pairs above the axis and upper pairs below it bound k from
  // below; side 2: the others bound it from above.
  auto scan = [&](const StrainLimit* pairs, int32_t count, bool above) {
    for (int32_t i = 0; i < count; ++i) {
      const StrainLimit& p = pairs[i];
      if (above ? !(p.y > 0.0) : !(p.y < 0.0)) continue;
      const double c = (p.bound - eps0) / p.y;
      if (low ? c > value : c < value) {
        value = c;
        from = &p;
      }
    }
  };
  scan(list.lower, list.lowerCount, low);
  scan(list.upper, list.upperCount, !low);
  k = value;
  if (from != nullptr) pivot = from->y;
}

}  // namespace ek
