// The bar loop in its vector forms: for every remainder of the lanes, both
// laws and planes with and without an x slope, the sums are those of the
// bars one by one to rounding, and the lane forms (SSE2, AVX, AVX-512, each
// where the processor has it) give the bytes of the lanes one bar at a
// time, strains at the yield strain and not a number among them; a group of
// a few bars is added as it comes, exactly as the bars one after the other.
// The turn of the bars gives the bytes of a polygon's turn in every form.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bar_sums.h"
#include "engine/materials.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "store/element_record.h"
#include "tests/support/seams/engine_seams.h"

namespace ek {
namespace {

// B450C at the ultimate limit state, with its hardening line.
SteelDesignValues B450C() {
  SteelDesignValues v;
  v.E = 200e9;
  v.fyd = 450e6 / 1.15;
  v.ftd = 540e6 / 1.15;
  v.euk = 0.075;
  v.limitStrain = 0.0675;
  return v;
}

// The same with εuk just beyond the yield strain: a hardening modulus of
// about 2.7 E, steeper than the elastic line.
SteelDesignValues SteepHardening() {
  SteelDesignValues v = B450C();
  v.euk = 0.0021;
  return v;
}

// εuk below the yield strain: a falling line beyond it (Eh ≈ −8E10).
SteelDesignValues Softening() {
  SteelDesignValues v = B450C();
  v.euk = 0.001;
  return v;
}

// No elastic modulus: no yield strain either, every strain on the hardening
// line from ±fyd, which the lanes' bound cannot give (they take the law bar
// by bar).
SteelDesignValues NoElasticModulus() {
  SteelDesignValues v = B450C();
  v.E = 0.0;
  return v;
}

double YieldStrain(const SteelDesignValues& v) { return v.E != 0.0 ? v.fyd / v.E : 0.0; }

double Hardening(const SteelDesignValues& v) { return (v.ftd - v.fyd) / (v.euk - YieldStrain(v)); }

// The bars of a group as the section model holds them: x, y and area apart.
struct Bars {
  std::vector<double> x, y, area;

  int32_t Count() const { return static_cast<int32_t>(x.size()); }
};

// Bars scattered over a 0.6 × 0.8 m area by a fixed sequence, some at the
// origin and on its axes, areas of 0.5 to 3 cm².
Bars ScatteredBars(int32_t count) {
  Bars bars;
  uint64_t state = 0x9e3779b97f4a7c15ULL + static_cast<uint64_t>(count);
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  for (int32_t i = 0; i < count; ++i) {
    const double x = 0.6 * next() - 0.3, y = 0.8 * next() - 0.4, area = 0.5e-4 + 2.5e-4 * next();
    bars.x.push_back(i % 11 == 3 ? 0.0 : x);
    bars.y.push_back(i % 13 == 5 ? 0.0 : y);
    bars.area.push_back(area);
  }
  return bars;
}

void AddSums(int32_t law, const SteelDesignValues& steel, const Bars& bars, int32_t count, double e0, double kx,
             double ky, double sums[6]) {
  AddBarGroupSums(law, steel, bars.x.data(), bars.y.data(), bars.area.data(), count, e0, kx, ky, sums);
}

// The sums of the bars one by one in long double, and the sum of the
// magnitudes of their terms, against which rounding is judged.
void Reference(int32_t law, const SteelDesignValues& v, const Bars& bars, double e0, double kx, double ky,
               long double sums[6], long double scale[6]) {
  for (int32_t k = 0; k < 6; ++k) sums[k] = scale[k] = 0.0L;
  for (int32_t i = 0; i < bars.Count(); ++i) {
    const double x = bars.x[static_cast<size_t>(i)], y = bars.y[static_cast<size_t>(i)];
    const double area = bars.area[static_cast<size_t>(i)];
    double stress = 0.0, tangent = 0.0;
    BarSteelLawWith(law, v, e0 + kx * x + ky * y, stress, tangent);
    const long double f = static_cast<long double>(stress) * area, t = static_cast<long double>(tangent) * area;
    const long double terms[6] = {f, f * x, f * y, t, t * x, t * y};
    for (int32_t k = 0; k < 6; ++k) {
      sums[k] += terms[k];
      scale[k] += std::fabs(terms[k]);
    }
  }
}

struct Plane {
  double e0, kx, ky;
};

// Planes that leave bars elastic, yielded in tension and in compression,
// with and without an x slope, and one that leaves every bar elastic.
constexpr Plane kPlanes[] = {{-0.001, 0.0, 0.01}, {0.002, 0.004, -0.012}, {-0.0005, -0.003, 0.0}, {1e-4, 0.0, 1e-4}};
// Every remainder of the eight lanes below and above one whole register of
// them, two whole and one over, and many.
constexpr int32_t kCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 1000};

class BarSumsTest : public ::testing::Test {
 protected:
  void TearDown() override { UseBarSumsForm(BarSumsForm::kFastest); }

  static std::vector<double> Sums(BarSumsForm form, int32_t law, const SteelDesignValues& steel, const Bars& bars,
                                  const Plane& p) {
    UseBarSumsForm(form);
    std::vector<double> sums(6, 0.0);
    AddSums(law, steel, bars, bars.Count(), p.e0, p.kx, p.ky, sums.data());
    return sums;
  }

  // The bytes of the lanes one bar at a time.
  static std::vector<double> Lanes(int32_t law, const SteelDesignValues& steel, const Bars& bars, const Plane& p) {
    return Sums(BarSumsForm::kScalar, law, steel, bars, p);
  }
};

// The steels of the lane forms' bound: Eh below E, above it, below 0, and
// no E (the law bar by bar).
struct NamedSteel {
  const char* name;
  SteelDesignValues values;
};
const NamedSteel kSteels[] = {{"B450C", B450C()},
                              {"steep hardening", SteepHardening()},
                              {"softening", Softening()},
                              {"no elastic modulus", NoElasticModulus()}};

// The bound on the error against the law's sums in long double, in units
// of the sum of the terms' magnitudes. The lanes sum ⌈n/8⌉ terms each and
// then add the eight lanes in three rounds: at most ⌈n/8⌉ + 2 roundings of
// sums of magnitudes (n − 1 for a few bars added in turn). Each force term F·x takes two roundings of its own
// (σ·A, then ·x) on the error of the stress; the lanes' stress, Eh·ε + u
// with v = ΔE·ε and u = v or the bound c = |fyd − Eh·eyd|, differs from the
// law's E·|ε| or fyd + (|ε| − eyd)·Eh by at most 3(m + 1) roundings of the
// stress, m = (|Eh| + |E − Eh|)/E the size of the two parts against the
// whole (1 for 0 ≤ Eh ≤ E): ΔE, v, Eh·ε and their sum below the yield
// strain, Eh·ε, the two of c and the sum beyond it, against one and three
// of the law's. The tangent terms are the law's, rounded twice (E·A or the
// elastic areas times E, then ·x). A unit of 1.2e-16 over the rounding of
// 2⁻⁵³ ≈ 1.11e-16 covers the products of roundings. Without E the lanes
// take the law itself, as with m = 1.
double Bound(int32_t law, const SteelDesignValues& v, int32_t count) {
  const double eh = law == kLawBarInclined ? Hardening(v) : 0.0;
  const double m = v.E > 0.0 ? (std::fabs(eh) + std::fabs(v.E - eh)) / v.E : 1.0;
  const double sums = count < kFewBars ? count - 1.0 : (count + kBarLanes - 1) / kBarLanes + 2.0;
  return (sums + 3.0 * (m + 1.0) + 2.0) * 1.2e-16;
}

TEST_F(BarSumsTest, SumsAreThoseOfTheBarsToRoundingForEveryRemainderOfTheLanes) {
  // The falling line crosses zero within these planes, where no relative
  // bound holds; its bytes are held to the other forms' below.
  for (const NamedSteel& steel : {kSteels[0], kSteels[1], kSteels[3]}) {
    for (const int32_t law : {kLawBarHorizontal, kLawBarInclined}) {
      for (const int32_t count : kCounts) {
        const Bars bars = ScatteredBars(count);
        for (const Plane& p : kPlanes) {
          long double expected[6], scale[6];
          Reference(law, steel.values, bars, p.e0, p.kx, p.ky, expected, scale);
          const std::vector<double> sums = Sums(BarSumsForm::kFastest, law, steel.values, bars, p);
          for (int32_t k = 0; k < 6; ++k) {
            EXPECT_NEAR(static_cast<double>(sums[static_cast<size_t>(k)]), static_cast<double>(expected[k]),
                        Bound(law, steel.values, count) * static_cast<double>(scale[k]))
                << steel.name << ", law " << law << ", " << count << " bars, plane " << p.e0 << " " << p.kx << " "
                << p.ky << ", sum " << k;
          }
        }
      }
    }
  }
}

// The default gives the bytes of the lanes from kFewBars bars on; below that
// it adds the bars in turn to the sums given, as the bars one after the
// other do.
TEST_F(BarSumsTest, TheDefaultGivesTheLanesOrTheBarsInTurn) {
  for (const NamedSteel& steel : kSteels) {
    for (const int32_t law : {int32_t{kLawBarHorizontal}, int32_t{kLawBarInclined}, int32_t{0}}) {
      for (const int32_t count : kCounts) {
        const Bars bars = ScatteredBars(count);
        for (const Plane& p : kPlanes) {
          if (count >= kFewBars) {
            EXPECT_EQ(std::memcmp(Sums(BarSumsForm::kFastest, law, steel.values, bars, p).data(),
                                  Lanes(law, steel.values, bars, p).data(), 6 * sizeof(double)),
                      0)
                << steel.name << ", law " << law << ", " << count << " bars";
            continue;
          }
          // In turn, from sums already there.
          double inTurn[6] = {1.5, -2.5, 3.5, 4.5, -5.5, 6.5};
          double given[6];
          std::memcpy(given, inTurn, sizeof given);
          for (int32_t i = 0; i < count; ++i) {
            const double x = bars.x[static_cast<size_t>(i)], y = bars.y[static_cast<size_t>(i)];
            const double area = bars.area[static_cast<size_t>(i)];
            double stress = 0.0, tangent = 0.0;
            BarSteelLawWith(law, steel.values, p.e0 + p.kx * x + p.ky * y, stress, tangent);
            const double f = stress * area, t = tangent * area;
            inTurn[0] += f;
            inTurn[1] += f * x;
            inTurn[2] += f * y;
            inTurn[3] += t;
            inTurn[4] += t * x;
            inTurn[5] += t * y;
          }
          UseBarSumsForm(BarSumsForm::kFastest);
          AddSums(law, steel.values, bars, count, p.e0, p.kx, p.ky, given);
          EXPECT_EQ(std::memcmp(given, inTurn, sizeof given), 0) << steel.name << " " << law << " " << count;
        }
      }
    }
  }
}

// Each vector form of the lanes, where the processor and the system have
// it (else the test is skipped), against the lanes one bar at a time.
class BarSumsFormTest : public BarSumsTest, public ::testing::WithParamInterface<BarSumsForm> {
 protected:
  void SetUp() override {
    if (!BarSumsFormAvailable(GetParam())) GTEST_SKIP() << "the processor or the system lacks this form";
  }

  void ExpectTheLanesBytes(int32_t law, const SteelDesignValues& steel, const Bars& bars, const Plane& p,
                           const char* steelName) const {
    EXPECT_EQ(std::memcmp(Sums(GetParam(), law, steel, bars, p).data(), Lanes(law, steel, bars, p).data(),
                          6 * sizeof(double)),
              0)
        << "law " << law << ", " << steelName << ", " << bars.Count() << " bars, plane " << p.e0 << " " << p.kx
        << " " << p.ky;
  }
};

TEST_P(BarSumsFormTest, GivesTheBytesOfTheLanesOneBarAtATime) {
  for (const NamedSteel& steel : kSteels) {
    for (const int32_t law : {int32_t{kLawBarHorizontal}, int32_t{kLawBarInclined}, int32_t{0}}) {
      for (const int32_t count : kCounts) {
        const Bars bars = ScatteredBars(count);
        for (const Plane& p : kPlanes) ExpectTheLanesBytes(law, steel.values, bars, p, steel.name);
      }
    }
  }
}

// A strain exactly at ±eyd, where the lanes' bound may fall on either side
// of the law's branch, a strain that is not a number (a yielded bar, −c, in
// the lanes) and an infinite one give the bytes of the lanes one bar at a
// time (the lanes of the bars that pad the last register add nothing even
// then).
TEST_P(BarSumsFormTest, StrainsAtTheYieldStrainNotANumberOrInfiniteGiveTheSameBytes) {
  const SteelDesignValues steel = B450C();
  const double eyd = YieldStrain(steel), nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // All at ±eyd; those at y = 0 at eyd among bars either side; none a
  // number; all infinite.
  const Plane planes[] = {{eyd, 0.0, 0.0},    {-eyd, 0.0, 0.0}, {eyd, 0.0, 0.01},     {-eyd, 0.0, -0.01},
                          {nan, 0.0, 0.01},   {nan, 0.004, 0.01}, {infinity, 0.0, 0.01}};
  for (const int32_t law : {kLawBarHorizontal, kLawBarInclined}) {
    for (const int32_t count : kCounts) {
      const Bars bars = ScatteredBars(count);
      for (const Plane& p : planes) ExpectTheLanesBytes(law, steel, bars, p, "B450C");
    }
  }
}

// The bars turned in the form, into other arrays and in place, are the
// vertices of a polygon at the same points turned with the section model
// (as far as a polygon holds them), and the bars turned one at a time.
TEST_P(BarSumsFormTest, TurnGivesTheBytesOfAPolygonsTurn) {
  struct Turn {
    double x0, y0, angle;
  };
  const Turn turns[] = {{0.0, 0.0, 0.3}, {0.05, -0.12, 2.0}, {-0.3, 0.4, -1.1}};
  auto model = std::make_unique<SectionModel>();
  auto turned = std::make_unique<SectionModel>();
  for (const int32_t count : kCounts) {
    const Bars bars = ScatteredBars(count);
    const size_t n = static_cast<size_t>(count);
    for (const Turn& t : turns) {
      const double c = std::cos(t.angle), s = std::sin(t.angle);
      UseBarSumsForm(BarSumsForm::kScalar);
      std::vector<double> oneX(n), oneY(n);
      TurnBarArrays(bars.x.data(), bars.y.data(), oneX.data(), oneY.data(), count, t.x0, t.y0, c, s);
      UseBarSumsForm(GetParam());
      std::vector<double> x(n), y(n);
      TurnBarArrays(bars.x.data(), bars.y.data(), x.data(), y.data(), count, t.x0, t.y0, c, s);
      EXPECT_EQ(std::memcmp(x.data(), oneX.data(), n * sizeof(double)), 0) << count << " bars, " << t.angle;
      EXPECT_EQ(std::memcmp(y.data(), oneY.data(), n * sizeof(double)), 0) << count << " bars, " << t.angle;
      std::vector<double> inPlaceX = bars.x, inPlaceY = bars.y;
      TurnBarArrays(inPlaceX.data(), inPlaceY.data(), inPlaceX.data(), inPlaceY.data(), count, t.x0, t.y0, c, s);
      EXPECT_EQ(std::memcmp(inPlaceX.data(), x.data(), n * sizeof(double)), 0) << count << " bars, in place";
      EXPECT_EQ(std::memcmp(inPlaceY.data(), y.data(), n * sizeof(double)), 0) << count << " bars, in place";
      if (count > kMaxVertices) continue;
      model = std::make_unique<SectionModel>();
      model->vertexCount[0] = model->barCount[0] = count;
      for (size_t i = 0; i < n; ++i) {
        model->polygon[0][i].x = model->bars[0].x[i] = bars.x[i];
        model->polygon[0][i].y = model->bars[0].y[i] = bars.y[i];
        model->bars[0].area[i] = bars.area[i];
      }
      *turned = *model;
      TranslateSectionModelIntoBy(*model, *turned, t.x0, t.y0, c, s);
      for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(std::memcmp(&turned->polygon[0][i].x, &x[i], sizeof(double)), 0) << count << " bars, bar " << i;
        EXPECT_EQ(std::memcmp(&turned->polygon[0][i].y, &y[i], sizeof(double)), 0) << count << " bars, bar " << i;
      }
      EXPECT_EQ(std::memcmp(turned->bars[0].x, x.data(), n * sizeof(double)), 0) << count << " bars, the model's";
      EXPECT_EQ(std::memcmp(turned->bars[0].y, y.data(), n * sizeof(double)), 0) << count << " bars, the model's";
    }
  }
}

std::string FormName(const ::testing::TestParamInfo<BarSumsForm>& form) {
  switch (form.param) {
    case BarSumsForm::kSse2: return "Sse2";
    case BarSumsForm::kAvx: return "Avx";
    default: return "Avx512";
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, BarSumsFormTest,
                         ::testing::Values(BarSumsForm::kSse2, BarSumsForm::kAvx, BarSumsForm::kAvx512), FormName);

// With every bar at ±eyd the force is ±fyd·ΣA on either side of the branch,
// and the stiffness E·ΣA or Eh·ΣA.
TEST_F(BarSumsTest, EveryBarAtTheYieldStrainGivesTheYieldForce) {
  const SteelDesignValues steel = B450C();
  const double eyd = YieldStrain(steel);
  for (const int32_t law : {kLawBarHorizontal, kLawBarInclined}) {
    for (const int32_t count : kCounts) {
      const Bars bars = ScatteredBars(count);
      double area = 0.0;
      for (const double a : bars.area) area += a;
      for (const double e0 : {eyd, -eyd}) {
        const std::vector<double> sums = Sums(BarSumsForm::kFastest, law, steel, bars, {e0, 0.0, 0.0});
        EXPECT_NEAR(sums[0], std::copysign(steel.fyd, e0) * area, 1e-12 * steel.fyd * area) << law << " " << count;
        const double eh = law == kLawBarInclined ? Hardening(steel) : 0.0;
        const double near = 1e-12 * steel.E * area;
        EXPECT_TRUE(std::fabs(sums[3] - steel.E * area) < near || std::fabs(sums[3] - eh * area) < near)
            << sums[3] << ", law " << law << ", " << count << " bars";
      }
    }
  }
}

// A law code of neither kind adds nothing; no bars add nothing.
TEST_F(BarSumsTest, NoLawOrNoBarsAddNothing) {
  const Bars bars = ScatteredBars(1000);
  double sums[6] = {1, 2, 3, 4, 5, 6};
  AddSums(0, B450C(), bars, 1000, -0.001, 0.002, 0.01, sums);
  AddSums(kLawBarInclined, B450C(), bars, 0, -0.001, 0.002, 0.01, sums);
  const double expected[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(sums, expected, sizeof sums), 0);
}

}  // namespace
}  // namespace ek
