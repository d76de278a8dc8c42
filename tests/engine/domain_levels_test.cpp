// The Mx-My curves of levels that are not convex: sections whose concrete
// pivot (3/7 of the depth across the neutral axis) moves from vertex to
// vertex as the axis turns, a T with its web off centre, a symmetric T and an
// L, with tendons and without. The rows of a level are held against an
// independent trace of it: for the section turned to a row's angle, the
// admissible planes eps0 + k·y are read off the strain limits pair by pair
// (eps0 from the greatest lower bound to the least upper bound at each k), a
// dense scan of k from the greatest finds the first at which a plane gives
// the level's N, and bisection closes in on that greatest curvature and on
// its plane; the engine's integration gives N and the moments of a plane.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain2d.h"
#include "engine/geometry.h"
#include "engine/integration.h"
#include "run/run_driver.h"
#include "engine/section_props.h"
#include "engine/strain_region.h"
#include "run/section_reader.h"
#include "tests/engine/domain_fixture.h"

namespace ek {
namespace {

using test::kMPa;

// A plane of the trace and its resultant, the moments in the axes of the
// section as it lies.
struct TracedPoint {
  double eps0 = 0.0, k = 0.0, mx = 0.0, my = 0.0;
};

// The admissible planes of a section turned by theta.
class TurnedPlanes {
 public:
  static constexpr int32_t kScan = 800;  // curvatures of the scan
  static constexpr int32_t kHalvings = 60;

  TurnedPlanes(const SectionModel& section, double theta)
      : theta_(theta), turned_(std::make_unique<SectionModel>(section)) {
    TranslateSectionModel(*turned_, 0.0, 0.0, theta);
    if (turned_->settings.calcMethod == kMethodMta) ElasticGroupMatrices(*turned_, matrices_);
    int32_t room = 0;
    CountElements(*turned_, room);
    lower_.resize(static_cast<size_t>(room));
    upper_.resize(static_cast<size_t>(room));
    StrainLimitList list{0, 0, lower_.data(), upper_.data()};
    int32_t error = 0;
    CollectStrainLimits(*turned_, list, error);
    lower_.resize(static_cast<size_t>(list.lowerCount));
    upper_.resize(static_cast<size_t>(list.upperCount));
    // The curvatures at which some eps0 meets every bound.
    for (const StrainLimit& l : lower_) {
      for (const StrainLimit& u : upper_) {
        if (u.y == l.y) continue;
        const double s = (u.bound - l.bound) / (u.y - l.y);
        if (u.y > l.y) kmax_ = std::min(kmax_, s);
        if (u.y < l.y) kmin_ = std::max(kmin_, s);
      }
    }
    for (int32_t j = 0; j <= kScan; ++j) {
      const double k = kmax_ - (kmax_ - kmin_) * j / kScan;
      scan_.push_back({k, N(Least(k), k), N(Greatest(k), k)});
    }
  }

  double Least(double k) const {
    double e = -1e300;
    for (const StrainLimit& l : lower_) e = std::max(e, l.bound - k * l.y);
    return e;
  }
  double Greatest(double k) const {
    double e = 1e300;
    for (const StrainLimit& u : upper_) e = std::min(e, u.bound - k * u.y);
    return e;
  }
  // The least margin of the plane to a bound: 0 on the edge of the region,
  // negative outside.
  double Slack(double eps0, double k) const {
    double s = 1e300;
    for (const StrainLimit& l : lower_) s = std::min(s, eps0 + k * l.y - l.bound);
    for (const StrainLimit& u : upper_) s = std::min(s, u.bound - eps0 - k * u.y);
    return s;
  }
  SectionResultant Integrate(double eps0, double k) const {
    SectionResultant r;
    IntegrateSection(*turned_, r, matrices_, eps0, k);
    return r;
  }
  double N(double eps0, double k) const { return Integrate(eps0, k).n; }

  // The plane of greatest curvature that gives the level's N; false when no
  // admissible plane does.
  bool MostCurvedAt(double level, TracedPoint& out) const {
    size_t j = 0;
    while (j < scan_.size() && !(scan_[j].least <= level && level <= scan_[j].greatest)) ++j;
    if (j == scan_.size()) return false;
    double in = scan_[j].k, beyond = j == 0 ? in : scan_[j - 1].k;
    for (int32_t i = 0; i < kHalvings && j > 0; ++i) {
      const double k = 0.5 * (in + beyond);
      (N(Least(k), k) <= level && level <= N(Greatest(k), k) ? in : beyond) = k;
    }
    double a = Least(in), b = Greatest(in);
    for (int32_t i = 0; i < kHalvings + 20; ++i) {
      const double e = 0.5 * (a + b);
      (N(e, in) < level ? a : b) = e;
    }
    const SectionResultant r = Integrate(0.5 * (a + b), in);
    const double c = std::cos(theta_), s = std::sin(theta_);
    out = {0.5 * (a + b), in, c * r.mx - s * r.my, s * r.mx + c * r.my};
    return true;
  }

 private:
  struct Scanned {
    double k, least, greatest;  // N of the planes of least and greatest eps0
  };
  double theta_;
  std::unique_ptr<SectionModel> turned_;
  mutable double matrices_[kGroupMatrixReals] = {};
  std::vector<StrainLimit> lower_, upper_;
  double kmin_ = -1e100, kmax_ = 1e100;
  std::vector<Scanned> scan_;
};

class DomainLevelsTest : public test::DomainTest {
 protected:
  // The T of the fault report: a flange 0.8 × 0.15 m over a web 0.3 m wide
  // whose axis lies 0.06 m off the flange's, 13 bars, and three tendons
  // (one inclined 0.1 rad). Concrete fck 25 MPa, bars B450C under law 402,
  // strands fptk 1860 MPa under law 502; a new document's settings.
  void PutOffCentreT(int32_t method, bool tendons) {
    Settings(method);
    PutPolygon(kGroupConcrete, {{0.4, 0.35}, {-0.4, 0.35}, {-0.4, 0.2}, {-0.09, 0.2}, {-0.09, -0.35}, {0.21, -0.35},
                                {0.21, 0.2}, {0.4, 0.2}});
    PutBars(kGroupBars, {{-0.05, -0.31, kA20}, {0.03, -0.31, kA20}, {0.11, -0.31, kA20}, {0.17, -0.31, kA16},
                         {-0.05, -0.25, kA16}, {0.17, -0.25, kA12}, {-0.05, 0.0, kA12}, {0.17, 0.05, kA12},
                         {-0.35, 0.31, kA12}, {-0.2, 0.31, kA12}, {0.05, 0.31, kA16}, {0.36, 0.31, kA12},
                         {0.25, 0.24, kA12}});
    if (tendons) {
      const double p = Prestress(method);
      PutTendons({{0.08, -0.28, 5.6e-4, 0.0, 1100 * p}, {0.0, -0.2, 2.8e-4, 0.1, 1000 * p},
                  {0.15, -0.2, 1.4e-4, 0.0, 1200 * p}});
    }
    PutMaterials();
  }
  // The flange over a web 0.3 m wide on its axis, with tendons.
  void PutSymmetricT(int32_t method) {
    Settings(method);
    PutPolygon(kGroupConcrete, {{0.4, 0.35}, {-0.4, 0.35}, {-0.4, 0.2}, {-0.15, 0.2}, {-0.15, -0.35}, {0.15, -0.35},
                                {0.15, 0.2}, {0.4, 0.2}});
    PutBars(kGroupBars, {{-0.11, -0.31, kA20}, {0.0, -0.31, kA20}, {0.11, -0.31, kA20}, {-0.11, -0.25, kA16},
                         {0.11, -0.25, kA16}, {-0.35, 0.31, kA12}, {-0.15, 0.31, kA12}, {0.15, 0.31, kA12},
                         {0.35, 0.31, kA12}, {0.0, 0.31, kA16}});
    const double p = Prestress(method);
    PutTendons({{0.0, -0.28, 5.6e-4, 0.0, 1100 * p}, {-0.08, -0.2, 2.8e-4, 0.0, 1000 * p},
                {0.08, -0.2, 2.8e-4, 0.0, 1000 * p}});
    PutMaterials();
  }
  // An L of legs 0.6 × 0.2 m, with a tendon in each leg.
  void PutL(int32_t method) {
    Settings(method);
    PutPolygon(kGroupConcrete, {{-0.3, -0.3}, {0.3, -0.3}, {0.3, -0.1}, {-0.1, -0.1}, {-0.1, 0.3}, {-0.3, 0.3}});
    PutBars(kGroupBars, {{-0.26, -0.26, kA20}, {0.26, -0.26, kA20}, {0.26, -0.14, kA16}, {-0.14, -0.14, kA12},
                         {-0.14, 0.26, kA16}, {-0.26, 0.26, kA16}, {0.0, -0.26, kA16}, {-0.26, 0.0, kA16}});
    const double p = Prestress(method);
    PutTendons({{0.1, -0.22, 4e-4, 0.0, 1100 * p}, {-0.22, 0.1, 2e-4, 0.0, 1000 * p}});
    PutMaterials();
  }

  // A type-7 run of the section stored; section gets the model as the run
  // saw it, at the transport point.
  void Run(int32_t levels, int32_t points, SectionModel& section) {
    DocumentSettings& s = DocSettings();
    s.words[kWordLevels3D] = levels;
    s.words[kWordCurvePoints] = points;
    Rebuild();
    int32_t error = 9;
    RunAnalysis(*model, error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(BuildSectionModel(section, 0), 0);
    const TransportPoint tp = CurrentTransportPoint();
    TranslateSectionModel(section, tp.xb, tp.yb, 0.0);
  }

  // The (level, angle) pairs that warning 14277 names in the run's list.
  std::set<std::pair<int32_t, int32_t>> NamedAngles() const {
    std::set<std::pair<int32_t, int32_t>> named;
    std::istringstream lines(Stream());
    std::string line;
    while (std::getline(lines, line)) {
      int32_t angle = 0, level = 0;
      if (std::sscanf(line.c_str(), "Attenzione: il punto %d del dominio %d", &angle, &level) == 2) {
        named.insert({level, angle});
      }
    }
    return named;
  }

  // A row (input axes) in the frame of its angle about the transport point:
  // its plane's eps0 there, its curvature along the angle and across it, its
  // moments.
  struct RowInFrame {
    double eps0, k, across, mx, my;
  };
  static RowInFrame InFrame(const DomainPoint& row, double theta) {
    const TransportPoint tp = CurrentTransportPoint();
    const double c = std::cos(theta), s = std::sin(theta);
    return {row.ez + row.cx * tp.xb + row.cy * tp.yb, -s * row.cx + c * row.cy, c * row.cx + s * row.cy,
            row.mx - row.n * tp.xb, row.my - row.n * tp.yb};
  }
  // True when the row's plane bends along its own angle, and only along it.
  static bool OwnCurvature(const RowInFrame& f) { return f.k > 0.0 && std::fabs(f.across) <= 1e-9 * f.k; }

 private:
  static constexpr double kA20 = kPi * 1e-4, kA16 = kPi * 0.64e-4, kA12 = kPi * 0.36e-4;

  static void Settings(int32_t method) {
    DocumentSettings& s = DocSettings();
    s.calcMethod = method;
    s.analysisType = 7;
    s.words[kWordBarLaw] = kLawBarInclined;
  }
  // The tendons' stresses: as given at the ultimate limit state, 0.55/0.6 of
  // them under the allowable stresses (within the allowable 0.6·fptk).
  static double Prestress(int32_t method) { return method == kMethodMta ? kMPa * 0.55 / 0.6 : kMPa; }
  static void PutMaterials() {
    PutMaterial(5202, {30 * kMPa, kEc, 15, -0.32 * 30 * kMPa, 0},
                {30 * kMPa, 25 * kMPa, 31000 * kMPa, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
    PutMaterial(5204, {450 * kMPa, kEs, 15, -0.57 * 450 * kMPa, 0.57 * 450 * kMPa},
                {450 * kMPa, 540 * kMPa, kEs, 1.15, 0.0675, 0.075});
    if (GroupPresentFlags()[kGroupTendons - 1] != 0) {
      const double fptk = 1860 * kMPa, ep = 195000 * kMPa;
      PutMaterial(5206, {fptk, ep, 6.5, -0.6 * fptk, 0.6 * fptk},
                  {fptk, 0.9 * fptk, 0.7 * fptk, 0.9 * fptk, 0.9 * fptk, 0.96 * fptk, ep, 1.15, 0.02, 0.035});
    }
  }
};

// The off-centre T with its tendons at the ultimate limit state, 20 levels ×
// 100 angles. At its most compressed level (N −3690 kN) the section turned to
// the first angles reaches the level twice on the side of its greatest
// curvature: where N falls along the side (the other end of the level's
// planes, curvature against the angle) and where it rises (the angle's own
// point). The first angle started nearer the first and followed it, the next
// rows with it; the curve then failed its turn check, and every row took the
// point gathered of greatest moment along its direction: 98 rows named, 58
// repeating the row before, the dents of the level spanned by chords, the
// rows up to 40 % of the level's moment beyond their own points.
//
// Every row: not the row before; its plane bends along its own angle only,
// lies on the edge of the region there (margin to a bound within 1e-12) and
// gives the level's N (1e-6 of the N range); against the trace at its angle,
// along the angle's direction, neither beyond it (by 1e-4 of the level's
// greatest moment: the rows are solved in N to 1e-6 of the range) nor inside
// it by more than 0.3 %. Nothing is named.
TEST_F(DomainLevelsTest, EachRowOfANonConvexLevelIsItsOwnAnglesPoint) {
  PutOffCentreT(kMethodSlu, true);
  auto section = std::make_unique<SectionModel>();
  Run(20, 100, *section);
  EXPECT_TRUE(NamedAngles().empty());
  const std::vector<double> levels = Levels();
  const std::vector<DomainPoint> rows = Rows(kPkDomainCurves);
  ASSERT_EQ(levels.size(), 20u);
  ASSERT_EQ(rows.size(), 2000u);
  EXPECT_NEAR(levels[0] / -3690.36e3, 1.0, 1e-6);  // the level of the report
  const double range = (levels[19] - levels[0]) * 23 / 19;
  std::vector<std::unique_ptr<TurnedPlanes>> planes;
  for (int32_t k = 0; k < 100; ++k) planes.push_back(std::make_unique<TurnedPlanes>(*section, k * 2 * kPi / 100));
  for (size_t l = 0; l < 20; ++l) {
    SCOPED_TRACE("level " + std::to_string(l + 1));
    std::vector<TracedPoint> traced(100);
    double extent = 0.0;
    for (size_t k = 0; k < 100; ++k) {
      ASSERT_TRUE(planes[k]->MostCurvedAt(levels[l], traced[k]));
      extent = std::max(extent, std::hypot(traced[k].mx, traced[k].my));
    }
    for (size_t k = 0; k < 100; ++k) {
      SCOPED_TRACE("row " + std::to_string(k + 1));
      const double theta = static_cast<double>(k) * 2 * kPi / 100;
      const DomainPoint& row = rows[l * 100 + k];
      const DomainPoint& before = rows[l * 100 + (k + 99) % 100];
      EXPECT_FALSE(row.mx == before.mx && row.my == before.my);
      const RowInFrame f = InFrame(row, theta);
      ASSERT_TRUE(OwnCurvature(f));
      EXPECT_NEAR(planes[k]->Slack(f.eps0, f.k), 0.0, 1e-12);
      EXPECT_NEAR(planes[k]->N(f.eps0, f.k), levels[l], 1e-6 * range);
      const double along = -std::sin(theta) * (f.mx - traced[k].mx) + std::cos(theta) * (f.my - traced[k].my);
      EXPECT_LE(along, 1e-4 * extent);
      EXPECT_GE(along, -3e-3 * extent);
    }
  }
}

// The T with and without its tendons, the symmetric T and the L, at either
// method, over counts of levels and points: each row of every level is its
// own angle's point (its plane bends along its angle only), but where no
// plane of the angle's own curvature gives the level's N (the trace finds
// none: near the tension end under the allowable stresses, where the planes
// of a level with tendons all bend to one side). Such a row takes a point
// found on the level, and only such a row is named by warning 14277. Before,
// the T's compressed levels and the allowable-stress levels nearest the
// tension end took, at nearly every angle, the point of another angle.
TEST_F(DomainLevelsTest, NoLevelTakesItsRowsFromOtherAngles) {
  struct Count {
    int32_t levels, points;
  };
  for (const int32_t method : {kMethodSlu, kMethodMta}) {
    for (int32_t shape = 0; shape < 4; ++shape) {
      for (const Count count : {Count{30, 100}, Count{50, 200}, Count{100, 100}}) {
        SCOPED_TRACE("method " + std::to_string(method) + ", section " + std::to_string(shape) + ", " +
                     std::to_string(count.levels) + " levels × " + std::to_string(count.points) + " points");
        BoxFree(DocumentBox());
        BoxInit(DocumentBox());
        std::memset(GroupPresentFlags(), 0, 6 * sizeof(int32_t));
        SetNewDocumentSettings(DocSettings());
        shell.streams.clear();
        if (shape <= 1) PutOffCentreT(method, shape == 0);
        if (shape == 2) PutSymmetricT(method);
        if (shape == 3) PutL(method);
        auto section = std::make_unique<SectionModel>();
        Run(count.levels, count.points, *section);
        if (HasFatalFailure()) return;
        const std::vector<double> levels = Levels();
        const std::vector<DomainPoint> rows = Rows(kPkDomainCurves);
        const size_t d = static_cast<size_t>(count.points);
        ASSERT_EQ(rows.size(), levels.size() * d);
        std::set<std::pair<int32_t, int32_t>> lacking;
        for (size_t l = 0; l < levels.size(); ++l) {
          for (size_t k = 0; k < d; ++k) {
            const double theta = static_cast<double>(k) * 2 * kPi / static_cast<double>(d);
            if (OwnCurvature(InFrame(rows[l * d + k], theta))) continue;
            TracedPoint own;
            const bool none = !TurnedPlanes(*section, theta).MostCurvedAt(levels[l], own) || own.k <= 0.0;
            EXPECT_TRUE(none) << "level " << l + 1 << " row " << k + 1 << " takes another angle's point";
            lacking.insert({static_cast<int32_t>(l + 1), static_cast<int32_t>(k + 1)});
          }
        }
        for (const auto& [level, angle] : NamedAngles()) {
          EXPECT_EQ(lacking.count({level, angle}), 1u) << "level " << level << " row " << angle << " named";
        }
      }
    }
  }
}

// The off-centre T with its tendons under the allowable stresses, at N
// 900 kN (near the tension end of its domain), 36 angles. The section turned
// to one of the angles reaches the level twice on the side of its greatest
// curvature, and both solves, from the start of the sequence and from the
// angle's own start, end at the far crossing, where N falls along the side
// (the other end of the level's planes, curvature against the angle). The
// sweep of the turned section then has to take its crossing where N rises:
// the angle's own point. Every row is held against the independent trace at
// its angle as in EachRowOfANonConvexLevelIsItsOwnAnglesPoint: not the row
// before, its plane bending along its own angle only, on the edge of the
// region, at the level's N, and along the angle's direction neither beyond
// the traced point nor inside it.
TEST_F(DomainLevelsTest, AnAngleWhoseSolvesEndAtTheFarCrossingTakesItsOwnPoint) {
  PutOffCentreT(kMethodMta, true);
  Rebuild();
  double matrices[kGroupMatrixReals] = {};
  ElasticGroupMatrices(*model, matrices);
  DomainRows curve;
  int32_t error = 9, box = 9;
  ComputeDomain2D(*model, matrices, curve, error, box);
  ASSERT_EQ(error, 0);
  double nmin = curve.Data()[0].n, nmax = nmin;
  for (int32_t i = 0; i < curve.Count(); ++i) {
    nmin = std::min(nmin, curve.Data()[i].n);
    nmax = std::max(nmax, curve.Data()[i].n);
  }
  const double level = 900e3;
  ASSERT_LT(level, nmax);
  constexpr int32_t kAngles = 36;
  std::vector<DomainPoint> rows(kAngles);
  DomainCurveAtN(nullptr, *model, matrices, curve.Data(), rows.data(), nmax - nmin, level, 1, curve.Count(), kAngles,
                 error, box);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(box, 0);
  std::vector<TracedPoint> traced(kAngles);
  double extent = 0.0;
  for (int32_t k = 0; k < kAngles; ++k) {
    ASSERT_TRUE(TurnedPlanes(*model, k * 2 * kPi / kAngles).MostCurvedAt(level, traced[k]));
    extent = std::max(extent, std::hypot(traced[k].mx, traced[k].my));
  }
  for (int32_t k = 0; k < kAngles; ++k) {
    SCOPED_TRACE("row " + std::to_string(k + 1));
    const double theta = k * 2 * kPi / kAngles;
    const TurnedPlanes planes(*model, theta);
    const DomainPoint& row = rows[k];
    const DomainPoint& before = rows[(k + kAngles - 1) % kAngles];
    EXPECT_FALSE(row.mx == before.mx && row.my == before.my);
    // The row's plane in the frame of its angle (the model is turned about
    // its own origin).
    const double c = std::cos(theta), s = std::sin(theta);
    const double along = -s * row.cx + c * row.cy, across = c * row.cx + s * row.cy;
    ASSERT_GT(along, 0.0) << "the plane bends along the angle";
    EXPECT_LE(std::fabs(across), 1e-9 * along) << "and only along it";
    EXPECT_NEAR(planes.Slack(row.ez, along), 0.0, 1e-12);
    EXPECT_NEAR(planes.N(row.ez, along), level, 1e-6 * (nmax - nmin));
    const double beyond = -s * (row.mx - traced[k].mx) + c * (row.my - traced[k].my);
    EXPECT_LE(beyond, 1e-4 * extent);
    EXPECT_GE(beyond, -3e-3 * extent);
  }
}

}  // namespace
}  // namespace ek
