// The shear data of the hand-worked shear checks: C25/30 (fck 24.9, fcd
// 14.11, fctd 1.1938 MPa, γc 1.5), stirrups B450C (fsdw 391.30 MPa, Ø10/150
// with two legs: Ast = 2·π·0.005²/0.15 = 1.0472e-3 m²/m), a 250 × 600 mm web
// (Ac 0.15 m²) with d = 0.555 m, z = 0.9 d = 0.4995 m and 2 Ø20 on each side
// (6.2832e-4 m²); PutHandSection puts that web as the concrete of a model
// (the kind-3 check reads its stresses there).
#pragma once

#include <numbers>

#include "engine/shear.h"

namespace ek::test {

inline constexpr double kTwoBars20 = 2 * std::numbers::pi * 0.01 * 0.01;

inline ShearData HandShearRecord() {
  constexpr double MPa = 1e6;
  ShearData d{};
  d.fck = 24.9 * MPa;
  d.fcd = 14.11 * MPa;
  d.fskw = 450 * MPa;
  d.fsdw = 391.30 * MPa;
  d.nu = 0.5;
  d.fctd = 1.1938 * MPa;
  d.cs = 1.5;
  d.ac = 0.15;
  d.h = 0.6;
  d.bw = 0.25;
  d.dMinus = d.dPlus = 0.555;
  d.zMinus = d.zPlus = 0.4995;
  d.ast = 1.0472e-3;
  d.als = d.ali = kTwoBars20;
  return d;
}

// The 250 × 600 mm web of the record, centred on the origin, as the model's
// concrete polygon.
inline void PutHandSection(SectionModel& model) {
  const Vertex web[4] = {{0.125, 0.3}, {-0.125, 0.3}, {-0.125, -0.3}, {0.125, -0.3}};
  for (int32_t i = 0; i < 4; ++i) model.polygon[1][i] = web[i];
  model.vertexCount[1] = 4;
}

}  // namespace ek::test
