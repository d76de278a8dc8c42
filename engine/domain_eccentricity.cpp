#include "engine/domain_eccentricity.h"

#include <cmath>
#include <cstring>

#include "engine/domain2d.h"
#include "engine/geometry.h"
#include "engine/run_settings.h"
#include "engine/section_props.h"
#include "bridge/fatal_error.h"
#include "store/scoped_block.h"

namespace ek {
namespace {

constexpr int32_t kRowBytes = static_cast<int32_t>(sizeof(DomainPoint));
// Two stretches of the sides this near parallel do not cross.
constexpr double kParallelSides = 1e-40;
// What DomainCrossingsAtN leaves in a side point it found no crossing for;
// the crossing's numerators are held within it.
constexpr double kMissingCrossing = 1e100;

}  // namespace

void ApplyDomainEccentricity(const RunSettings& settings, const double* eccentricity, DomainRows& curve,
                             DomainRows& eccentric) {
  if (settings.addEccentricity != 1) return;
  if (settings.calcMethod != kMethodSlu) FatalError("EccAgg2D_1");
  const int32_t type = settings.analysisType;
  if (type != kAnalysisDomainNMx && type != kAnalysisDomainNMy) FatalError("EccAgg2D_2");
  const double e = type == kAnalysisDomainNMx ? eccentricity[0] : eccentricity[1];
  if (e == 0.0) return;
  const int32_t n = curve.Count();
  if (n / 2 < 2) return;  // no curve to shrink
  eccentric = DomainRows(n);
  std::memcpy(eccentric.Data(), curve.Data(), static_cast<size_t>(curve.Bytes()));
  ShrinkDomainByEccentricity(curve.Data(), n, type, e);
}

void ShrinkDomainByEccentricity(DomainPoint* a, int32_t n, int32_t type, double e) {
  if (type != kAnalysisDomainNMx && type != kAnalysisDomainNMy) FatalError("EccAgg2D_2");
  const int32_t h = n / 2;
  if (h < 2) return;  // no curve to shrink
  if (type == kAnalysisDomainNMx) RotateRows(a, n, -kHalfPi);

  double nmin = 0.0, nmax = 0.0;
  MinMaxStrided(a, nmin, nmax, n, kRowBytes);
  const double shrink = 1e-5 * (nmax - nmin);
  nmin += shrink;
  nmax -= shrink;

  // h uniform levels from the least N to the greatest, the one nearest 0
  // made exactly 0 when the range holds 0, and an extra level at the greatest.
  ScopedBlock sideBlock(int64_t{2} * (h + 1) * kRowBytes);
  DomainPoint* b = sideBlock.As<DomainPoint>();  // the side of the least My
  DomainPoint* c = b + h + 1;                    // the side of the greatest My
  ScopedBlock levelBlock(int64_t{h + 1} * static_cast<int64_t>(sizeof(double)));
  double* level = levelBlock.As<double>();
  for (int32_t t = 0; t < h; ++t) level[t] = nmin + t * (nmax - nmin) / (h - 1);
  if (nmin < 0.0 && 0.0 < nmax) {
    int32_t nearest = 0;
    for (int32_t t = 1; t < h; ++t) {
      if (std::fabs(level[t]) < std::fabs(level[nearest])) nearest = t;
    }
    level[nearest] = 0.0;
  }
  level[h] = nmax;
  for (int32_t t = 0; t <= h; ++t) {
    DomainCrossingsAtN(level[t], a, b[t], c[t], n, 2);
    // Under compression both sides move towards the axis by |N|·e.
    const double delta = level[t] < 0.0 ? level[t] * e : 0.0;
    b[t].my -= delta;
    c[t].my += delta;
  }

  // Near the compressed end the two sides may now cross: everything beyond
  // their first crossing collapses onto it.
  bool crossed = false;
  for (int32_t r = 0; r < h && !crossed; ++r) {
    for (int32_t o = 0; o < h && !crossed; ++o) {
      double t = 0.0, u = 0.0;
      int32_t flag = 0;
      IntersectSegments(b[r].n, b[r].my, b[r + 1].n, b[r + 1].my, c[o].n, c[o].my, c[o + 1].n, c[o + 1].my, t, u,
                        flag, kParallelSides, kMissingCrossing);
      if (flag == 0) continue;
      auto snap = [](double& v) {
        if (std::fabs(v) < 1e-6) v = 0.0;
        if (std::fabs(v - 1.0) < 1e-6) v = 1.0;
      };
      snap(t);
      snap(u);
      if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) continue;
      const DomainPoint x{b[r].n + t * (b[r + 1].n - b[r].n), b[r].mx + t * (b[r + 1].mx - b[r].mx),
                          b[r].my + t * (b[r + 1].my - b[r].my), 0.0, 0.0, 0.0};
      for (int32_t i = 0; i <= r; ++i) b[i] = x;
      for (int32_t i = 0; i <= o; ++i) c[i] = x;
      crossed = true;
    }
  }

  // Back into the curve: branch 1 along the greatest My, branch 2 back along
  // the least; the middle row of an odd count keeps its row.
  for (int32_t t = 0; t < h; ++t) {
    a[t] = c[t];
    a[n - 1 - t] = b[t];
  }
  if (type == kAnalysisDomainNMx) RotateRows(a, n, kHalfPi);
}

}  // namespace ek
