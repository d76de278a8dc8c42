// The sums that a group of bars adds to the resultant of a section: each
// bar's force and stiffness under the bar law at its strain, in vector form;
// and the turn of a group's bars into other axes, in the same forms.
#pragma once

#include <cstdint>

#include "engine/materials.h"

namespace ek {

// The bars take lanes in turn: bar i goes to partial sum i mod kBarLanes,
// and the partial sums are added in one fixed order at the end, the upper
// half onto the lower twice and then the two:
//   ((l0 + l4) + (l2 + l6)) + ((l1 + l5) + (l3 + l7)),
// the order in which one register of eight, two of four or four of two fold
// onto themselves. The sums of a group therefore depend on its bars and the
// plane alone, never on the form of the loop that the processor runs or on
// the threads.
inline constexpr int32_t kBarLanes = 8;

// The forms of the bar loops, the sums and the turn: the fastest for the
// group and the processor (the
// default: AVX-512 where the processor and the system have it, else AVX,
// else SSE2, and a few bars in turn), the lanes one bar at a time, two bars
// to an SSE2 register, four to an AVX register, eight to an AVX-512
// register. Every form but the few bars' gives the same bytes; the tests
// choose each in turn through the engine's seam (engine/seams.h) to hold
// them to that. A form the processor lacks is not taken.
enum class BarSumsForm { kFastest, kScalar, kSse2, kAvx, kAvx512 };
bool BarSumsFormAvailable(BarSumsForm form);
// The form the bar loops run: the program's the fastest.
BarSumsForm BarSumsFormInUse();

// Below this many bars a group is summed one bar after the other, each
// added to the sums as it comes: setting up the lanes and folding them
// costs about as much as eight bars in turn (with AVX or AVX-512; the lanes
// pay from about sixteen bars with SSE2 alone).
inline constexpr int32_t kFewBars = 8;

// Adds Σ F, Σ F·x, Σ F·y, Σ T, Σ T·x, Σ T·y over the count bars (bar i at
// (x[i], y[i]) of area area[i], as the section model's BarSet holds them) to
// sums, where F = σ·A and T = Et·A, (σ, Et) the law BarSteelLawWith(law,
// values, ε) at ε = e0 + kx·x + ky·y; a law code other than 401 and 402
// gives zeros as the law does. A group of fewer than kFewBars bars is added
// one bar after the other, as it comes, with BarSteelLawWith itself; a
// larger one (and any group under another form than the fastest) in the
// lanes, whose sum is added last (AddBarGroupLanes), with the law in the
// form of a clamp that equals it to rounding (see bar_sums.cpp; a strain
// exactly at the yield strain may take either branch there).
void AddBarGroupLanes(int32_t law, const SteelDesignValues& values, const double* x, const double* y,
                      const double* area, int32_t count, double e0, double kx, double ky, double sums[6]);

inline void AddBarGroupSums(int32_t law, const SteelDesignValues& values, const double* xs, const double* ys,
                            const double* areas, int32_t count, double e0, double kx, double ky, double sums[6]) {
  if (count <= 0) return;
  if (count >= kFewBars || BarSumsFormInUse() != BarSumsForm::kFastest) {
    AddBarGroupLanes(law, values, xs, ys, areas, count, e0, kx, ky, sums);
    return;
  }
  // A few bars one after the other, each added to the sums as it comes; the
  // design values copied, so that nothing written can alias what is read.
  const SteelDesignValues v = values;
  double n = sums[0], mx = sums[1], my = sums[2], dn = sums[3], dnx = sums[4], dny = sums[5];
  for (int32_t i = 0; i < count; ++i) {
    const double x = xs[i], y = ys[i], area = areas[i];
    double stress = 0.0, tangent = 0.0;
    BarSteelLawWith(law, v, e0 + kx * x + ky * y, stress, tangent);
    const double force = stress * area, stiffness = tangent * area;
    n += force;
    mx += force * x;
    my += force * y;
    dn += stiffness;
    dnx += stiffness * x;
    dny += stiffness * y;
  }
  sums[0] = n;
  sums[1] = mx;
  sums[2] = my;
  sums[3] = dn;
  sums[4] = dnx;
  sums[5] = dny;
}

// Turns the count bars at (fx[i], fy[i]) into axes with origin (x0, y0)
// turned counter-clockwise by the angle whose cosine and sine are c and s,
// into (tx[i], ty[i]): x' = dx·c + dy·s and y' = dy·c + dx·(−s), where
// dx = x − x0 and dy = y − y0, the products and sums of a polygon's turn
// (TranslateSectionModel) and the same bytes in every form. The arrays to
// may be those from, for a turn in place.
void TurnBarArrays(const double* fx, const double* fy, double* tx, double* ty, int32_t count, double x0, double y0,
                   double c, double s);

}  // namespace ek
