// The bar loop of the integration, laid out for the vector unit: the bars
// are read from their arrays of x, y and area, a register of each at a time,
// the law's branches become selects, and the sums run in kBarLanes partial
// sums, bar i in lane i mod kBarLanes.
//
// Three forms compute the same lanes with the same operations (no fused
// multiply-add, which would round differently): one bar at a time, for
// targets without SSE2; SSE2, which every x86-64 has, two bars to a
// register; and AVX, four bars to a register, where the processor and the
// system have it. Each lane adds the same values in the same order in every
// form, so the sums are the same bytes whichever form runs. A group of a
// few bars is summed one bar after the other instead, on every machine.
#include "engine/bar_sums.h"

#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define EK_BAR_SUMS_X86 1
#include <immintrin.h>
#endif

namespace ek {
namespace {

// The law's values as the loop uses them: the elastic modulus, the yield
// strain, the yield stress and the hardening modulus (0 for the horizontal
// branch), each as BarSteelLawWith computes it.
struct BarLaw {
  double e = 0.0;
  double eyd = 0.0;
  double fyd = 0.0;
  double eh = 0.0;
};

// The order in which the partial sums are added: lanes 0 and 2, lanes 1 and
// 3, then the two.
double AddLanes(const double lane[kBarLanes]) { return (lane[0] + lane[2]) + (lane[1] + lane[3]); }

// One bar at a time. The stress takes the sign bit of the strain, as the
// vector forms give it (for a strain of −0 the law's +0 becomes −0, which
// adds nothing either way).
template <bool kInclined, bool kSlopeX>
void ScalarLaneSums(const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count, double e0,
                    double kx, double ky, double sums[6]) {
  double acc[6][kBarLanes] = {};
  for (int32_t i = 0; i < count; ++i) {
    const double x = xs[i], y = ys[i], a = as[i];
    double strain = e0;
    if constexpr (kSlopeX) strain = strain + kx * x;
    strain = strain + ky * y;
    const double e = std::fabs(strain);
    const bool elastic = e < law.eyd;
    double yielded = law.fyd;
    if constexpr (kInclined) yielded = law.fyd + (e - law.eyd) * law.eh;
    double stress = elastic ? law.e * e : yielded;
    if (std::signbit(strain)) stress = -stress;
    const double tangent = elastic ? law.e : (kInclined ? law.eh : 0.0);
    const double force = stress * a, stiffness = tangent * a;
    const int32_t lane = i % kBarLanes;
    acc[0][lane] += force;
    acc[1][lane] += force * x;
    acc[2][lane] += force * y;
    acc[3][lane] += stiffness;
    acc[4][lane] += stiffness * x;
    acc[5][lane] += stiffness * y;
  }
  for (int32_t k = 0; k < 6; ++k) sums[k] = AddLanes(acc[k]);
}

#if defined(EK_BAR_SUMS_X86)

// Lanes 2·half and 2·half + 1: bars 4j + 2·half and 4j + 2·half + 1 in the
// two halves of a register, six registers of sums. The two halves of the
// lanes are summed in two passes over the bars, so that the sums stay in
// registers.
template <bool kInclined, bool kSlopeX>
void Sse2HalfLanes(const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count,
                   int32_t half, double e0, double kx, double ky, double lanes[6][kBarLanes]) {
  const __m128d vE = _mm_set1_pd(law.e), vEyd = _mm_set1_pd(law.eyd), vFyd = _mm_set1_pd(law.fyd);
  const __m128d vEh = _mm_set1_pd(law.eh);
  const __m128d vE0 = _mm_set1_pd(e0), vKx = _mm_set1_pd(kx), vKy = _mm_set1_pd(ky);
  const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  const __m128d signBit = _mm_set1_pd(-0.0);
  __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0;
  // Bars i and i + 1 of the arrays. The lanes of bars that are not there
  // (valid clear) add exact zeros.
  auto pair = [&](const double* px, const double* py, const double* pa, int32_t i, __m128d valid) {
    const __m128d x = _mm_loadu_pd(px + i), y = _mm_loadu_pd(py + i), a = _mm_loadu_pd(pa + i);
    __m128d strain = vE0;
    if constexpr (kSlopeX) strain = _mm_add_pd(strain, _mm_mul_pd(vKx, x));
    strain = _mm_add_pd(strain, _mm_mul_pd(vKy, y));
    const __m128d e = _mm_and_pd(strain, absMask);
    const __m128d elastic = _mm_cmplt_pd(e, vEyd);
    __m128d yielded = vFyd;
    if constexpr (kInclined) yielded = _mm_add_pd(vFyd, _mm_mul_pd(_mm_sub_pd(e, vEyd), vEh));
    __m128d stress = _mm_or_pd(_mm_and_pd(elastic, _mm_mul_pd(vE, e)), _mm_andnot_pd(elastic, yielded));
    stress = _mm_xor_pd(stress, _mm_and_pd(strain, signBit));
    __m128d tangent = _mm_and_pd(elastic, vE);
    if constexpr (kInclined) tangent = _mm_or_pd(tangent, _mm_andnot_pd(elastic, vEh));
    const __m128d force = _mm_and_pd(_mm_mul_pd(stress, a), valid);
    const __m128d stiffness = _mm_and_pd(_mm_mul_pd(tangent, a), valid);
    s0 = _mm_add_pd(s0, force);
    s1 = _mm_add_pd(s1, _mm_mul_pd(force, x));
    s2 = _mm_add_pd(s2, _mm_mul_pd(force, y));
    s3 = _mm_add_pd(s3, stiffness);
    s4 = _mm_add_pd(s4, _mm_mul_pd(stiffness, x));
    s5 = _mm_add_pd(s5, _mm_mul_pd(stiffness, y));
  };
  const __m128d all = _mm_castsi128_pd(_mm_set1_epi64x(-1));
  const int32_t whole = count / kBarLanes * kBarLanes;
  for (int32_t i = 2 * half; i < whole; i += kBarLanes) pair(xs, ys, as, i, all);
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
    pair(tx, ty, ta, 0, _mm_castsi128_pd(_mm_set_epi64x(left > 1 ? -1 : 0, -1)));
  }
  const __m128d sums[6] = {s0, s1, s2, s3, s4, s5};
  for (int32_t k = 0; k < 6; ++k) _mm_storeu_pd(&lanes[k][2 * half], sums[k]);
}

template <bool kInclined, bool kSlopeX>
void Sse2LaneSums(const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count, double e0,
                  double kx, double ky, double sums[6]) {
  double lanes[6][kBarLanes];
  Sse2HalfLanes<kInclined, kSlopeX>(law, xs, ys, as, count, 0, e0, kx, ky, lanes);
  Sse2HalfLanes<kInclined, kSlopeX>(law, xs, ys, as, count, 1, e0, kx, ky, lanes);
  for (int32_t k = 0; k < 6; ++k) sums[k] = AddLanes(lanes[k]);
}

// The registers of the AVX form: the law's values and the six sums.
struct AvxState {
  __m256d e, eyd, fyd, eh, flip, e0, kx, ky, absMask, signBit;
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
  const __m256d e = _mm256_and_pd(strain, v.absMask);
  const __m256d elastic = _mm256_cmp_pd(e, v.eyd, _CMP_LT_OQ);
  __m256d yielded = v.fyd;
  if constexpr (kInclined) yielded = _mm256_add_pd(v.fyd, _mm256_mul_pd(_mm256_sub_pd(e, v.eyd), v.eh));
  __m256d stress = _mm256_or_pd(_mm256_and_pd(elastic, _mm256_mul_pd(v.e, e)), _mm256_andnot_pd(elastic, yielded));
  stress = _mm256_xor_pd(stress, _mm256_and_pd(strain, v.signBit));
  // Where elastic, E; else Eh (0 for the horizontal branch): Eh ^ ((E ^ Eh) & elastic).
  __m256d tangent = _mm256_and_pd(elastic, v.flip);
  if constexpr (kInclined) tangent = _mm256_xor_pd(tangent, v.eh);
  __m256d force = _mm256_mul_pd(stress, a), stiffness = _mm256_mul_pd(tangent, a);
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
                                                double sums[6]) {
  AvxState v;
  v.e = _mm256_set1_pd(law.e);
  v.eyd = _mm256_set1_pd(law.eyd);
  v.fyd = _mm256_set1_pd(law.fyd);
  v.eh = _mm256_set1_pd(law.eh);
  v.flip = kInclined ? _mm256_xor_pd(v.e, v.eh) : v.e;
  v.e0 = _mm256_set1_pd(e0);
  v.kx = _mm256_set1_pd(kx);
  v.ky = _mm256_set1_pd(ky);
  v.absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  v.signBit = _mm256_set1_pd(-0.0);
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
  for (int32_t k = 0; k < 6; ++k) {
    double lane[kBarLanes];
    _mm256_storeu_pd(lane, v.s[k]);
    sums[k] = AddLanes(lane);
  }
}

bool HasAvx() {
  static const bool avx = __builtin_cpu_supports("avx") != 0;
  return avx;
}

#endif

// The sums of the lanes added to sums.
template <bool kInclined, bool kSlopeX>
void AddFormSums(BarSumsForm form, const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count,
                 double e0, double kx, double ky, double sums[6]) {
  double lanes[6];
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
  for (int32_t k = 0; k < 6; ++k) sums[k] += lanes[k];
}

template <bool kInclined>
void AddLawSums(BarSumsForm form, const BarLaw& law, const double* xs, const double* ys, const double* as, int32_t count,
                double e0, double kx, double ky, double sums[6]) {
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
  const BarSumsForm form = g_barSumsForm.load(std::memory_order_relaxed);
  BarLaw l;
  if (law == kLawBarHorizontal || law == kLawBarInclined) {
    l.e = values.E;
    l.eyd = values.E != 0.0 ? values.fyd / values.E : 0.0;
    l.fyd = values.fyd;
  }
  if (law == kLawBarInclined) {
    l.eh = values.euk != l.eyd ? (values.ftd - values.fyd) / (values.euk - l.eyd) : 0.0;
    AddLawSums<true>(form, l, xs, ys, as, count, e0, kx, ky, sums);
  } else {
    // The horizontal branch; with no law every value is 0, and so is every
    // bar's stress and tangent.
    AddLawSums<false>(form, l, xs, ys, as, count, e0, kx, ky, sums);
  }
}

}  // namespace ek
