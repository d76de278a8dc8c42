// The two caps that keep the resistances of members without shear
// reinforcement on the safe side: the mean compression taken as at most
// 0.2·fcd (kinds 2 and 3) and the ratio of the longitudinal reinforcement
// taken as at most 0.02 (kind 2).
#include <cmath>

#include <gtest/gtest.h>

#include "engine/shear.h"
#include "store/box.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/shear_record.h"

namespace ek {
namespace {

constexpr double kN = 1e3;

class ShearCapsTest : public test::EngineTest {
 protected:
  // VRd of one action row (N, M ≥ 0, VEd 100 kN) on the record and its
  // section, by kind.
  double Resistance(const ShearData& d, int32_t kind, double n) {
    DocSettings().shearElementKind = kind;
    test::PutHandSection(*model);
    StoreShearData(d);
    const ShearActionRow action{n, 0, 100 * kN, {}};
    BoxPacketPut(&action, sizeof action, 1, kPkShearActions, 0);
    BoxPacketNew(sizeof(ShearResultRow), 1, kPkShearResults, 0);
    ShearResistanceSLU(*model);
    int32_t size = 0, items = 0, state = 0;
    const auto* row = static_cast<const ShearResultRow*>(BoxPacketGet(size, items, kPkShearResults, state));
    return row == nullptr ? -1.0 : row->vrd;
  }
};

// The hand record (fck 24.9, fcd 14.11, fctd 1.1938 MPa, γc 1.5, bw 250 mm,
// d 555 mm, Ac 0.15 m², Ali 6.2832e-4 m²), k = 1 + √(200/555) = 1.60030.
// N = −600 kN: σcp = 600e3/0.15 = 4 MPa above 0.2·fcd = 2.822 MPa, so 2.822 counts.
//   kind 2: ρl = 6.2832e-4/0.13875 = 4.5284e-3,
//           VRd = [0.18·1.6003·(100·ρl·24.9)^(1/3)/1.5 + 0.15·2.822]·250·555 = 118.48 kN
//           (with σcp uncapped: 143.00 kN)
//   kind 3: VRd = 0.7·0.25·0.555·√((2.822 + 1.1938)·1.1938) MPa = 212.66 kN (uncapped: 241.85 kN)
// Ali = 4e-3 m², N = 0: ρl = 0.028829 is taken as 0.02,
//   kind 2: VRd = 0.18·1.6003·(2·24.9)^(1/3)/1.5·250·555 = 98.03 kN (uncapped: 110.74 kN);
//   vmin·bw·d = 0.035·1.6003^1.5·√24.9·250·555 = 49.06 kN does not govern.
TEST_F(ShearCapsTest, CompressionAndReinforcementRatioAreCapped) {
  ShearData heavy = test::HandShearRecord();
  heavy.ali = 4e-3;
  struct Case {
    const char* what;
    ShearData record;
    int32_t kind;
    double n, vrd;
  };
  const Case cases[] = {
      {"kind 2, σcp capped", test::HandShearRecord(), 2, -600 * kN, 118.48 * kN},
      {"kind 3, σcp capped", test::HandShearRecord(), 3, -600 * kN, 212.66 * kN},
      {"kind 2, ρl capped", heavy, 2, 0.0, 98.03 * kN},
  };
  for (const Case& c : cases) {
    // 0.05 %: the uncapped values lie 10 % and more above.
    EXPECT_NEAR(Resistance(c.record, c.kind, c.n), c.vrd, 5e-4 * c.vrd) << c.what;
  }
}

}  // namespace
}  // namespace ek
