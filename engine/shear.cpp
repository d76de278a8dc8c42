#include "engine/shear.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/geometry.h"
#include "engine/model_check.h"
#include "resources/string_ids.h"
#include "store/action_records.h"
#include "store/element_record.h"

namespace ek {
namespace {

constexpr int32_t kMaxPasses = 25;
constexpr double kRatioCap = 99.99;

// Room for two half-plane cuts of a model polygon.
constexpr int32_t kCutRoom = 4 * kMaxVertices;

double Area(const Vertex* v, int32_t n) {
  AreaIntegrals p;
  PolygonProps(p, v, n);
  return p.A;
}

// The area of the polygon between the levels bottom and top.
double StripArea(const Vertex* polygon, int32_t count, double bottom, double top) {
  Vertex below[kCutRoom];
  Vertex strip[kCutRoom];
  int32_t n = 0, m = 0;
  ClipPolygonHalfPlane(0.0, 1.0, -top, polygon, count, below, n);
  ClipPolygonHalfPlane(0.0, -1.0, bottom, below, n, strip, m);
  return Area(strip, m);
}

void LevelRange(const Vertex* v, int32_t n, double& ymin, double& ymax) {
  MinMaxStrided(&v[0].y, ymin, ymax, n, static_cast<int32_t>(sizeof(Vertex)));
}

// The stiffness of the reinforcement of the cracked section: E·A, E·A·y and
// E·A·y², the tendons weighted by cos³ of their inclination.
struct SteelStiffness {
  double ea = 0.0;
  double es = 0.0;
  double ei = 0.0;
  void Add(double weight, double y) {
    ea += weight;
    es += weight * y;
    ei += weight * y * y;
  }
};

double Cos3(double alfa) {
  const double c = std::cos(alfa);
  return c * c * c;
}

// Tension resultant T and its moment T·y of the reinforcement under the plane
// k·y + e0 (only bars and tendons in tension count).
void TensionResultant(const SectionModel& model, double es, double ep, double k, double e0, double& t,
                      double& ty) {
  t = ty = 0.0;
  auto add = [&](double force, double y) {
    if (force > 0.0) {
      t += force;
      ty += force * y;
    }
  };
  for (int32_t i = 0; i < model.barCount[0]; ++i) {
    const BarRow b = model.bars[0].Row(i);
    add(b.area * es * (k * b.y + e0), b.y);
  }
  // A tendon takes the strain cos²α·(k·y + e0) along its axis and gives the
  // section cos α of its force: the stiffness E·A·cos³α of the plane just
  // solved, so that T balances the compression and M = T·z.
  for (int32_t i = 0; i < model.tendonCount; ++i) {
    const TendonRow& c = model.tendons[i];
    add(c.area * ep * Cos3(c.alfa) * (k * c.y + e0), c.y);
  }
}

// The plane of the cracked section that carries the moment M with no axial
// force, found by cutting away the concrete in tension until it settles.
bool CrackedPlane(const SectionModel& model, const SteelStiffness& steel, double ec, double moment, double& k,
                  double& e0) {
  const Vertex* polygon = model.polygon[1];
  const int32_t count = model.vertexCount[1];
  double kOld = 0.0, e0Old = -1.0;
  for (int32_t pass = 1; pass <= kMaxPasses; ++pass) {
    Vertex compressed[2 * kMaxVertices];
    int32_t n = 0;
    ClipPolygonHalfPlane(0.0, kOld, e0Old, polygon, count, compressed, n);
    AreaIntegrals c;
    PolygonProps(c, compressed, n);
    const double a = ec * c.A + steel.ea;
    const double s = ec * c.Sy + steel.es;
    const double i = ec * c.Jyy + steel.ei;
    const double det = a * i - s * s;
    if (!(det > 0.0)) return false;
    k = a * moment / det;
    e0 = -s * moment / det;
    const double scale = std::fabs(kOld) + std::fabs(k);
    const double change = scale == 0.0 ? 0.0 : 2.0 * std::fabs(k - kOld) / scale;
    if (change < 0.001) return true;
    kOld = k;
    e0Old = e0;
  }
  return false;
}

// Distances of the farthest bar or tendon from the upper and lower edges.
void FarthestReinforcement(const SectionModel& model, double ymin, double ymax, double& dMinus, double& dPlus) {
  dMinus = dPlus = 0.0;
  auto reach = [&](double y) {
    dMinus = std::max(dMinus, ymax - y);
    dPlus = std::max(dPlus, y - ymin);
  };
  for (int32_t i = 0; i < model.barCount[0]; ++i) reach(model.bars[0].y[i]);
  for (int32_t i = 0; i < model.tendonCount; ++i) reach(model.tendons[i].y);
}

void AutoMaterials(const SectionModel& model, ShearData& d) {
  const ConcreteDesignValues& c = model.concrete[0];
  const SteelDesignValues& s = model.barSteel[0];
  d.fck = c.fck;
  d.fcd = -c.fcd;
  d.fskw = s.fyk;
  d.fsdw = s.fyd;
  d.nu = 0.5;
  d.fctd = c.fctd;
  d.cs = c.gammaC;
}

void AutoGeometry(const SectionModel& model, ShearData& d, const ShearSettings& settings, int32_t& warning) {
  const Vertex* polygon = model.polygon[1];
  const int32_t count = model.vertexCount[1];
  double ymin = 0.0, ymax = 0.0;
  LevelRange(polygon, count, ymin, ymax);
  d.ac = Area(polygon, count);
  d.h = ymax - ymin;
  double least = count > 0 ? 1e100 : 0.0;
  for (int32_t i = 0; i < count; ++i) {
    double width = 0.0;
    SectionWidthAtLevel(width, polygon[i].y, polygon, count);
    least = std::min(least, width);
  }
  d.bw = std::cos(settings.webAngle) * least;

  double dMinus = 0.0, dPlus = 0.0, zMinus = 0.0, zPlus = 0.0;
  int32_t failed = 0;
  CrackedSectionDepthAndArm(model, dMinus, dPlus, zMinus, zPlus, failed);
  if (failed != 0) {
    warning = kMsgNoCrackedSection;
    FarthestReinforcement(model, ymin, ymax, dMinus, dPlus);
    zMinus = 0.9 * dMinus;
    zPlus = 0.9 * dPlus;
  }
  switch (settings.leverArm) {
    case 1:
      break;
    case 2:
      zMinus = 0.9 * dMinus;
      zPlus = 0.9 * dPlus;
      break;
    default:
      return;  // no lever-arm mode: the four stay as they are
  }
  d.dMinus = dMinus;
  d.dPlus = dPlus;
  d.zMinus = zMinus;
  d.zPlus = zPlus;
}

void AutoReinforcement(const SectionModel& model, ShearData& d) {
  double ymin = 0.0, ymax = 0.0;
  LevelRange(model.polygon[1], model.vertexCount[1], ymin, ymax);
  const double yc = (ymin + ymax) / 2.0;
  const double quarter = (ymax - ymin) / 4.0;
  d.als = d.ali = d.aps = d.api = d.fzp = 0.0;
  // Bars in the middle half of the height count in neither sum.
  for (int32_t i = 0; i < model.barCount[0]; ++i) {
    const BarRow b = model.bars[0].Row(i);
    if (b.y < yc - quarter) d.als += b.area;
    if (b.y > yc + quarter) d.ali += b.area;
  }
  for (int32_t i = 0; i < model.tendonCount; ++i) {
    const TendonRow& c = model.tendons[i];
    if (c.y < yc - quarter) d.aps += c.area;
    if (c.y > yc + quarter) d.api += c.area;
    d.fzp += c.area * c.sigma * std::cos(c.alfa);
  }
}

double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

double AlphaC(double r) {
  if (r < 0.0) return 1.0;
  if (r < 0.25) return 1.0 + r;
  if (r < 0.5) return 1.25;
  if (r < 1.0) return 2.5 * (1.0 - r);
  return 0.0;  // r ≥ 1, or no ratio at all
}

double CotTheta(const ShearData& d, double strutCotangent, double ved, double bw, double z, double alphaC) {
  double cot = strutCotangent;
  if (cot == 0.0) {
    if (ved == 0.0) {
      cot = 2.5;
    } else {
      const double x = d.fcd * d.nu * bw * z * alphaC / ved;
      cot = x > 2.0 ? (x + std::sqrt(x * x - 4.0)) / 2.0 : 1.0;
    }
  }
  return std::clamp(Finite(cot), 1.0, 2.5);
}

// Expression [4.1.23] (millimetres and MPa inside, newtons out) for the
// useful depth dd, the longitudinal reinforcement asl and the mean
// compression sigma (already bounded to 0.2·fcd).
double ResistanceWithoutShearReinforcement(const ShearData& d, double dd, double asl, double sigma) {
  const double dmm = 1000.0 * dd, bmm = 1000.0 * d.bw;
  const double fck = d.fck / 1e6;
  const double k = std::min(1.0 + std::sqrt(200.0 / dmm), 2.0);
  const double rho = std::min(asl / (d.bw * dd), 0.02);
  const double s = sigma / 1e6;
  const double vmin = 0.035 * std::pow(k, 1.5) * std::sqrt(fck);
  const double vrdc = (0.18 * k * std::cbrt(100.0 * rho * fck) / d.cs + 0.15 * s) * bmm * dmm;
  return std::max(Finite(std::max(vrdc, (vmin + 0.15 * s) * bmm * dmm)), 0.0);
}

// Expression [4.1.24]; a tension beyond the tensile strength leaves no
// resistance.
double ResistanceUncrackedPrestressed(const ShearData& d, double dd, double sigma) {
  const double root = (sigma + d.fctd) * d.fctd;
  return root > 0.0 ? Finite(0.7 * d.bw * dd * std::sqrt(root)) : 0.0;
}

// Expression [4.1.23] where the row's N and M crack the gross section in
// bending, or 0 where its edges stay within fctd in tension. Each edge
// beyond fctd is checked with the depth and the longitudinal reinforcement
// of the side it is on (the lower edge with d+ and Ali + Api, the upper with
// d− and Als + Aps), whatever the sign of M: the prestress alone may stretch
// the upper edge under a small positive moment, and the cracks are then at
// the top. Where both edges are beyond fctd, or the section has no stresses
// to tell (no area or no second moment), the lesser resistance. A side
// without a positive depth is left out; with none left, the row's own.
bool CrackedResistance(const GrossConcreteSection& gross, const ShearData& d, const ShearActionRow& action,
                       double rowDepth, double rowAsl, double sigma, double& vrd) {
  double top = 0.0, bottom = 0.0;
  GrossSectionEdgeStresses(gross, d.fzp, action.n, action.m, top, bottom);
  const bool topCracked = !(top <= d.fctd), bottomCracked = !(bottom <= d.fctd);
  if (!topCracked && !bottomCracked) return false;
  bool found = false;
  auto side = [&](double depth, double asl) {
    if (!(depth > 0.0)) return;
    const double v = ResistanceWithoutShearReinforcement(d, depth, asl, sigma);
    vrd = found ? std::min(vrd, v) : v;
    found = true;
  };
  if (bottomCracked) side(d.dPlus, d.ali + d.api);
  if (topCracked) side(d.dMinus, d.als + d.aps);
  if (!found) vrd = ResistanceWithoutShearReinforcement(d, rowDepth, rowAsl, sigma);
  return true;
}

// One action row into its result row under the element kind 1-3.
void ResistanceOfRow(const ShearData& d, const GrossConcreteSection& gross, const ShearActionRow& action,
                     const ShearSettings& settings, ShearResultRow& out) {
  const int32_t kind = settings.elementKind;
  const double ved = std::fabs(action.ved);
  const bool positive = action.m >= 0.0;
  const double dd = positive ? d.dPlus : d.dMinus;
  const double z = positive ? d.zPlus : d.zMinus;
  const double asl = positive ? d.ali + d.api : d.als + d.aps;
  const bool usable = d.ac > 0.0 && d.bw > 0.0 && dd > 0.0 && z > 0.0;

  double vrd = 0.0;
  if (!usable) {
    out.sigmaCp = 0.0;
    if (kind == 1) out.vrcd = out.vrsd = out.alphaC = out.cotTheta = 0.0;
    if (kind == 3) out.alphaC = 0.0;
  } else {
    const double sigmaCp = -(action.n - d.fzp) / d.ac;
    out.sigmaCp = Finite(sigmaCp) + 0.0;  // no N gives 0, not the -0 of its negation
    const double sigma = std::min(sigmaCp, 0.2 * d.fcd);
    if (kind == 1) {
      const double alphaC = AlphaC(sigmaCp / d.fcd);
      const double cot = CotTheta(d, settings.strutCotangent, ved, d.bw, z, alphaC);
      const double vrcd = Finite(d.fcd * d.nu * d.bw * z * alphaC * cot / (1.0 + cot * cot));
      const double vrsd = Finite(d.fsdw * z * d.ast * cot);
      vrd = std::min(vrcd, vrsd);
      out.vrcd = vrcd;
      out.vrsd = vrsd;
      out.alphaC = alphaC;
      out.cotTheta = cot;
    } else if (kind == 2) {
      vrd = ResistanceWithoutShearReinforcement(d, dd, asl, sigma);
    } else if (CrackedResistance(gross, d, action, dd, asl, sigma, vrd)) {
      out.alphaC = kShearExpression4123;
    } else {
      vrd = ResistanceUncrackedPrestressed(d, dd, sigma);
      out.alphaC = kShearExpression4124;
    }
  }
  out.vrd = vrd;
  out.ratio = ved == 0.0 ? kRatioCap : std::clamp(Finite(vrd / ved), 0.0, kRatioCap);
}

}  // namespace

void ShearAutoValues(const SectionModel& model, ShearData& data, int32_t page, const ShearSettings& settings,
                     int32_t& warning, int32_t& error, int32_t& box) {
  warning = 0;
  box = CheckSectionModel(model);
  error = box != 0 ? 1 : 0;
  if (error != 0) return;
  switch (page) {
    case kShearPageMaterials: AutoMaterials(model, data); break;
    case kShearPageGeometry: AutoGeometry(model, data, settings, warning); break;
    case kShearPageReinforcement: AutoReinforcement(model, data); break;
    default: break;
  }
}

void ShearResistances(const SectionModel& model, const ShearData& data, const ShearSettings& settings,
                      const ShearActionRow* actions, int32_t count, ShearResultRow* results, int32_t& error,
                      int32_t& box) {
  box = CheckSectionModel(model);
  for (int32_t i = 0; box == 0 && i < count; ++i) {
    const double action[3] = {actions[i].n, actions[i].m, actions[i].ved};
    box = CheckValues(action, 3);
  }
  error = box != 0 ? 1 : 0;
  if (error != 0 || settings.elementKind < 1 || settings.elementKind > 3) return;
  const GrossConcreteSection gross = settings.elementKind == 3 ? ShearGrossSection(model) : GrossConcreteSection{};
  for (int32_t i = 0; i < count; ++i) ResistanceOfRow(data, gross, actions[i], settings, results[i]);
}

GrossConcreteSection ShearGrossSection(const SectionModel& model) {
  const Vertex* polygon = model.polygon[1];
  const int32_t count = model.vertexCount[1];
  GrossConcreteSection g;
  AreaIntegrals p;
  PolygonProps(p, polygon, count);
  if (p.A < 0.0) Scale(p, -1.0);  // listed clockwise
  g.area = p.A;
  g.yg = p.A != 0.0 ? p.Sy / p.A : 0.0;
  g.inertia = p.Jyy - p.A * g.yg * g.yg;
  LevelRange(polygon, count, g.yTop, g.yBottom);
  double force = 0.0, moment = 0.0;
  for (int32_t i = 0; i < model.tendonCount; ++i) {
    const TendonRow& c = model.tendons[i];
    const double f = c.area * c.sigma * std::cos(c.alfa);
    force += f;
    moment += f * c.y;
  }
  g.yPrestress = force != 0.0 ? moment / force : g.yg;
  return g;
}

void GrossSectionEdgeStresses(const GrossConcreteSection& section, double fzp, double n, double m, double& top,
                              double& bottom) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  top = bottom = nan;
  if (!(section.area > 0.0) || !(section.inertia > 0.0)) return;
  const double axial = (n - fzp) / section.area;
  const double bending = m - fzp * (section.yPrestress - section.yg);
  top = axial + bending * (section.yTop - section.yg) / section.inertia;
  bottom = axial + bending * (section.yBottom - section.yg) / section.inertia;
}

void SectionWidthAtLevel(double& width, double y, const Vertex* polygon, int32_t count) {
  width = 0.0;
  if (count < 1 || count > kMaxVertices) return;
  double ymin = 0.0, ymax = 0.0;
  LevelRange(polygon, count, ymin, ymax);
  const double span = ymax - ymin;
  const double margin = span / 10000.0;
  if (margin == 0.0) return;
  const double delta = span / 1e8;
  const double level = std::min(std::max(y, ymin + margin), ymax - margin);
  const double below = StripArea(polygon, count, level - delta, level);
  const double above = StripArea(polygon, count, level, level + delta);
  width = std::min(below, above) / delta;
}

void CrackedSectionDepthAndArm(const SectionModel& model, double& dMinus, double& dPlus, double& zMinus,
                               double& zPlus, int32_t& failed) {
  dMinus = dPlus = zMinus = zPlus = 0.0;
  failed = 1;
  if (CheckSectionModel(model) != 0) return;
  const double ec = model.concrete[0].Ec;
  const double es = model.barSteel[0].E;
  const double ep = model.tendonSteel.Ep;
  SteelStiffness steel;
  for (int32_t i = 0; i < model.barCount[0]; ++i) steel.Add(es * model.bars[0].area[i], model.bars[0].y[i]);
  for (int32_t i = 0; i < model.tendonCount; ++i) {
    const TendonRow& c = model.tendons[i];
    steel.Add(ep * c.area * Cos3(c.alfa), c.y);
  }
  if (!(steel.ea > 0.0)) return;
  double ymin = 0.0, ymax = 0.0;
  LevelRange(model.polygon[1], model.vertexCount[1], ymin, ymax);

  double depth[2] = {}, arm[2] = {};
  const double moments[2] = {-1.0, 1.0};
  for (int32_t c = 0; c < 2; ++c) {
    double k = 0.0, e0 = 0.0;
    if (!CrackedPlane(model, steel, ec, moments[c], k, e0)) return;
    double t = 0.0, ty = 0.0;
    TensionResultant(model, es, ep, k, e0, t, ty);
    if (!(t > 0.0)) return;
    arm[c] = 1.0 / t;
    depth[c] = c == 0 ? ymax - ty / t : ty / t - ymin;
  }
  dMinus = depth[0];
  dPlus = depth[1];
  zMinus = arm[0];
  zPlus = arm[1];
  failed = 0;
}

}  // namespace ek
