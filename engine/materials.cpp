// Design values of the materials, derived from the words their packets store.
#include <cmath>
#include <cstring>

#include "engine/materials.h"
#include "store/box.h"  // the section groups

namespace ek {
namespace {

// Turns the stored strengths, moduli and safety factors of a design record into the stresses and
// strain limits that the laws and the integration read, writing them back into the same record.
// Each routine depends only on that record and the run settings, so the stored words must be in
// place before the call. The ultimate-limit-state routines write the strengths first and choose
// the strains by law last, so a false return leaves a partly derived record.
double Divisor(double d) { return d == 0.0 ? 1.0 : d; }

constexpr double kUpperStrainLimit = 0.15;
constexpr double kHighStrengthRck = 60010000.0;  // 60.01 MPa

}  // namespace

void DeriveMtaValues(MtaDesignValues& out, int32_t group, const RunSettings& s) {
  const double e = Divisor(out.E);
  out.epsMinus = out.sigmaMinus / e;
  out.epsPlus = out.sigmaPlus / e;
  if (group == kGroupConcrete || group == kGroupSecondCasting) {
    // Strength is in pascals: 30000000 gives tauC0 = 400000 + 200000 = 600000 and tauC1 = 1400000
    // + 428571 = 1828571.
    out.tauC0 = 400000.0 + (out.strength - 15000000.0) / 75.0;
    out.tauC1 = 1400000.0 + (out.strength - 15000000.0) / 35.0;
    const int32_t tension = group == kGroupConcrete ? s.concreteTension : s.secondCastingTension;
    if (tension == 0) {
      // No tensile stress; the tensile strain bound is a hundred times the compressive one.
      out.sigmaPlus = 0.0;
      // epsMinus is negative, so the bound comes out positive; it replaces the value derived above
      // from the stored sigmaPlus.
      out.epsPlus = -100.0 * out.epsMinus;
    }
  }
}

bool DeriveConcreteValues(ConcreteDesignValues& out, const RunSettings& s) {
  const double gamma = Divisor(out.gammaC);
  const double fck = out.fck / 1e6;  // MPa
  const bool high = out.Rck > kHighStrengthRck;
  // At fck = 60 MPa the high branch gives 1.4 + 23.4 · 0.3^4 ≈ 1.59; the even power keeps n from
  // falling below 1.4.
  out.n = high ? 1.4 + 23.4 * std::pow((90.0 - fck) / 100.0, 4) : 2.0;
  out.fcd = -(s.concreteStrengthCoefficient * out.fck) / gamma;
  // Both branches yield pascals: fck = 25 MPa on the lower one gives about 2.56 MPa, and with
  // gamma 1.5 an fctd near 1.2 MPa.
  const double fctm = high ? 2120000.0 * std::log(1.0 + (out.fck + 8000000.0) / 10000000.0)
                           : 300000.0 * std::pow(fck, 2.0 / 3.0);
  out.fctd = 0.7 * fctm / gamma;
  switch (s.concreteLaw) {
    case kLawConcreteParabolaRectangle:
    case kLawConcreteParabolaExponent:
      out.epsC = out.epsC2;
      out.epsCu = out.epsCu2;
      break;
    case kLawConcreteTriangleRectangle:
      out.epsC = out.epsC3;
      out.epsCu = out.epsCu3;
      break;
    default:
      return false;
  }
  out.epsPivot = out.epsC2;
  out.upperLimit = kUpperStrainLimit;
  return true;
}

namespace {

// Structural steel and bar steel share the record and the rules.
bool SteelValues(SteelDesignValues& out, int32_t law, int32_t plastic, int32_t hardening) {
  const double gamma = Divisor(out.gammaS);
  out.ftd = out.ftk / gamma;
  out.fyd = out.fyk / gamma;
  if (law == plastic) {
    out.limitStrain = kUpperStrainLimit;
  } else if (law == hardening) {
    // The hardening line has no plateau, so the material's own eud bounds it instead of the fixed
    // limit.
    out.limitStrain = out.eud;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool DeriveStructuralSteelValues(SteelDesignValues& out, const RunSettings& s) {
  return SteelValues(out, s.steelLaw, kLawSteelHorizontal, kLawSteelInclined);
}

bool DeriveBarSteelValues(SteelDesignValues& out, const RunSettings& s) {
  return SteelValues(out, s.barLaw, kLawBarHorizontal, kLawBarInclined);
}

bool DeriveTendonValues(TendonDesignValues& out, const RunSettings& s) {
  const double gamma = Divisor(out.gammaP);
  out.fptd = out.fptk / gamma;
  out.fpyd = out.fpyk / gamma;
  out.fp0d = out.fp0k / gamma;
  out.fp01d = out.fp01k / gamma;
  out.fp02d = out.fp02k / gamma;
  out.fp1d = out.fp1k / gamma;
  switch (s.tendonLaw) {
    case kLawTendonElasticPlastic: out.limitStrain = kUpperStrainLimit; break;
    case kLawTendonBilinear:
    case kLawTendonMultilinear: out.limitStrain = out.eud; break;
    default: return false;
  }
  return true;
}

}  // namespace ek
