#include "engine/verification.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/domain2d.h"
#include "engine/geometry.h"
#include "engine/model_check.h"
#include "engine/run_settings.h"
#include "resources/string_ids.h"
#include "store/scoped_block.h"
#include "engine/surface.h"
#include "engine/workers.h"
#include "bridge/fatal_error.h"

namespace ek {
namespace {

// Beyond this many actions their coefficients are spread over the engine's
// workers, as many as the work of one action (nanoseconds, as the caller
// estimates it) pays for; each writes its own, so they come out in action
// order whatever the thread count.
constexpr int32_t kFewActions = 8;

// body(worker, a) for every action a, on the workers when there are more
// than a few (worker 0 alone otherwise).
void ForEachAction(int32_t count, double perAction, const std::function<void(int32_t, int32_t)>& body) {
  ParallelFor(count, count > kFewActions ? WorkersForWork(count, perAction * count) : 1, body);
}

// Types 4 and 5: the polygon (g·N, −M) of the curve, M about the reference
// system, then each action and its variants against it.
void PlaneCoefficients(const RunSettings& s, const DomainActionRow* actions, int32_t count, bool eccentric,
                       const MeasuredDomain& domain, double* coefficients) {
  const int32_t type = s.analysisType;
  const int32_t n = domain.curveRows;
  const DomainPoint* rows = domain.curve;
  const double xb = domain.about.xb, yb = domain.about.yb;
  ScopedBlock polygonBlock(int64_t{n > 0 ? n : 1} * static_cast<int64_t>(sizeof(Vertex)));
  Vertex* polygon = polygonBlock.As<Vertex>();
  double nmin = 0.0, nmax = 0.0, mmin = 0.0, mmax = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const DomainPoint& p = rows[i];
    const double m = type == kAnalysisDomainNMx ? p.mx - p.n * xb : p.my - p.n * yb;
    polygon[i] = {p.n, m};
    if (i == 0 || p.n < nmin) nmin = p.n;
    if (i == 0 || p.n > nmax) nmax = p.n;
    if (i == 0 || m < mmin) mmin = m;
    if (i == 0 || m > mmax) mmax = m;
  }
  const double g = nmax == nmin ? 1.0 : (mmax - mmin) / (nmax - nmin);
  // The sign change of the moment makes the polygon run counter-clockwise.
  for (int32_t i = 0; i < n; ++i) polygon[i] = {g * polygon[i].x, -polygon[i].y};

  const double e = s.actionEccentricity[type == kAnalysisDomainNMx ? 0 : 1];
  // An action: up to three distances from the polygon's n edges.
  ForEachAction(count, 60.0 * n, [&](int32_t, int32_t a) {
    const double an = actions[a].n;
    const double m = type == kAnalysisDomainNMx ? actions[a].mx : actions[a].my;
    const double variants[3] = {m, m + an * e, m - an * e};
    const int32_t used = eccentric && an < 0.0 ? 3 : 1;
    double c = kVectorCoefficientCap;
    for (int32_t v = 0; v < used; ++v) {
      const double qx = g * an, qy = -variants[v];
      const double p = std::hypot(qx, qy);
      if (p == 0.0) continue;
      double distance = 0.0;
      int32_t side = 0;
      PointPolygonDistance(polygon, n, qx, qy, distance, side);
      c = std::fmin(c, VectorCoefficient(p, distance, side));
    }
    coefficients[a] = c;
  });
}

// Type 7: each action and its variants against the surface, N scaled by its
// factor; all 0 without a surface.
void SpaceCoefficients(const RunSettings& s, const DomainActionRow* actions, int32_t count, bool eccentric,
                       const MeasuredDomain& domain, double* coefficients) {
  for (int32_t a = 0; a < count; ++a) coefficients[a] = 0.0;
  if (domain.surface == nullptr) return;
  const double f = domain.surfaceFactor;
  const DomainSurfaceView surface = DomainSurfaceView::Of(domain.surface, domain.surfaceBytes);
  ScopedBlock normals;
  normals.MadeBy([&](MemBlock& block) { SuperficieExEx(surface, block); });
  const SurfaceDistanceIndex index(surface, normals.Handle());

  const double ex = s.actionEccentricity[0], ey = s.actionEccentricity[1];
  const double shifts[9][2] = {{0, 0},   {ex, 0},  {0, ey},   {-ex, 0}, {0, -ey},
                               {ex, ey}, {-ex, ey}, {-ex, -ey}, {ex, -ey}};
  // The working room of the distance queries, one stretch per worker (each
  // look writes it before it reads it, so its pages are first touched by
  // the worker that uses them).
  const int32_t reals = index.WorkingReals() > 0 ? index.WorkingReals() : 1;
  const int64_t roomBytes = int64_t{WorkersFor(count)} * reals * static_cast<int64_t>(sizeof(double));
  if (roomBytes > std::numeric_limits<int32_t>::max()) FatalError("ComputeVectorCoefficients");
  ScopedBlock roomBlock;
  auto* room = static_cast<double*>(roomBlock.Unset(static_cast<int32_t>(roomBytes)));
  // An action: up to nine distances, each a look at every box of the index
  // and at the candidates near the point.
  ForEachAction(count, 9.0 * (20.0 * reals + 5000.0), [&](int32_t worker, int32_t a) {
    const DomainActionRow& row = actions[a];
    const int32_t used = eccentric && row.n < 0.0 ? 9 : 1;
    double c = kVectorCoefficientCap;
    for (int32_t v = 0; v < used; ++v) {
      const double q[3] = {row.mx + row.n * shifts[v][0], row.my + row.n * shifts[v][1], row.n * f};
      const double p = Norm3(q);
      if (p == 0.0) continue;
      double distance = 0.0;
      int32_t side = 0;
      index.Distance(q, distance, side, room + static_cast<ptrdiff_t>(worker) * reals);
      c = std::fmin(c, VectorCoefficient(p, distance, side));
    }
    coefficients[a] = c;
  });
}

}  // namespace

void PointsAtReferenceForce(int32_t type, const DomainPoint* rows, int32_t count, double n, const TransportPoint& about,
                            DomainPoint& point1, DomainPoint& point2, int32_t& flag, int32_t& box) {
  flag = 0;
  box = type != kAnalysisDomainNMx && type != kAnalysisDomainNMy ? kMsgReferenceTypeRefused : CheckValues(&n, 1);
  if (box != 0) {
    point1 = point2 = DomainPoint{1e100, 0.0, 0.0, 0.0, 0.0, 0.0};
    flag = 1;
    return;
  }
  DomainCrossingsAtN(n, rows, point1, point2, count, type == kAnalysisDomainNMx ? 1 : 2);
  if (point1.n == 1e100 || point2.n == 1e100) {
    box = kMsgReferenceOutside;
    flag = 1;
  }
  for (DomainPoint* p : {&point1, &point2}) {
    p->mx -= n * about.xb;
    p->my -= n * about.yb;
  }
}

double VectorCoefficient(double p, double distance, int32_t side) {
  // The program's rule for an action at the origin: the cap, whatever its
  // side. The callers skip an action at P = 0 themselves (it keeps the cap
  // they start from): this is for a caller of its own.
  if (p == 0.0) return kVectorCoefficientCap;
  double coefficient = 0.0;
  switch (side) {
    case 1: coefficient = (p + distance) / p; break;
    case 2: coefficient = (p - distance) / p; break;
    default: return 0.0;
  }
  // An action so near the origin that d/P lies beyond the reals takes the
  // same rule, the cap: a tiny action is no refusal.
  return std::isinf(coefficient) ? kVectorCoefficientCap : coefficient;
}

int32_t VectorCoefficients(const RunSettings& s, const DomainActionRow* rows, int32_t count,
                           const MeasuredDomain& domain, double* coefficients) {
  const int32_t method = s.calcMethod;
  const bool eccentric = s.addEccentricity == 1 && method == kMethodSlu;
  int32_t refused = eccentric ? CheckValues(s.actionEccentricity, 2) : 0;
  for (int32_t a = 0; refused == 0 && a < count; ++a) {
    const double action[3] = {rows[a].n, rows[a].mx, rows[a].my};
    refused = CheckValues(action, 3);
  }
  if (refused != 0) return refused;
  switch (s.analysisType) {
    case kAnalysisDomainNMx:
    case kAnalysisDomainNMy: PlaneCoefficients(s, rows, count, eccentric, domain, coefficients); break;
    case kAnalysisDomainNMxMy2D:
      for (int32_t a = 0; a < count; ++a) coefficients[a] = kVectorCoefficientCap;
      break;
    case kAnalysisDomainNMxMy3D: SpaceCoefficients(s, rows, count, eccentric, domain, coefficients); break;
    default: break;
  }
  return 0;
}

}  // namespace ek
