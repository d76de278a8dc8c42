// Documents of the sweep over random sections that were reported to break an
// invariant of the engine, as the program's own document writer saved them
// (tests/engine/documents/). Each is opened into a new document and the
// calculation its settings name is run; the invariant holds:
// - allowable stresses: the final planes of the groups, integrated by strips,
//   carry each load condition's action (the reported condition to the six
//   digits of its action as reported, every condition to 1e-6);
// - N-M curves: the closed curve does not cross itself, branch 1 carries the
//   greater moment at every N both branches hold, and every row's plane lies
//   on the edge of the strain region and gives the row back by strips;
// - Mx-My curves: each level runs counter-clockwise, every row's plane lies
//   in the strain region and gives the level's N, and no two segments cross
//   unless one of them is shorter than 1e-9 of the curve's size: rows that
//   meet at a corner of the domain, where the planes of many angles, each on
//   the edge of the region at its own angle, give one point but for
//   rounding (those rows are checked by strips too).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mta.h"
#include "run/run_driver.h"
#include "run/section_reader.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "tests/engine/curve_checks.h"
#include "tests/engine/domain_fixture.h"
#include "tests/engine/strip_integration.h"
#include "tests/fixtures/document_files.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

enum class Invariant { kPlanesCarry, kNmCurve, kMxMyCurves };

struct Document {
  const char* file;
  Invariant invariant;
  // Allowable stresses: the reported load condition and its action as
  // reported (N, Mx, My in N and N·m, about the reference system's point);
  // a moment that the analysis type leaves free is not checked.
  int32_t load = 0;
  double n = 0.0, mx = 0.0, my = 0.0;
  bool freeMx = false;
};

const Document kDocuments[] = {
    {"mta-equilibrium-520.EK", Invariant::kPlanesCarry, 2, -922726, 249703, 373080},
    {"mta-equilibrium-2167.EK", Invariant::kPlanesCarry, 2, -34331.2, 0.0, 110203, true},
    {"mta-equilibrium-2668.EK", Invariant::kPlanesCarry, 5, -2.58318e6, 4.62417e6, -2.09134e6},
    {"mta-equilibrium-6167.EK", Invariant::kPlanesCarry, 2, -2.5266e7, -8.36875e6, 2.11245e7},
    {"nm-curve-crosses-3928.EK", Invariant::kNmCurve},
    {"nm-curve-crosses-4624.EK", Invariant::kNmCurve},
    {"nm-curve-crosses-6441.EK", Invariant::kNmCurve},
    {"nm-curve-crosses-8940.EK", Invariant::kNmCurve},
    {"mxmy-curve-crosses-5473.EK", Invariant::kMxMyCurves},
    {"mxmy-curve-crosses-6872.EK", Invariant::kMxMyCurves},
    {"mxmy-curve-crosses-8970.EK", Invariant::kMxMyCurves},
};

// Half a unit in the sixth significant digit of a value printed with six.
double HalfLastDigit(double v) {
  return v == 0.0 ? 0.0 : 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 5.0);
}

class InvariantDocumentsTest : public test::DomainTest {
 protected:
  // The document opened into a new document, and a scratch file of its own
  // for the message lists (the new document leaves none).
  bool Open(const std::string& file) {
    if (!fixtures::OpenDocumentFile(std::string(EK_ENGINE_DOCUMENTS) + "/" + file)) return false;
    if (GV().scratchFile == 0) {
      OpenFile(GV().scratchFile, dir_.File("scratch.TMP").c_str(), kCreateAlways, kReadWrite);
      ownScratch_ = true;
    }
    return GV().scratchFile != 0;
  }
  void TearDown() override {
    if (ownScratch_) CloseFile(GV().scratchFile, dir_.File("scratch.TMP").c_str(), 0);
    test::DomainTest::TearDown();
  }

  void CheckPlanesCarry(const Document& d) {
    ASSERT_EQ(BuildSectionModel(*model, 0), 0);
    int32_t error = 9;
    ComputeLoadConditionStresses(*model, error);
    ASSERT_EQ(error, 0);
    auto check = std::make_unique<SectionModel>();
    ASSERT_EQ(BuildSectionModel(*check, 0), 0);
    double capacity = 0.0, depth = 0.0;
    test::AllowableScales(*check, capacity, depth);
    const TransportPoint tp = CurrentTransportPoint();
    LoadConditionRow rows[kMaxLoadConditions];
    int32_t count = 0;
    ASSERT_EQ(GetLoadConditions(rows, count), 0);
    ASSERT_GE(count, d.load);
    int32_t size = 0, items = 0, state = 0;
    const auto* final = static_cast<const MtaGroupResult*>(BoxPacketGet(size, items, kPkMtaResults2, state));
    ASSERT_NE(final, nullptr);
    for (int32_t i = 0; i < count; ++i) {
      SCOPED_TRACE("load condition " + std::to_string(i + 1));
      const std::array<double, 3> f = test::CarriedActions(rows[i]);
      const test::Actions total = test::IntegrateGroupPlanesByStrips(*check, final + 6 * i);
      // About the transport point, where the actions were taken.
      const double carried[3] = {total.n, total.mx - total.n * tp.xb, total.my - total.n * tp.yb};
      const double tn = 1e-6 * (std::fabs(f[0]) + capacity);
      const double tm = 1e-6 * (std::hypot(f[1], f[2]) + capacity * depth);
      EXPECT_NEAR(carried[0], f[0], tn);
      if (!d.freeMx) {
        EXPECT_NEAR(carried[1], f[1], tm);
      }
      EXPECT_NEAR(carried[2], f[2], tm);
      if (i + 1 == d.load) {
        EXPECT_NEAR(carried[0], d.n, HalfLastDigit(d.n));
        if (!d.freeMx) {
          EXPECT_NEAR(carried[1], d.mx, HalfLastDigit(d.mx));
        }
        EXPECT_NEAR(carried[2], d.my, HalfLastDigit(d.my));
      }
    }
  }

  // A row of a domain in the strain region: its plane (in the model's axes),
  // in the frame in which its curvature has no x slope, keeps every fibre
  // within its range, and gives the row's N back (by the engine's
  // integration). With strips set, the strips give its N and moments back;
  // with onEdge set, a fibre is at its bound. (The region moves a fibre
  // near the axis of the frame off it, to 1 % of the section's depth, so a
  // plane that such a fibre governs stays a little inside.)
  static void CheckRow(const SectionModel& moved, const DomainPoint& row, double xb, double yb, double range,
                       double extent, bool strips, bool onEdge) {
    const StrainPlane plane{row.ez + row.cx * xb + row.cy * yb, row.cx, row.cy};
    const double theta = row.cx == 0.0 && row.cy == 0.0 ? 0.0 : std::atan2(-row.cx, row.cy);
    const double excess = test::StrainExcess(moved, plane, theta);
    EXPECT_LE(excess, 1e-9);
    if (onEdge) {
      EXPECT_GE(excess, -1e-9);
    }
    if (!strips) {
      EXPECT_NEAR(PlaneN(moved, DomainPoint{row.n, row.mx, row.my, plane.ez, plane.cx, plane.cy}), row.n,
                  1e-6 * range);
      return;
    }
    const test::Actions a = test::IntegrateModelByStrips(moved, plane);
    EXPECT_NEAR(a.n, row.n, 1e-6 * range);
    EXPECT_NEAR(a.mx, row.mx - row.n * xb, 1e-5 * extent);
    EXPECT_NEAR(a.my, row.my - row.n * yb, 1e-5 * extent);
  }

  // The domain run of the document's settings; moved gets the model as the
  // run saw it, at the transport point.
  void RunDomain(SectionModel& moved) {
    int32_t saved[6];
    std::memcpy(saved, GroupPresentFlags(), sizeof saved);
    ASSERT_EQ(BuildSectionModel(*model, 1), 0);
    int32_t error = 9;
    RunAnalysis(*model, error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(BuildSectionModel(moved, 1), 0);
    std::memcpy(GroupPresentFlags(), saved, sizeof saved);
    const TransportPoint tp = CurrentTransportPoint();
    TranslateSectionModel(moved, tp.xb, tp.yb, 0.0);
  }

  void CheckNmCurve() {
    auto moved = std::make_unique<SectionModel>();
    RunDomain(*moved);
    const int32_t type = DocSettings().analysisType;
    const std::vector<DomainPoint> rows = Rows(kPkDomain2D);
    const size_t half = rows.size() / 2;
    ASSERT_GE(half, 2u);
    auto moment = [type](const DomainPoint& p) { return type == 4 ? p.mx : p.my; };
    const double range = rows[half].n - rows[0].n;
    double extent = 0.0;
    for (const DomainPoint& p : rows) extent = std::max({extent, std::fabs(p.mx), std::fabs(p.my)});
    std::vector<Vertex> curve;
    for (const DomainPoint& p : rows) curve.push_back({p.n / range, moment(p) / extent});
    EXPECT_FALSE(test::SelfCrossing(curve, 1.0));
    // Types 4 and 5 give their rows in the input axes, 6 and 7 in the moved.
    const TransportPoint tp = CurrentTransportPoint();
    const double xb = type <= 5 ? tp.xb : 0.0, yb = type <= 5 ? tp.yb : 0.0;
    for (size_t m = 2; m <= half; ++m) {
      SCOPED_TRACE("row " + std::to_string(m));
      const DomainPoint& one = rows[m - 1];
      const DomainPoint& two = rows[2 * half + 1 - m];
      EXPECT_NEAR(one.n, two.n, 1e-9 * range);
      EXPECT_GT(moment(one), moment(two));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i + 1));
      CheckRow(*moved, rows[i], xb, yb, range, extent, true, true);
    }
  }

  void CheckMxMyCurves() {
    auto moved = std::make_unique<SectionModel>();
    RunDomain(*moved);
    const std::vector<DomainPoint> curve = Rows(kPkDomain2D);
    double nmin = 1e300, nmax = -1e300;
    for (const DomainPoint& p : curve) {
      nmin = std::min(nmin, p.n);
      nmax = std::max(nmax, p.n);
    }
    const std::vector<double> levels = Levels();
    int32_t levelCount = 0;
    const std::vector<DomainPoint> rows = Rows(kPkDomainCurves, &levelCount);
    ASSERT_GT(levelCount, 0);
    ASSERT_EQ(levels.size(), static_cast<size_t>(levelCount));
    const size_t d = rows.size() / static_cast<size_t>(levelCount);
    ASSERT_GE(d, 3u);
    const TransportPoint tp = CurrentTransportPoint();
    for (size_t r = 0; r < levels.size(); ++r) {
      SCOPED_TRACE("level " + std::to_string(r + 1));
      std::vector<Vertex> ring;
      double scale = 0.0;
      for (size_t k = 0; k < d; ++k) {
        const DomainPoint& p = rows[r * d + k];
        EXPECT_EQ(p.n, levels[r]);
        ring.push_back({p.mx - p.n * tp.xb, p.my - p.n * tp.yb});
        scale = std::max(scale, std::hypot(ring.back().x, ring.back().y));
      }
      EXPECT_GT(test::SignedArea(ring), 0.0);
      EXPECT_FALSE(test::SelfCrossing(ring, scale));
      auto side = [](const Vertex& a, const Vertex& b, const Vertex& c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      };
      auto length = [&ring, d](size_t i) {
        const Vertex& a = ring[i];
        const Vertex& b = ring[(i + 1) % d];
        return std::hypot(b.x - a.x, b.y - a.y);
      };
      std::vector<bool> crossing(d, false);
      bool crossed = false;
      for (size_t i = 0; i < d; ++i) {
        for (size_t j = i + 2; j < d; ++j) {
          if (i == 0 && j == d - 1) continue;
          const Vertex &a = ring[i], &b = ring[(i + 1) % d], &c = ring[j], &e = ring[(j + 1) % d];
          if (side(a, b, c) * side(a, b, e) < 0.0 && side(c, e, a) * side(c, e, b) < 0.0) {
            EXPECT_LT(std::min(length(i), length(j)), 1e-9 * scale) << "rows " << i + 1 << " and " << j + 1;
            crossed = true;
            crossing[i] = crossing[(i + 1) % d] = crossing[j] = crossing[(j + 1) % d] = true;
          }
        }
      }
      // The rows of a level with such a crossing are checked by strips, and
      // those of the crossing segments lie on the edge of the region.
      for (size_t k = 0; k < d; ++k) {
        SCOPED_TRACE("row " + std::to_string(k + 1));
        CheckRow(*moved, rows[r * d + k], tp.xb, tp.yb, nmax - nmin, scale, crossed, crossing[k]);
      }
    }
  }

 private:
  test::TempDir dir_;
  bool ownScratch_ = false;
};

TEST_F(InvariantDocumentsTest, EachDocumentKeepsTheInvariantItWasReportedToBreak) {
  for (const Document& d : kDocuments) {
    SCOPED_TRACE(d.file);
    shell.boxes.clear();
    ASSERT_TRUE(Open(d.file));
    switch (d.invariant) {
      case Invariant::kPlanesCarry: CheckPlanesCarry(d); break;
      case Invariant::kNmCurve: CheckNmCurve(); break;
      case Invariant::kMxMyCurves: CheckMxMyCurves(); break;
    }
    EXPECT_TRUE(shell.boxes.empty());
  }
}

}  // namespace
}  // namespace ek
