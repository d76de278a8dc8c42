#include "engine/mta.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/geometry.h"
#include "engine/integration.h"
#include "engine/model_check.h"
#include "resources/string_ids.h"
#include "engine/section_props.h"
#include "store/box.h"

namespace ek {
namespace {

constexpr int32_t kMaxIterations = 25;
constexpr int32_t kPooledFrom = 11;  // from this iteration the two curvatures are judged together
constexpr double kTolerance = 1e-4;
constexpr double kResidual = 1e-6;

// The intercept −ez/k of the neutral axis on an axis; 1e100 (no intercept)
// when the curvature k along it is 0, or so small against ez that the
// quotient lies beyond the reals: the plane is then uniform along that axis
// as far as the reals can tell.
double Intercept(double ez, double k) {
  if (k == 0.0) return 1e100;
  const double intercept = -ez / k;
  return std::isinf(intercept) ? 1e100 : intercept;
}

bool IsFirstCasting(int32_t group) { return group != kGroupSecondCasting && group != kGroupSecondBars; }

// Concrete that takes no tension: the concrete section and the second casting
// each have their switch.
bool TakesNoTension(const RunSettings& s, int32_t group) {
  if (group == kGroupConcrete) return s.concreteTension == 0;
  if (group == kGroupSecondCasting) return s.secondCastingTension == 0;
  return false;
}

// The unknown that the analysis type holds at 0: ky (index 2) for bending in
// the xz plane, kx (index 1) for bending in the yz plane; −1 for none.
int32_t HeldUnknown(const RunSettings& s) {
  const int32_t type = s.analysisType;
  if (type == kAnalysisBendingXz || type == kAnalysisDomainNMx) return 2;
  if (type == kAnalysisBendingYz || type == kAnalysisDomainNMy) return 1;
  return -1;
}

StrainPlane Sum(const StrainPlane& a, const StrainPlane& b) { return {a.ez + b.ez, a.cx + b.cx, a.cy + b.cy}; }

StrainPlane FromVector(const double* x) { return {x[0], x[1], x[2]}; }

double RelativeChange(double a, double b) {
  const double d = std::fabs(a) + std::fabs(b);
  return d == 0.0 ? 0.0 : std::fabs(a - b) / d;
}

// SolveStrainPlaneMTA on a model that passed the check.
void SolvePlane(const SectionModel& model, const double* actions, const StrainPlane& start, StrainPlane& plane,
                int32_t phase, int32_t& error, int32_t& box) {
  error = 0;
  box = 0;
  const int32_t held = HeldUnknown(model.settings);
  AreaIntegrals whole[6];
  GroupProperties(model, whole);
  if (phase == kMtaPhaseFirst) {
    whole[kGroupSecondCasting - 1] = {};
    whole[kGroupSecondBars - 1] = {};
  }
  double prestress[3] = {0.0, 0.0, 0.0};
  PointSetSums(model.tendons, model.tendonCount, prestress);

  // The group matrices under the increment x: the concrete that takes no
  // tension cut to the part compressed under its plane.
  auto matricesUnder = [&](const double* x, double* matrices) {
    AreaIntegrals props[6];
    std::memcpy(props, whole, sizeof props);
    const StrainPlane increment = FromVector(x);
    if (model.vertexCount[1] != 0 && TakesNoTension(model.settings, kGroupConcrete)) {
      const StrainPlane p = Sum(Sum(start, model.planes[1]), increment);
      ClippedPolygonProperties(props[1], p, model.polygon[1], model.vertexCount[1], model.mta[1].E);
    }
    if (model.vertexCount[2] != 0 && phase == kMtaPhaseBoth && TakesNoTension(model.settings, kGroupSecondCasting)) {
      const StrainPlane p = Sum(model.planes[2], increment);
      ClippedPolygonProperties(props[2], p, model.polygon[2], model.vertexCount[2], model.mta[2].E);
    }
    for (int32_t g = 0; g < 6; ++g) SectionMatrix(matrices + 9 * g, props[g]);
  };
  auto prior = [&](int32_t g) { return IsFirstCasting(g) ? Sum(start, model.planes[g - 1]) : model.planes[g - 1]; };

  // A plane is taken only when the section carries the actions under it,
  // its concrete cut under that very plane: the residuals of N against the
  // axial force and the allowable capacity of the section, and of the moments
  // against the moment and that capacity at the section's radius of
  // gyration, within kResidual. A sequence of planes that grows without end,
  // each nearly the last, passes the test on the change of the plane, not
  // this one.
  double capacity = 0.0, inertia = 0.0, area = 0.0;
  for (int32_t g = 1; g <= 6; ++g) {
    if (ModelCount(model, g) == 0) continue;
    const MtaDesignValues& v = model.mta[g - 1];
    const bool concrete = g == kGroupConcrete || g == kGroupSecondCasting;
    const double strain = concrete ? std::fabs(v.epsMinus) : std::max(std::fabs(v.epsMinus), std::fabs(v.epsPlus));
    capacity += strain * std::fabs(whole[g - 1].A);
    inertia += std::fabs(whole[g - 1].Jxx) + std::fabs(whole[g - 1].Jyy);
    area += std::fabs(whole[g - 1].A);
  }
  const double radius = area > 0.0 ? std::sqrt(inertia / area) : 0.0;
  const double moment = std::hypot(actions[1], actions[2]);
  const double tolerance[3] = {kResidual * (std::fabs(actions[0]) + capacity),
                               kResidual * (moment + capacity * radius), kResidual * (moment + capacity * radius)};
  auto carries = [&](const double* x) {
    double m[kGroupMatrixReals];
    matricesUnder(x, m);
    double response[3] = {prestress[0], prestress[1], prestress[2]};
    if (model.tendonCount == 0) response[0] = response[1] = response[2] = 0.0;
    for (int32_t g = 1; g <= 6; ++g) {
      if (ModelCount(model, g) == 0) continue;
      const StrainPlane p = Sum(prior(g), FromVector(x));
      const double* mg = m + 9 * (g - 1);
      for (int32_t r = 0; r < 3; ++r) response[r] += mg[3 * r] * p.ez + mg[3 * r + 1] * p.cx + mg[3 * r + 2] * p.cy;
    }
    for (int32_t r = 0; r < 3; ++r) {
      if (r == held) continue;
      if (!(std::fabs(actions[r] - response[r]) <= tolerance[r])) return false;
    }
    return true;
  };

  double x[3] = {0.0, 0.0, 0.0};
  double previous[3] = {0.0, 0.0, 0.0};
  for (int32_t iteration = 1; iteration <= kMaxIterations; ++iteration) {
    double u[3] = {-actions[0], -actions[1], -actions[2]};
    // The concrete that takes no tension is cut to the part compressed under
    // the plane of the previous iterate.
    double matrices[kGroupMatrixReals];
    matricesUnder(x, matrices);
    double k[9] = {};
    for (int32_t g = 1; g <= 6; ++g) {
      double* m = matrices + 9 * (g - 1);
      if (held >= 0) {
        for (int32_t j = 0; j < 3; ++j) m[3 * held + j] = m[3 * j + held] = j == held ? 1.0 : 0.0;
      }
      if (ModelCount(model, g) != 0) {
        const StrainPlane p = prior(g);
        for (int32_t r = 0; r < 3; ++r) u[r] += m[3 * r] * p.ez + m[3 * r + 1] * p.cx + m[3 * r + 2] * p.cy;
      }
      for (int32_t j = 0; j < 9; ++j) k[j] += m[j];
    }
    if (model.tendonCount != 0) {
      for (int32_t r = 0; r < 3; ++r) u[r] += prestress[r];
    }
    if (held >= 0) u[held] = 0.0;

    int32_t status = 0, row = 0;
    FactorLDL(k, u, 3, status, row);
    if (status != 0) {
      box = kMsgSingularSystem;
      error = 1;
      return;
    }
    std::memcpy(x, u, sizeof x);

    double r[3];
    for (int32_t j = 0; j < 3; ++j) r[j] = RelativeChange(x[j], previous[j]);
    if (iteration >= kPooledFrom && r[1] + r[2] != 0.0) {
      const double d = std::fabs(x[1]) + std::fabs(previous[1]) + std::fabs(x[2]) + std::fabs(previous[2]);
      r[1] = r[2] = (std::fabs(x[1] - previous[1]) + std::fabs(x[2] - previous[2])) / d;
    }
    if (r[0] < kTolerance && r[1] < kTolerance && r[2] < kTolerance && carries(x)) {
      plane = FromVector(x);
      return;
    }
    std::memcpy(previous, x, sizeof x);
  }
  box = kMsgNoConvergence;
  error = 1;
  plane = FromVector(x);
}

// error 1 and the check's message in box for a model the engine refuses,
// or for actions (N, Mx, My) or a start plane beside it that it refuses
// (none for more null).
bool Refused(const SectionModel& model, const double* actions, const double* more, int32_t& error, int32_t& box) {
  box = CheckAllowableStressModel(model);
  if (box == 0) box = CheckValues(actions, 3);
  if (box == 0 && more != nullptr) box = CheckValues(more, 3);
  error = box != 0 ? 1 : 0;
  return error != 0;
}

}  // namespace

void SolveStrainPlaneMTA(const SectionModel& model, const double* actions, const StrainPlane& start,
                         StrainPlane& plane, int32_t phase, int32_t& error, int32_t& box) {
  const double from[3] = {start.ez, start.cx, start.cy};
  if (Refused(model, actions, from, error, box)) return;
  SolvePlane(model, actions, start, plane, phase, error, box);
}

void MtaLoadCondition(const SectionModel& model, const double* first, const double* second,
                      MtaGroupResult* firstRows, MtaGroupResult* finalRows, int32_t& error, int32_t& box) {
  if (Refused(model, first, second, error, box)) return;
  const StrainPlane zero{0.0, 0.0, 0.0};
  StrainPlane x1 = zero, x2 = zero;
  if (model.imposed != 0) {
    // Tendons or imposed strains: the whole section works from the start,
    // under the first action set alone.
    SolvePlane(model, first, zero, x2, kMtaPhaseBoth, error, box);
  } else if (IsModelGroupPresent(model, kGroupSecondCasting)) {
    SolvePlane(model, first, zero, x1, kMtaPhaseFirst, error, box);
    if (error != 0) return;
    const double both[3] = {first[0] + second[0], first[1] + second[1], first[2] + second[2]};
    SolvePlane(model, both, x1, x2, kMtaPhaseBoth, error, box);
  } else {
    SolvePlane(model, first, zero, x1, kMtaPhaseFirst, error, box);
  }
  if (error != 0) return;

  std::memset(static_cast<void*>(firstRows), 0, static_cast<size_t>(kMtaResultSetBytes));
  std::memset(static_cast<void*>(finalRows), 0, static_cast<size_t>(kMtaResultSetBytes));
  for (int32_t g = 1; g <= 6; ++g) {
    if (ModelCount(model, g) == 0) continue;
    const StrainPlane& e = model.planes[g - 1];
    const StrainPlane a = IsFirstCasting(g) ? Sum(x1, e) : e;
    const StrainPlane b = Sum(a, x2);
    firstRows[g - 1].ez = a.ez;
    firstRows[g - 1].cx = a.cx;
    firstRows[g - 1].cy = a.cy;
    finalRows[g - 1].ez = b.ez;
    finalRows[g - 1].cx = b.cx;
    finalRows[g - 1].cy = b.cy;
  }
  ExtremeStressesByGroup(model, firstRows);
  ExtremeStressesByGroup(model, finalRows);
}

void ExtremeStressesByGroup(const SectionModel& model, MtaGroupResult* rows) {
  for (int32_t g = 1; g <= 6; ++g) {
    const int32_t count = ModelCount(model, g);
    if (count == 0) continue;
    MtaGroupResult& row = rows[g - 1];
    row.xIntercept = Intercept(row.ez, row.cx);
    row.yIntercept = Intercept(row.ez, row.cy);
    const double e = model.mta[g - 1].E;
    // Concrete without tensile strength is cracked where the plane stretches
    // it: a vertex there carries no stress, not a tensile one.
    const bool noTension = TakesNoTension(model.settings, g);
    double least = 1e100, greatest = -1e100;
    auto take = [&](double x, double y, double sigma) {
      if (noTension) sigma = std::min(sigma, 0.0);
      if (sigma < least) {
        least = sigma;
        row.xMin = x;
        row.yMin = y;
      }
      if (sigma > greatest) {
        greatest = sigma;
        row.xMax = x;
        row.yMax = y;
      }
    };
    for (int32_t i = 0; i < count; ++i) {
      if (g <= 3) {
        const Vertex& v = model.polygon[g - 1][i];
        take(v.x, v.y, e * (row.ez + row.cx * v.x + row.cy * v.y));
      } else if (g <= 5) {
        const BarRow b = model.bars[g - 4].Row(i);
        take(b.x, b.y, e * (row.ez + row.cx * b.x + row.cy * b.y));
      } else {
        const TendonRow& t = model.tendons[i];
        const double c = std::cos(t.alfa);
        take(t.x, t.y, e * c * c * (row.ez + row.cx * t.x + row.cy * t.y) + t.sigma);
      }
    }
    row.sigmaMin = least;
    row.sigmaMax = greatest;
  }
}

void ShiftResultRow(MtaGroupResult& row, double dx, double dy) {
  row.ez += row.cx * dx + row.cy * dy;
  row.xIntercept = Intercept(row.ez, row.cx);
  row.yIntercept = Intercept(row.ez, row.cy);
  row.xMin -= dx;
  row.yMin -= dy;
  row.xMax -= dx;
  row.yMax -= dy;
}

bool HasFirstPhase(const SectionModel& model) {
  return IsModelGroupPresent(model, kGroupSecondCasting) && model.imposed == 0;
}

void LockFirstPhase(SectionModel& model, const double* actions, MtaGroupResult* rows, int32_t& error, int32_t& box) {
  if (Refused(model, actions, nullptr, error, box)) return;
  StrainPlane x1{0.0, 0.0, 0.0};
  SolvePlane(model, actions, StrainPlane{0.0, 0.0, 0.0}, x1, kMtaPhaseFirst, error, box);
  if (error != 0) return;
  for (int32_t g = 1; g <= 6; ++g) {
    if (ModelCount(model, g) == 0) continue;
    const StrainPlane plane = IsFirstCasting(g) ? x1 : StrainPlane{0.0, 0.0, 0.0};
    model.planes[g - 1] = plane;  // locked in: the domain traces the increments over it
    rows[g - 1].ez = plane.ez;
    rows[g - 1].cx = plane.cx;
    rows[g - 1].cy = plane.cy;
  }
  ExtremeStressesByGroup(model, rows);
}

void MtaDomainMatrices(SectionModel& model, double* matrices) {
  if (CheckAllowableStressModel(model) != 0) {
    std::memset(matrices, 0, kGroupMatrixReals * sizeof(double));
    return;
  }
  const QuarterTurnedModel turned(model, model.settings.analysisType == kAnalysisDomainNMx);
  ElasticGroupMatrices(model, matrices);
}

}  // namespace ek
