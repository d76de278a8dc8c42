#include "engine/section_props.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bridge/fatal_error.h"
#include "engine/bar_sums.h"
#include "engine/model_check.h"
#include "resources/string_ids.h"
#include "store/element_record.h"

namespace ek {
namespace {

constexpr int32_t kClipCapacity = 2 * kMaxVertices;

// The angle of the principal axes beyond which it is taken as 0: π/2 to
// seven places, a little below kHalfPi. Within about 5e-8 of a quarter turn
// the principal axes are the input axes, each the other's, and the section
// is left unturned rather than turned by a quarter.
constexpr double kPrincipalAngleBound = 1.5707963;

// Turns (x, y) into axes with origin (x0, y0) turned counter-clockwise by the
// angle whose cosine and sine are given.
// The rows read from one array and written to another (the same array for
// a turn in place).
// Each row's x and y lie side by side at its start: with SSE2 they are
// turned as one register, (dx, dy)·(c, c) + (dy, dx)·(s, −s), the same
// products and sums as one coordinate at a time.
template <typename Row>
void TurnRows(const Row* from, Row* rows, int32_t count, double x0, double y0, double c, double s) {
  static_assert(offsetof(Row, x) == 0 && offsetof(Row, y) == sizeof(double));
#if defined(__SSE2__)
  const __m128d origin = _mm_set_pd(y0, x0), cc = _mm_set1_pd(c), sn = _mm_set_pd(-s, s);
  for (int32_t i = 0; i < count; ++i) {
    const __m128d d = _mm_sub_pd(_mm_loadu_pd(&from[i].x), origin);
    const __m128d swapped = _mm_shuffle_pd(d, d, 1);
    _mm_storeu_pd(&rows[i].x, _mm_add_pd(_mm_mul_pd(d, cc), _mm_mul_pd(swapped, sn)));
  }
#else
  for (int32_t i = 0; i < count; ++i) {
    const double dx = from[i].x - x0, dy = from[i].y - y0;
    rows[i].x = dx * c + dy * s;
    rows[i].y = -dx * s + dy * c;
  }
#endif
}

// The bars of a group turned as the rows are, x and y alone (the areas are
// not written), in the vector forms of the bar loops.
void TurnBars(const BarSet& from, BarSet& to, int32_t count, double x0, double y0, double c, double s) {
  TurnBarArrays(from.x, from.y, to.x, to.y, count, x0, y0, c, s);
}

void TurnPair(double& a, double& b, double c, double s) {
  const double a0 = a, b0 = b;
  a = a0 * c + b0 * s;
  b = -a0 * s + b0 * c;
}

// The unweighted integrals of a group of the model.
void GroupIntegrals(const SectionModel& model, int32_t group, AreaIntegrals& out) {
  out = {};
  if (group <= 3) {
    PolygonProps(out, model.polygon[group - 1], model.vertexCount[group - 1]);
  } else if (group <= 5) {
    const BarSet& bars = model.bars[group - 4];
    BarProps(out, bars.x, bars.y, bars.area, model.barCount[group - 4]);
  } else {
    TendonProps(out, model.tendons, model.tendonCount);
  }
}

// Σ m_g · integrals of every group with a non-zero count.
AreaIntegrals HomogenisedSums(const SectionModel& model, const double* m) {
  AreaIntegrals sum{};
  for (int32_t g = 1; g <= 6; ++g) {
    if (ModelCount(model, g) == 0) continue;
    AreaIntegrals p;
    GroupIntegrals(model, g, p);
    AddScaled(sum, p, m[g - 1]);
  }
  return sum;
}

}  // namespace

void ClippedPolygonProperties(AreaIntegrals& out, const StrainPlane& plane, const Vertex* vertices, int32_t count,
                              double factor) {
  if (count > kMaxVertices) FatalError("ClippedPolygonProperties");
  Vertex work[kClipCapacity];
  int32_t n = 0;
  ClipPolygonHalfPlane(plane.cx, plane.cy, plane.ez, vertices, count, work, n);
  PolygonProps(out, work, n);
  Scale(out, factor);
}

void GroupProperties(const SectionModel& model, AreaIntegrals* out) {
  for (int32_t g = 1; g <= 6; ++g) {
    GroupIntegrals(model, g, out[g - 1]);
    Scale(out[g - 1], model.mta[g - 1].E);
  }
}

StaticPropertiesRecord ComputeHomogenisedProperties(SectionModel& model, const HomogenisationCoefficients& coefficients,
                                                    int32_t& error, int32_t& box) {
  const double* m = coefficients.m;

  StaticPropertiesRecord r{};
  box = CheckSectionModel(model);
  if (box == 0) box = CheckValues(m, 6);
  error = box != 0 ? 1 : 0;
  if (error != 0) return r;
  const AreaIntegrals input = HomogenisedSums(model, m);
  r.A = input.A;
  r.Sx = input.Sx;
  r.Sy = input.Sy;
  r.Jxx = input.Jxx;
  r.Jxy = input.Jxy;
  r.Jyy = input.Jyy;
  if (input.A != 0.0) {
    const double xg = input.Sx / input.A, yg = input.Sy / input.A;
    TranslateSectionModel(model, xg, yg, 0.0);
    const AreaIntegrals bary = HomogenisedSums(model, m);
    r.Ag = bary.A;
    r.Xg = xg;
    r.Yg = yg;
    r.Jxxg = bary.Jxx;
    r.Jxyg = bary.Jxy;
    r.Jyyg = bary.Jyy;

    double alfa = 0.0;
    if (bary.Jxy != 0.0) {
      alfa = 0.5 * std::atan2(2.0 * bary.Jxy, bary.Jxx - bary.Jyy);
      if (std::fabs(alfa) > kPrincipalAngleBound) alfa = 0.0;
    }
    TranslateSectionModel(model, 0.0, 0.0, alfa);
    const AreaIntegrals principal = HomogenisedSums(model, m);
    r.Ap = principal.A;
    r.Sxp = principal.Sx;
    r.alfa = alfa;
    r.Jxxp = principal.Jxx;
    r.JyypSum = principal.Jyy;
    r.Jyyp = r.JyypSum;
  }
  return r;
}

int32_t ComputeBarycentre(const SectionModel& model, double& x, double& y, int32_t referenceSystem) {
  x = y = 0.0;
  if (const int32_t refused = CheckSectionModel(model); refused != 0) return refused;
  if (referenceSystem < 1 || referenceSystem > 3) return kStrNoReferenceSystem;
  const bool slu = model.settings.calcMethod == kMethodSlu;
  double a = 0.0, sx = 0.0, sy = 0.0;
  for (int32_t g = 1; g <= 3; ++g) {
    if (model.vertexCount[g - 1] == 0) continue;
    double w = 1.0;
    if (referenceSystem != 2) {
      if (!slu) {
        w = model.mta[g - 1].E;
      } else {
        w = g == 1 ? model.steel.E : model.concrete[g - 2].Ec;
      }
    }
    AreaIntegrals p;
    PolygonProps(p, model.polygon[g - 1], model.vertexCount[g - 1]);
    a += w * p.A;
    sx += w * p.Sx;
    sy += w * p.Sy;
  }
  if (a != 0.0) {
    x = sx / a;
    y = sy / a;
  }
  return 0;
}

int32_t MoveToBarycentre(const SectionModel& model, SectionModel& moved, TransportPoint& point) {
  point = TransportPoint{};
  double x = 0.0, y = 0.0;
  if (const int32_t refused = ComputeBarycentre(model, x, y, model.settings.referenceSystem); refused != 0) {
    return refused;
  }
  std::memcpy(static_cast<void*>(&moved), &model, sizeof(SectionModel));
  TranslateSectionModelInto(model, moved, x, y, 0.0);
  if (const int32_t refused = CheckSectionModel(moved); refused != 0) return refused;
  point = {x, y};
  return 0;
}

void ActionAtTransportPoint(const RunSettings& settings, const TransportPoint& point, double n, double& mx,
                            double& my) {
  if (settings.referenceSystem == 1) {
    mx -= point.xb * n;
    my -= point.yb * n;
  }
  const int32_t type = settings.analysisType;
  if (type == kAnalysisBendingXz || type == kAnalysisDomainNMx) my = 0.0;
  if (type == kAnalysisBendingYz || type == kAnalysisDomainNMy) mx = 0.0;
}

void TranslateSectionModel(SectionModel& model, double x0, double y0, double angle) {
  TranslateSectionModelInto(model, model, x0, y0, angle);
}

QuarterTurnedModel::QuarterTurnedModel(SectionModel& model, bool turn) {
  if (!turn) return;
  copy_ = ScopedBlock(static_cast<int64_t>(sizeof(SectionModel)));
  std::memcpy(copy_.As<void>(), &model, sizeof(SectionModel));
  TranslateSectionModel(model, 0.0, 0.0, -kHalfPi);
  model_ = &model;
}

QuarterTurnedModel::~QuarterTurnedModel() {
  if (model_ != nullptr) std::memcpy(static_cast<void*>(model_), copy_.As<void>(), sizeof(SectionModel));
}

void TranslateSectionModelInto(const SectionModel& from, SectionModel& to, double x0, double y0, double angle) {
  TranslateSectionModelIntoBy(from, to, x0, y0, std::cos(angle), std::sin(angle));
}

void TranslateSectionModelIntoBy(const SectionModel& from, SectionModel& to, double x0, double y0, double c, double s) {
  for (int32_t g = 1; g <= 6; ++g) {
    if (ModelCount(from, g) == 0) continue;
    if (g <= 3) {
      TurnRows(from.polygon[g - 1], to.polygon[g - 1], from.vertexCount[g - 1], x0, y0, c, s);
    } else if (g <= 5) {
      TurnBars(from.bars[g - 4], to.bars[g - 4], from.barCount[g - 4], x0, y0, c, s);
    } else {
      TurnRows(from.tendons, to.tendons, from.tendonCount, x0, y0, c, s);
    }
    const StrainPlane& source = from.planes[g - 1];
    StrainPlane& plane = to.planes[g - 1];
    const double ez = source.ez + (source.cx * x0 + source.cy * y0);
    double cx = source.cx, cy = source.cy;
    TurnPair(cx, cy, c, s);
    plane.ez = ez;
    plane.cx = cx;
    plane.cy = cy;
  }
}

void TransformStrainPlane(StrainPlane& plane, double dx, double dy, double angle, int32_t direction) {
  if (direction == 1) {
    plane.ez += plane.cx * dx + plane.cy * dy;
    TurnPair(plane.cx, plane.cy, std::cos(angle), std::sin(angle));
  } else if (direction == -1) {
    TurnPair(plane.cx, plane.cy, std::cos(-angle), std::sin(-angle));
    plane.ez -= plane.cx * dx + plane.cy * dy;
  }
}

void TransportActions(DomainPoint* rows, int32_t count, double dx, double dy) {
  for (int32_t i = 0; i < count; ++i) {
    DomainPoint& p = rows[i];
    p.mx -= p.n * dx;
    p.my -= p.n * dy;
    p.ez += p.cx * dx + p.cy * dy;
  }
}

void RotateRows(DomainPoint* rows, int32_t count, double angle) {
  RotateRowsBy(rows, count, std::cos(angle), std::sin(angle));
}

void RotateRowsBy(DomainPoint* rows, int32_t count, double c, double s) {
  for (int32_t i = 0; i < count; ++i) {
    TurnPair(rows[i].mx, rows[i].my, c, s);
    TurnPair(rows[i].cx, rows[i].cy, c, s);
  }
}

}  // namespace ek
