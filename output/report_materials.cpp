/*
 * Writes the material values of the section as lines of one value, in one of three layouts picked
 * by the calculation method; any other method writes nothing. Each layout walks the groups 1 to 6
 * in order and skips the absent ones, and the group number selects headings, templates or packet
 * codes as an offset from a first constant. The values are fetched into local structs and go out
 * through small helpers that fix the width and the unit. Under the ultimate limit state, the law
 * chosen in the settings words decides which design values follow the strengths.
 */
#include "output/report_materials.h"

#include <cstdint>
#include <cstring>

#include "engine/materials.h"
#include "engine/section_model.h"
#include "output/report_lines.h"
#include "resources/string_ids.h"
#include "run/section_reader.h"
#include "store/box.h"
#include "store/document.h"
#include "store/groups.h"
#include "store/material_record.h"

namespace ek {
namespace {

constexpr int32_t kWidth = 12;
// For the homogenisation coefficients and the four lines from fp0k to fp1k of the multilinear
// tendon law.
constexpr int32_t kNarrow = 8;

void Stress(int32_t id, double v, int32_t width = kWidth) { WriteRealRow(id, v, width, kUnitStresses); }
void Modulus(double v) { WriteRealRow(kStrE, v, kWidth, kUnitModuli); }
void Coefficient(int32_t id, double v) { WriteRealRow(id, v, kWidth, kUnitFixed2); }
// A strain held as a ratio, written as a percentage.
void Strain(int32_t id, double v) { WriteRealRow(id, v * 100.0, kWidth, kUnitFixed3); }

// A law code that matches none of the constants the callers compare it with is no error: the lines
// that depend on the law are just left out.
int32_t Law(int32_t word) { return DocSettings().words[word]; }

void StaticPropertiesMaterials() {
  // The heading goes out before the packet is looked up, so it stands alone when the coefficients
  // are absent.
  WriteReportBlankLines(kStrCoefficients, 1, 1);
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  const void* p = BoxPacketGet(size, items, kPkHomogenisation, state);
  // A packet shorter than its six coefficients is taken as absent.
  if (p == nullptr || size < static_cast<int32_t>(sizeof(HomogenisationCoefficients))) return;
  HomogenisationCoefficients c;
  std::memcpy(&c, p, sizeof c);
  for (int32_t g = 1; g <= 6; ++g) {
    // Group 3, for instance, takes template kStrFirstCoefficient + 2 and c.m[2]; the template ids
    // must therefore stay consecutive and in group order.
    if (IsGroupPresent(g)) WriteRealRow(kStrFirstCoefficient + g - 1, c.m[g - 1], kNarrow, kUnitFixed3);
  }
}

void AllowableStressMaterials() {
  int32_t imposed = 0;
  HasImposedDeformations(imposed);
  const DocumentSettings& s = DocSettings();
  // A range test: it relies on the four domain types having consecutive values, from N-Mx to the
  // 3D one.
  const bool domains = s.analysisType >= kAnalysisDomainNMx && s.analysisType <= kAnalysisDomainNMxMy3D;
  WriteReportResLine(kBlankLine);
  for (int32_t g = 1; g <= 6; ++g) {
    if (!IsGroupPresent(g)) continue;
    int32_t code = 0;
    GetCodeGMat(g, code);
    MtaDesignValues v;
    GetMatMTA(v, code);
    WriteReportResLine(kPageStructuralSteel + g - 1);
    // The modulus is shown only when imposed deformations are present; the coefficient m follows
    // in either case.
    if (imposed == 1) Modulus(v.E);
    WriteRealRow(kStrM, v.m, kWidth, kUnitFixed3);
    // Outside the domain analyses the group ends here, without its allowable stresses.
    if (!domains) continue;
    Stress(kStrSigmaMinus, v.sigmaMinus);
    // A concrete without tensile strength shows blanks in place of s+.
    const bool noTension = (g == 2 && s.concreteTension == 0) || (g == 3 && s.words[kWordSecondCastingTension] == 0);
    WriteRealRow(kStrSigmaPlus, v.sigmaPlus, kWidth, kUnitStresses, noTension ? kValueBlank : kValueRight);
  }
}

// Structural steel and bar steel: the same lines under their own templates.
struct SteelClass {
  int32_t fyk;
  int32_t ftk;
  int32_t fyd;
  int32_t ftd;
  int32_t lawWord;
  int32_t plastic;    // the law with a horizontal final branch
  int32_t hardening;  // the law with an inclined final branch
};

// The initialisers follow the order of the SteelClass members. All are int32_t, so a swapped pair
// would compile and print values under the wrong template.
constexpr SteelClass kStructuralSteel{kStrFayk, kStrFatk, kStrSteelFyd, kStrSteelFtd,
                                      kWordSteelLaw, kLawSteelHorizontal, kLawSteelInclined};
constexpr SteelClass kBarSteel{kStrFsyk, kStrFstk, kStrBarFyd, kStrBarFtd,
                               kWordBarLaw, kLawBarHorizontal, kLawBarInclined};

// Shared by groups 1, 4 and 5. The strengths, modulus and safety coefficient come first whatever
// the law; the horizontal branch then needs fyd alone, the inclined one both strains and both
// design stresses.
void Steel(const SteelDesignValues& v, int32_t heading, const SteelClass& c) {
  WriteReportResLine(heading);
  Stress(c.fyk, v.fyk);
  Stress(c.ftk, v.ftk);
  Modulus(v.E);
  Coefficient(kStrCs, v.gammaS);
  const int32_t law = Law(c.lawWord);
  if (law == c.plastic) Stress(c.fyd, v.fyd);
  if (law == c.hardening) {
    // A ratio of 0.0675 is written as 6.750.
    Strain(kStrEud, v.eud);
    Strain(kStrEuk, v.euk);
    Stress(c.fyd, v.fyd);
    Stress(c.ftd, v.ftd);
  }
}

// The concrete of group 2 or 3, or with all four strains the confined
// concrete (5207).
void Concrete(int32_t heading, int32_t materialCode, bool allStrains) {
  ConcreteDesignValues v;
  GetMatClsSLU(v, materialCode);
  WriteReportResLine(heading);
  Stress(kStrRck, v.Rck);
  Stress(kStrFck, v.fck);
  Modulus(v.Ec);
  Coefficient(kStrCs, v.gammaC);
  const int32_t law = Law(kWordConcreteLaw);
  // Both parabola laws use the ec2 and ecu2 pair; the triangle-rectangle law uses ec3 and ecu3
  // instead.
  const bool parabola = law == kLawConcreteParabolaRectangle || law == kLawConcreteParabolaExponent;
  if (parabola || allStrains) {
    Strain(kStrEc2, v.epsC2);
    Strain(kStrEcu2, v.epsCu2);
  }
  if (law == kLawConcreteParabolaExponent && !allStrains) Coefficient(kStrN, v.n);
  if (law == kLawConcreteTriangleRectangle || allStrains) {
    Strain(kStrEc3, v.epsC3);
    Strain(kStrEcu3, v.epsCu3);
  }
  // With both strain pairs shown, the exponent comes after the second pair; the unconfined form
  // above writes it right after the first. The two conditions exclude each other, so it is written
  // at most once.
  if (law == kLawConcreteParabolaExponent && allStrains) Coefficient(kStrN, v.n);
  // The sign is turned for the report: a stored -14.2 would show as 14.2.
  Stress(kStrFcd, -v.fcd);
}

void TendonSteel() {
  TendonDesignValues v;
  GetMatCavSLU(v);
  // The heading of group 6, by the same offset as in the loop that calls this.
  WriteReportResLine(kPageStructuralSteel + 5);
  Stress(kStrFptk, v.fptk);
  Stress(kStrFpyk, v.fpyk);
  Modulus(v.Ep);
  Coefficient(kStrCs, v.gammaP);
  const int32_t law = Law(kWordTendonLaw);
  if (law == kLawTendonElasticPlastic) Stress(kStrFpyd, v.fpyd);
  if (law == kLawTendonBilinear) {
    Strain(kStrEud, v.eud);
    Strain(kStrEuk, v.euk);
    Stress(kStrFptd, v.fptd);
    Stress(kStrFpyd, v.fpyd);
  }
  if (law == kLawTendonMultilinear) {
    Strain(kStrEud, v.eud);
    Strain(kStrEuk, v.euk);
    Stress(kStrFp0k, v.fp0k, kNarrow);
    Stress(kStrFp01k, v.fp01k, kNarrow);
    Stress(kStrFp02k, v.fp02k, kNarrow);
    Stress(kStrFp1k, v.fp1k, kNarrow);
    Stress(kStrFptd, v.fptd);
  }
}

void UltimateLimitStateMaterials() {
  WriteReportResLine(kBlankLine);
  for (int32_t g = 1; g <= 6; ++g) {
    if (!IsGroupPresent(g)) continue;
    const int32_t heading = kPageStructuralSteel + g - 1;
    // Material packets are numbered in group order, so group 5 reads kPkMaterialFirst + 4. Groups
    // 2 to 5 pass this code on; 1 and 6 have getters that take none.
    const int32_t code = kPkMaterialFirst + g - 1;
    SteelDesignValues steel;
    if (g == 1) {
      GetMatAccSLU(steel);
      Steel(steel, heading, kStructuralSteel);
    }
    if (g == 2 || g == 3) Concrete(heading, code, false);
    if (g == 4 || g == 5) {
      GetMatArmSLU(steel, code);
      Steel(steel, heading, kBarSteel);
    }
    if (g == 6) TendonSteel();
  }
  // Written after the groups and without asking whether group 2 is present: the confinement mode
  // alone decides.
  if (DocSettings().confinedMode > 0) Concrete(kPageConfinedConcrete, kPkConfinedMaterial, true);
}

}  // namespace

void ReportMaterials() {
  switch (DocSettings().calcMethod) {
    case kMethodStaticProperties: StaticPropertiesMaterials(); break;
    case kMethodMta: AllowableStressMaterials(); break;
    case kMethodSlu: UltimateLimitStateMaterials(); break;
    default: break;
  }
}

}  // namespace ek
