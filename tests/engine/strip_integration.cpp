/*
 * Works out the actions of a section under a plane of strain by direct numerical integration, and
 * how far a plane strays past the strain limits, for tests to hold engine results against.
 * IntegrateModelByStrips adds each group's imposed plane to the applied one and picks a stress
 * law. It then sends polygons to IntegratePolygonByStrips and sums bars and tendons as point
 * areas. IntegrateGroupPlanesByStrips reuses it with one group at a time, each under its own
 * plane. Throughout, compression is negative, and mx and my are the integrals of stress times x
 * and times y. The model is only read; CarriedActions alone depends on state outside its
 * arguments.
 */
#include "tests/engine/strip_integration.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/section_props.h"
#include "store/box.h"
#include "store/groups.h"

namespace ek::test {
namespace {

double Plane(const StrainPlane& p, double x, double y) { return p.ez + p.cx * x + p.cy * y; }

// Gauss-Legendre, 5 points on [−1, 1].
constexpr double kGaussX[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                               0.9061798459386640};
// The weights sum to 2, the length of [−1, 1], so a part of height h scales them by h/2.
constexpr double kGaussW[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                               0.2369268850561891};

// The signed symmetric law of bars: the magnitude at |ε| with the sign of ε.
double Signed(double strain, double magnitude) { return strain < 0.0 ? -magnitude : magnitude; }

}  // namespace

// Strain and epsC are negative in compression, so eta runs from 0 to 1 and the result takes the
// sign of fcd. At eta = 0.5 the parabola-rectangle law gives 0.5 · 1.5 = 0.75 fcd, the linear
// default 0.5 fcd. Past epsC the stress stays at fcd with no cut at an ultimate strain; that limit
// is checked in StrainExcess.
double ConcreteStressOf(int32_t law, const ConcreteDesignValues& v, double e) {
  if (e > 0.0) return 0.0;
  if (e <= v.epsC) return v.fcd;
  const double eta = e / v.epsC;
  switch (law) {
    case kLawConcreteParabolaRectangle: return v.fcd * eta * (2.0 - eta);
    case kLawConcreteParabolaExponent: return v.fcd * (1.0 - std::pow(1.0 - eta, v.n));
    default: return v.fcd * eta;
  }
}

double SteelStressOf(int32_t law, const SteelDesignValues& v, double strain) {
  const double e = std::fabs(strain), eyd = v.fyd / v.E;
  if (e < eyd) return v.E * strain;
  if (law == kLawBarHorizontal || law == kLawSteelHorizontal) return Signed(strain, v.fyd);
  // The hardening line goes from fyd at eyd to ftd at euk and is not cut there: a strain beyond
  // euk gives a stress beyond ftd.
  return Signed(strain, v.fyd + (e - eyd) * (v.ftd - v.fyd) / (v.euk - eyd));
}

double TendonStressOf(int32_t law, const TendonDesignValues& v, double strain) {
  const double e = std::fabs(strain), ep = v.Ep;
  if (law == kLawTendonMultilinear) {
    // Each inner point is the elastic strain of its stress plus a fixed plastic part, so the
    // strains must rise along the table for the pieces to join up.
    const double pe[5] = {v.fp0d / ep, v.fp01d / ep + 0.001, v.fp02d / ep + 0.002, v.fp1d / ep + 0.01, v.euk};
    const double ps[5] = {v.fp0d, v.fp01d, v.fp02d, v.fp1d, v.fptd};
    if (e < pe[0]) return ep * strain;
    if (e >= pe[4]) return Signed(strain, v.fptd);
    // The two returns above leave pe[0] <= e < pe[4], so the search stops at i = 3 at the latest.
    // It ends with pe[i] <= e < pe[i + 1], which also keeps the divisor below positive.
    int32_t i = 0;
    while (e >= pe[i + 1]) ++i;
    return Signed(strain, ps[i] + (e - pe[i]) * (ps[i + 1] - ps[i]) / (pe[i + 1] - pe[i]));
  }
  const double epy = v.fpyd / ep;
  if (e < epy) return ep * strain;
  if (law == kLawTendonElasticPlastic) return Signed(strain, v.fpyd);
  return Signed(strain, v.fpyd + (e - epy) * (v.fptd - v.fpyd) / (v.euk - epy));
}

// The vertices must run counter-clockwise, or all three results change sign. The kinks are the
// strains where the stress law changes formula; strips are cut there so that no quadrature
// interval straddles a corner of the law. Fewer than three vertices give zero actions.
Actions IntegratePolygonByStrips(const Vertex* vertices, int32_t count, const StrainPlane& plane,
                                 const std::function<double(double)>& stress, const std::vector<double>& kinks) {
  Actions out;
  if (count < 3) return out;
  const double g = std::hypot(plane.cx, plane.cy);
  if (g == 0.0) {
    // A uniform strain: the stress times the area integrals (shoelace).
    double a = 0.0, sx = 0.0, sy = 0.0;
    for (int32_t i = 0; i < count; ++i) {
      const Vertex& p = vertices[i];
      const Vertex& q = vertices[(i + 1) % count];
      const double c = p.x * q.y - q.x * p.y;
      a += c / 2.0;
      sx += (p.x + q.x) * c / 6.0;
      sy += (p.y + q.y) * c / 6.0;
    }
    const double s = stress(plane.ez);
    return {s * a, s * sx, s * sy};
  }
  // Axes turned so that the strain is ez + g·v: u across the gradient, v along it.
  const double c = plane.cy / g, s = plane.cx / g;
  std::vector<Vertex> turned(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    turned[static_cast<size_t>(i)] = {c * vertices[i].x - s * vertices[i].y, s * vertices[i].x + c * vertices[i].y};
  }
  std::vector<double> cuts;
  double vmin = turned[0].y, vmax = turned[0].y;
  for (const Vertex& t : turned) {
    cuts.push_back(t.y);
    vmin = std::min(vmin, t.y);
    vmax = std::max(vmax, t.y);
  }
  for (double k : kinks) {
    // Inverts strain = ez + g·v; a kink outside the polygon's extent is never reached and would
    // only add strips of no width.
    const double v = (k - plane.ez) / g;
    if (v > vmin && v < vmax) cuts.push_back(v);
  }
  std::sort(cuts.begin(), cuts.end());
  // On a strip at v: its width Σ ±u and first moment Σ ±u²/2 over the edges
  // that cross it, with the sign of the edge's direction (counter-clockwise
  // polygons go up on the right).
  auto chord = [&](double v, double& width, double& moment) {
    width = moment = 0.0;
    for (int32_t i = 0; i < count; ++i) {
      const Vertex& p = turned[static_cast<size_t>(i)];
      const Vertex& q = turned[static_cast<size_t>((i + 1) % count)];
      if (p.y == q.y) continue;
      const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
      // The interval is half open, so a vertex shared by two rising edges counts once, not twice.
      if (v < lo || v >= hi) continue;
      const double u = p.x + (q.x - p.x) * (v - p.y) / (q.y - p.y);
      const double sign = q.y > p.y ? 1.0 : -1.0;
      width += sign * u;
      moment += sign * u * u / 2.0;
    }
  };
  double n = 0.0, mu = 0.0, mv = 0.0;
  // Between cuts the width is linear in v and the moment quadratic. With a linear or parabolic
  // stress the integrand is at most of degree 4, which five Gauss points integrate exactly; the
  // division into parts serves laws with a general exponent.
  constexpr int32_t kParts = 16;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    const double a = cuts[k], b = cuts[k + 1];
    // Vertices at the same height, or a kink level with a vertex, leave equal cuts.
    if (b <= a) continue;
    const double h = (b - a) / kParts;
    for (int32_t part = 0; part < kParts; ++part) {
      const double mid = a + (part + 0.5) * h;
      for (int32_t j = 0; j < 5; ++j) {
        const double v = mid + kGaussX[j] * h / 2.0;
        double width = 0.0, moment = 0.0;
        chord(v, width, moment);
        const double w = kGaussW[j] * h / 2.0 * stress(plane.ez + g * v);
        n += w * width;
        mu += w * moment;
        mv += w * width * v;
      }
    }
  }
  // Back to the model's axes: x = c·u + s·v, y = −s·u + c·v.
  return {n, c * mu + s * mv, -s * mu + c * mv};
}

// Groups 1 to 3 are polygons (steel, then two of concrete), 4 and 5 bars, 6 tendons. Each
// contribution is added whole: no concrete is taken off where a bar or tendon lies.
Actions IntegrateModelByStrips(const SectionModel& model, const StrainPlane& applied) {
  const RunSettings& settings = model.settings;
  const bool slu = settings.calcMethod == kMethodSlu;
  Actions total;
  auto add = [&total](const Actions& a) {
    total.n += a.n;
    total.mx += a.mx;
    total.my += a.my;
  };
  for (int32_t g = 1; g <= 6; ++g) {
    if (ModelCount(model, g) == 0) continue;
    const StrainPlane& o = model.planes[g - 1];
    const StrainPlane plane{applied.ez + o.ez, applied.cx + o.cx, applied.cy + o.cy};
    const double e = model.mta[g - 1].E;
    if (g <= 3) {
      std::function<double(double)> law;
      std::vector<double> kinks{0.0};
      if (slu && g == 1) {
        const SteelDesignValues& v = model.steel;
        const int32_t code = settings.steelLaw;
        law = [&v, code](double eps) { return SteelStressOf(code, v, eps); };
        // Replaces the kink at zero, where this law is smooth, with the two yield strains.
        kinks = {-v.fyd / v.E, v.fyd / v.E};
      } else if (slu) {
        const ConcreteDesignValues& v = model.concrete[g - 2];
        const int32_t code = settings.concreteLaw;
        law = [&v, code](double eps) { return ConcreteStressOf(code, v, eps); };
        kinks.push_back(v.epsC);
      } else {
        const bool cracked = (g == kGroupConcrete && settings.concreteTension == 0) ||
                             (g == kGroupSecondCasting && settings.secondCastingTension == 0);
        // Without tension the stress is zero for positive strain; its corner at zero strain is the
        // kink already in the list.
        law = [e, cracked](double eps) { return e * (cracked ? std::min(eps, 0.0) : eps); };
      }
      add(IntegratePolygonByStrips(model.polygon[g - 1], model.vertexCount[g - 1], plane, law, kinks));
    } else if (g <= 5) {
      for (int32_t i = 0; i < model.barCount[g - 4]; ++i) {
        const BarRow b = model.bars[g - 4].Row(i);
        const double eps = Plane(plane, b.x, b.y);
        const double f =
            b.area * (slu ? SteelStressOf(settings.barLaw, model.barSteel[g - 4], eps) : e * eps);
        add({f, f * b.x, f * b.y});
      }
    } else {
      for (int32_t i = 0; i < model.tendonCount; ++i) {
        const TendonRow& t = model.tendons[i];
        const double c = std::cos(t.alfa);
        // An inclined tendon takes cos² of the strain normal to the section, and its force is
        // projected back with one more cosine below.
        const double eps = c * c * Plane(plane, t.x, t.y);
        double sigma = 0.0;
        if (slu) {
          // Prestress enters as a strain before the law, so that it uses up part of the elastic
          // range; in the elastic branch it is simply added as a stress. There, 116 MPa from
          // strain on 800 MPa of prestress over 5 cm² gives 458 kN.
          sigma = TendonStressOf(settings.tendonLaw, model.tendonSteel, eps + t.sigma / model.tendonSteel.Ep);
        } else {
          sigma = e * eps + t.sigma;
        }
        const double f = sigma * c * t.area;
        add({f, f * t.x, f * t.y});
      }
    }
  }
  return total;
}

// Each row's plane is taken as the group's total strain, so the imposed plane is cleared in the
// copy or it would count twice. Tendon prestress is not part of that plane and still acts.
Actions IntegrateGroupPlanesByStrips(const SectionModel& model, const MtaGroupResult* rows) {
  Actions total;
  for (int32_t g = 1; g <= 6; ++g) {
    if (ModelCount(model, g) == 0) continue;
    auto alone = std::make_unique<SectionModel>(model);
    for (int32_t o = 1; o <= 6; ++o) {
      if (o == g) continue;
      if (o <= 3) alone->vertexCount[o - 1] = 0;
      if (o == 4 || o == 5) alone->barCount[o - 4] = 0;
      if (o == 6) alone->tendonCount = 0;
    }
    alone->planes[g - 1] = StrainPlane{0, 0, 0};
    const MtaGroupResult& row = rows[g - 1];
    const Actions a = IntegrateModelByStrips(*alone, StrainPlane{row.ez, row.cx, row.cy});
    total.n += a.n;
    total.mx += a.mx;
    total.my += a.my;
  }
  return total;
}

// The second set of actions joins the first only when a second casting is present and no
// deformations are imposed. Both answers come from current shared data, not from the row, so that
// data must belong to the same section.
std::array<double, 3> CarriedActions(const LoadConditionRow& row) {
  int32_t imposed = 0;
  HasImposedDeformations(imposed);
  const bool twoPhase = imposed == 0 && IsGroupPresent(kGroupSecondCasting);
  return {row.n + (twoPhase ? row.n2 : 0.0), row.mx + (twoPhase ? row.mx2 : 0.0),
          row.my + (twoPhase ? row.my2 : 0.0)};
}

// Capacity sums |σ−| times area over groups 1 to 5, leaving tendons out. Depth is the greatest
// distance of a polygon vertex from the origin, so it depends on where the model has been moved
// and stays 0 with bars alone.
void AllowableScales(const SectionModel& model, double& capacity, double& depth) {
  capacity = depth = 0.0;
  for (int32_t g = 1; g <= 5; ++g) {
    if (ModelCount(model, g) == 0) continue;
    AreaIntegrals p;
    if (g <= 3) {
      PolygonProps(p, model.polygon[g - 1], model.vertexCount[g - 1]);
      for (int32_t i = 0; i < model.vertexCount[g - 1]; ++i) {
        depth = std::max(depth, std::hypot(model.polygon[g - 1][i].x, model.polygon[g - 1][i].y));
      }
    } else {
      const BarSet& bars = model.bars[g - 4];
      BarProps(p, bars.x, bars.y, bars.area, model.barCount[g - 4]);
    }
    capacity += std::fabs(model.mta[g - 1].sigmaMinus) * p.A;
  }
}

// Returns the largest excess over all checks: positive means a limit is passed, negative is the
// smallest margin left, and −1e300 means nothing was checked. Theta turns only the frame in which
// the pivot lines are found; the applied plane stays in the model's axes.
double StrainExcess(const SectionModel& model, const StrainPlane& applied, double theta) {
  const RunSettings& settings = model.settings;
  const bool slu = settings.calcMethod == kMethodSlu;
  double worst = -1e300;
  auto within = [&worst](double strain, double lo, double hi) {
    worst = std::max(worst, std::max(lo - strain, strain - hi));
  };
  for (int32_t g = 1; g <= 5; ++g) {
    const int32_t count = ModelCount(model, g);
    double lo = model.mta[g - 1].epsMinus, hi = model.mta[g - 1].epsPlus;
    if (slu && (g == 1 || g >= 4)) {
      const double limit = g == 1 ? model.steel.limitStrain : model.barSteel[g - 4].limitStrain;
      lo = -limit;
      hi = limit;
    } else if (slu) {
      lo = model.concrete[g - 2].epsCu;
      hi = model.concrete[g - 2].upperLimit;
    }
    for (int32_t i = 0; i < count; ++i) {
      const double x = g <= 3 ? model.polygon[g - 1][i].x : model.bars[g - 4].x[i];
      const double y = g <= 3 ? model.polygon[g - 1][i].y : model.bars[g - 4].y[i];
      within(Plane(applied, x, y) + Plane(model.planes[g - 1], x, y), lo, hi);
    }
  }
  for (int32_t i = 0; i < model.tendonCount; ++i) {
    const TendonRow& t = model.tendons[i];
    const double c = std::cos(t.alfa);
    const double e = slu ? model.tendonSteel.Ep : model.mta[5].E;
    // The limits apply to the total strain, prestress included: at 1000 MPa with a limit of 1116
    // MPa, only 116/Ep is left for the applied plane.
    const double strain = c * c * Plane(applied, t.x, t.y) + t.sigma / e;
    if (slu) {
      within(strain, -model.tendonSteel.limitStrain, model.tendonSteel.limitStrain);
    } else {
      within(strain, model.mta[5].epsMinus, model.mta[5].epsPlus);
    }
  }
  if (slu) {
    // The pivot: the lines at r·H from the edges of the concrete, H taken
    // across the frame turned by theta, strained no more than εc2.
    const double sn = std::sin(theta), cs = std::cos(theta);
    for (int32_t g = 2; g <= 3; ++g) {
      const int32_t count = model.vertexCount[g - 1];
      if (count == 0 || (g == 3 && settings.confinedMode != 1)) continue;
      const ConcreteDesignValues& v = model.concrete[g - 2];
      if (v.epsCu == 0.0) continue;
      // With εcu = −0.0035 and εc2 = −0.002, r is 3/7. For H = 0.5 m centred on the axis the lines
      // lie 0.214 m in from each edge, at about ∓0.036 m.
      const double r = (v.epsCu - v.epsPivot) / v.epsCu;
      // No pivot applies when εc2 equals εcu, since r is then 0 and the line would fall on the
      // edge itself.
      if (!(r > 0.0)) continue;
      double ymin = 1e300, ymax = -1e300;
      for (int32_t i = 0; i < count; ++i) {
        const double yt = -model.polygon[g - 1][i].x * sn + model.polygon[g - 1][i].y * cs;
        ymin = std::min(ymin, yt);
        ymax = std::max(ymax, yt);
      }
      const double h = ymax - ymin;
      // Either edge may be the compressed one, so both lines are tested.
      for (const double yt : {ymin + r * h, ymax - r * h}) {
        const double x = -yt * sn, y = yt * cs;  // on the line, where the turned x is 0
        // Only compression is limited here: a strain of −0.0021 against −0.002 counts as an excess
        // of 0.0001. One point stands for the whole line, which is exact when the strain does not
        // vary along it.
        worst = std::max(worst, v.epsPivot - (Plane(applied, x, y) + Plane(model.planes[g - 1], x, y)));
      }
    }
  }
  return worst;
}

}  // namespace ek::test
