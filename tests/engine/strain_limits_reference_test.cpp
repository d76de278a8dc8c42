// The strain limits and the domains against the straightforward path that
// gathers a pair for every fibre of the section and reduces them all: the
// limits the program gathers (only the fibres that can bound the region)
// must be the same pairs, to the bit, at any turn of any section; and the
// domain packets of a type-7 run with the straightforward limits in place
// must hold the same rows; and each level curve of a run must be the curve
// of its level traced on its own.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain2d.h"
#include "engine/domain_driver.h"
#include "engine/domain_run.h"
#include "engine/geometry.h"
#include "engine/integration.h"
#include "run/run_driver.h"
#include "engine/section_props.h"
#include "engine/surface.h"
#include "engine/strain_region.h"
#include "run/section_reader.h"
#include "store/groups.h"
#include "tests/engine/random_sections.h"
#include "tests/support/seams/engine_seams.h"

namespace ek {
namespace {

using test::kBarArea;
using test::kMPa;

// Every fibre of groups 1-5 with its two bounds, then the tendons and the
// pivot pairs, reduced as the program reduces them.
void EveryFibreLimits(const SectionModel& model, StrainLimitList& list, int32_t& error) {
  error = 0;
  list.lowerCount = list.upperCount = 0;
  for (int32_t g = 1; g <= 5; ++g) {
    double lo = 0.0, hi = 0.0;
    if (!GroupStrainRange(model, g, lo, hi)) continue;
    const StrainPlane& p = model.planes[g - 1];
    for (int32_t i = 0; i < ModelCount(model, g); ++i) {
      const double x = g <= 3 ? model.polygon[g - 1][i].x : model.bars[g - 4].x[i];
      const double y = g <= 3 ? model.polygon[g - 1][i].y : model.bars[g - 4].y[i];
      const double o = p.ez + p.cx * x + p.cy * y;
      list.lower[list.lowerCount++] = {y, lo - o};
      list.upper[list.upperCount++] = {y, hi - o};
    }
  }
  AppendTendonLimits(model, list);
  AppendPivotLimits(model, list);
  ReduceCollectedLimits(list);
}

// Both lists of a model, gathered by the routine given.
struct Limits {
  explicit Limits(const SectionModel& model) {
    int32_t n = 0;
    CountElements(model, n);
    lower.resize(static_cast<size_t>(n));
    upper.resize(static_cast<size_t>(n));
  }
  void Collect(StrainLimitCollector collector, const SectionModel& model) {
    list = {0, 0, lower.data(), upper.data()};
    int32_t error = 0;
    collector(model, list, error);
    EXPECT_EQ(error, 0);
  }
  std::vector<StrainLimit> lower, upper;
  StrainLimitList list;
};

// The same pairs in the same order, to the bit.
void ExpectSameLimits(const Limits& got, const Limits& want, const char* what, double theta) {
  ASSERT_EQ(got.list.lowerCount, want.list.lowerCount) << what << " at " << theta;
  ASSERT_EQ(got.list.upperCount, want.list.upperCount) << what << " at " << theta;
  EXPECT_EQ(std::memcmp(got.list.lower, want.list.lower, sizeof(StrainLimit) * got.list.lowerCount), 0)
      << what << ", lower pairs at " << theta;
  EXPECT_EQ(std::memcmp(got.list.upper, want.list.upper, sizeof(StrainLimit) * got.list.upperCount), 0)
      << what << ", upper pairs at " << theta;
}

class StrainLimitsReferenceTest : public test::RandomSectionTest {
 protected:
  static void PutBarList(int32_t group, const std::vector<BarRow>& bars) {
    auto element = std::make_unique<BarElement>();
    std::memset(element.get(), 0, sizeof *element);
    element->head.type = kBarLayoutList;
    element->head.items = static_cast<int32_t>(bars.size());
    std::copy(bars.begin(), bars.end(), element->bars);
    BoxPacketPut(element.get(), sizeof *element, 1, 1000 + group, 1);
    GroupPresentFlags()[group - 1] = 1;
  }

  // The limits of the model turned by each angle, gathered both ways.
  void CompareAtAngles(const char* what, test::SweepRandom& random, int32_t angles) {
    auto turned = std::make_unique<SectionModel>(*model);
    Limits fast(*model), reference(*model);
    for (int32_t k = 0; k < angles; ++k) {
      const double theta = k == 0 ? 0.0 : k == 1 ? kTwoPi / 4 : random.Uniform(0.0, kTwoPi);
      TranslateSectionModelInto(*model, *turned, 0.0, 0.0, theta);
      fast.Collect(&CollectStrainLimits, *turned);
      reference.Collect(&EveryFibreLimits, *turned);
      ExpectSameLimits(fast, reference, what, theta);
      if (HasFatalFailure()) return;
      // The envelope is left by one pass: another drops nothing.
      for (const int32_t kind : {kLowerLimits, kUpperLimits}) {
        std::vector<StrainLimit> again(kind == kLowerLimits ? fast.lower : fast.upper);
        int32_t count = kind == kLowerLimits ? fast.list.lowerCount : fast.list.upperCount;
        const int32_t before = count;
        ReduceStrainLimits(again.data(), count, kind, kEnvelopeLimits);
        ReduceStrainLimits(again.data(), count, kind, kDropAbsentLimits);
        EXPECT_EQ(count, before) << what << " at " << theta;
      }
    }
  }
};

TEST_F(StrainLimitsReferenceTest, GatheredLimitsAreThoseOfEveryFibreAtAnyTurn) {
  // Two sections of every family at 42 angles each (1008 turns in all), then
  // a rectangle with a grid of 400 bars and a ring of bars, whose inner bars
  // all lie between the outer ones.
  test::SweepRandom random(0x11a17);
  for (int32_t i = 0; i < 2 * test::kSweepFamilies; ++i) {
    const test::SweepSection section = PutRandomSection(random, i % test::kSweepFamilies);
    if (BuildSectionModel(*model, 1) != 0) continue;
    CompareAtAngles(section.name.c_str(), random, 42);
    if (HasFatalFailure()) return;
  }
  for (const int32_t method : {kMethodSlu, kMethodMta}) {
    SetNewDocumentSettings(DocSettings());
    BoxFree(DocumentBox());
    BoxInit(DocumentBox());
    PutSection(method, 7);
    std::vector<BarRow> bars;
    for (int32_t i = 0; i < 20; ++i) {
      for (int32_t j = 0; j < 20; ++j) bars.push_back({-0.12 + 0.24 * i / 19, -0.22 + 0.44 * j / 19, kBarArea});
    }
    PutBarList(kGroupBars, bars);
    Rebuild();
    CompareAtAngles("bar grid", random, 50);
    bars.clear();
    for (int32_t i = 0; i < 300; ++i) {
      const double t = kTwoPi * i / 300;
      bars.push_back({0.12 * std::cos(t), 0.2 * std::sin(t), kBarArea});
    }
    PutBarList(kGroupSecondBars, bars);
    PutMaterial(5205, {450 * kMPa, kEs, 15, -255 * kMPa, 255 * kMPa}, {450 * kMPa, 540 * kMPa, kEs, 1.15, 0.01, 0.075});
    Rebuild();
    CompareAtAngles("bar grid and ellipse of bars", random, 50);
  }
}

TEST_F(StrainLimitsReferenceTest, DomainPacketsMatchTheEveryFibrePath) {
  // Five random sections of different families, as type-7 runs: the N-M
  // curve (6003), the level curves (6004) and the surface (6201) within
  // 1e-9 of the N range and of the greatest moment; the surface's counts and
  // faces the same.
  test::SweepRandom random(0x6004);
  int32_t compared = 0;
  for (const int32_t family : {0, 3, 6, 7, 11}) {
    const test::SweepSection section = PutRandomSection(random, family);
    DocSettings().analysisType = 7;
    int32_t present[6];
    std::memcpy(present, GroupPresentFlags(), sizeof present);
    std::vector<DomainPoint> curves[2][2];
    std::vector<std::byte> surfaces[2];
    bool ran = true;
    for (const int32_t pass : {0, 1}) {
      std::memcpy(GroupPresentFlags(), present, sizeof present);
      ASSERT_EQ(BuildSectionModel(*model, 1), 0) << section.name;
      DomainStrainLimitCollector() = pass == 0 ? &CollectStrainLimits : &EveryFibreLimits;
      int32_t error = 0;
      shell.lenientBoxes = true;
      RunAnalysis(*model, error);
      DomainStrainLimitCollector() = &CollectStrainLimits;
      if (error != 0) {
        ran = false;
        break;
      }
      curves[pass][0] = Rows(kPkDomain2D);
      curves[pass][1] = Rows(kPkDomainCurves);
      int32_t size = 0, items = 0, state = 0;
      const auto* surface = static_cast<const std::byte*>(BoxPacketGet(size, items, kPkSurface, state));
      if (surface != nullptr) surfaces[pass].assign(surface, surface + size);
    }
    if (!ran) continue;
    ++compared;
    ASSERT_FALSE(curves[1][0].empty()) << section.name;
    double nlo = 1e300, nhi = -1e300, moment = 0.0;
    for (const DomainPoint& p : curves[1][0]) {
      nlo = std::min(nlo, p.n);
      nhi = std::max(nhi, p.n);
      moment = std::max({moment, std::fabs(p.mx), std::fabs(p.my)});
    }
    const double nTolerance = 1e-9 * (nhi - nlo), mTolerance = 1e-9 * moment;
    for (int32_t c = 0; c < 2; ++c) {
      ASSERT_EQ(curves[0][c].size(), curves[1][c].size()) << section.name;
      for (size_t i = 0; i < curves[0][c].size(); ++i) {
        const DomainPoint& got = curves[0][c][i];
        const DomainPoint& want = curves[1][c][i];
        EXPECT_NEAR(got.n, want.n, nTolerance) << section.name << " curve " << c << " row " << i;
        EXPECT_NEAR(got.mx, want.mx, mTolerance) << section.name << " curve " << c << " row " << i;
        EXPECT_NEAR(got.my, want.my, mTolerance) << section.name << " curve " << c << " row " << i;
      }
    }
    ASSERT_EQ(surfaces[0].size(), surfaces[1].size()) << section.name;
    ASSERT_GE(surfaces[0].size(), 8u) << section.name;
    const DomainSurfaceView got = DomainSurfaceView::Of(surfaces[0].data(), static_cast<int64_t>(surfaces[0].size()));
    const DomainSurfaceView want = DomainSurfaceView::Of(surfaces[1].data(), static_cast<int64_t>(surfaces[1].size()));
    ASSERT_EQ(got.vertexCount, want.vertexCount) << section.name;
    ASSERT_EQ(got.faceCount, want.faceCount) << section.name;
    const size_t faceBytes = static_cast<size_t>(want.faceCount) * 16;
    EXPECT_EQ(std::memcmp(got.faceSizes, want.faceSizes, faceBytes), 0) << section.name;
    // The heights are N scaled to the moments: every coordinate is a moment.
    double scale = 0.0;
    for (int32_t v = 1; v <= want.vertexCount; ++v) {
      double w[3];
      want.Vertex(v, w);
      scale = std::max({scale, std::fabs(w[0]), std::fabs(w[1]), std::fabs(w[2])});
    }
    for (int32_t v = 1; v <= want.vertexCount; ++v) {
      double a[3], b[3];
      got.Vertex(v, a);
      want.Vertex(v, b);
      for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-9 * scale) << section.name << " vertex " << v;
    }
  }
  EXPECT_GE(compared, 4);
}

TEST_F(StrainLimitsReferenceTest, LevelCurvesOfARunAreThoseOfEachLevelTracedAlone) {
  // A run keeps the region of each angle from its first level for the
  // others: every curve of the run's levels (packet 6004) must be, to the
  // bit, the curve that its level gives when it is traced on its own.
  test::SweepRandom random(0x6005);
  int32_t compared = 0;
  for (const int32_t family : {0, 2, 5, 8, 10, 11}) {
    const test::SweepSection section = PutRandomSection(random, family);
    DocSettings().analysisType = 7;
    ASSERT_EQ(BuildSectionModel(*model, 1), 0) << section.name;
    double matrices[kGroupMatrixReals] = {};
    if (section.method == kMethodMta) ElasticGroupMatrices(*model, matrices);
    int32_t error = 0, box = 0;
    DomainRunResult result;
    TraceDomainOfType(*model, matrices, DomainRunRequest(), nullptr, result);
    if (result.error != 0) continue;
    const std::vector<DomainPoint> curve = Rows(result.curve), run = Rows(result.curves);
    const int32_t count = result.levelCount;
    ASSERT_GT(count, 1) << section.name;
    const std::vector<double> levels(result.levels, result.levels + count);
    const auto d = static_cast<int32_t>(run.size()) / count;
    ASSERT_EQ(run.size(), static_cast<size_t>(count) * d) << section.name;
    double nmin = curve[0].n, nmax = curve[0].n;
    for (const DomainPoint& p : curve) {
      nmin = std::min(nmin, p.n);
      nmax = std::max(nmax, p.n);
    }
    std::vector<DomainPoint> alone(static_cast<size_t>(d));
    for (int32_t r = 0; r < count; ++r) {
      DomainCurveAtN(nullptr, *model, matrices, curve.data(), alone.data(), nmax - nmin, levels[r], r + 1,
                     static_cast<int32_t>(curve.size()), d, error, box);
      ASSERT_EQ(error, 0) << section.name << " level " << r + 1;
      EXPECT_EQ(std::memcmp(alone.data(), run.data() + static_cast<ptrdiff_t>(r) * d, alone.size() * sizeof(DomainPoint)),
                0)
          << section.name << " level " << r + 1;
    }
    ++compared;
  }
  EXPECT_GE(compared, 4);
}

}  // namespace
}  // namespace ek
