/*
 * Checks the text of the materials chapter, line by line, for each calculation method:
 * homogenisation coefficients, allowable stresses and the ultimate limit state with its material
 * laws. A test stores geometry and material packets through the fixture, sets the calculation
 * method or laws where it needs them, calls ReportMaterials and reads the result back through
 * Lines. Settings, packets and output are shared state that carries over within a test, so a
 * second report is preceded by Clear and inherits whatever was not changed. Expected numbers
 * follow from the stored values in SI units.
 */
#include "output/report_materials.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/box.h"
#include "store/document.h"
#include "tests/output/report_fixture.h"

namespace ek {
namespace {

std::string Blanks(size_t n) { return std::string(n, ' '); }

using LineList = std::vector<std::string>;

// Adds to the report fixture one common section and a shortened view of the output, so that tests
// on which lines appear need not repeat the full wording.
class ReportMaterialsTest : public test::ReportTest {
 protected:
  // The first five characters of every line but the blank ones.
  LineList Prefixes() const {
    LineList out;
    for (const std::string& line : Lines()) {
      // A blank line of the chapter is a single space, not an empty string. An empty string would
      // pass this test and show up as an empty prefix.
      if (line != " ") out.push_back(line.substr(0, 5));
    }
    return out;
  }

  // A concrete section C25/30 with bars B450C, materials as the masks store them.
  void ConcreteWithBars() {
    PutRectangle(2, 0.3, 0.5);
    PutBars(4, {{0.1, 0.2, 3e-4}});
    // The first list serves the allowable stresses: strength, E, m, s- and s+. The second serves
    // the ultimate limit state: Rck, fck, E, the safety coefficient, two slots left at 0 here,
    // then the strains ec2, ecu2, ec3 and ecu3. Compression is negative.
    PutMaterial(5202, {30e6, 31e9, 1.0, -9.75e6, 1.1e6},
                {30e6, 25e6, 31e9, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
    // Same split for the bars, but the second list runs fsyk, fstk, E, safety coefficient, then
    // the two strains.
    PutMaterial(5204, {450e6, 200e9, 6.45, -255e6, 255e6}, {450e6, 540e6, 200e9, 1.15, 0.0675, 0.075});
  }
};

TEST_F(ReportMaterialsTest, StaticPropertiesShowTheHomogenisationCoefficients) {
  DocSettings().calcMethod = kMethodStaticProperties;
  ConcreteWithBars();
  // Six coefficients, one per group in group order: slot 1 belongs to group 2, the concrete, and
  // slot 3 to group 4, the bars. 6.4516 is printed to three decimals as 6.452.
  PutCoefficients({0, 1.0, 0, 6.4516, 0, 0});
  ReportMaterials();
  EXPECT_EQ(Lines(), (LineList{" ", "Coefficienti di omogeneizzazione", " ",
                               "m =   1.000 , sezione in calcestruzzo",
                               "m =   6.452 , armatura sezione in calcestruzzo"}))
      << "a unit without a symbol leaves the template's blank alone before the comma";

  // A packet shorter than its six coefficients, or none: the heading only.
  Clear();
  const double two[2] = {1.0, 2.0};
  // Two doubles are 16 bytes where six need 48, so not even the two values present may be printed.
  BoxPacketPut(two, sizeof two, 1, kPkHomogenisation, 0);
  ReportMaterials();
  EXPECT_EQ(Lines().size(), 3u);
  Clear();
  BoxPacketDelete(kPkHomogenisation);
  ReportMaterials();
  EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(ReportMaterialsTest, AllowableStresses) {
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 1;
  ConcreteWithBars();
  ReportMaterials();
  EXPECT_EQ(Lines(), (LineList{" ", "GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO ",
                               "m   =        1.000, coefficiente di omogeneizzazione",
                               "GRANDEZZE MATERIALE ARMATURE SEZIONE IN CALCESTRUZZO ",
                               "m   =        6.450, coefficiente di omogeneizzazione"}))
      << "bending: the heading and m of each group";

  // With imposed strains E comes first; the domains add the allowable
  // stresses, s+ blank for a concrete without tensile strength.
  Clear();
  // Gives the concrete an imposed strain plane, which is what brings in the E lines.
  PutPlane(2, 0.0, 1e-4, 0.0);
  DocSettings().analysisType = 4;
  // The stored s+ of 1.1e6 stays in the packet; this setting alone blanks its number. The bars
  // keep theirs.
  DocSettings().concreteTension = 0;
  ReportMaterials();
  // Values fill a field of 12 characters and turn to exponent notation when the fixed form is
  // longer: -255000000.00 needs 13 and becomes -2.55e+08, while 255000000.00 fits exactly.
  EXPECT_EQ(Lines(), (LineList{
                         " ",
                         "GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO ",
                         "E   =     3.10e+10 N/m², modulo elastico",
                         "m   =        1.000, coefficiente di omogeneizzazione",
                         "s-  =  -9750000.00 N/m², tensione ammissibile di compressione",
                         "s+  = " + Blanks(12) + " N/m², tensione ammissibile di trazione",
                         "GRANDEZZE MATERIALE ARMATURE SEZIONE IN CALCESTRUZZO ",
                         "E   =     2.00e+11 N/m², modulo elastico",
                         "m   =        6.450, coefficiente di omogeneizzazione",
                         "s-  =    -2.55e+08 N/m², tensione ammissibile di compressione",
                         "s+  = 255000000.00 N/m², tensione ammissibile di trazione",
                     }));
}

TEST_F(ReportMaterialsTest, UltimateLimitStateByLaw) {
  ConcreteWithBars();
  ReportMaterials();
  // The design strengths are derived, not stored: fcd = 0.85 · 25e6 / 1.5 = 14166666.67 and fyd =
  // 450e6 / 1.15 = 391304347.83. Strains are shown in per cent, so -0.002 becomes -0.200.
  EXPECT_EQ(Lines(), (LineList{
                         " ",
                         "GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO ",
                         "Rck =  30000000.00 N/m², resistenza caratteristica cubica",
                         "fck =  25000000.00 N/m², resistenza caratteristica cilindrica",
                         "E   =     3.10e+10 N/m², modulo elastico",
                         "cs  =         1.50 , coefficiente di sicurezza materiale",
                         "ec2 =       -0.200 %, deformazione del calcestruzzo alla tensione di picco "
                         "(parabola-rettangolo)",
                         "ecu2=       -0.350 %, deformazione ultima del calcestruzzo (parabola-rettangolo)",
                         "fcd =  14166666.67 N/m², resistenza di progetto a compressione",
                         "GRANDEZZE MATERIALE ARMATURE SEZIONE IN CALCESTRUZZO ",
                         "fsyk= 450000000.00 N/m², tensione caratteristica di snervamento",
                         "fstk= 540000000.00 N/m², tensione caratteristica di rottura",
                         "E   =     2.00e+11 N/m², modulo elastico",
                         "cs  =         1.15 , coefficiente di sicurezza materiale",
                         "fyd = 391304347.83 N/m², tensione di progetto allo snervamento",
                     }))
      << "one blank line before the first heading, none between the groups; fcd positive";

  // Every law of every class, by the lines it writes.
  PutRectangle(1, 0.1, 0.1);
  PutMaterial(5201, {}, {355e6, 510e6, 210e9, 1.05, 0.01, 0.02});
  // The tendon list has its own layout: fptk, fpyk, four points of the stress curve, E, safety
  // coefficient, eud and euk.
  PutMaterial(5206, {}, {1860e6, 1600e6, 1e9, 1.2e9, 1.4e9, 1.5e9, 195e9, 1.15, 0.01, 0.035});
  // The flags are indexed by group number less one, so this is group 6. No tendon geometry is
  // stored here, so the flag is set by hand.
  GroupPresentFlags()[5] = 1;
  struct Laws {
    int32_t steel, concrete, bars, tendons;
    LineList prefixes;
  };
  // Groups come in the order steel, concrete, bars, tendons. Laws 202 and 402 add eud, euk and ftd
  // to 201 and 401; 102 adds n to 101, and 103 swaps ec2 and ecu2 for ec3 and ecu3. For the
  // tendons 501 gives fpyd alone, 502 adds the strains and fptd, and 503 lists the curve points
  // and ends with fptd only.
  const std::vector<Laws> cases = {
      {201, 101, 401, 501,
       {"GRAND", "fayk=", "fatk=", "E   =", "cs  =", "fyd =", "GRAND", "Rck =", "fck =", "E   =", "cs  =",
        "ec2 =", "ecu2=", "fcd =", "GRAND", "fsyk=", "fstk=", "E   =", "cs  =", "fyd =", "GRAND", "fptk=",
        "fpyk=", "E   =", "cs  =", "fpyd="}},
      {202, 102, 402, 502,
       {"GRAND", "fayk=", "fatk=", "E   =", "cs  =", "eud =", "euk =", "fyd =", "ftd =", "GRAND", "Rck =",
        "fck =", "E   =", "cs  =", "ec2 =", "ecu2=", "n   =", "fcd =", "GRAND", "fsyk=", "fstk=", "E   =",
        "cs  =", "eud =", "euk =", "fyd =", "ftd =", "GRAND", "fptk=", "fpyk=", "E   =", "cs  =", "eud =",
        "euk =", "fptd=", "fpyd="}},
      {201, 103, 401, 503,
       {"GRAND", "fayk=", "fatk=", "E   =", "cs  =", "fyd =", "GRAND", "Rck =", "fck =", "E   =", "cs  =",
        "ec3 =", "ecu3=", "fcd =", "GRAND", "fsyk=", "fstk=", "E   =", "cs  =", "fyd =", "GRAND", "fptk=",
        "fpyk=", "E   =", "cs  =", "eud =", "euk =", "fp(0)", "fp(0.", "fp(0.", "fp(1)", "fptd="}},
  };
  for (const Laws& c : cases) {
    Clear();
    DocSettings().words[kWordSteelLaw] = c.steel;
    DocSettings().words[kWordConcreteLaw] = c.concrete;
    DocSettings().words[kWordBarLaw] = c.bars;
    DocSettings().words[kWordTendonLaw] = c.tendons;
    ReportMaterials();
    EXPECT_EQ(Prefixes(), c.prefixes) << c.steel << " " << c.concrete << " " << c.bars << " " << c.tendons;
  }
  const LineList lines = Lines();
  EXPECT_EQ(lines[26], "eud =        1.000 %, massima deformazione di calcolo") << "0.01 as 1.000 per cent";
  EXPECT_EQ(lines[28], "fp(0)k  = 1.00e+09 N/m², tensione caratteristica al limite lineare")
      << "the points of the curve in 8 characters, 1e9 in exponent notation to fit them; the template's trailing "
         "blank dropped";
}

// The steels with a hardening branch (202, 402) give both design strengths,
// each on its own line: fyd = fyk/γs, then ftd = ftk/γs. Stresses in N/mm²:
// S355 (355 and 510, γs 1.05): 338.0952 and 485.7143; B450C (450 and 540,
// γs 1.15): 391.3043 and 469.5652.
TEST_F(ReportMaterialsTest, TheHardeningSteelsShowFydAndFtdEachOfItsOwnStrength) {
  ConcreteWithBars();
  PutRectangle(1, 0.1, 0.1);
  PutMaterial(5201, {}, {355e6, 510e6, 210e9, 1.05, 0.01, 0.02});
  DocSettings().words[kWordSteelLaw] = 202;
  DocSettings().words[kWordBarLaw] = 402;
  test::ShowInUnit(1410, 1e6, u"N/mm²");
  ReportMaterials();
  LineList design;
  for (const std::string& line : Lines()) {
    // A match at position 0 means the line starts with the label. The steel section is written
    // before the bars, which fixes the order of the four lines.
    if (line.rfind("fyd =", 0) == 0 || line.rfind("ftd =", 0) == 0) design.push_back(line);
  }
  EXPECT_EQ(design, (LineList{"fyd =       338.10 N/mm², tensione di progetto allo snervamento",
                              "ftd =       485.71 N/mm², tensione di progetto di rottura",
                              "fyd =       391.30 N/mm², tensione di progetto allo snervamento",
                              "ftd =       469.57 N/mm², tensione di progetto di rottura"}));
}

TEST_F(ReportMaterialsTest, TheConfinedConcreteWithAllFourStrains) {
  ConcreteWithBars();
  // Switches off the bars that ConcreteWithBars stored, leaving only the plain and the confined
  // concrete in the report.
  GroupPresentFlags()[3] = 0;
  DocSettings().confinedMode = 1;
  PutMaterial(5207, {}, {40e6, 33e6, 33e9, 1.5, 0, 0, -0.003, -0.012, -0.0025, -0.011});
  ReportMaterials();
  const LineList lines = Lines();
  // One blank line, 8 lines for the plain concrete and 10 for the confined. It must be an ASSERT,
  // since the fixed indices below would otherwise run past the end.
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[9], "GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO: CALCESTRUZZO CONFINATO");
  EXPECT_EQ(Prefixes(), (LineList{"GRAND", "Rck =", "fck =", "E   =", "cs  =", "ec2 =", "ecu2=", "fcd =", "GRAND",
                                  "Rck =", "fck =", "E   =", "cs  =", "ec2 =", "ecu2=", "ec3 =", "ecu3=", "fcd ="}));
  EXPECT_EQ(lines[16], "ec3 =       -0.250 %, deformazione del calcestruzzo alla tensione di picco "
                       "(triangolo-rettangolo)");
  // Derived from the confined fck by the same rule as the plain concrete: 0.85 · 33e6 / 1.5 =
  // 18.7e6.
  EXPECT_EQ(lines[18], "fcd =  18700000.00 N/m², resistenza di progetto a compressione");

  // Not under the allowable stresses.
  Clear();
  DocSettings().calcMethod = kMethodMta;
  ReportMaterials();
  EXPECT_EQ(Lines().size(), 3u);
  Clear();
  DocSettings().calcMethod = 0;
  ReportMaterials();
  // With the method at 0 the output is wholly empty, without even the leading blank line.
  EXPECT_EQ(Bytes(), "");
}

}  // namespace
}  // namespace ek
