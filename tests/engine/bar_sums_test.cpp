// The bar loop in its vector forms: for every remainder of the lanes, both
// laws and planes with and without an x slope, the sums are those of the
// bars one by one to rounding, and the lane forms (one bar at a time, SSE2,
// AVX) give the same bytes; a group of a few bars is added as it comes,
// exactly as the bars one after the other.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bar_sums.h"
#include "engine/materials.h"

namespace ek {
namespace {

// B450C at the ultimate limit state, with its hardening line.
SteelDesignValues Steel() {
  SteelDesignValues v;
  v.E = 200e9;
  v.fyd = 450e6 / 1.15;
  v.ftd = 540e6 / 1.15;
  v.euk = 0.075;
  v.limitStrain = 0.0675;
  return v;
}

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

void AddSums(int32_t law, const Bars& bars, int32_t count, double e0, double kx, double ky, double sums[6]) {
  AddBarGroupSums(law, Steel(), bars.x.data(), bars.y.data(), bars.area.data(), count, e0, kx, ky, sums);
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
constexpr int32_t kCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1000};

class BarSumsTest : public ::testing::Test {
 protected:
  void TearDown() override { UseBarSumsForm(BarSumsForm::kFastest); }

  static std::vector<double> Sums(BarSumsForm form, int32_t law, const Bars& bars, const Plane& p) {
    UseBarSumsForm(form);
    std::vector<double> sums(6, 0.0);
    AddSums(law, bars, bars.Count(), p.e0, p.kx, p.ky, sums.data());
    return sums;
  }
};

TEST_F(BarSumsTest, SumsAreThoseOfTheBarsToRoundingForEveryRemainderOfTheLanes) {
  for (const int32_t law : {kLawBarHorizontal, kLawBarInclined}) {
    for (const int32_t count : kCounts) {
      const Bars bars = ScatteredBars(count);
      for (const Plane& p : kPlanes) {
        long double expected[6], scale[6];
        Reference(law, Steel(), bars, p.e0, p.kx, p.ky, expected, scale);
        const std::vector<double> sums = Sums(BarSumsForm::kFastest, law, bars, p);
        for (int32_t k = 0; k < 6; ++k) {
          EXPECT_NEAR(static_cast<double>(sums[static_cast<size_t>(k)]), static_cast<double>(expected[k]),
                      (count / 4.0 + 6.0) * 1.2e-16 * static_cast<double>(scale[k]))
              << "law " << law << ", " << count << " bars, plane " << p.e0 << " " << p.kx << " " << p.ky
              << ", sum " << k;
        }
      }
    }
  }
}

// Every lane form the processor has gives the bytes of the others, and of
// the default from 8 bars on; below 8 the default adds the bars in turn to
// the sums given, as the bars one after the other do.
TEST_F(BarSumsTest, EveryFormGivesTheSameBytes) {
  std::vector<BarSumsForm> forms = {BarSumsForm::kScalar};
  for (const BarSumsForm f : {BarSumsForm::kSse2, BarSumsForm::kAvx}) {
    if (BarSumsFormAvailable(f)) forms.push_back(f);
  }
  ASSERT_TRUE(BarSumsFormAvailable(BarSumsForm::kScalar));
  for (const int32_t law : {int32_t{kLawBarHorizontal}, int32_t{kLawBarInclined}, int32_t{0}}) {
    for (const int32_t count : kCounts) {
      const Bars bars = ScatteredBars(count);
      for (const Plane& p : kPlanes) {
        const std::vector<double> lanes = Sums(BarSumsForm::kScalar, law, bars, p);
        for (const BarSumsForm f : forms) {
          EXPECT_EQ(std::memcmp(Sums(f, law, bars, p).data(), lanes.data(), 6 * sizeof(double)), 0)
              << "form " << static_cast<int>(f) << ", law " << law << ", " << count << " bars";
        }
        const std::vector<double> fastest = Sums(BarSumsForm::kFastest, law, bars, p);
        if (count >= 8) {
          EXPECT_EQ(std::memcmp(fastest.data(), lanes.data(), 6 * sizeof(double)), 0) << law << " " << count;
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
          BarSteelLawWith(law, Steel(), p.e0 + p.kx * x + p.ky * y, stress, tangent);
          const double f = stress * area, t = tangent * area;
          inTurn[0] += f;
          inTurn[1] += f * x;
          inTurn[2] += f * y;
          inTurn[3] += t;
          inTurn[4] += t * x;
          inTurn[5] += t * y;
        }
        UseBarSumsForm(BarSumsForm::kFastest);
        AddSums(law, bars, count, p.e0, p.kx, p.ky, given);
        EXPECT_EQ(std::memcmp(given, inTurn, sizeof given), 0) << law << " " << count;
      }
    }
  }
}

// A law code of neither kind adds nothing; no bars add nothing.
TEST_F(BarSumsTest, NoLawOrNoBarsAddNothing) {
  const Bars bars = ScatteredBars(1000);
  double sums[6] = {1, 2, 3, 4, 5, 6};
  AddSums(0, bars, 1000, -0.001, 0.002, 0.01, sums);
  AddSums(kLawBarInclined, bars, 0, -0.001, 0.002, 0.01, sums);
  const double expected[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(sums, expected, sizeof sums), 0);
}

}  // namespace
}  // namespace ek
