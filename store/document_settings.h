// The settings block of a document: 632 bytes saved right after the file
// header. Words [0]-[12] are the option words other modules address by index.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ek {

enum CalcMethod : int32_t { kMethodStaticProperties = 1, kMethodMta = 2, kMethodSlu = 3 };

// What a run computes: the bending of the load conditions (1-3) or a resisting
// domain (4-7); 0 none chosen.
enum AnalysisType : int32_t {
  kAnalysisNone = 0,
  kAnalysisBendingXz = 1,       // bending in the xz plane (ky held at 0)
  kAnalysisBendingYz = 2,       // bending in the yz plane (kx held at 0)
  kAnalysisBendingBiaxial = 3,  // bending in both planes
  kAnalysisDomainNMx = 4,       // N-Mx domain (ky held at 0)
  kAnalysisDomainNMy = 5,       // N-My domain (kx held at 0)
  kAnalysisDomainNMxMy2D = 6,   // Mx-My curves at the axial forces of the verification actions
  kAnalysisDomainNMxMy3D = 7,   // Mx-My curves at uniform axial-force levels, and the 3D surface
};

// Stress-strain laws of the materials (option words [3]-[6]).
enum MaterialLaw : int32_t {
  kLawConcreteParabolaRectangle = 101,
  kLawConcreteParabolaExponent = 102,
  kLawConcreteTriangleRectangle = 103,
  kLawSteelHorizontal = 201,
  kLawSteelInclined = 202,
  kLawBarHorizontal = 401,
  kLawBarInclined = 402,
  kLawTendonElasticPlastic = 501,
  kLawTendonBilinear = 502,
  kLawTendonMultilinear = 503,
};

// True when the code is one of the laws of its material.
inline bool IsSteelLaw(int32_t law) { return law == kLawSteelHorizontal || law == kLawSteelInclined; }
inline bool IsConcreteLaw(int32_t law) {
  return law >= kLawConcreteParabolaRectangle && law <= kLawConcreteTriangleRectangle;
}
inline bool IsBarLaw(int32_t law) { return law == kLawBarHorizontal || law == kLawBarInclined; }
inline bool IsTendonLaw(int32_t law) { return law >= kLawTendonElasticPlastic && law <= kLawTendonMultilinear; }

// Indices of the option words.
enum OptionWord : int32_t {
  kWordSecondCastingTension = 0,  // MTA: the second casting takes tension
  kWordSteelLaw = 3,              // MaterialLaw of group 1
  kWordConcreteLaw = 4,           // MaterialLaw of groups 2, 3 and the confined core
  kWordBarLaw = 5,                // MaterialLaw of groups 4, 5
  kWordTendonLaw = 6,             // MaterialLaw of group 6
  kWordLeverArm = 7,              // 1 computed, 2 taken as 0.9 d
  kWordAddEccentricity = 8,       // 1 when the additional eccentricity applies
  kWordDomainPoints = 9,          // points of a 2D domain, 100-1000
  kWordCurvePoints = 10,          // points of an Mx-My curve, 100-1000
  kWordLevels3D = 11,             // N levels of the 3D domain, 20-100
  kWordHomogenisation = 12,       // 1 keep m and derive E, 0 keep E and derive m
};

// The counts of the option words that the calculations work with: points of the
// 2D domain (word 9) 4-1000, points of the Mx-My curves (word 10) 1-1000, 3
// at least for the surface of type 7, N levels of the 3D domain (word 11)
// 1-100. The data check holds the user to 100-1000 and 20-100; a count
// outside these bounds (a damaged document) is refused with box 14286
// before anything is computed.
inline constexpr int32_t kMinDomainPoints = 4;
inline constexpr int32_t kMinCurvePoints = 1;
inline constexpr int32_t kMinSurfacePoints = 3;
inline constexpr int32_t kMaxDomainPoints = 1000;
inline constexpr int32_t kMinDomainLevels = 1;
inline constexpr int32_t kMaxDomainLevels = 100;

struct DocumentSettings {
  uint8_t reserved0[184];
  int32_t calcMethod;         // CalcMethod
  int32_t analysisType;       // AnalysisType
  int32_t referenceSystem;    // 1-3
  int32_t reserved196;        // the calculations treat 1 as an impossible state
  int32_t concreteTension;    // MTA: the concrete section takes tension
  int32_t words[13];          // option words [0]-[12], see OptionWord
  int32_t printLanguage;      // language id 16571-16575
  int32_t shearElementKind;   // 0-3
  int32_t confinedMode;       // 0-2
  int32_t hideNMDomains;      // 1 hides the N-M domain results
  int32_t hide2DDomains;      // 1 hides the 2D domain results
  int32_t hide3DDomain;       // 1 hides the 3D domain results
  int32_t barDrawingSize;     // 0 proportional to the diameter, 1 fixed
  uint8_t reserved284[52];
  double concreteStrengthCoefficient;  // SLU design-strength coefficient (0.85)
  double fckFactor;                    // cylinder / cube strength (0.83)
  double reserved352;                  // 0.5 in a new document
  double domainEccentricity[2];        // ex, ey of the domains
  double actionEccentricity[2];        // ex, ey of the actions
  double strutCotangent;               // shear: cot of the strut angle, 0 computed
  double webAngle;                     // shear: web axis from the vertical
  uint8_t reserved408[144];
  // Strength class last chosen (1-based, 0 none), in the order of the pages:
  // group 2, group 4, group 6, group 1, group 3, group 5.
  int32_t classIndex[6];
  uint8_t reserved576[56];
};
static_assert(sizeof(DocumentSettings) == 632);
static_assert(offsetof(DocumentSettings, calcMethod) == 184);
static_assert(offsetof(DocumentSettings, analysisType) == 188);
static_assert(offsetof(DocumentSettings, referenceSystem) == 192);
static_assert(offsetof(DocumentSettings, concreteTension) == 200);
static_assert(offsetof(DocumentSettings, words) == 204);
static_assert(offsetof(DocumentSettings, printLanguage) == 256);
static_assert(offsetof(DocumentSettings, barDrawingSize) == 280);
static_assert(offsetof(DocumentSettings, concreteStrengthCoefficient) == 336);
static_assert(offsetof(DocumentSettings, fckFactor) == 344);
static_assert(offsetof(DocumentSettings, domainEccentricity) == 360);
static_assert(offsetof(DocumentSettings, actionEccentricity) == 376);
static_assert(offsetof(DocumentSettings, strutCotangent) == 392);
static_assert(offsetof(DocumentSettings, webAngle) == 400);
static_assert(offsetof(DocumentSettings, classIndex) == 552);

// Indices into classIndex.
enum : int32_t {
  kClassConcrete = 0,       // group 2
  kClassBars = 1,           // group 4
  kClassTendons = 2,        // group 6
  kClassSteel = 3,          // group 1
  kClassSecondCasting = 4,  // group 3
  kClassSecondBars = 5,     // group 5
};

// The settings block of the document in memory.
DocumentSettings& DocSettings();

}  // namespace ek
