// The sweep over random valid sections of every family: each section runs one
// calculation (a domain of types 4-7 under either method, or the
// allowable-stress check of types 1-3) and its results are held against what
// they must be, whatever the section:
// - every stored row's plane keeps every fibre within its strain range and
//   integrates to the row's N (within 1e-6 of the N range);
// - the N range of the N-M curve equals its closed form where there is one;
// - the closed N-M curve does not cross itself;
// - every Mx-My curve is closed, counter-clockwise, simple, and winds once
//   round the origin where the origin lies inside the domain at its N;
// - an action on the domain's boundary has the vector coefficient 1 (1 %);
// - an allowable-stress plane carries the actions it was solved for.
// The section count is EK_SWEEP_SECTIONS (default 360, in 8 shards run in
// parallel); scripts/sweep.sh runs any count. A failure names the section's
// number, which reproduces it alone with EK_SWEEP_ONLY.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain2d.h"
#include "engine/geometry.h"
#include "engine/integration.h"
#include "engine/mta.h"
#include "run/run_driver.h"
#include "engine/section_props.h"
#include "engine/verification.h"
#include "run/section_reader.h"
#include "store/groups.h"
#include "tests/engine/curve_checks.h"
#include "tests/engine/random_sections.h"
#include "tests/engine/strip_integration.h"

namespace ek {
namespace {

constexpr int32_t kShards = 8;
constexpr uint64_t kSeed = 0x5eed2024;

int32_t EnvCount(const char* name, int32_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// The points (Mx, My) of a closed N-M curve at a level of N: the crossings of
// its segments, each a point of the domain at that N.
void CrossingPoints(const std::vector<DomainPoint>& curve, double level, std::vector<Vertex>& out) {
  for (size_t i = 0; i < curve.size(); ++i) {
    const DomainPoint& a = curve[i];
    const DomainPoint& b = curve[(i + 1) % curve.size()];
    if ((a.n - level) * (b.n - level) > 0.0 || a.n == b.n) continue;
    const double t = (level - a.n) / (b.n - a.n);
    out.push_back({a.mx + t * (b.mx - a.mx), a.my + t * (b.my - a.my)});
  }
}

// True when the origin lies inside the convex hull of the points, at least
// margin from each of its edges.
bool OriginWellInside(std::vector<Vertex> p, double margin) {
  if (p.size() < 3) return false;
  std::sort(p.begin(), p.end(), [](const Vertex& a, const Vertex& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vertex> hull;
  auto cross = [](const Vertex& o, const Vertex& a, const Vertex& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  for (int32_t pass = 0; pass < 2; ++pass) {
    const size_t start = hull.size();
    for (const Vertex& v : p) {
      while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), v) <= 0) hull.pop_back();
      hull.push_back(v);
    }
    hull.pop_back();
    std::reverse(p.begin(), p.end());
  }
  if (hull.size() < 3) return false;
  for (size_t i = 0; i < hull.size(); ++i) {
    const Vertex& a = hull[i];
    const Vertex& b = hull[(i + 1) % hull.size()];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0.0 || cross(a, b, Vertex{0.0, 0.0}) / length < margin) return false;
  }
  return true;
}

class DomainSweep : public test::RandomSectionTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  struct Tally {
    int32_t sections = 0, refused = 0, rows = 0;
    std::vector<std::string> failures;  // the first of each failing section, with the count
  };

  void Fail(const std::string& what) {
    if (sectionFailures_++ == 0) firstFailure_ = what;
    for (size_t k = 0; k < kKinds.size(); ++k) {
      if (what.find(kKinds[k]) != std::string::npos) {
        kindSeen_[k] = true;
        break;
      }
    }
  }
  // The kinds of failure, counted once per section.
  static constexpr std::array<const char*, 9> kKinds = {
      "past its strain range", "from its plane", "closed form", "N-M curve crosses itself", "counter-clockwise",
      "crosses itself", "wind once", "coefficient", "the planes carry"};

  // The model of the stored section as the run saw it: moved to the
  // transport point, with the first phase locked in as the run locked it.
  void CheckModel(SectionModel& m) {
    std::memcpy(GroupPresentFlags(), present_, sizeof present_);
    ASSERT_EQ(BuildSectionModel(m, 1), 0);
    const TransportPoint& tp = CurrentTransportPoint();
    TranslateSectionModel(m, tp.xb, tp.yb, 0.0);
    int32_t imposed = 0;
    HasImposedDeformations(imposed);
    if (section_.method == kMethodMta && section_.type >= 4 && IsGroupPresent(kGroupSecondCasting) && imposed == 0) {
      int32_t size = 0, items = 0, state = 0;
      const auto* first = static_cast<const MtaGroupResult*>(BoxPacketGet(size, items, kPkMtaResults1, state));
      ASSERT_NE(first, nullptr);
      const MtaGroupResult& r = first[kGroupConcrete - 1];
      const StrainPlane x1{r.ez + r.cx * tp.xb + r.cy * tp.yb, r.cx, r.cy};
      for (int32_t g : {1, 2, 4, 6}) {
        if (ModelCount(m, g) != 0) m.planes[g - 1] = x1;
      }
      for (int32_t g : {3, 5}) m.planes[g - 1] = StrainPlane{0, 0, 0};
    }
  }

  // One row of a domain (input axes) against the moved model: its plane in
  // the frame turned by theta keeps every fibre within range and integrates
  // to the row's N.
  void CheckRow(const SectionModel& moved, const DomainPoint& row, double theta, double range, const char* what,
                int32_t number, bool inputAxes = true) {
    const TransportPoint& tp = CurrentTransportPoint();
    const double xb = inputAxes ? tp.xb : 0.0, yb = inputAxes ? tp.yb : 0.0;
    const StrainPlane plane{row.ez + row.cx * xb + row.cy * yb, row.cx, row.cy};
    ++tally_.rows;
    // A row of an angle that no plane of its own curvature reaches is a
    // point of another angle: it is checked in the frame of its plane.
    if (std::fabs(plane.cx * std::cos(theta) + plane.cy * std::sin(theta)) >
        1e-9 * std::hypot(plane.cx, plane.cy) + 1e-15) {
      theta = std::atan2(-plane.cx, plane.cy);
    }
    const double excess = test::StrainExcess(moved, plane, theta);
    char text[200];
    if (excess > 1e-9) {
      std::snprintf(text, sizeof text, "%s row %d: a fibre %.3g past its strain range", what, number, excess);
      Fail(text);
    }
    const double n = PlaneN(moved, DomainPoint{row.n, row.mx, row.my, plane.ez, plane.cx, plane.cy});
    if (std::fabs(n - row.n) > 1e-6 * range) {
      std::snprintf(text, sizeof text, "%s row %d: N %.6g stored, %.6g from its plane (%.3g of the range)", what,
                    number, row.n, n, std::fabs(n - row.n) / range);
      Fail(text);
    }
  }

  // A curve that failed, printed when a single section is run.
  void DumpRing(const std::vector<Vertex>& ring) const {
    if (!verbose_) return;
    for (size_t q = 0; q < ring.size(); ++q) std::printf("  row %zu: Mx %.9g My %.9g\n", q + 1, ring[q].x, ring[q].y);
  }

  // The closed form of the N range at the ultimate limit state, where there
  // is one: every fibre at its least (greatest) stress in one uniform plane.
  bool ClosedRange(const SectionModel& m, double& nmin, double& nmax, bool& hasMin, bool& hasMax) {
    const DocumentSettings& s = DocSettings();
    if (section_.method != kMethodSlu || section_.imposed || section_.tendons) return false;
    hasMin = section_.confinedMode != 2;
    hasMax = true;
    nmin = nmax = 0.0;
    double lambda = 1e300;
    for (int32_t g : {1, 4, 5}) {
      if (ModelCount(m, g) == 0) continue;
      lambda = std::min(lambda, g == 1 ? m.steel.limitStrain : m.barSteel[g - 4].limitStrain);
    }
    // The uniform plane of the least strain: the pivot strain of the concrete
    // (the core's in confined mode 1), else the steel's limit.
    const double uniform = m.vertexCount[1] != 0   ? m.concrete[0].epsPivot
                           : m.vertexCount[2] != 0 ? m.concrete[1].epsPivot
                                                   : -lambda;
    for (int32_t g = 1; g <= 5; ++g) {
      if (ModelCount(m, g) == 0) continue;
      AreaIntegrals p;
      if (g <= 3) {
        PolygonProps(p, m.polygon[g - 1], m.vertexCount[g - 1]);
      } else {
        BarProps(p, m.bars[g - 4].x, m.bars[g - 4].y, m.bars[g - 4].area, m.barCount[g - 4]);
      }
      if (g == 2 || g == 3) {
        nmin += m.concrete[g - 2].fcd * p.A;
        continue;
      }
      const SteelDesignValues& v = g == 1 ? m.steel : m.barSteel[g - 4];
      const int32_t law = g == 1 ? s.words[kWordSteelLaw] : s.words[kWordBarLaw];
      const bool hardening = law == kLawSteelInclined || law == kLawBarInclined;
      if (hardening || v.fyd / v.E > -uniform) hasMin = false;
      if (hardening && v.limitStrain != lambda) hasMax = false;
      nmin -= v.fyd * p.A;
      nmax += test::SteelStressOf(law, v, lambda) * p.A;
    }
    if (m.vertexCount[1] == 0 && m.vertexCount[2] == 0 && lambda == 1e300) return false;
    return hasMin || hasMax;
  }

  void RunDomain(SectionModel& built) {
    DocumentSettings& s = DocSettings();
    const int32_t type = section_.type;
    if (type == 6) {
      // The levels from the N-M curve of the same section, traced as a
      // type-6 run traces it (the first phase keeps both moments): by a
      // type-7 run of one level on three angles.
      s.analysisType = 7;
      const int32_t angles = s.words[kWordCurvePoints], levels = s.words[kWordLevels3D];
      s.words[kWordCurvePoints] = 3;
      s.words[kWordLevels3D] = 1;
      std::memcpy(GroupPresentFlags(), present_, sizeof present_);
      ASSERT_EQ(BuildSectionModel(built, 1), 0);
      int32_t error = 0;
      RunAnalysis(built, error);
      s.words[kWordCurvePoints] = angles;
      s.words[kWordLevels3D] = levels;
      if (Refused(error)) return;
      const std::vector<DomainPoint> curve = Rows(kPkDomain2D);
      double lo = 1e300, hi = -1e300;
      for (const DomainPoint& p : curve) {
        lo = std::min(lo, p.n);
        hi = std::max(hi, p.n);
      }
      std::vector<AxialForceRow> rows(static_cast<size_t>(random_->Integer(1, 4)));
      for (AxialForceRow& r : rows) {
        r = AxialForceRow{};
        r.nz = lo + random_->Uniform(0.02, 0.98) * (hi - lo);
        if (verbose_) std::printf("  level %.17g of %.17g .. %.17g\n", r.nz, lo, hi);
      }
      BoxPacketPut(rows.data(), static_cast<int32_t>(rows.size() * sizeof(AxialForceRow)),
                   static_cast<int32_t>(rows.size()), section_.method == kMethodMta ? kPkAxialLevelsMta : kPkAxialLevelsSlu,
                   0);
      s.analysisType = 6;
      std::memcpy(GroupPresentFlags(), present_, sizeof present_);
      ASSERT_EQ(BuildSectionModel(built, 1), 0);
    }
    int32_t error = 0;
    RunAnalysis(built, error);
    if (Refused(error)) return;

    auto moved = std::make_unique<SectionModel>();
    CheckModel(*moved);
    const TransportPoint tp = CurrentTransportPoint();
    const std::vector<DomainPoint> curve = Rows(kPkDomain2D);
    double nmin = 1e300, nmax = -1e300;
    for (const DomainPoint& p : curve) {
      nmin = std::min(nmin, p.n);
      nmax = std::max(nmax, p.n);
    }
    const double range = nmax - nmin;
    const double theta2D = type == 4 ? -kPi / 2 : 0.0;
    // The N-M curve of types 6 and 7 stays in the moved axes.
    const bool curveInInput = type == 4 || type == 5;
    for (size_t i = 0; i < curve.size(); ++i) {
      CheckRow(*moved, curve[i], theta2D, range, "N-M", static_cast<int32_t>(i + 1), curveInInput);
    }
    // The traced moment (Mx of type 4, My otherwise) against N, each in
    // units of its extent.
    std::vector<Vertex> nm;
    double extent = 0.0;
    for (const DomainPoint& p : curve) extent = std::max(extent, std::fabs(type == 4 ? p.mx : p.my));
    for (const DomainPoint& p : curve) nm.push_back({p.n / range, extent > 0.0 ? (type == 4 ? p.mx : p.my) / extent : 0.0});
    if (range > 0.0 && test::SelfCrossing(nm, 1.0)) Fail("the N-M curve crosses itself");

    if (type == 4 || type == 5) {
      double cmin = 0, cmax = 0;
      bool hasMin = false, hasMax = false;
      if (ClosedRange(*moved, cmin, cmax, hasMin, hasMax)) {
        char text[200];
        if (hasMin && std::fabs(nmin - cmin) > 1e-6 * range) {
          std::snprintf(text, sizeof text, "least N %.7g, closed form %.7g", nmin, cmin);
          Fail(text);
        }
        if (hasMax && std::fabs(nmax - cmax) > 1e-6 * range) {
          std::snprintf(text, sizeof text, "greatest N %.7g, closed form %.7g", nmax, cmax);
          Fail(text);
        }
      }
      CheckPlaneCoefficients(curve, tp);
      return;
    }

    // The Mx-My curves of the levels.
    int32_t size = 0, levels = 0, state = 0;
    const auto* stored = static_cast<const DomainPoint*>(BoxPacketGet(size, levels, kPkDomainCurves, state));
    const std::vector<double> n = Levels();
    if (stored == nullptr || levels <= 0 || static_cast<int32_t>(n.size()) != levels) {
      Fail("no Mx-My curves");
      return;
    }
    const int32_t d = size / (levels * static_cast<int32_t>(sizeof(DomainPoint)));
    std::vector<DomainPoint> rows(stored, stored + static_cast<ptrdiff_t>(d) * levels);

    // The N-Mx curve as well, to know where the origin lies inside.
    std::vector<DomainPoint> curveMx;
    {
      auto turned = std::make_unique<SectionModel>(*moved);
      TranslateSectionModel(*turned, 0.0, 0.0, -kPi / 2);
      double matrices[kGroupMatrixReals] = {};
      if (section_.method == kMethodMta) ElasticGroupMatrices(*turned, matrices);
      int32_t e = 0, box = 0;
      DomainRows curve2D;
      ComputeDomain2D(*turned, matrices, curve2D, e, box);
      if (e == 0) {
        curveMx = Rows(curve2D);
        RotateRows(curveMx.data(), static_cast<int32_t>(curveMx.size()), kPi / 2);
      }
    }
    const std::vector<DomainPoint>& curveMy = curve;
    double mxExtent = 0, myExtent = 0;
    for (const DomainPoint& p : curveMx) mxExtent = std::max(mxExtent, std::fabs(p.mx));
    for (const DomainPoint& p : curveMy) myExtent = std::max(myExtent, std::fabs(p.my));

    for (int32_t r = 0; r < levels; ++r) {
      std::vector<Vertex> ring;
      double scale = 0.0;
      for (int32_t k = 0; k < d; ++k) {
        const DomainPoint& p = rows[static_cast<size_t>(r * d + k)];
        char what[40];
        std::snprintf(what, sizeof what, "level %d", r + 1);
        if (p.n != n[static_cast<size_t>(r)]) Fail(std::string(what) + ": a row off its level");
        CheckRow(*moved, p, k * 2 * kPi / d, range, what, k + 1);
        ring.push_back({p.mx - p.n * tp.xb, p.my - p.n * tp.yb});
        scale = std::max(scale, std::hypot(ring.back().x, ring.back().y));
      }
      if (d < 3) continue;
      char text[200];
      const double area = test::SignedArea(ring);
      // Where the level cuts the domain in a segment (every row at one of
      // its two ends, as near an extreme of N where most fibres are on a
      // flat branch of their law), the curve has no orientation, and its
      // area is rounding of either sign; each row is still held to its edge
      // above.
      const bool segment = test::WidthAcross(ring) <= 1e-6 * scale;
      if (!segment && !(area > 1e-9 * scale * scale)) {
        DumpRing(ring);
        std::snprintf(text, sizeof text, "level %d (N %.6g): the Mx-My curve does not run counter-clockwise (area %.3g)",
                      r + 1, n[static_cast<size_t>(r)], area);
        Fail(text);
      }
      if (test::SelfCrossing(ring, scale)) {
        DumpRing(ring);
        std::snprintf(text, sizeof text, "level %d (N %.6g): the Mx-My curve crosses itself", r + 1,
                      n[static_cast<size_t>(r)]);
        Fail(text);
      }
      // The crossings of both N-M curves at the level are points of the
      // domain there, which the curve holds at its angles 0, π/2, π and 3π/2
      // (the count of angles is a multiple of 4); where the origin lies well
      // inside them, the curve must wind round it.
      const double level = n[static_cast<size_t>(r)];
      std::vector<Vertex> known;
      CrossingPoints(curveMx, level, known);
      CrossingPoints(curveMy, level, known);
      if (!curveMx.empty() && OriginWellInside(known, 0.05 * std::max(mxExtent, myExtent)) && test::Winding(ring) != 1) {
        DumpRing(ring);
        std::snprintf(text, sizeof text, "level %d (N %.6g): the Mx-My curve does not wind once round the origin",
                      r + 1, level);
        Fail(text);
      }
    }
    if (type == 7) CheckSpaceCoefficients();
  }

  // Rows of the N-M curve as actions (moments about the reference system):
  // each lies on the boundary.
  void CheckPlaneCoefficients(const std::vector<DomainPoint>& curve, const TransportPoint& tp) {
    if (curve.empty()) return;
    const bool input = DocSettings().referenceSystem == 1;
    std::vector<DomainActionRow> actions(5);
    for (DomainActionRow& a : actions) {
      const DomainPoint& p = curve[static_cast<size_t>(random_->Integer(0, static_cast<int32_t>(curve.size()) - 1))];
      a = DomainActionRow{};
      a.n = p.n;
      a.mx = p.mx - (input ? 0.0 : p.n * tp.xb);
      a.my = p.my - (input ? 0.0 : p.n * tp.yb);
    }
    CheckCoefficients(actions);
  }

  // Vertices of the surface (not the poles) as actions.
  void CheckSpaceCoefficients() {
    int32_t size = 0, items = 0, state = 0, extentSize = 0;
    const auto* surface = static_cast<const std::byte*>(BoxPacketGet(size, items, kPkSurface, state));
    const auto* extent = static_cast<const double*>(BoxPacketGet(extentSize, items, kPkSurfaceExtent, state));
    if (surface == nullptr || extent == nullptr) {
      Fail("no surface");
      return;
    }
    int32_t v = 0;
    std::memcpy(&v, surface, 4);
    std::vector<DomainActionRow> actions;
    for (int32_t i = 0; i < 5 && v > 2; ++i) {
      double xyz[3];
      std::memcpy(xyz, surface + 8 + 24 * random_->Integer(0, v - 3), sizeof xyz);
      DomainActionRow a{};
      a.n = xyz[2] / extent[0];
      a.mx = xyz[0];
      a.my = xyz[1];
      actions.push_back(a);
    }
    CheckCoefficients(actions);
  }

  void CheckCoefficients(std::vector<DomainActionRow>& actions) {
    BoxPacketPut(actions.data(), static_cast<int32_t>(actions.size() * sizeof(DomainActionRow)),
                 static_cast<int32_t>(actions.size()),
                 section_.method == kMethodMta ? kPkDomainActionsMta : kPkDomainActionsSlu, 0);
    std::vector<double> c(actions.size());
    int32_t count = 0;
    ComputeVectorCoefficients(c.data(), count);
    for (size_t i = 0; i < c.size(); ++i) {
      const double p = std::hypot(actions[i].n, std::hypot(actions[i].mx, actions[i].my));
      if (p == 0.0 || c[i] == kVectorCoefficientCap) continue;
      if (std::fabs(c[i] - 1.0) > 0.01) {
        char text[200];
        std::snprintf(text, sizeof text, "an action on the boundary (N %.6g, Mx %.6g, My %.6g) has the coefficient %.5g",
                      actions[i].n, actions[i].mx, actions[i].my, c[i]);
        Fail(text);
      }
    }
  }

  // Allowable stresses: random load conditions; the stored planes carry them.
  void RunLoadConditions(SectionModel& built) {
    const DocumentSettings& s = DocSettings();
    double capacity = 0.0, depth = 0.0;
    test::AllowableScales(built, capacity, depth);
    std::vector<LoadConditionRow> rows(3);
    for (LoadConditionRow& r : rows) {
      r = LoadConditionRow{};
      r.n = random_->Uniform(-0.6, 0.05) * capacity;
      r.mx = random_->Uniform(-0.1, 0.1) * capacity * depth;
      r.my = random_->Uniform(-0.1, 0.1) * capacity * depth;
      r.n2 = random_->Uniform(-0.2, 0.0) * capacity;
      r.mx2 = random_->Uniform(-0.03, 0.03) * capacity * depth;
      r.my2 = random_->Uniform(-0.03, 0.03) * capacity * depth;
    }
    BoxPacketPut(rows.data(), static_cast<int32_t>(rows.size() * sizeof(LoadConditionRow)), 3, kPkLoadConditions, 0);
    int32_t error = 0;
    ComputeLoadConditionStresses(built, error);
    if (Refused(error)) return;

    auto check = std::make_unique<SectionModel>();
    std::memcpy(GroupPresentFlags(), present_, sizeof present_);
    ASSERT_EQ(BuildSectionModel(*check, 0), 0);
    const TransportPoint tp = CurrentTransportPoint();
    int32_t size = 0, items = 0, state = 0;
    const auto* final = static_cast<const MtaGroupResult*>(BoxPacketGet(size, items, kPkMtaResults2, state));
    ASSERT_NE(final, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
      const LoadConditionRow& r = rows[static_cast<size_t>(i)];
      const std::array<double, 3> f = test::CarriedActions(r);
      // The stresses of the stored planes (each a group's whole strain).
      const test::Actions total = test::IntegrateGroupPlanesByStrips(*check, final + 6 * i);
      // About the transport point, as the solver balanced them.
      const double mx = total.mx - total.n * tp.xb, my = total.my - total.n * tp.yb;
      const double ex = f[1] - (s.referenceSystem == 1 ? f[0] * tp.xb : 0.0);
      const double ey = f[2] - (s.referenceSystem == 1 ? f[0] * tp.yb : 0.0);
      const double tn = 1e-5 * (std::fabs(f[0]) + capacity), tm = 1e-5 * (std::hypot(ex, ey) + capacity * depth);
      const bool badN = std::fabs(total.n - f[0]) > tn;
      const bool badX = section_.type != 2 && std::fabs(mx - ex) > tm;
      const bool badY = section_.type != 1 && std::fabs(my - ey) > tm;
      if (badN || badX || badY) {
        char text[240];
        std::snprintf(text, sizeof text, "load condition %d: the planes carry (%.6g, %.6g, %.6g), not (%.6g, %.6g, %.6g)",
                      i + 1, total.n, mx, my, f[0], ex, ey);
        Fail(text);
      }
    }
  }

  // A run that ended with an error: refused by the strain region or the
  // solver (a section with no admissible states, actions beyond it), or a
  // failure.
  bool Refused(int32_t error) {
    if (error == 0 && shell.boxes.empty()) return false;
    bool region = error != 0;
    for (const test::RecordedBox& b : shell.boxes) {
      const bool known = b.text.find("stati di deformazione") != std::string::npos ||
                         b.text.find("Stati di deformazione") != std::string::npos ||
                         b.text.find("Termine negativo") != std::string::npos ||
                         b.text.find("Assenza di convergenza nella pressoflessione") != std::string::npos;
      if (!known) {
        Fail("box \"" + b.text + "\"");
        region = false;
      }
    }
    if (error != 0 && shell.boxes.empty()) Fail("an error without a message");
    if (region) ++tally_.refused;
    return error != 0;
  }

  void RunSection(int32_t index) {
    sectionFailures_ = 0;
    kindSeen_.fill(false);
    RunChecks(index);
    for (size_t k = 0; k < kKinds.size(); ++k) kindCount_[k] += kindSeen_[k] ? 1 : 0;
    if (sectionFailures_ == 0) return;
    char head[200];
    std::snprintf(head, sizeof head, "section %d (%s, method %d, type %d, reference system %d), %d failures, first: ",
                  index_, section_.name.c_str(), section_.method, section_.type, DocSettings().referenceSystem,
                  sectionFailures_);
    std::string kinds;
    for (size_t k = 0; k < kKinds.size(); ++k) {
      if (kindSeen_[k]) kinds += std::string(kinds.empty() ? " [" : ", ") + kKinds[k];
    }
    if (!kinds.empty()) kinds += "]";
    tally_.failures.push_back(head + firstFailure_ + kinds);
  }

  void RunChecks(int32_t index) {
    index_ = index;
    test::SweepRandom random(kSeed + static_cast<uint64_t>(index) * 7919);
    random_ = &random;
    section_ = PutRandomSection(random, index % test::kSweepFamilies);
    shell.lenientBoxes = true;
    shell.boxes.clear();
    shell.streams.clear();
    shell.lists.clear();
    std::memcpy(present_, GroupPresentFlags(), sizeof present_);
    ++tally_.sections;
    if (BuildSectionModel(*model, 1) != 0) {
      Fail("the model was refused");
      return;
    }
    if (section_.type <= 3) {
      RunLoadConditions(*model);
    } else {
      RunDomain(*model);
    }
  }

  Tally tally_;
  test::SweepSection section_;
  test::SweepRandom* random_ = nullptr;
  int32_t index_ = 0;
  int32_t present_[6] = {};
  int32_t sectionFailures_ = 0;
  std::array<bool, kKinds.size()> kindSeen_{};
  std::array<int32_t, kKinds.size()> kindCount_{};
  bool verbose_ = false;
  std::string firstFailure_;
};

TEST_P(DomainSweep, EveryStoredResultHoldsWhateverTheSection) {
  const int32_t shard = GetParam();
  const int32_t only = EnvCount("EK_SWEEP_ONLY", -1);
  const int32_t count = EnvCount("EK_SWEEP_SECTIONS", 360);
  for (int32_t i = shard; i < count; i += kShards) {
    if (only >= 0 && i != only) continue;
    verbose_ = only >= 0;
    RunSection(i);
    if (HasFatalFailure()) return;
  }
  std::printf("sweep shard %d: %d sections, %d refused by the strain region or the solver, %d rows checked, "
              "%zu sections failing\n",
              shard, tally_.sections, tally_.refused, tally_.rows, tally_.failures.size());
  for (size_t k = 0; k < kKinds.size(); ++k) {
    if (kindCount_[k] > 0) std::printf("  sections with a failure \"%s\": %d\n", kKinds[k], kindCount_[k]);
  }
  for (const std::string& f : tally_.failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Shards, DomainSweep, ::testing::Range(0, kShards));

}  // namespace
}  // namespace ek
