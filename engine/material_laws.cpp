// The stress-strain laws.
#include <cmath>

#include "engine/materials.h"

namespace ek {
namespace {

// Stress and tangent of one line through (e1, s1) and (e2, s2) at e; a
// segment of no length is flat.
void OnSegment(double e1, double s1, double e2, double s2, double e, double& stress, double& tangent) {
  tangent = e2 != e1 ? (s2 - s1) / (e2 - e1) : 0.0;
  stress = s1 + (e - e1) * tangent;
}

// The law of a symmetric steel: the magnitude function of |ε| with the sign of ε.
void WithSign(double strain, double& stress) {
  if (strain < 0.0) stress = -stress;
}

}  // namespace

void StructuralSteelLawWith(int32_t law, const SteelDesignValues& v, double strain, double& stress,
                            double& tangent) {
  const int32_t bar = law == kLawSteelHorizontal ? kLawBarHorizontal : law == kLawSteelInclined ? kLawBarInclined : 0;
  BarSteelLawWith(bar, v, strain, stress, tangent);
}

void TendonSteelLawWith(int32_t law, const TendonDesignValues& v, double strain, double& stress,
                        double& tangent) {
  stress = tangent = 0.0;
  if (law != kLawTendonElasticPlastic && law != kLawTendonBilinear && law != kLawTendonMultilinear) return;
  const double e = std::fabs(strain);
  const double ep = v.Ep;
  auto elasticLimit = [ep](double f) { return ep != 0.0 ? f / ep : 0.0; };
  if (law == kLawTendonElasticPlastic || law == kLawTendonBilinear) {
    const double epy = elasticLimit(v.fpyd);
    if (e < epy) {
      stress = ep * e;
      tangent = ep;
    } else if (law == kLawTendonElasticPlastic) {
      stress = v.fpyd;
    } else {
      OnSegment(epy, v.fpyd, v.euk, v.fptd, e, stress, tangent);
    }
  } else {
    const double pe[5] = {elasticLimit(v.fp0d), elasticLimit(v.fp01d) + 0.001, elasticLimit(v.fp02d) + 0.002,
                          elasticLimit(v.fp1d) + 0.01, v.euk};
    const double ps[5] = {v.fp0d, v.fp01d, v.fp02d, v.fp1d, v.fptd};
    if (e < pe[0]) {
      stress = ep * e;
      tangent = ep;
    } else if (e >= pe[4]) {
      stress = v.fptd;
    } else {
      int32_t i = 0;
      while (i < 3 && e >= pe[i + 1]) ++i;  // a point's strain starts its segment
      OnSegment(pe[i], ps[i], pe[i + 1], ps[i + 1], e, stress, tangent);
    }
  }
  WithSign(strain, stress);
}

}  // namespace ek
