// The sums that a group of bars adds to the resultant of a section: each
// bar's force and stiffness under the bar law at its strain, in vector form.
#pragma once

#include <cstdint>

#include "engine/materials.h"
#include "store/element_record.h"

namespace ek {

// The bars take lanes in turn: bar i goes to partial sum i mod kBarLanes,
// and the partial sums are added in one fixed order at the end. The sums of
// a group therefore depend on its bars and the plane alone, never on the
// form of the loop that the processor runs or on the threads.
inline constexpr int32_t kBarLanes = 4;

// The forms of the loop: the fastest for the group and the processor (the
// default: AVX where the processor has it, else SSE2, and a few bars in
// turn), the lanes one bar at a time, two bars to an SSE2 register, four to
// an AVX register. Every form but the few bars' gives the same bytes; the
// tests choose each in turn to hold them to that. A form the processor
// lacks is not taken.
enum class BarSumsForm { kFastest, kScalar, kSse2, kAvx };
bool BarSumsFormAvailable(BarSumsForm form);
void UseBarSumsForm(BarSumsForm form);

// Adds Σ F, Σ F·x, Σ F·y, Σ T, Σ T·x, Σ T·y over the count bars to sums,
// where F = σ·A and T = Et·A, (σ, Et) from BarSteelLawWith(law, values, ε)
// at ε = e0 + kx·x + ky·y; a law code other than 401 and 402 gives zeros as
// the law does. A group of fewer than 8 bars is added one bar after the
// other, as it comes; a larger one in the lanes, whose sum is added last.
void AddBarGroupSums(int32_t law, const SteelDesignValues& values, const BarRow* bars, int32_t count, double e0,
                     double kx, double ky, double sums[6]);

}  // namespace ek
