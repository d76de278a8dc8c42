// Material design values and stress-strain laws. The value routines derive
// the design record that the calculations use from the words stored for the
// material of a group (packets 5201-5207, which the run's reader of the
// section model copies into the record: run/section_reader.h); the laws give the stress
// and the tangent modulus of one strain. Units: metres, pascals, strains as
// plain fractions; compression negative, tension positive.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/run_settings.h"

namespace ek {

// Allowable-stress values of one group (method MTA).
struct MtaDesignValues {
  double strength = 0.0;    // Rck, fayk, fsyk or fptk
  double E = 0.0;
  double m = 0.0;           // homogenisation coefficient
  double sigmaMinus = 0.0;  // allowable compressive stress (negative)
  double sigmaPlus = 0.0;   // allowable tensile stress; 0 for concrete without tension
  double reserved = 0.0;
  double epsMinus = 0.0;    // σ− / E
  double epsPlus = 0.0;     // σ+ / E; −100·ε− for concrete without tension
  double tauC0 = 0.0;       // concrete groups 2 and 3 only
  double tauC1 = 0.0;
};
static_assert(sizeof(MtaDesignValues) == 80);

// Concrete at the ultimate limit state: the stored block (16 words) and the
// seven derived words.
struct ConcreteDesignValues {
  double Rck = 0.0;
  double fck = 0.0;
  double Ec = 0.0;
  double gammaC = 0.0;
  double reserved5 = 0.0;
  double reserved6 = 0.0;
  double epsC2 = 0.0;   // negative
  double epsCu2 = 0.0;
  double epsC3 = 0.0;
  double epsCu3 = 0.0;
  double reserved11[6] = {};
  double n = 0.0;          // exponent of law 102
  double fcd = 0.0;        // design compressive strength (negative)
  double epsC = 0.0;       // peak strain of the chosen law (negative)
  double epsCu = 0.0;      // ultimate strain of the chosen law (negative)
  double epsPivot = 0.0;   // εc2 whatever the law: the compression pivot
  double upperLimit = 0.0; // 0.15
  double fctd = 0.0;       // design tensile strength
};
static_assert(sizeof(ConcreteDesignValues) == 184);

// Structural steel and bar steel at the ultimate limit state.
struct SteelDesignValues {
  double fyk = 0.0;
  double ftk = 0.0;
  double E = 0.0;
  double gammaS = 0.0;
  double eud = 0.0;
  double euk = 0.0;
  double reserved7[10] = {};
  double ftd = 0.0;
  double fyd = 0.0;
  double limitStrain = 0.0;  // the strain range is −limit to +limit
};
static_assert(sizeof(SteelDesignValues) == 152);

// Prestressing steel at the ultimate limit state.
struct TendonDesignValues {
  double fptk = 0.0;
  double fpyk = 0.0;
  double fp0k = 0.0;
  double fp01k = 0.0;
  double fp02k = 0.0;
  double fp1k = 0.0;
  double Ep = 0.0;
  double gammaP = 0.0;
  double eud = 0.0;
  double euk = 0.0;
  double reserved11[6] = {};
  double fptd = 0.0;
  double fpyd = 0.0;
  double limitStrain = 0.0;
  double fp0d = 0.0;
  double fp01d = 0.0;
  double fp02d = 0.0;
  double fp1d = 0.0;
};
static_assert(sizeof(TendonDesignValues) == 184);

// Byte offsets of the blocks in a material record, and the words of each
// design record that the record stores (the rest are derived).
inline constexpr int32_t kMaterialMtaOffset = 268;
inline constexpr int32_t kMaterialSluOffset = 348;
inline constexpr int32_t kStoredMtaWords = 6;
inline constexpr int32_t kStoredConcreteWords = 23;
inline constexpr int32_t kStoredSteelWords = 19;
inline constexpr int32_t kStoredTendonWords = 23;

// The derived words of a design record whose stored words are in place (the
// rest zero), under the laws, the tension switches and the strength
// coefficient of the settings given. A zero divisor (E, γ) is taken as 1.
// group: 1-6, the material's group (concrete is 2 and 3, the confined core
// derives as concrete). The ultimate-limit-state routines return false for
// a law code the record has no rule for, the words that hang on the law
// (the strains of the chosen law, the limit strain) then left zero: a model
// with such a law is refused by the calculations (engine/model_check.h),
// and the readers of the document end on it with their fatal identifiers
// (run/section_reader.h).
void DeriveMtaValues(MtaDesignValues& values, int32_t group, const RunSettings& settings);
bool DeriveConcreteValues(ConcreteDesignValues& values, const RunSettings& settings);
bool DeriveStructuralSteelValues(SteelDesignValues& values, const RunSettings& settings);
bool DeriveBarSteelValues(SteelDesignValues& values, const RunSettings& settings);
bool DeriveTendonValues(TendonDesignValues& values, const RunSettings& settings);

// The laws under a law code given by the caller (the integration takes it
// from the model's settings). The structural-steel laws 201 and 202 have the shapes of
// 401 and 402: StructuralSteelLawWith maps them. The concrete and bar laws
// are defined here, so that the integration evaluates them in its own loops.
inline void ConcreteLawWith(int32_t law, const ConcreteDesignValues& v, double e, double& stress,
                            double& tangent) {
  if (law != kLawConcreteParabolaRectangle && law != kLawConcreteParabolaExponent &&
      law != kLawConcreteTriangleRectangle) {
    return;
  }
  if (e > 0.0) {
    stress = tangent = 0.0;  // no tensile strength at the ultimate limit state
    return;
  }
  if (e <= v.epsC) {
    stress = v.fcd;
    tangent = 0.0;
    return;
  }
  switch (law) {
    case kLawConcreteParabolaRectangle: {
      const double eta = e / v.epsC;
      stress = v.fcd * (2.0 * eta - eta * eta);
      tangent = v.fcd * (2.0 - 2.0 * eta) / v.epsC;
      break;
    }
    case kLawConcreteParabolaExponent: {
      const double r = 1.0 - e / v.epsC;
      stress = v.fcd * (1.0 - std::pow(r, v.n));
      tangent = v.fcd * std::pow(r, v.n - 1.0) * v.n / v.epsC;
      break;
    }
    default:  // bilinear
      stress = v.fcd * e / v.epsC;
      tangent = v.fcd / v.epsC;
      break;
  }
}

inline void BarSteelLawWith(int32_t law, const SteelDesignValues& v, double strain, double& stress,
                            double& tangent) {
  stress = tangent = 0.0;
  if (law != kLawBarHorizontal && law != kLawBarInclined) return;
  const double e = std::fabs(strain);
  const double eyd = v.E != 0.0 ? v.fyd / v.E : 0.0;
  if (e < eyd) {
    stress = v.E * e;
    tangent = v.E;
  } else if (law == kLawBarHorizontal) {
    stress = v.fyd;
  } else {
    // The hardening line reaches ftd at εuk; the strain region stops at εud.
    tangent = v.euk != eyd ? (v.ftd - v.fyd) / (v.euk - eyd) : 0.0;
    stress = v.fyd + (e - eyd) * tangent;
  }
  if (strain < 0.0) stress = -stress;
}
void StructuralSteelLawWith(int32_t law, const SteelDesignValues& v, double strain, double& stress,
                            double& tangent);
void TendonSteelLawWith(int32_t law, const TendonDesignValues& v, double strain, double& stress,
                        double& tangent);

}  // namespace ek
