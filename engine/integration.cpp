#include "engine/integration.h"

#include <cmath>
#include <cstring>

#include "engine/bar_sums.h"
#include "engine/geometry.h"
#include "engine/section_props.h"
#include "bridge/fatal_error.h"
#include "store/element_record.h"

namespace ek {
namespace {

constexpr int32_t kClipCapacity = 2 * kMaxVertices;

void AddSums(SectionResultant& r, double n, double mx, double my, double dn, double dnx, double dny) {
  r.n += n;
  r.mx += mx;
  r.my += my;
  r.dn += dn;
  r.dnx += dnx;
  r.dny += dny;
}

void CheckCount(int32_t count, const char* identifier) {
  if (count > kMaxVertices) FatalError(identifier);  // the model never holds more
}

void Concrete(int32_t law, const ConcreteDesignValues& v, const Vertex* polygon, int32_t count,
              SectionResultant& r, double eps0, double kx, double ky) {
  if (count <= 0) return;
  CheckCount(count, "IntegrateConcrete");
  // In axes turned so that the plane has no x slope, the strain (and so the
  // stress) depends on y alone.
  Vertex turned[kMaxVertices];
  const Vertex* source = polygon;
  double c = 1.0, s = 0.0;
  const bool turn = kx != 0.0;
  if (turn) {
    const double theta = std::atan2(-kx, ky);
    c = std::cos(theta);
    s = std::sin(theta);
    std::memcpy(turned, polygon, static_cast<size_t>(count) * sizeof(Vertex));
    RotatePoints(0.0, 0.0, theta, reinterpret_cast<double*>(turned), count, 2);
    ky = std::hypot(kx, ky);
    kx = 0.0;
    source = turned;
  }
  // Only the compressed part carries stress. It is cut again where the law
  // reaches its peak strain εc, so that each part sees a smooth law: the
  // sums never run across the kink of the law.
  Vertex compressed[kClipCapacity];
  int32_t nc = 0;
  ClipPolygonHalfPlane(0.0, ky, eps0, source, count, compressed, nc);
  Vertex plateau[kClipCapacity];
  Vertex rising[2 * kClipCapacity];
  int32_t np = 0, nr = 0;
  if (v.epsC < 0.0 && ky != 0.0) {
    ClipPolygonHalfPlane(0.0, ky, eps0 - v.epsC, source, count, plateau, np);   // ε ≤ εc
    ClipPolygonHalfPlane(0.0, -ky, v.epsC - eps0, compressed, nc, rising, nr);  // εc ≤ ε ≤ 0
  } else {
    std::memcpy(rising, compressed, static_cast<size_t>(nc) * sizeof(Vertex));
    nr = nc;
  }

  // The boundary form of the area integrals: ∫∫f dA = ∮x·f dy,
  // ∫∫x·f dA = ∮(x²/2)·f dy, ∫∫y·f dA = ∮x·y·f dy.
  double sn = 0, sx = 0, sy = 0, tn = 0, tx = 0, ty = 0;
  auto add = [&](double x, double y, double w) {
    double stress = 0.0, tangent = 0.0;
    ConcreteLawWith(law, v, eps0 + ky * y, stress, tangent);
    sn += stress * w;
    sx += stress * w * x / 2.0;
    sy += stress * w * y;
    tn += tangent * w;
    tx += tangent * w * x / 2.0;
    ty += tangent * w * y;
  };
  // Where the law is a polynomial of degree 2 at most on each part (the
  // parabola-rectangle and the triangle-rectangle, cut at εc), the sums of
  // the Simpson rule below have a closed form at a third of the law's
  // evaluations: along an edge (t from 0 to 1) the integrands are
  // polynomials of degree 4 at most, which the three-point Gauss-Legendre
  // rule integrates exactly, and the composite Simpson rule of 8 intervals
  // (h = 1/8) exceeds the integral of a quartic G by h⁴·G⁗/180 = c4/30720,
  // c4 being the coefficient of t⁴. Only the moment sums of the parabola's
  // part are quartics: with the stress's t² coefficient s2 = −fcd·(ky·Δy/εc)²,
  // c4 = Δy·s2·Δx²/2 for Mx and Δy·s2·Δx·Δy for My. The sums are those of the
  // Simpson rule to rounding. The Gauss nodes lie inside the edge, never on
  // the cuts where the law has its kinks.
  static constexpr double kGaussNodes[3] = {0.5 - 0.3872983346207417, 0.5, 0.5 + 0.3872983346207417};
  static constexpr double kGaussWeights[3] = {5.0 / 18.0, 8.0 / 18.0, 5.0 / 18.0};
  auto closed = [&](const Vertex* part, int32_t n, double curvature) {
    for (int32_t i = 0; i < n; ++i) {
      const Vertex& p = part[i];
      const Vertex& q = part[i + 1 < n ? i + 1 : 0];
      const double dy = q.y - p.y;
      if (dy == 0.0) continue;
      const double dx = q.x - p.x;
      for (int32_t j = 0; j < 3; ++j) {
        const double x = p.x + kGaussNodes[j] * dx, y = p.y + kGaussNodes[j] * dy;
        add(x, y, kGaussWeights[j] * dy * x);
      }
      const double s2 = curvature * dy * dy;
      sx += dy * s2 * dx * dx / 2.0 / 30720.0;
      sy += dy * s2 * dx * dy / 30720.0;
    }
  };
  // Any other law: each edge by the composite Simpson rule with 8 intervals.
  static constexpr double kWeight[9] = {1, 4, 2, 4, 2, 4, 2, 4, 1};
  auto simpson = [&](const Vertex* part, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const Vertex& p = part[i];
      const Vertex& q = part[i + 1 < n ? i + 1 : 0];
      const double dy = (q.y - p.y) / 8.0;
      if (dy == 0.0) continue;
      const double dx = (q.x - p.x) / 8.0;
      for (int32_t j = 0; j <= 8; ++j) {
        const double x = p.x + j * dx, y = p.y + j * dy;
        add(x, y, kWeight[j] * (dy / 3.0) * x);
      }
    }
  };
  if ((law == kLawConcreteParabolaRectangle || law == kLawConcreteTriangleRectangle) && v.epsC < 0.0 && ky != 0.0) {
    const double slope = ky / v.epsC;  // of η = ε/εc along y
    closed(plateau, np, 0.0);
    closed(rising, nr, law == kLawConcreteParabolaRectangle ? -v.fcd * slope * slope : 0.0);
  } else {
    simpson(plateau, np);
    simpson(rising, nr);
  }
  if (turn) {
    // Back to the axes of the model: x = x'·c − y'·s, y = x'·s + y'·c.
    const double mx = sx * c - sy * s, my = sx * s + sy * c;
    const double ex = tx * c - ty * s, ey = tx * s + ty * c;
    sx = mx;
    sy = my;
    tx = ex;
    ty = ey;
  }
  AddSums(r, sn, sx, sy, tn, tx, ty);
}

void SteelPlate(int32_t law, const SteelDesignValues& v, const Vertex* polygon, int32_t count, SectionResultant& r,
                double eps0, double kx, double ky) {
  if (count <= 0) return;
  CheckCount(count, "IntegrateSteelPlate");
  const double e = v.E;
  const double eyd = e != 0.0 ? v.fyd / e : 0.0;
  double eh = 0.0;
  if (law == kLawSteelInclined && v.euk != eyd) eh = (v.ftd - v.fyd) / (v.euk - eyd);

  AreaIntegrals whole, pc, pt;
  PolygonProps(whole, polygon, count);
  ClippedPolygonProperties(pc, StrainPlane{eps0 + eyd, kx, ky}, polygon, count, 1.0);     // ε ≤ −εyd
  ClippedPolygonProperties(pt, StrainPlane{-(eps0 - eyd), -kx, -ky}, polygon, count, 1.0);  // ε ≥ εyd
  AreaIntegrals pe = whole;  // the elastic part
  AddScaled(pe, pc, -1.0);
  AddScaled(pe, pt, -1.0);
  AreaIntegrals yielded = pc;
  AddScaled(yielded, pt, 1.0);

  // σ = E·ε in the elastic part, Eh·ε ∓ (E − Eh)·εyd where it has yielded.
  const double jump = (e - eh) * eyd;
  const double n = e * (eps0 * pe.A + kx * pe.Sx + ky * pe.Sy) +
                   eh * (eps0 * yielded.A + kx * yielded.Sx + ky * yielded.Sy) + jump * (pt.A - pc.A);
  const double mx = e * (eps0 * pe.Sx + kx * pe.Jxx + ky * pe.Jxy) +
                    eh * (eps0 * yielded.Sx + kx * yielded.Jxx + ky * yielded.Jxy) + jump * (pt.Sx - pc.Sx);
  const double my = e * (eps0 * pe.Sy + kx * pe.Jxy + ky * pe.Jyy) +
                    eh * (eps0 * yielded.Sy + kx * yielded.Jxy + ky * yielded.Jyy) + jump * (pt.Sy - pc.Sy);
  AddSums(r, n, mx, my, e * pe.A + eh * yielded.A, e * pe.Sx + eh * yielded.Sx, e * pe.Sy + eh * yielded.Sy);
}

void AddPoint(SectionResultant& r, double x, double y, double force, double stiffness) {
  AddSums(r, force, force * x, force * y, stiffness, stiffness * x, stiffness * y);
}

void UltimateLimitState(const SectionModel& model, SectionResultant& r, double eps0, double k) {
  const RunSettings& s = model.settings;
  for (int32_t g = 1; g <= 6; ++g) {
    if (ModelCount(model, g) == 0) continue;
    const StrainPlane& imposed = model.planes[g - 1];
    const double e0 = imposed.ez + eps0, kx = imposed.cx, ky = imposed.cy + k;
    if (g == 1) {
      SteelPlate(s.steelLaw, model.steel, model.polygon[0], model.vertexCount[0], r, e0, kx, ky);
    } else if (g <= 3) {
      Concrete(s.concreteLaw, model.concrete[g - 2], model.polygon[g - 1], model.vertexCount[g - 1], r,
               e0, kx, ky);
    } else if (g <= 5) {
      double sums[6] = {r.n, r.mx, r.my, r.dn, r.dnx, r.dny};
      const BarSet& bars = model.bars[g - 4];
      AddBarGroupSums(s.barLaw, model.barSteel[g - 4], bars.x, bars.y, bars.area, model.barCount[g - 4], e0, kx, ky,
                      sums);
      r.n = sums[0];
      r.mx = sums[1];
      r.my = sums[2];
      r.dn = sums[3];
      r.dnx = sums[4];
      r.dny = sums[5];
    } else {
      const int32_t law = s.tendonLaw;
      const TendonDesignValues& v = model.tendonSteel;
      for (int32_t i = 0; i < model.tendonCount; ++i) {
        const TendonRow& t = model.tendons[i];
        const double c = std::cos(t.alfa);
        const double initial = v.Ep != 0.0 ? t.sigma / v.Ep : 0.0;
        double stress = 0.0, tangent = 0.0;
        TendonSteelLawWith(law, v, c * c * (e0 + kx * t.x + ky * t.y) + initial, stress, tangent);
        // The force along the tendon projected on the normal: σ·A·cosα. Its
        // strain follows the plane with cos²α, so its derivative carries cos³α.
        AddPoint(r, t.x, t.y, stress * c * t.area, tangent * c * c * c * t.area);
      }
    }
  }
}

void AllowableStresses(const SectionModel& model, SectionResultant& r, double* matrices, double eps0, double k) {
  if (matrices == nullptr) FatalError("IntegrateSection");
  const RunSettings& s = model.settings;
  for (int32_t g = 1; g <= 6; ++g) {
    if (ModelCount(model, g) == 0) continue;
    const StrainPlane& imposed = model.planes[g - 1];
    const StrainPlane plane{imposed.ez + eps0, imposed.cx, imposed.cy + k};
    double* m = matrices + 9 * (g - 1);
    const bool cracked = (g == kGroupConcrete && s.concreteTension == 0) ||
                         (g == kGroupSecondCasting && s.secondCastingTension == 0);
    if (cracked) {
      AreaIntegrals compressed;
      ClippedPolygonProperties(compressed, plane, model.polygon[g - 1], model.vertexCount[g - 1],
                               model.mta[g - 1].E);
      SectionMatrix(m, compressed);
    }
    double extra[3] = {0.0, 0.0, 0.0};
    if (g == kGroupTendons) PointSetSums(model.tendons, model.tendonCount, extra);
    const double v[3] = {plane.ez, plane.cx, plane.cy};
    AddSums(r, m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + extra[0], m[3] * v[0] + m[4] * v[1] + m[5] * v[2] + extra[1],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2] + extra[2], m[0], m[3], m[6]);
  }
}

}  // namespace

void ElasticGroupMatrices(const SectionModel& model, double* matrices) {
  AreaIntegrals props[6];
  GroupProperties(model, props);
  for (int32_t g = 0; g < 6; ++g) SectionMatrix(matrices + 9 * g, props[g]);
}

void IntegrateSection(const SectionModel& model, SectionResultant& result, double* groupMatrices, double eps0,
                      double k) {
  result = {};
  result.eps0 = eps0;
  result.k = k;
  switch (model.settings.calcMethod) {
    case kMethodSlu: UltimateLimitState(model, result, eps0, k); break;
    case kMethodMta: AllowableStresses(model, result, groupMatrices, eps0, k); break;
    default: break;
  }
}

double IntegrationNanoseconds(const SectionModel& model) {
  const double vertices = ModelCount(model, 1) + ModelCount(model, 2) + ModelCount(model, 3);
  const double bars = ModelCount(model, 4) + ModelCount(model, 5);
  return 50.0 + 6.0 * vertices + 1.0 * bars + 20.0 * ModelCount(model, 6);
}

void IntegrateConcrete(int32_t law, const ConcreteDesignValues& values, const Vertex* polygon, int32_t count,
                       SectionResultant& result, double eps0, double kx, double ky) {
  Concrete(law, values, polygon, count, result, eps0, kx, ky);
}

void IntegrateSteelPlate(int32_t law, const SteelDesignValues& values, const Vertex* polygon, int32_t count,
                         SectionResultant& result, double eps0, double kx, double ky) {
  SteelPlate(law, values, polygon, count, result, eps0, kx, ky);
}

}  // namespace ek
