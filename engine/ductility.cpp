#include "engine/ductility.h"

#include <cmath>
#include <cstring>

#include "engine/domain2d.h"
#include "engine/geometry.h"
#include "engine/integration.h"
#include "engine/model_check.h"
#include "resources/string_ids.h"
#include "store/scoped_block.h"
#include "engine/section_props.h"

namespace ek {
namespace {

constexpr int32_t kRowBytes = static_cast<int32_t>(sizeof(DomainPoint));
constexpr double kYieldMargin = 1.0001;

double Factor(const DuctilityState& ultimate, const DuctilityState& yield) {
  if (ultimate.found == 0 || yield.found == 0) return 0.0;
  const double below = ultimate.moment * yield.curvature;
  return below == 0.0 ? 0.0 : ultimate.curvature * yield.moment / below;
}

// The crossing of the ray from the origin along the direction of (mx, my),
// not both 0, with the closed Mx-My curve nearest the origin: the moment
// along the ray and the length of the curvature interpolated on the segment.
// Nothing when the ray meets no segment.
//
// The ray is the action's moment times the power of two that brings the
// greater of its two components between 1 and 2: the direction alone, so
// that a moment near the least real does not put the crossing at a parameter
// beyond the reals (its moment then infinite, and the factor inf/inf). The
// scaling is exact, and so are the crossing's parameters and moment scaled
// back, bit for bit those of the moment itself wherever they were finite.
void AlongAction(const DomainPoint* curve, int32_t d, double mx, double my, DuctilityState& out) {
  const int32_t scale = -std::ilogb(std::fmax(std::fabs(mx), std::fabs(my)));
  mx = std::ldexp(mx, scale);
  my = std::ldexp(my, scale);
  double best = 0.0;
  for (int32_t k = 0; k < d; ++k) {
    const DomainPoint& a = curve[k];
    const DomainPoint& b = curve[k + 1 < d ? k + 1 : 0];
    double t = 0.0, u = 0.0;
    int32_t flag = 0;
    IntersectSegments(0.0, 0.0, mx, my, a.mx, a.my, b.mx, b.my, t, u, flag);
    if (flag == 0 || !(t > 0.0) || !(u > -0.001 && u < 1.001)) continue;
    if (out.found != 0 && !(t < best)) continue;
    best = t;
    const DomainPoint p{a.n + u * (b.n - a.n),   a.mx + u * (b.mx - a.mx), a.my + u * (b.my - a.my),
                        a.ez + u * (b.ez - a.ez), a.cx + u * (b.cx - a.cx), a.cy + u * (b.cy - a.cy)};
    out = {t * std::hypot(mx, my), std::hypot(p.cx, p.cy), p, 1};
  }
}

}  // namespace

void WriteYieldLimits(SectionModel& model) {
  auto modulus = [](double e) { return e == 0.0 ? 1.0 : e; };
  model.steel.limitStrain = model.steel.fyd / modulus(model.steel.E) * kYieldMargin;
  for (SteelDesignValues& bars : model.barSteel) bars.limitStrain = bars.fyd / modulus(bars.E) * kYieldMargin;
  model.tendonSteel.limitStrain = model.tendonSteel.fpyd / modulus(model.tendonSteel.Ep) * kYieldMargin;
  const int32_t law = model.settings.concreteLaw;
  for (ConcreteDesignValues& c : model.concrete) {
    if (law == kLawConcreteParabolaRectangle || law == kLawConcreteParabolaExponent) {
      c.epsCu = c.epsC2 * kYieldMargin;
    } else if (law == kLawConcreteTriangleRectangle) {
      c.epsCu = c.epsC3 * kYieldMargin;
    }
  }
}

void DuctilityFactorsOf(const SectionModel& section, double n, double mx, double my, int32_t actionNumber,
                        double& muX, double& muY, double& muXY, int32_t& error, int32_t& box,
                        NoteList& notes, DuctilityStates* states) {
  muX = muY = muXY = 0.0;
  error = 0;
  box = 0;
  notes.clear();
  DuctilityStates local;
  DuctilityStates& out = states != nullptr ? *states : local;
  out = {};
  const double action[3] = {n, mx, my};
  box = CheckSectionModelAndReference(section);
  if (box == 0) box = CheckValues(action, 3);
  if (box != 0) {
    error = 1;
    return;
  }

  // The section moved to the barycentre of its reference system, as a run
  // moves it to its transport point.
  ScopedBlock modelBlock(static_cast<int64_t>(sizeof(SectionModel)));
  ScopedBlock originalBlock(static_cast<int64_t>(sizeof(SectionModel)));
  SectionModel& model = *modelBlock.As<SectionModel>();
  SectionModel& original = *originalBlock.As<SectionModel>();
  TransportPoint point;
  box = MoveToBarycentre(section, model, point);
  if (box != 0) {
    error = 1;
    return;
  }
  std::memcpy(static_cast<void*>(&original), &model, sizeof(SectionModel));
  double matrices[kGroupMatrixReals] = {};

  // Every pass starts from a block copy of the untouched model.
  auto startPass = [&](bool yield) {
    std::memcpy(static_cast<void*>(&model), &original, sizeof(SectionModel));
    if (yield) WriteYieldLimits(model);
  };

  // μx on the section turned a quarter turn (its My is the Mx of the N-Mx
  // domain), μy on the section as it lies; the side is that of the action's moment.
  for (int32_t f = 0; f < 2; ++f) {
    const bool turned = f == 0;
    for (int32_t pass = 0; pass < 2; ++pass) {
      startPass(pass == 1);
      const QuarterTurnedModel turn(model, turned);
      int32_t failed = 0;
      DomainRows curve;
      ComputeDomain2D(model, matrices, curve, failed, box);
      if (failed != 0) {
        error = 1;
        return;
      }
      const int32_t count = curve.Count();
      const DomainPoint* rows = curve.Data();
      DomainPoint p;
      int32_t missed = 0, noted = 0;
      DomainPointAtN(model, rows, count, n, turned ? mx : my, p, missed, noted);
      // The run goes on after this message, and may meet more.
      if (noted != 0) notes.push_back(NoteOf(noted));
      if (missed == 0) (pass == 0 ? out.ultimate[f] : out.yield[f]) = {p.my, p.cy, p, 1};
    }
    (turned ? muX : muY) = Factor(out.ultimate[f], out.yield[f]);
  }

  // μxy along the action's direction on the Mx-My curve at its N.
  for (int32_t pass = 0; pass < 2; ++pass) {
    startPass(pass == 1);
    int32_t failed = 0;
    DomainRows domain;
    ComputeDomain2D(model, matrices, domain, failed, box);
    if (failed != 0) {
      error = 1;
      return;
    }
    if (mx == 0.0 && my == 0.0) continue;
    const int32_t count = domain.Count();
    const DomainPoint* rows = domain.Data();
    double nmin = 0.0, nmax = 0.0;
    MinMaxStrided(rows, nmin, nmax, count, kRowBytes);
    if (n < nmin || n > nmax) {
      notes.push_back(NoteOf(kMsgActionOutside, actionNumber));
      continue;
    }
    const int32_t d = model.settings.curvePoints;
    if (d < kMinCurvePoints || d > kMaxDomainPoints) {
      box = kMsgPointCount;
      error = 1;
      return;
    }
    ScopedBlock curveBlock(int64_t{d} * kRowBytes);
    DomainPoint* curve = curveBlock.As<DomainPoint>();
    int32_t noted = 0;
    DomainCurveAtN(nullptr, model, matrices, rows, curve, nmax - nmin, n, 1, count, d, failed, noted);
    if (noted != 0) notes.push_back(NoteOf(noted));  // the run goes on
    if (failed != 0) continue;
    AlongAction(curve, d, mx, my, pass == 0 ? out.ultimate[2] : out.yield[2]);
  }
  muXY = Factor(out.ultimate[2], out.yield[2]);
}

}  // namespace ek
