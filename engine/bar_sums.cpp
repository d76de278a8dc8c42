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
// Three forms compute the same lanes with the same operations (no fused
// multiply-add, which would round differently): one bar at a time, for
// targets without SSE2; SSE2, which every x86-64 has, two bars to a
// register; and AVX, four bars to a register, where the processor and the
// system have it. Each lane adds the same values in the same order in every
// form, so the sums are the same bytes whichever form runs. A group of a
// few bars is summed one bar after the other instead, on every machine; so
// is any group whose law values do not fit the clamp (no yield strain above
// 0, or values that are not finite: never the values that the data check
// admits), the law bar by bar in the lanes, in every form alike.
#include "engine/bar_sums.h"

#include <atomic>
#include <cmath>

#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define EK_BAR_SUMS_X86 1
#include <immintrin.h>
#endif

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

// The order in which the partial sums are added: lanes 0 and 2, lanes 1 and
// 3, then the two.
double AddLanes(const double lane[kBarLanes]) { return (lane[0] + lane[2]) + (lane[1] + lane[3]); }

// The lanes added in that order into sums; under the horizontal branch the
// stiffness lanes hold areas, and their sums are taken times E.
template <bool kInclined>
void AddLaneSums(const BarLaw& law, const double lanes[6][kBarLanes], double sums[6]) {
  for (int32_t k = 0; k < 6; ++k) {
    double sum = AddLanes(lanes[k]);
    if (!kInclined && k >= 3) sum = law.e * sum;
    sums[k] += sum;
  }
}

// The bound as the SSE2 instructions take it.
double MaxAsSse(double a, double b) { return a > b ? a : b; }
double MinAsSse(double a, double b) { return a < b ? a : b; }

// One bar at a time.
template <bool kInclined, bool kSlopeX>
void ScalarLaneSums(const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count, double e0,
                    double kx, double ky, double lanes[6][kBarLanes]) {
  for (int32_t k = 0; k < 6; ++k) {
    for (int32_t l = 0; l < kBarLanes; ++l) lanes[k][l] = 0.0;
  }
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
}

// The law bar by bar, for values that do not fit the clamp (kept out of
// the way of the lanes' call).
[[gnu::cold, gnu::noinline]] void LawLaneSums(int32_t code, const SteelDesignValues& values, const double* xs, const double* ys, const double* as,
                 int32_t count, double e0, double kx, double ky, double sums[6]) {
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

// Lanes 2·half and 2·half + 1: bars 4j + 2·half and 4j + 2·half + 1 in the
// two halves of a register, six registers of sums. The two halves of the
// lanes are summed in two passes over the bars, so that the sums stay in
// registers.
template <bool kInclined, bool kSlopeX>
void Sse2HalfLanes(const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count,
                   int32_t half, double e0, double kx, double ky, double lanes[6][kBarLanes]) {
  const __m128d vDe = _mm_set1_pd(law.de), vC = _mm_set1_pd(law.c), vNegC = _mm_set1_pd(-law.c);
  const __m128d vEh = _mm_set1_pd(law.eh), vFlip = _mm_xor_pd(_mm_set1_pd(law.e), vEh);
  const __m128d vE0 = _mm_set1_pd(e0), vKx = _mm_set1_pd(kx), vKy = _mm_set1_pd(ky);
  __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0;
  // Bars i and i + 1 of the arrays. The lanes of bars that are not there
  // (valid clear) add exact zeros.
  auto pair = [&](const double* px, const double* py, const double* pa, int32_t i, __m128d valid, bool tail) {
    const __m128d x = _mm_loadu_pd(px + i), y = _mm_loadu_pd(py + i), a = _mm_loadu_pd(pa + i);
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
    s0 = _mm_add_pd(s0, force);
    s1 = _mm_add_pd(s1, _mm_mul_pd(force, x));
    s2 = _mm_add_pd(s2, _mm_mul_pd(force, y));
    s3 = _mm_add_pd(s3, stiffness);
    s4 = _mm_add_pd(s4, _mm_mul_pd(stiffness, x));
    s5 = _mm_add_pd(s5, _mm_mul_pd(stiffness, y));
  };
  const __m128d all = _mm_castsi128_pd(_mm_set1_epi64x(-1));
  const int32_t whole = count / kBarLanes * kBarLanes;
  for (int32_t i = 2 * half; i < whole; i += kBarLanes) pair(xs, ys, as, i, all, false);
  const int32_t first = whole + 2 * half;
  if (first < count) {
    // The last one or two bars of these lanes, in copies padded with a bar
    // of nothing.
    double tx[2] = {}, ty[2] = {}, ta[2] = {};
    const int32_t left = count - first < 2 ? count - first : 2;
    for (int32_t k = 0; k < left; ++k) {
      tx[k] = xs[first + k];
      ty[k] = ys[first + k];
      ta[k] = as[first + k];
    }
    pair(tx, ty, ta, 0, _mm_castsi128_pd(_mm_set_epi64x(left > 1 ? -1 : 0, -1)), true);
  }
  const __m128d sums[6] = {s0, s1, s2, s3, s4, s5};
  for (int32_t k = 0; k < 6; ++k) _mm_storeu_pd(&lanes[k][2 * half], sums[k]);
}

template <bool kInclined, bool kSlopeX>
void Sse2LaneSums(const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count, double e0,
                  double kx, double ky, double lanes[6][kBarLanes]) {
  Sse2HalfLanes<kInclined, kSlopeX>(law, xs, ys, as, count, 0, e0, kx, ky, lanes);
  Sse2HalfLanes<kInclined, kSlopeX>(law, xs, ys, as, count, 1, e0, kx, ky, lanes);
}

// The registers of the AVX form: the law's values, the plane and the six
// sums.
struct AvxState {
  __m256d de, c, negC, eh, flip, e0, kx, ky;
  __m256d s[6];
};

// Bars i to i + 3 of the arrays into lanes 0-3.
template <bool kInclined, bool kSlopeX, bool kTail>
__attribute__((target("avx"), always_inline)) inline void AvxQuad(AvxState& v, const double* px, const double* py,
                                                                 const double* pa, int32_t i, __m256d valid) {
  const __m256d x = _mm256_loadu_pd(px + i), y = _mm256_loadu_pd(py + i), a = _mm256_loadu_pd(pa + i);
  __m256d strain = v.e0;
  if constexpr (kSlopeX) strain = _mm256_add_pd(strain, _mm256_mul_pd(v.kx, x));
  strain = _mm256_add_pd(strain, _mm256_mul_pd(v.ky, y));
  const __m256d clampless = _mm256_mul_pd(v.de, strain);
  const __m256d u = _mm256_min_pd(_mm256_max_pd(clampless, v.negC), v.c);
  const __m256d elastic = _mm256_cmp_pd(u, clampless, _CMP_EQ_OQ);
  __m256d stress = u, stiffness = _mm256_and_pd(elastic, a);
  if constexpr (kInclined) {
    stress = _mm256_add_pd(_mm256_mul_pd(v.eh, strain), u);
    // Where elastic, E; else Eh: Eh ^ ((E ^ Eh) & elastic).
    stiffness = _mm256_mul_pd(_mm256_xor_pd(_mm256_and_pd(elastic, v.flip), v.eh), a);
  }
  __m256d force = _mm256_mul_pd(stress, a);
  if constexpr (kTail) {
    force = _mm256_and_pd(force, valid);
    stiffness = _mm256_and_pd(stiffness, valid);
  }
  v.s[0] = _mm256_add_pd(v.s[0], force);
  v.s[1] = _mm256_add_pd(v.s[1], _mm256_mul_pd(force, x));
  v.s[2] = _mm256_add_pd(v.s[2], _mm256_mul_pd(force, y));
  v.s[3] = _mm256_add_pd(v.s[3], stiffness);
  v.s[4] = _mm256_add_pd(v.s[4], _mm256_mul_pd(stiffness, x));
  v.s[5] = _mm256_add_pd(v.s[5], _mm256_mul_pd(stiffness, y));
}

template <bool kInclined, bool kSlopeX>
__attribute__((target("avx"))) void AvxLaneSums(const BarLaw& law, const double* xs, const double* ys,
                                                const double* as, int32_t count, double e0, double kx, double ky,
                                                double lanes[6][kBarLanes]) {
  AvxState v;
  v.de = _mm256_set1_pd(law.de);
  v.c = _mm256_set1_pd(law.c);
  v.negC = _mm256_set1_pd(-law.c);
  v.eh = _mm256_set1_pd(law.eh);
  v.flip = _mm256_xor_pd(_mm256_set1_pd(law.e), v.eh);
  v.e0 = _mm256_set1_pd(e0);
  v.kx = _mm256_set1_pd(kx);
  v.ky = _mm256_set1_pd(ky);
  for (__m256d& s : v.s) s = _mm256_setzero_pd();
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  int32_t i = 0;
  for (; i + kBarLanes <= count; i += kBarLanes) AvxQuad<kInclined, kSlopeX, false>(v, xs, ys, as, i, all);
  if (i < count) {
    // The last one to three bars, in copies padded with bars of nothing.
    double tx[kBarLanes] = {}, ty[kBarLanes] = {}, ta[kBarLanes] = {};
    const int32_t left = count - i;
    for (int32_t k = 0; k < left; ++k) {
      tx[k] = xs[i + k];
      ty[k] = ys[i + k];
      ta[k] = as[i + k];
    }
    const __m256d valid =
        _mm256_castsi256_pd(_mm256_set_epi64x(0, left > 2 ? -1 : 0, left > 1 ? -1 : 0, -1));
    AvxQuad<kInclined, kSlopeX, true>(v, tx, ty, ta, 0, valid);
  }
  for (int32_t k = 0; k < 6; ++k) _mm256_storeu_pd(lanes[k], v.s[k]);
}

bool HasAvx() {
  static const bool avx = __builtin_cpu_supports("avx") != 0;
  return avx;
}

#endif

// The sums of the lanes added to sums.
template <bool kInclined, bool kSlopeX>
void AddFormSums(BarSumsForm form, const BarLaw& law, const double* xs, const double* ys, const double* as,
                 int32_t count, double e0, double kx, double ky, double sums[6]) {
  double lanes[6][kBarLanes];
#if defined(EK_BAR_SUMS_X86)
  if (form == BarSumsForm::kFastest) form = BarSumsForm::kAvx;
  if (form == BarSumsForm::kAvx && !HasAvx()) form = BarSumsForm::kSse2;
  if (form == BarSumsForm::kAvx) {
    AvxLaneSums<kInclined, kSlopeX>(law, xs, ys, as, count, e0, kx, ky, lanes);
  } else if (form == BarSumsForm::kSse2) {
    Sse2LaneSums<kInclined, kSlopeX>(law, xs, ys, as, count, e0, kx, ky, lanes);
  } else {
    ScalarLaneSums<kInclined, kSlopeX>(law, xs, ys, as, count, e0, kx, ky, lanes);
  }
#else
  static_cast<void>(form);
  ScalarLaneSums<kInclined, kSlopeX>(law, xs, ys, as, count, e0, kx, ky, lanes);
#endif
  AddLaneSums<kInclined>(law, lanes, sums);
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

}  // namespace

bool BarSumsFormAvailable(BarSumsForm form) {
  switch (form) {
    case BarSumsForm::kFastest:
    case BarSumsForm::kScalar: return true;
#if defined(EK_BAR_SUMS_X86)
    case BarSumsForm::kSse2: return true;
    case BarSumsForm::kAvx: return HasAvx();
#endif
    default: return false;
  }
}

void UseBarSumsForm(BarSumsForm form) {
  g_barSumsForm.store(BarSumsFormAvailable(form) ? form : BarSumsForm::kFastest, std::memory_order_relaxed);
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
  const BarSumsForm form = g_barSumsForm.load(std::memory_order_relaxed);
  if (inclined) {
    AddLawSums<true>(form, l, xs, ys, as, count, e0, kx, ky, sums);
  } else {
    AddLawSums<false>(form, l, xs, ys, as, count, e0, kx, ky, sums);
  }
}

}  // namespace ek
