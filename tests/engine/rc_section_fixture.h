// The reinforced-concrete section of the stress, region and integration
// tests: a 300 × 500 mm concrete rectangle centred on the origin (x along the
// 300 mm side) with four 20 mm bars at (±110, ±210) mm. Concrete Rck 30 MPa
// (fck 24.9, γc 1.5, εc2 −0.002, εcu2 −0.0035) with the allowable-stress
// modulus 200000/15 MPa; bars B450C (E 200000 MPa, so Es/Ec = 15). Reference
// system 2, concrete without tension.
#pragma once

#include <cmath>

#include "run/section_reader.h"
#include "tests/engine/engine_fixture.h"
#include "tests/fixtures/beam.h"

namespace ek::test {

inline constexpr double kMPa = 1e6;

class RcSectionTest : public EngineTest {
 protected:
  static constexpr double kEs = 200000 * kMPa;
  static constexpr double kEc = kEs / 15;

  // Method 2 or 3, the section stored as the masks store it, the model built.
  void PutSection(int32_t method, int32_t analysisType) {
    DocumentSettings& s = DocSettings();
    s.calcMethod = method;
    s.analysisType = analysisType;
    PutRectangle(kGroupConcrete, kBeamWidth, kBeamDepth);
    PutBars(kGroupBars, kBeamBars);
    PutMaterial(5202, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0},
                {30 * kMPa, 24.9 * kMPa, 31447 * kMPa, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
    PutMaterial(5204, {450 * kMPa, kEs, 15, -255 * kMPa, 255 * kMPa},
                {450 * kMPa, 540 * kMPa, kEs, 1.15, 0.0675, 0.075});
    Rebuild();
  }

  void Rebuild() { ASSERT_EQ(BuildSectionModel(*model, 0), 0); }

  static void PutTendons(std::initializer_list<TendonRow> tendons) {
    auto element = std::make_unique<TendonElement>();
    std::memset(element.get(), 0, sizeof *element);
    element->head.type = kTendonLayoutList;
    element->head.items = static_cast<int32_t>(tendons.size());
    int32_t i = 0;
    for (const TendonRow& t : tendons) element->tendons[i++] = t;
    BoxPacketPut(element.get(), sizeof *element, 1, 1006, 1);
    GroupPresentFlags()[kGroupTendons - 1] = 1;
  }
};

}  // namespace ek::test
