/*
 * Stores made-up materials under their codes, reads them back as design values and compares those,
 * and the stress and tangent of each law, with figures worked out by hand. The fixture's helpers
 * fill in the material, a reader such as GetMatClsSLU or GetMatMTA turns it into design values for
 * the given settings, and a law function evaluates them at one strain. A reader's result depends
 * on the settings passed in, so a test that changes a law word reads the material again before it
 * checks a limit strain. Compression is negative throughout, in stresses and strains.
 */
#include "engine/materials.h"

#include <cmath>

#include <gtest/gtest.h>

#include "run/section_reader.h"
#include "tests/engine/engine_fixture.h"

namespace ek {
namespace {

// Stresses are stored in Pa; expectations divide by this to compare in MPa.
constexpr double MPa = 1e6;

// PutMaterial takes two lists: the first feeds the allowable-stress reader GetMatMTA, the second
// the limit-state readers. A test that needs one side only leaves the other list empty.
class MaterialsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings = DocumentRunSettings();  // a new document's: the laws, no tension
  }
  RunSettings settings;
  // A concrete of the class table: fck = 0.83 Rck, Ecm = 22000 ((fck + 8)/10)^0.3,
  // γc 1.5 and the strains of the normal-strength classes.
  static void PutConcrete(int32_t code, double rck) {
    const double fck = 0.83 * rck;
    // The formula holds for fck in MPa, hence the division inside and the factor outside. Rck 30
    // gives fck 24.9 and (32.9/10)^0.3 = 1.429, so Ecm is about 31447 MPa.
    const double ecm = 22000 * MPa * std::pow((fck / MPa + 8) / 10, 0.3);
    // The last two values of the first list are the allowable stresses, compression first: −11.205
    // and 1.245 MPa for Rck 30.
    PutMaterial(code, {rck, ecm, 1.0, -0.45 * fck, 0.05 * fck},
                {rck, fck, ecm, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
  }
  // Bar steel B450C: fyk 450, ftk 540, E 200000, γs 1.15, εud 0.0675, εuk 0.075.
  static void PutB450C(int32_t code) {
    PutMaterial(code, {450 * MPa, 200000 * MPa, 15, -255 * MPa, 255 * MPa},
                {450 * MPa, 540 * MPa, 200000 * MPa, 1.15, 0.0675, 0.075});
  }
  // Strands: fptk 1860, fpyk 1670, fp(x)k 0.82/0.90/0.91/0.96 fptk, E 195000, γp 1.15.
  static void PutStrands() {
    const double f = 1860 * MPa;
    PutMaterial(kPkMaterialLast, {f, 195000 * MPa, 6.5, -0.6 * f, 0.6 * f},
                {f, 1670 * MPa, 0.82 * f, 0.90 * f, 0.91 * f, 0.96 * f, 195000 * MPa, 1.15, 0.0315, 0.035});
  }
};

TEST_F(MaterialsTest, ConcreteC25_30WithTheDefaults) {
  PutConcrete(5202, 30 * MPa);
  ConcreteDesignValues c;
  GetMatClsSLU(c, 5202, settings);
  EXPECT_NEAR(c.fck / MPa, 24.9, 1e-9);
  // fcd is held as a negative stress, so the sign is turned before the comparison.
  EXPECT_NEAR(-c.fcd / MPa, 14.11, 0.005);  // 0.85 · 24.9 / 1.5
  EXPECT_NEAR(c.fctd / MPa, 1.194, 0.0005);  // 0.7 · 0.30 · 24.9^(2/3) / 1.5
  EXPECT_NEAR(c.Ec / MPa, 31447, 1.0);
  EXPECT_EQ(c.n, 2.0);
  EXPECT_EQ(c.epsC, -0.002);
  EXPECT_EQ(c.epsCu, -0.0035);
  EXPECT_EQ(c.epsPivot, -0.002);
  EXPECT_EQ(c.upperLimit, 0.15);

  double stress = 0, tangent = 0;
  ConcreteLawWith(settings.concreteLaw, c, -0.001, stress, tangent);
  EXPECT_NEAR(stress / MPa, -10.58, 0.005);  // fcd (2η − η²), η = 0.5
  // The slope of the parabola is 2 fcd/εc (1 − η), which at η = 0.5 leaves fcd/εc; both are
  // negative, so the tangent is positive, about 7055 MPa.
  EXPECT_NEAR(tangent, c.fcd / c.epsC, 1e-6);
}

TEST_F(MaterialsTest, BarSteelB450CHardeningAndPlasticLaws) {
  PutB450C(5204);
  settings.barLaw = kLawBarInclined;
  SteelDesignValues s;
  GetMatArmSLU(s, 5204, settings);
  EXPECT_NEAR(s.fyd / MPa, 391.304, 0.001);
  EXPECT_NEAR(s.ftd / MPa, 469.565, 0.001);
  EXPECT_EQ(s.limitStrain, 0.0675);
  double stress = 0, tangent = 0;
  BarSteelLawWith(settings.barLaw, s, 0.0675, stress, tangent);
  // The hardening line runs from fyd at εyd = 0.001957 to ftd at εuk = 0.075, a slope of about
  // 1071 MPa. At εud = 0.0675 it has reached 391.3 + 0.06554 · 1071 = 461.5, still short of ftd.
  EXPECT_NEAR(stress / MPa, 461.5, 0.05);
  EXPECT_LT(stress, s.ftd);
  const double eyd = s.fyd / s.E;
  EXPECT_NEAR(tangent, (s.ftd - s.fyd) / (0.075 - eyd), 1e-3);
  // The law is odd in the strain: the stress changes sign, the tangent does not.
  BarSteelLawWith(settings.barLaw, s, -0.0675, stress, tangent);
  EXPECT_NEAR(stress / MPa, -461.5, 0.05);
  EXPECT_GT(tangent, 0.0);
  BarSteelLawWith(settings.barLaw, s, 0.001, stress, tangent);
  EXPECT_DOUBLE_EQ(stress, 200 * MPa);
  EXPECT_EQ(tangent, 200000 * MPa);

  settings.barLaw = kLawBarHorizontal;
  // The limit strain is set by the reader, not by the law function, so the new law word shows only
  // after a second read.
  GetMatArmSLU(s, 5204, settings);
  EXPECT_EQ(s.limitStrain, 0.15);
  BarSteelLawWith(settings.barLaw, s, -0.01, stress, tangent);
  EXPECT_DOUBLE_EQ(stress, -s.fyd);
  EXPECT_EQ(tangent, 0.0);
}

TEST_F(MaterialsTest, ConcreteLawsAroundTheirBranches) {
  // Filled by hand so that the exponent can be 1.6: with 2, laws 101 and 102 could not be told
  // apart by their values.
  ConcreteDesignValues c{};
  c.fcd = -20 * MPa;
  c.epsC = -0.002;
  c.n = 1.6;
  struct Case {
    int32_t law;
    double strain, stress, tangent;
  };
  // At −0.001 η is 0.5: law 102 gives −20 (1 − 0.5^1.6) = −13.4 MPa and law 103 half the peak, −10
  // MPa. Strain 0 belongs to the compression branch, with its full initial tangent of 20000 MPa,
  // and the peak strain itself already belongs to the plateau of law 103.
  const Case cases[] = {
      {101, 0.0, 0.0, 2 * c.fcd / c.epsC},                              // the origin
      {101, 0.001, 0.0, 0.0},                                           // no tension
      {101, -0.003, c.fcd, 0.0},                                        // past the peak, no cut-off
      {102, -0.001, c.fcd * (1 - std::pow(0.5, 1.6)), c.fcd * std::pow(0.5, 0.6) * 1.6 / c.epsC},
      {103, -0.001, c.fcd * 0.5, c.fcd / c.epsC},
      {103, -0.002, c.fcd, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.law << " at " << k.strain);
    // Starting from 1, a law that left its outputs alone would fail the cases that expect zero.
    double stress = 1, tangent = 1;
    ConcreteLawWith(k.law, c, k.strain, stress, tangent);
    EXPECT_NEAR(stress, k.stress, 1e-6);
    EXPECT_NEAR(tangent, k.tangent, 1e-3);
  }
  double stress = 7, tangent = 8;
  ConcreteLawWith(104, c, -0.001, stress, tangent);
  EXPECT_EQ(stress, 7.0);  // unknown law: outputs unchanged
  EXPECT_EQ(tangent, 8.0);
}

TEST_F(MaterialsTest, HighStrengthConcreteAndTheTriangleRectangleLaw) {
  // Rck 60 and 60.02 stand on the two sides of the change of formulas for n and fctd. Their fck
  // are 49.8 and 49.8166, both below 50.
  PutConcrete(5203, 60 * MPa);
  ConcreteDesignValues c;
  GetMatClsSLU(c, 5203, settings);
  EXPECT_EQ(c.n, 2.0);
  // 300000 is the 0.30 MPa of the formula in Pa, while fck enters as a number of MPa; 2120000
  // below is 2.12 MPa in the same way.
  EXPECT_NEAR(c.fctd, 0.7 * 300000 * std::pow(49.8, 2.0 / 3) / 1.5, 1e-6);

  PutConcrete(5203, 60.02 * MPa);
  GetMatClsSLU(c, 5203, settings);
  const double fck = 0.83 * 60.02;
  EXPECT_NEAR(c.n, 1.4 + 23.4 * std::pow((90 - fck) / 100, 4), 1e-12);
  EXPECT_NEAR(c.fctd, 0.7 * 2120000 * std::log(1 + (fck + 8) / 10) / 1.5, 1e-6);

  settings.concreteLaw = kLawConcreteTriangleRectangle;
  GetMatClsSLU(c, 5203, settings);
  EXPECT_EQ(c.epsC, -0.00175);
  EXPECT_EQ(c.epsCu, -0.0035);
  EXPECT_EQ(c.epsPivot, -0.002);  // the pivot stays εc2
}

// Typed strains whose two pairs differ (εc2 −0.002, εcu2 −0.0035, εc3
// −0.0015, εcu3 −0.0028): each law takes the peak and the ultimate strain of
// its own pair, and the pivot stays εc2.
TEST_F(MaterialsTest, EachConcreteLawTakesTheStrainsOfItsOwnPair) {
  // PutConcrete gives both pairs the same ultimate strain, −0.0035, and would not show which one a
  // law took.
  PutMaterial(5207, {}, {30 * MPa, 24.9 * MPa, 31447 * MPa, 1.5, 0, 0, -0.002, -0.0035, -0.0015, -0.0028});
  struct Case {
    int32_t law;
    double epsC, epsCu;
  };
  const Case cases[] = {
      {kLawConcreteParabolaRectangle, -0.002, -0.0035},
      {kLawConcreteParabolaExponent, -0.002, -0.0035},
      {kLawConcreteTriangleRectangle, -0.0015, -0.0028},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.law);
    settings.concreteLaw = k.law;
    ConcreteDesignValues c;
    GetMatClsSLU(c, 5207, settings);
    EXPECT_EQ(c.epsC, k.epsC);
    EXPECT_EQ(c.epsCu, k.epsCu);
    EXPECT_EQ(c.epsPivot, -0.002);
  }
}

TEST_F(MaterialsTest, AllowableStressValues) {
  PutConcrete(5202, 30 * MPa);
  // The same concrete under both codes, so that a difference between the two reads can come only
  // from the settings.
  PutConcrete(5203, 30 * MPa);
  PutB450C(5204);
  MtaDesignValues m;
  GetMatMTA(m, 5202, settings);
  EXPECT_EQ(m.sigmaPlus, 0.0);  // no tension by default
  // With no tensile stress there is no σ/E to take the strain from; the bound is then 100 times
  // the compressive one, with the sign turned.
  EXPECT_NEAR(m.epsPlus, -100 * m.epsMinus, 1e-15);
  EXPECT_GT(m.epsPlus, 0.0);
  // The 15 in both formulas is Rck − 15 for Rck 30, giving 0.6 and about 1.83 MPa.
  EXPECT_NEAR(m.tauC0 / MPa, 0.4 + 15.0 / 75, 1e-12);
  EXPECT_NEAR(m.tauC1 / MPa, 1.4 + 15.0 / 35, 1e-12);

  settings.concreteTension = 1;
  GetMatMTA(m, 5202, settings);
  EXPECT_GT(m.sigmaPlus, 0.0);
  EXPECT_DOUBLE_EQ(m.epsPlus, m.sigmaPlus / m.E);
  GetMatMTA(m, 5203, settings);  // the second casting has a word of its own
  EXPECT_EQ(m.sigmaPlus, 0.0);
  settings.secondCastingTension = 1;
  GetMatMTA(m, 5203, settings);
  EXPECT_GT(m.sigmaPlus, 0.0);

  GetMatMTA(m, 5204, settings);
  EXPECT_EQ(m.m, 15.0);
  EXPECT_DOUBLE_EQ(m.epsMinus, -255.0 / 200000);
  EXPECT_DOUBLE_EQ(m.epsPlus, 255.0 / 200000);
  EXPECT_EQ(m.tauC0, 0.0);

  PutMaterial(5201, {235 * MPa, 0, 1, -160 * MPa, 160 * MPa}, {});
  GetMatMTA(m, 5201, settings);  // E = 0 divides by 1
  EXPECT_EQ(m.epsPlus, 160 * MPa);

  // m still holds the values of 5201 here, so the zeros are written by the call.
  GetMatMTA(m, 5206, settings);  // absent: zeros
  EXPECT_EQ(m.E, 0.0);
  EXPECT_EQ(m.epsPlus, 0.0);
}

TEST_F(MaterialsTest, ZeroSafetyCoefficientDividesByOne) {
  PutMaterial(5201, {}, {235 * MPa, 360 * MPa, 210000 * MPa, 0, 0.018, 0.02});
  SteelDesignValues s;
  // No code is passed: the structural steel is read from 5201, as the tendons are from
  // kPkMaterialLast.
  GetMatAccSLU(s, settings);
  EXPECT_EQ(s.fyd, 235 * MPa);
  EXPECT_EQ(s.ftd, 360 * MPa);
  EXPECT_EQ(s.limitStrain, 0.15);
  settings.steelLaw = kLawSteelInclined;
  GetMatAccSLU(s, settings);
  EXPECT_EQ(s.limitStrain, 0.018);
  double stress = 0, tangent = 0;
  // 0.02 lies beyond the limit strain of 0.018, which the law function does not apply: keeping
  // strains within it is left to the caller.
  StructuralSteelLawWith(kLawSteelInclined, s, 0.02, stress, tangent);
  EXPECT_NEAR(stress, 360 * MPa, 1e-3);  // the hardening line reaches ftd at εuk
}

TEST_F(MaterialsTest, TendonLaws) {
  PutStrands();
  TendonDesignValues t;
  GetMatCavSLU(t, settings);
  EXPECT_EQ(t.limitStrain, 0.0315);  // 502 by default
  EXPECT_DOUBLE_EQ(t.fptd, 1860 * MPa / 1.15);
  EXPECT_DOUBLE_EQ(t.fp1d, 0.96 * 1860 * MPa / 1.15);
  const double ep = t.Ep;
  double stress = 0, tangent = 0;

  TendonSteelLawWith(settings.tendonLaw, t, 0.004, stress, tangent);
  EXPECT_DOUBLE_EQ(stress, ep * 0.004);
  EXPECT_EQ(tangent, ep);
  const double epy = t.fpyd / ep;
  // Slope of the bilinear law past yield, from fpyd = 1452 MPa at 0.00745 to fptd = 1617 MPa at
  // 0.035: about 5997 MPa. At −0.03 this gives about −1587 MPa.
  const double slope = (t.fptd - t.fpyd) / (0.035 - epy);
  TendonSteelLawWith(settings.tendonLaw, t, -0.03, stress, tangent);
  EXPECT_NEAR(stress, -(t.fpyd + (0.03 - epy) * slope), 1e-3);
  TendonSteelLawWith(settings.tendonLaw, t, 0.05, stress, tangent);  // no cap beyond εuk
  EXPECT_GT(stress, t.fptd);

  TendonSteelLawWith(501, t, 0.02, stress, tangent);
  EXPECT_EQ(stress, t.fpyd);
  EXPECT_EQ(tangent, 0.0);

  // A corner of the multilinear law lies at its stress over Ep plus a permanent strain: 0.01 for
  // fp1d, 0.002 for fp02d, 0.001 for fp01d. Here that is 1552.7/195000 + 0.01 = 0.01796, and the
  // tangent at a corner is that of the segment it starts.
  const double e4 = t.fp1d / ep + 0.01;
  TendonSteelLawWith(503, t, e4, stress, tangent);  // starts the last segment
  EXPECT_NEAR(stress, t.fp1d, 1e-3);
  EXPECT_NEAR(tangent, (t.fptd - t.fp1d) / (0.035 - e4), 1e-3);
  // The middle of the last segment, in compression, has the mean of its two end stresses.
  TendonSteelLawWith(503, t, -(e4 + 0.035) / 2, stress, tangent);
  EXPECT_NEAR(stress, -(t.fp1d + t.fptd) / 2, 1e-3);
  const double e2 = t.fp01d / ep + 0.001;
  TendonSteelLawWith(503, t, e2, stress, tangent);
  EXPECT_NEAR(stress, t.fp01d, 1e-3);
  EXPECT_NEAR(tangent, (t.fp02d - t.fp01d) / (t.fp02d / ep + 0.002 - e2), 1e-3);
  TendonSteelLawWith(503, t, 0.001, stress, tangent);
  EXPECT_DOUBLE_EQ(stress, ep * 0.001);
  // Past εuk this law stays at fptd, where the bilinear one goes on rising.
  TendonSteelLawWith(503, t, 0.04, stress, tangent);
  EXPECT_EQ(stress, t.fptd);
  EXPECT_EQ(tangent, 0.0);
  // Code 504 sets the stress to zero, unlike the concrete law function, which leaves its outputs
  // alone for a code it does not know.
  TendonSteelLawWith(504, t, 0.01, stress, tangent);
  EXPECT_EQ(stress, 0.0);

  settings.tendonLaw = kLawTendonElasticPlastic;
  GetMatCavSLU(t, settings);
  EXPECT_EQ(t.limitStrain, 0.15);
  // The multilinear law stops at εud like the bilinear one, short of the
  // last point of its curve at εuk.
  settings.tendonLaw = kLawTendonMultilinear;
  GetMatCavSLU(t, settings);
  EXPECT_EQ(t.limitStrain, 0.0315);
}

TEST_F(MaterialsTest, LawCodesOutsideTheirSetsAreFatal) {
  // All four materials have to be present, since the law word of an absent one is not checked.
  PutConcrete(5202, 30 * MPa);
  PutB450C(5204);
  PutMaterial(5201, {}, {235 * MPa, 360 * MPa, 210000 * MPa, 1.05});
  PutStrands();
  settings.steelLaw = 401;
  settings.concreteLaw = 201;
  settings.barLaw = 202;
  settings.tendonLaw = 401;
  ConcreteDesignValues c;
  SteelDesignValues st;
  TendonDesignValues t;
  // All four words are wrong at once, yet each reader reports its own name: it looks only at the
  // word of its own material.
  EXPECT_EQ(test::FatalIdentifier([&] { GetMatClsSLU(c, 5202, settings); }), "GetMatClsSLU");
  EXPECT_EQ(test::FatalIdentifier([&] { GetMatAccSLU(st, settings); }), "GetMatAccSLU");
  EXPECT_EQ(test::FatalIdentifier([&] { GetMatArmSLU(st, 5204, settings); }), "GetMatArmSLU");
  EXPECT_EQ(test::FatalIdentifier([&] { GetMatCavSLU(t, settings); }), "GetMatCavSLU");
  // An absent material gives zeros whatever the law word.
  GetMatClsSLU(c, 5207, settings);
  EXPECT_EQ(c.fcd, 0.0);
  EXPECT_EQ(c.upperLimit, 0.0);
}

}  // namespace
}  // namespace ek
