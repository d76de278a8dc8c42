// The bar loop of the integration, laid out for the vector unit: the bars
// are read from their arrays of x, y and area, a register of each at a time,
// the law becomes a clamp and a select, and the sums run in kBarLanes partial
// sums, bar i in lane i mod kBarLanes.
//
// The law in the lanes. Below the yield strain the stress is E·ε, beyond it
// ±(fyd + (|ε| − eyd)·Eh); both are Eh·ε + u, where u is v = ΔE·ε
// (ΔE = E − Eh) held within ±c, c = |fyd − Eh·eyd| = |ΔE|·eyd: while
// |ε| < eyd the bound does not act and u = v, beyond it u is the bound on
// the side of v, fyd − Eh·eyd with the sign of ε. The tangent is E where
// u = v and Eh where the bound acted. This is the law equal to rounding; a
// strain exactly at ±eyd may fall on either side, as v and c round. Under
// the horizontal branch Eh = 0, so the stress is u and the tangent E where
// u = v: the stiffness sums add the areas of the bars still elastic and take
// E once at the end.
//
// The bound is max then min with the meaning of the SSE2 instructions,
// max(a, b) = a > b ? a : b and min(a, b) = a < b ? a : b, in every form:
// a strain that is not a number gives v = NaN and so u = −c, a yielded bar.
//
// Four forms compute the same lanes with the same operations (no fused
// multiply-add, which would round differently: this file is compiled with
// -ffp-contract=off, so that the compiler does not fuse them where the
// target has the instruction): one bar at a time, for targets without SSE2;
// SSE2, which every x86-64 has, two bars to a register, four registers to
// the eight lanes; AVX, four bars to a register, two registers; and
// AVX-512, the eight lanes in one register, where the processor and the
// system have them. Each lane adds the same values in the same order in
// every form, and every form adds the lanes in the order of kBarLanes (the
// vector forms fold their registers onto themselves in that order), so the
// sums are the same bytes whichever form runs. The sums stay in registers
// throughout and the last bars of a group are read under a mask (or one
// alone) rather than copied, so that a group of a few times eight bars pays
// little beyond its bars. A group of a few bars is summed one bar after the
// other instead, on every machine; so is any group whose law values do not
// fit the clamp (no yield strain above 0, or values that are not finite:
// never the values that the data check admits), the law bar by bar in the
// lanes, in every form alike.
//
// The turn of the bars (TurnBarArrays) takes the same forms, two, four or
// eight bars to a register, each bar with the products and sums of the one
// at a time.
#include "engine/bar_sums.h"

#include <cmath>

#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define EK_BAR_SUMS_X86 1
// GCC's AVX-512 instructions (max, min, the upper half of a register) pass
// an undefined register for the lanes a mask would leave, which it takes
// for a value read before it is set.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

#include "engine/seams.h"

namespace ek {
namespace {

// The law's values as the lanes use them (see above): E, Eh (0 for the
// horizontal branch), ΔE = E − Eh and the bound c = |fyd − Eh·eyd|, with
// eyd = fyd/E and Eh as BarSteelLawWith computes them.
struct BarLaw {
  double e = 0.0;
  double eh = 0.0;
  double de = 0.0;
  double c = 0.0;
};

// The order in which the lanes are added (see kBarLanes): the upper half of
// the lanes onto the lower, then the upper half of what is left onto the
// lower again, then the two.
static_assert(kBarLanes == 8);
double AddLanes(const double lane[kBarLanes]) {
  return ((lane[0] + lane[4]) + (lane[2] + lane[6])) + ((lane[1] + lane[5]) + (lane[3] + lane[7]));
}

// The six sums of a group, its lanes added, into sums; under the horizontal
// branch the stiffness sums are of areas, and they are taken times E.
template <bool kInclined>
void AddGroupSums(const BarLaw& law, const double group[6], double sums[6]) {
  for (int32_t k = 0; k < 6; ++k) {
    double sum = group[k];
    if (!kInclined && k >= 3) sum = law.e * sum;
    sums[k] += sum;
  }
}

// The bound as the SSE2 instructions take it.
double MaxAsSse(double a, double b) { return a > b ? a : b; }
double MinAsSse(double a, double b) { return a < b ? a : b; }

// One bar at a time.
template <bool kInclined, bool kSlopeX>
void ScalarSums(const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count, double e0,
                double kx, double ky, double group[6]) {
  double lanes[6][kBarLanes] = {};
  for (int32_t i = 0; i < count; ++i) {
    const double x = xs[i], y = ys[i], a = as[i];
    double strain = e0;
    if constexpr (kSlopeX) strain = strain + kx * x;
    strain = strain + ky * y;
    const double v = law.de * strain;
    const double u = MinAsSse(MaxAsSse(v, -law.c), law.c);
    const bool elastic = u == v;
    double stress = u, stiffness = elastic ? a : 0.0;
    if constexpr (kInclined) {
      stress = law.eh * strain + u;
      stiffness = (elastic ? law.e : law.eh) * a;
    }
    const double force = stress * a;
    const int32_t lane = i % kBarLanes;
    lanes[0][lane] += force;
    lanes[1][lane] += force * x;
    lanes[2][lane] += force * y;
    lanes[3][lane] += stiffness;
    lanes[4][lane] += stiffness * x;
    lanes[5][lane] += stiffness * y;
  }
  for (int32_t k = 0; k < 6; ++k) group[k] = AddLanes(lanes[k]);
}

// The law bar by bar, for values that do not fit the clamp (kept out of
// the way of the lanes' call).
[[gnu::cold, gnu::noinline]] void LawLaneSums(int32_t code, const SteelDesignValues& values, const double* xs,
                                              const double* ys, const double* as, int32_t count, double e0,
                                              double kx, double ky, double sums[6]) {
  double lanes[6][kBarLanes] = {};
  for (int32_t i = 0; i < count; ++i) {
    const double x = xs[i], y = ys[i], a = as[i];
    double stress = 0.0, tangent = 0.0;
    BarSteelLawWith(code, values, e0 + kx * x + ky * y, stress, tangent);
    const double force = stress * a, stiffness = tangent * a;
    const int32_t lane = i % kBarLanes;
    lanes[0][lane] += force;
    lanes[1][lane] += force * x;
    lanes[2][lane] += force * y;
    lanes[3][lane] += stiffness;
    lanes[4][lane] += stiffness * x;
    lanes[5][lane] += stiffness * y;
  }
  for (int32_t k = 0; k < 6; ++k) sums[k] += AddLanes(lanes[k]);
}

#if defined(EK_BAR_SUMS_X86)

// The six sums of two lanes in the halves of SSE2 registers.
struct Sse2Sums {
  __m128d s0, s1, s2, s3, s4, s5;
};

// Lanes 2·pair and 2·pair + 1: bars 8j + 2·pair and 8j + 2·pair + 1 in the
// two halves of a register. The four pairs of lanes are summed in four
// passes over the bars, so that the sums and the law's values stay in the
// sixteen registers.
template <bool kInclined, bool kSlopeX>
Sse2Sums Sse2PairLanes(const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count,
                       int32_t pair, double e0, double kx, double ky) {
  const __m128d vDe = _mm_set1_pd(law.de), vC = _mm_set1_pd(law.c), vNegC = _mm_set1_pd(-law.c);
  const __m128d vEh = _mm_set1_pd(law.eh), vFlip = _mm_xor_pd(_mm_set1_pd(law.e), vEh);
  const __m128d vE0 = _mm_set1_pd(e0), vKx = _mm_set1_pd(kx), vKy = _mm_set1_pd(ky);
  Sse2Sums s{_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(),
             _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  // Two bars. The lanes of bars that are not there (valid clear) add exact
  // zeros.
  auto two = [&](__m128d x, __m128d y, __m128d a, __m128d valid, bool tail) {
    __m128d strain = vE0;
    if constexpr (kSlopeX) strain = _mm_add_pd(strain, _mm_mul_pd(vKx, x));
    strain = _mm_add_pd(strain, _mm_mul_pd(vKy, y));
    const __m128d v = _mm_mul_pd(vDe, strain);
    const __m128d u = _mm_min_pd(_mm_max_pd(v, vNegC), vC);
    const __m128d elastic = _mm_cmpeq_pd(u, v);
    __m128d stress = u, stiffness = _mm_and_pd(elastic, a);
    if constexpr (kInclined) {
      stress = _mm_add_pd(_mm_mul_pd(vEh, strain), u);
      // Where elastic, E; else Eh: Eh ^ ((E ^ Eh) & elastic).
      stiffness = _mm_mul_pd(_mm_xor_pd(_mm_and_pd(elastic, vFlip), vEh), a);
    }
    __m128d force = _mm_mul_pd(stress, a);
    if (tail) {
      force = _mm_and_pd(force, valid);
      stiffness = _mm_and_pd(stiffness, valid);
    }
    s.s0 = _mm_add_pd(s.s0, force);
    s.s1 = _mm_add_pd(s.s1, _mm_mul_pd(force, x));
    s.s2 = _mm_add_pd(s.s2, _mm_mul_pd(force, y));
    s.s3 = _mm_add_pd(s.s3, stiffness);
    s.s4 = _mm_add_pd(s.s4, _mm_mul_pd(stiffness, x));
    s.s5 = _mm_add_pd(s.s5, _mm_mul_pd(stiffness, y));
  };
  const __m128d all = _mm_castsi128_pd(_mm_set1_epi64x(-1));
  const int32_t whole = count / kBarLanes * kBarLanes;
  for (int32_t i = 2 * pair; i < whole; i += kBarLanes) {
    two(_mm_loadu_pd(xs + i), _mm_loadu_pd(ys + i), _mm_loadu_pd(as + i), all, false);
  }
  const int32_t first = whole + 2 * pair;
  if (first + 1 < count) {
    two(_mm_loadu_pd(xs + first), _mm_loadu_pd(ys + first), _mm_loadu_pd(as + first), all, true);
  } else if (first < count) {
    // The last bar alone, beside a bar of nothing.
    two(_mm_load_sd(xs + first), _mm_load_sd(ys + first), _mm_load_sd(as + first),
        _mm_castsi128_pd(_mm_set_epi64x(0, -1)), true);
  }
  return s;
}

// Lanes (0, 1), (2, 3), (4, 5) and (6, 7) added in the order of AddLanes:
// ((0, 1) + (4, 5)) + ((2, 3) + (6, 7)), then its two halves.
double Sse2Fold(__m128d p0, __m128d p1, __m128d p2, __m128d p3) {
  const __m128d w = _mm_add_pd(_mm_add_pd(p0, p2), _mm_add_pd(p1, p3));
  return _mm_cvtsd_f64(_mm_add_sd(w, _mm_unpackhi_pd(w, w)));
}

template <bool kInclined, bool kSlopeX>
void Sse2Sums8(const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count, double e0,
               double kx, double ky, double group[6]) {
  const Sse2Sums p0 = Sse2PairLanes<kInclined, kSlopeX>(law, xs, ys, as, count, 0, e0, kx, ky);
  const Sse2Sums p1 = Sse2PairLanes<kInclined, kSlopeX>(law, xs, ys, as, count, 1, e0, kx, ky);
  const Sse2Sums p2 = Sse2PairLanes<kInclined, kSlopeX>(law, xs, ys, as, count, 2, e0, kx, ky);
  const Sse2Sums p3 = Sse2PairLanes<kInclined, kSlopeX>(law, xs, ys, as, count, 3, e0, kx, ky);
  group[0] = Sse2Fold(p0.s0, p1.s0, p2.s0, p3.s0);
  group[1] = Sse2Fold(p0.s1, p1.s1, p2.s1, p3.s1);
  group[2] = Sse2Fold(p0.s2, p1.s2, p2.s2, p3.s2);
  group[3] = Sse2Fold(p0.s3, p1.s3, p2.s3, p3.s3);
  group[4] = Sse2Fold(p0.s4, p1.s4, p2.s4, p3.s4);
  group[5] = Sse2Fold(p0.s5, p1.s5, p2.s5, p3.s5);
}

// The registers of the AVX form: the law's values and the plane, and the six
// sums of four lanes.
struct AvxLaw {
  __m256d de, c, negC, eh, flip, e0, kx, ky;
};
struct AvxSums {
  __m256d s0, s1, s2, s3, s4, s5;
};

// Four bars into the four lanes of the registers.
template <bool kInclined, bool kSlopeX, bool kTail>
__attribute__((target("avx"), always_inline)) inline void AvxQuad(const AvxLaw& l, AvxSums& s, __m256d x, __m256d y,
                                                                 __m256d a, __m256d valid) {
  __m256d strain = l.e0;
  if constexpr (kSlopeX) strain = _mm256_add_pd(strain, _mm256_mul_pd(l.kx, x));
  strain = _mm256_add_pd(strain, _mm256_mul_pd(l.ky, y));
  const __m256d clampless = _mm256_mul_pd(l.de, strain);
  const __m256d u = _mm256_min_pd(_mm256_max_pd(clampless, l.negC), l.c);
  const __m256d elastic = _mm256_cmp_pd(u, clampless, _CMP_EQ_OQ);
  __m256d stress = u, stiffness = _mm256_and_pd(elastic, a);
  if constexpr (kInclined) {
    stress = _mm256_add_pd(_mm256_mul_pd(l.eh, strain), u);
    // Where elastic, E; else Eh: Eh ^ ((E ^ Eh) & elastic).
    stiffness = _mm256_mul_pd(_mm256_xor_pd(_mm256_and_pd(elastic, l.flip), l.eh), a);
  }
  __m256d force = _mm256_mul_pd(stress, a);
  if constexpr (kTail) {
    force = _mm256_and_pd(force, valid);
    stiffness = _mm256_and_pd(stiffness, valid);
  }
  s.s0 = _mm256_add_pd(s.s0, force);
  s.s1 = _mm256_add_pd(s.s1, _mm256_mul_pd(force, x));
  s.s2 = _mm256_add_pd(s.s2, _mm256_mul_pd(force, y));
  s.s3 = _mm256_add_pd(s.s3, stiffness);
  s.s4 = _mm256_add_pd(s.s4, _mm256_mul_pd(stiffness, x));
  s.s5 = _mm256_add_pd(s.s5, _mm256_mul_pd(stiffness, y));
}

// Lanes 4·half to 4·half + 3: bars 8j + 4·half to 8j + 4·half + 3. The two
// halves of the lanes are summed in two passes over the bars, so that the
// sums and the law's values stay in the sixteen registers. The last one to
// four bars of these lanes are read under a mask, zeros in the lanes of the
// bars that are not there.
template <bool kInclined, bool kSlopeX>
__attribute__((target("avx"))) AvxSums AvxHalfLanes(const BarLaw& law, const double* xs, const double* ys,
                                                    const double* as, int32_t count, int32_t half, double e0,
                                                    double kx, double ky) {
  const __m256d eh = _mm256_set1_pd(law.eh);
  const AvxLaw l{_mm256_set1_pd(law.de), _mm256_set1_pd(law.c),  _mm256_set1_pd(-law.c),
                 eh,                     _mm256_xor_pd(_mm256_set1_pd(law.e), eh),
                 _mm256_set1_pd(e0),     _mm256_set1_pd(kx),     _mm256_set1_pd(ky)};
  const __m256d zero = _mm256_setzero_pd();
  AvxSums s{zero, zero, zero, zero, zero, zero};
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const int32_t whole = count / kBarLanes * kBarLanes;
  for (int32_t i = 4 * half; i < whole; i += kBarLanes) {
    AvxQuad<kInclined, kSlopeX, false>(l, s, _mm256_loadu_pd(xs + i), _mm256_loadu_pd(ys + i),
                                       _mm256_loadu_pd(as + i), all);
  }
  const int32_t first = whole + 4 * half;
  if (first < count) {
    const int32_t left = count - first;
    const __m256i mask = _mm256_set_epi64x(left > 3 ? -1 : 0, left > 2 ? -1 : 0, left > 1 ? -1 : 0, -1);
    AvxQuad<kInclined, kSlopeX, true>(l, s, _mm256_maskload_pd(xs + first, mask), _mm256_maskload_pd(ys + first, mask),
                                      _mm256_maskload_pd(as + first, mask), _mm256_castsi256_pd(mask));
  }
  return s;
}

// Lanes 0-3 and 4-7 added in the order of AddLanes: the second register onto
// the first, its upper half onto its lower, then the two.
__attribute__((target("avx"))) inline double AvxFold(__m256d low, __m256d high) {
  const __m256d t = _mm256_add_pd(low, high);
  const __m128d w = _mm_add_pd(_mm256_castpd256_pd128(t), _mm256_extractf128_pd(t, 1));
  return _mm_cvtsd_f64(_mm_add_sd(w, _mm_unpackhi_pd(w, w)));
}

template <bool kInclined, bool kSlopeX>
__attribute__((target("avx"))) void AvxSums8(const BarLaw& law, const double* xs, const double* ys,
                                             const double* as, int32_t count, double e0, double kx, double ky,
                                             double group[6]) {
  const AvxSums low = AvxHalfLanes<kInclined, kSlopeX>(law, xs, ys, as, count, 0, e0, kx, ky);
  const AvxSums high = AvxHalfLanes<kInclined, kSlopeX>(law, xs, ys, as, count, 1, e0, kx, ky);
  group[0] = AvxFold(low.s0, high.s0);
  group[1] = AvxFold(low.s1, high.s1);
  group[2] = AvxFold(low.s2, high.s2);
  group[3] = AvxFold(low.s3, high.s3);
  group[4] = AvxFold(low.s4, high.s4);
  group[5] = AvxFold(low.s5, high.s5);
}

// The registers of the AVX-512 form, as those of the AVX form, E itself for
// the select of the tangent.
struct Avx512Law {
  __m512d de, c, negC, eh, e, e0, kx, ky;
};
struct Avx512Sums {
  __m512d s0, s1, s2, s3, s4, s5;
};

// Eight bars into the eight lanes; in the tail the bars not in valid are
// bars of nothing (zeros) whose force and stiffness are cleared, as the
// other forms clear them.
template <bool kInclined, bool kSlopeX, bool kTail>
__attribute__((target("avx512f"), always_inline)) inline void Avx512Octet(const Avx512Law& l, Avx512Sums& s,
                                                                         __m512d x, __m512d y, __m512d a,
                                                                         __mmask8 valid) {
  __m512d strain = l.e0;
  if constexpr (kSlopeX) strain = _mm512_add_pd(strain, _mm512_mul_pd(l.kx, x));
  strain = _mm512_add_pd(strain, _mm512_mul_pd(l.ky, y));
  const __m512d clampless = _mm512_mul_pd(l.de, strain);
  const __m512d u = _mm512_min_pd(_mm512_max_pd(clampless, l.negC), l.c);
  const __mmask8 elastic = _mm512_cmp_pd_mask(u, clampless, _CMP_EQ_OQ);
  __m512d stress = u, stiffness = _mm512_maskz_mov_pd(elastic, a);
  if constexpr (kInclined) {
    stress = _mm512_add_pd(_mm512_mul_pd(l.eh, strain), u);
    // Where elastic, E; else Eh (the bits of the other forms' select).
    stiffness = _mm512_mul_pd(_mm512_mask_blend_pd(elastic, l.eh, l.e), a);
  }
  __m512d force = _mm512_mul_pd(stress, a);
  if constexpr (kTail) {
    force = _mm512_maskz_mov_pd(valid, force);
    stiffness = _mm512_maskz_mov_pd(valid, stiffness);
  }
  s.s0 = _mm512_add_pd(s.s0, force);
  s.s1 = _mm512_add_pd(s.s1, _mm512_mul_pd(force, x));
  s.s2 = _mm512_add_pd(s.s2, _mm512_mul_pd(force, y));
  s.s3 = _mm512_add_pd(s.s3, stiffness);
  s.s4 = _mm512_add_pd(s.s4, _mm512_mul_pd(stiffness, x));
  s.s5 = _mm512_add_pd(s.s5, _mm512_mul_pd(stiffness, y));
}

// The eight lanes added in the order of AddLanes: the upper half of the
// register onto the lower, and then as the AVX form's.
__attribute__((target("avx512f"))) inline double Avx512Fold(__m512d lanes) {
  const __m256d t = _mm256_add_pd(_mm512_castpd512_pd256(lanes), _mm512_extractf64x4_pd(lanes, 1));
  const __m128d w = _mm_add_pd(_mm256_castpd256_pd128(t), _mm256_extractf128_pd(t, 1));
  return _mm_cvtsd_f64(_mm_add_sd(w, _mm_unpackhi_pd(w, w)));
}

template <bool kInclined, bool kSlopeX>
__attribute__((target("avx512f"))) void Avx512Sums8(const BarLaw& law, const double* xs, const double* ys,
                                                   const double* as, int32_t count, double e0, double kx,
                                                   double ky, double group[6]) {
  const Avx512Law l{_mm512_set1_pd(law.de), _mm512_set1_pd(law.c), _mm512_set1_pd(-law.c),
                    _mm512_set1_pd(law.eh), _mm512_set1_pd(law.e), _mm512_set1_pd(e0),
                    _mm512_set1_pd(kx),     _mm512_set1_pd(ky)};
  const __m512d zero = _mm512_setzero_pd();
  Avx512Sums s{zero, zero, zero, zero, zero, zero};
  int32_t i = 0;
  for (; i + kBarLanes <= count; i += kBarLanes) {
    Avx512Octet<kInclined, kSlopeX, false>(l, s, _mm512_loadu_pd(xs + i), _mm512_loadu_pd(ys + i),
                                           _mm512_loadu_pd(as + i), 0xff);
  }
  if (i < count) {
    // The last one to seven bars, read under the mask alone.
    const __mmask8 valid = static_cast<__mmask8>((1u << (count - i)) - 1u);
    Avx512Octet<kInclined, kSlopeX, true>(l, s, _mm512_maskz_loadu_pd(valid, xs + i),
                                          _mm512_maskz_loadu_pd(valid, ys + i),
                                          _mm512_maskz_loadu_pd(valid, as + i), valid);
  }
  group[0] = Avx512Fold(s.s0);
  group[1] = Avx512Fold(s.s1);
  group[2] = Avx512Fold(s.s2);
  group[3] = Avx512Fold(s.s3);
  group[4] = Avx512Fold(s.s4);
  group[5] = Avx512Fold(s.s5);
}

// Whether the processor has the instructions and the system saves their
// registers: the compiler's run-time library reads the processor's bits and
// the register state the system has enabled (XCR0: the upper halves of the
// YMM registers for AVX, the ZMM registers and the masks besides for
// AVX-512), and gives a form only where both are there.
bool HasAvx() {
  static const bool avx = __builtin_cpu_supports("avx") != 0;
  return avx;
}

bool HasAvx512() {
  static const bool avx512 = __builtin_cpu_supports("avx512f") != 0;
  return avx512;
}

#endif

// The sums of the group in the form asked for (the fastest the processor
// has for kFastest, and the next where it lacks one) added to sums.
template <bool kInclined, bool kSlopeX>
void AddFormSums(BarSumsForm form, const BarLaw& law, const double* xs, const double* ys, const double* as,
                 int32_t count, double e0, double kx, double ky, double sums[6]) {
  double group[6];
#if defined(EK_BAR_SUMS_X86)
  if (form == BarSumsForm::kFastest) form = BarSumsForm::kAvx512;
  if (form == BarSumsForm::kAvx512 && !HasAvx512()) form = BarSumsForm::kAvx;
  if (form == BarSumsForm::kAvx && !HasAvx()) form = BarSumsForm::kSse2;
  if (form == BarSumsForm::kAvx512) {
    Avx512Sums8<kInclined, kSlopeX>(law, xs, ys, as, count, e0, kx, ky, group);
  } else if (form == BarSumsForm::kAvx) {
    AvxSums8<kInclined, kSlopeX>(law, xs, ys, as, count, e0, kx, ky, group);
  } else if (form == BarSumsForm::kSse2) {
    Sse2Sums8<kInclined, kSlopeX>(law, xs, ys, as, count, e0, kx, ky, group);
  } else {
    ScalarSums<kInclined, kSlopeX>(law, xs, ys, as, count, e0, kx, ky, group);
  }
#else
  static_cast<void>(form);
  ScalarSums<kInclined, kSlopeX>(law, xs, ys, as, count, e0, kx, ky, group);
#endif
  AddGroupSums<kInclined>(law, group, sums);
}

template <bool kInclined>
void AddLawSums(BarSumsForm form, const BarLaw& law, const double* xs, const double* ys, const double* as,
                int32_t count, double e0, double kx, double ky, double sums[6]) {
  // Without an x slope the strain is e0 + ky·y: e0 + 0·x is e0 for a finite x.
  if (kx != 0.0) {
    AddFormSums<kInclined, true>(form, law, xs, ys, as, count, e0, kx, ky, sums);
  } else {
    AddFormSums<kInclined, false>(form, law, xs, ys, as, count, e0, kx, ky, sums);
  }
}

// The turn of the bars, one bar at a time from bar i on: x' = dx·c + dy·s,
// y' = dy·c + dx·(−s). Both coordinates are read before either is written.
void TurnOneByOne(const double* fx, const double* fy, double* tx, double* ty, int32_t i, int32_t count, double x0,
                  double y0, double c, double s) {
  for (; i < count; ++i) {
    const double dx = fx[i] - x0, dy = fy[i] - y0;
    tx[i] = dx * c + dy * s;
    ty[i] = dy * c + dx * -s;
  }
}

#if defined(EK_BAR_SUMS_X86)

// Two bars to a register, the rest one by one.
void TurnSse2(const double* fx, const double* fy, double* tx, double* ty, int32_t count, double x0, double y0,
              double c, double s) {
  const __m128d ox = _mm_set1_pd(x0), oy = _mm_set1_pd(y0), cc = _mm_set1_pd(c), sp = _mm_set1_pd(s);
  const __m128d sm = _mm_set1_pd(-s);
  int32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const __m128d dx = _mm_sub_pd(_mm_loadu_pd(fx + i), ox);
    const __m128d dy = _mm_sub_pd(_mm_loadu_pd(fy + i), oy);
    _mm_storeu_pd(tx + i, _mm_add_pd(_mm_mul_pd(dx, cc), _mm_mul_pd(dy, sp)));
    _mm_storeu_pd(ty + i, _mm_add_pd(_mm_mul_pd(dy, cc), _mm_mul_pd(dx, sm)));
  }
  TurnOneByOne(fx, fy, tx, ty, i, count, x0, y0, c, s);
}

// Four bars to a register, the rest one by one.
__attribute__((target("avx"))) void TurnAvx(const double* fx, const double* fy, double* tx, double* ty,
                                            int32_t count, double x0, double y0, double c, double s) {
  const __m256d ox = _mm256_set1_pd(x0), oy = _mm256_set1_pd(y0), cc = _mm256_set1_pd(c), sp = _mm256_set1_pd(s);
  const __m256d sm = _mm256_set1_pd(-s);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(fx + i), ox);
    const __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(fy + i), oy);
    _mm256_storeu_pd(tx + i, _mm256_add_pd(_mm256_mul_pd(dx, cc), _mm256_mul_pd(dy, sp)));
    _mm256_storeu_pd(ty + i, _mm256_add_pd(_mm256_mul_pd(dy, cc), _mm256_mul_pd(dx, sm)));
  }
  TurnOneByOne(fx, fy, tx, ty, i, count, x0, y0, c, s);
}

// Eight bars to a register, the last ones read and written under a mask.
__attribute__((target("avx512f"))) void TurnAvx512(const double* fx, const double* fy, double* tx, double* ty,
                                                   int32_t count, double x0, double y0, double c, double s) {
  const __m512d ox = _mm512_set1_pd(x0), oy = _mm512_set1_pd(y0), cc = _mm512_set1_pd(c), sp = _mm512_set1_pd(s);
  const __m512d sm = _mm512_set1_pd(-s);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m512d dx = _mm512_sub_pd(_mm512_loadu_pd(fx + i), ox);
    const __m512d dy = _mm512_sub_pd(_mm512_loadu_pd(fy + i), oy);
    _mm512_storeu_pd(tx + i, _mm512_add_pd(_mm512_mul_pd(dx, cc), _mm512_mul_pd(dy, sp)));
    _mm512_storeu_pd(ty + i, _mm512_add_pd(_mm512_mul_pd(dy, cc), _mm512_mul_pd(dx, sm)));
  }
  if (i < count) {
    const __mmask8 valid = static_cast<__mmask8>((1u << (count - i)) - 1u);
    const __m512d dx = _mm512_sub_pd(_mm512_maskz_loadu_pd(valid, fx + i), ox);
    const __m512d dy = _mm512_sub_pd(_mm512_maskz_loadu_pd(valid, fy + i), oy);
    _mm512_mask_storeu_pd(tx + i, valid, _mm512_add_pd(_mm512_mul_pd(dx, cc), _mm512_mul_pd(dy, sp)));
    _mm512_mask_storeu_pd(ty + i, valid, _mm512_add_pd(_mm512_mul_pd(dy, cc), _mm512_mul_pd(dx, sm)));
  }
}

#endif

}  // namespace

bool BarSumsFormAvailable(BarSumsForm form) {
  switch (form) {
    case BarSumsForm::kFastest:
    case BarSumsForm::kScalar: return true;
#if defined(EK_BAR_SUMS_X86)
    case BarSumsForm::kSse2: return true;
    case BarSumsForm::kAvx: return HasAvx();
    case BarSumsForm::kAvx512: return HasAvx512();
#endif
    default: return false;
  }
}

BarSumsForm BarSumsFormInUse() {
  const BarSumsForm form = seam::BarLoopForm(BarSumsForm::kFastest);
  return BarSumsFormAvailable(form) ? form : BarSumsForm::kFastest;
}

void AddBarGroupLanes(int32_t law, const SteelDesignValues& values, const double* xs, const double* ys,
                      const double* as, int32_t count, double e0, double kx, double ky, double sums[6]) {
  if (count <= 0) return;
  const bool inclined = law == kLawBarInclined;
  // eyd and Eh as BarSteelLawWith computes them.
  const double eyd = values.E != 0.0 ? values.fyd / values.E : 0.0;
  const double eh = inclined && values.euk != eyd ? (values.ftd - values.fyd) / (values.euk - eyd) : 0.0;
  BarLaw l;
  l.e = values.E;
  l.eh = eh;
  l.de = values.E - eh;
  l.c = std::fabs(values.fyd - eh * eyd);
  const bool clamps = eyd > 0.0 && std::isfinite(eyd) && std::isfinite(l.de) && std::isfinite(l.c);
  if ((law != kLawBarHorizontal && !inclined) || !clamps) {
    // No law (zeros, as the law gives them) or values outside the clamp's.
    LawLaneSums(law, values, xs, ys, as, count, e0, kx, ky, sums);
    return;
  }
  const BarSumsForm form = BarSumsFormInUse();
  if (inclined) {
    AddLawSums<true>(form, l, xs, ys, as, count, e0, kx, ky, sums);
  } else {
    AddLawSums<false>(form, l, xs, ys, as, count, e0, kx, ky, sums);
  }
}

void TurnBarArrays(const double* fx, const double* fy, double* tx, double* ty, int32_t count, double x0, double y0,
                   double c, double s) {
  if (count <= 0) return;
  BarSumsForm form = BarSumsFormInUse();
#if defined(EK_BAR_SUMS_X86)
  if (form == BarSumsForm::kFastest) form = BarSumsForm::kAvx512;
  if (form == BarSumsForm::kAvx512 && !HasAvx512()) form = BarSumsForm::kAvx;
  if (form == BarSumsForm::kAvx && !HasAvx()) form = BarSumsForm::kSse2;
  if (form == BarSumsForm::kAvx512) {
    TurnAvx512(fx, fy, tx, ty, count, x0, y0, c, s);
  } else if (form == BarSumsForm::kAvx) {
    TurnAvx(fx, fy, tx, ty, count, x0, y0, c, s);
  } else if (form == BarSumsForm::kSse2) {
    TurnSse2(fx, fy, tx, ty, count, x0, y0, c, s);
  } else {
    TurnOneByOne(fx, fy, tx, ty, 0, count, x0, y0, c, s);
  }
#else
  static_cast<void>(form);
  TurnOneByOne(fx, fy, tx, ty, 0, count, x0, y0, c, s);
#endif
}

}  // namespace ek
