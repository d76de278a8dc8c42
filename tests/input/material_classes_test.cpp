/*
 * Checks the standard values that a strength class gives a material, the confined-concrete
 * strengths, the class lists, the page of homogenisation coefficients and the law words. The value
 * tests call the Init functions on a block and compare its fields, while the page tests first
 * script the dialog, then run the input function and read back what it left. Between the steps the
 * state lives in the document: settings words, group flags and the packets 5200 and 2011. Each
 * test therefore sets the flags, words or packets it depends on before the call. The fixture's new
 * document gives the rest.
 */
#include "input/material_classes.h"
#include "resources/string_ids.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/mask_callbacks.h"
#include "input/material_state.h"
#include "tests/input/material_fixture.h"

namespace ek::test {
namespace {

constexpr double kMpa = 1e6;
// The tolerance is relative to the expected value, so it is tight enough to see the rounding of
// strains. For ec2 -0.00242 it allows 2.4e-7, and an unrounded -0.0024219, off by 1.9e-6, would
// fail.
constexpr double kClassTolerance = 1e-4;  // 0.01 %

class MaterialClassTest : public MaterialTest {
 protected:
  // Narrows the inherited Findings to plain function pointers, so a test can pass the address of a
  // check that reads its data from the document instead of from arguments.
  static std::vector<std::string> Check(void (*check)(MessageList&)) { return Findings(check); }
  // Strengths and the modulus come in N/mm² and are scaled here; the safety factor and the two
  // strains are plain ratios and are compared as given.
  static void ExpectSteel(const SluMaterialBlock& b, double fyk, double ftk, double e, double cs, double euk,
                          double eud) {
    ExpectRelative(b.steel.fyk, fyk * kMpa, kClassTolerance, "fyk");
    ExpectRelative(b.steel.ftk, ftk * kMpa, kClassTolerance, "ftk");
    ExpectRelative(b.steel.e, e * kMpa, kClassTolerance, "E");
    ExpectRelative(b.steel.gamma, cs, kClassTolerance, "cs");
    ExpectRelative(b.steel.euk, euk, kClassTolerance, "euk");
    ExpectRelative(b.steel.eud, eud, kClassTolerance, "eud");
  }
  // The 48 bytes are six doubles, one coefficient per group, with group g at m[g - 1]. The size is
  // written out, so it has to follow the struct if a group is added.
  static void PutCoefficients(const HomogenisationCoefficients& c) { BoxPacketPut(&c, 48, 1, 5200, 0); }
  // Gives a copy, zeros when no packet is stored, so a copy taken before a page runs does not show
  // what the page stores.
  static HomogenisationCoefficients StoredCoefficients() { return Stored<HomogenisationCoefficients>(5200); }
};

// ---- standard values ------------------------------------------------------------------

struct ConcreteCase {
  // The index handed to InitMatCls, not a strength: 5 stands for Rck 30 and 15 for Rck 85.
  int32_t cls;
  double rck, fck, ecm, ec2, ecu2, ec3, ecu3;  // N/mm² and ratios
};

// fck is Rck times the document's fckFactor, so the factor must be set before InitMatCls runs: 85
// * 0.83 = 70.55. The cases lie on both sides of fck 50, above which the strains depend on the
// strength.
TEST_F(MaterialClassTest, ConcreteClassesGiveTheirStandardValues) {
  DocSettings().fckFactor = 0.83;
  const ConcreteCase cases[] = {
      {15, 85, 70.55, 40829, -0.00242, -0.00265, -0.00203, -0.00265},
      {10, 50, 41.5, 35547.1, -0.002, -0.0035, -0.00175, -0.0035},  // fck 41.5: the constant strains
      {5, 30, 24.9, 31447, -0.002, -0.0035, -0.00175, -0.0035},
      {13, 67, 55.61, 38324.8, -0.00221, -0.00309, -0.00183, -0.00309},
  };
  for (const ConcreteCase& c : cases) {
    SCOPED_TRACE(c.cls);
    SluMaterialBlock b{};
    b.concrete.reserved1[0] = 7.0;  // the words the class has no value for stay
    InitMatCls(b, c.cls);
    ExpectRelative(b.concrete.rck, c.rck * kMpa, kClassTolerance, "Rck");
    ExpectRelative(b.concrete.fck, c.fck * kMpa, kClassTolerance, "fck");
    ExpectRelative(b.concrete.e, c.ecm * kMpa, kClassTolerance, "Ecm");
    EXPECT_EQ(double(b.concrete.gamma), 1.5);
    ExpectRelative(b.concrete.ec2, c.ec2, kClassTolerance, "ec2");
    ExpectRelative(b.concrete.ecu2, c.ecu2, kClassTolerance, "ecu2");
    ExpectRelative(b.concrete.ec3, c.ec3, kClassTolerance, "ec3");
    ExpectRelative(b.concrete.ecu3, c.ecu3, kClassTolerance, "ecu3");
    EXPECT_EQ(double(b.concrete.reserved1[0]), 7.0);
  }
}

// With a factor of 1 fck equals the typed Rck, which puts the limit exactly at 50e6 and lets the
// test step over it by changing Rck alone.
TEST_F(MaterialClassTest, ConcreteAtFifty) {
  // Class 0 keeps the typed Rck; fck exactly 50 N/mm² still has the constant strains.
  DocSettings().fckFactor = 1.0;
  SluMaterialBlock b{};
  b.concrete.rck = 50e6;
  InitMatCls(b, 0);
  EXPECT_EQ(double(b.concrete.rck), 50e6);
  EXPECT_EQ(double(b.concrete.ec2), -0.002);
  EXPECT_EQ(double(b.concrete.ecu2), -0.0035);
  b.concrete.rck = 51e6;
  InitMatCls(b, 0);
  // The ultimate strain shrinks in size as the strength grows. At fck 51 it must lie between the
  // constant -0.0035 and the -0.00309 that the class table expects at 55.61.
  EXPECT_LT(double(b.concrete.ecu2), -0.00309);  // the formulas from just above 50
  EXPECT_GT(double(b.concrete.ecu2), -0.0035);
}

// The expected design strain is 0.9 of the characteristic one for every steel here, as in 0.9 *
// 0.075 = 0.0675. Class 0 of structural steel starts from the typed fyk and derives the rest: ftk
// = 1.1 * 355 = 390.5.
TEST_F(MaterialClassTest, SteelClassesGiveTheirStandardValues) {
  SluMaterialBlock bars{};
  InitMatArm(bars, 2);
  ExpectSteel(bars, 450, 540, 200000, 1.15, 0.075, 0.0675);

  SluMaterialBlock steel{};
  steel.steel.fyk = 355 * kMpa;
  InitMatAcc(steel, 0);
  ExpectSteel(steel, 355, 390.5, 210000, 1.05, 0.02, 0.018);
  InitMatAcc(steel, 4);  // S450: a class replaces the typed strength
  ExpectSteel(steel, 440, 550, 210000, 1.05, 0.03, 0.027);

  // Classes 3 and 4 share one set of values. The four intermediate stresses are fixed parts of
  // fptk 1860: 0.82, 0.9, 0.91 and 0.96, which gives 1525.2, 1674, 1692.6 and 1785.6.
  for (int32_t cls : {3, 4}) {
    SCOPED_TRACE(cls);
    SluMaterialBlock t{};
    InitMatCav(t, cls);
    const PrestressingSluBlock& p = t.prestressing;
    ExpectRelative(p.fptk, 1860 * kMpa, kClassTolerance, "fptk");
    ExpectRelative(p.fpyk, 1670 * kMpa, kClassTolerance, "fpyk");
    ExpectRelative(p.fp0k, 1525.2 * kMpa, kClassTolerance, "fp(0)k");
    ExpectRelative(p.fp01k, 1674 * kMpa, kClassTolerance, "fp(0.1)k");
    ExpectRelative(p.fp02k, 1692.6 * kMpa, kClassTolerance, "fp(0.2)k");
    ExpectRelative(p.fp1k, 1785.6 * kMpa, kClassTolerance, "fp(1)k");
    ExpectRelative(p.e, 195000 * kMpa, kClassTolerance, "E");
    ExpectRelative(p.gamma, 1.15, kClassTolerance, "cs");
    ExpectRelative(p.euk, 0.035, kClassTolerance, "euk");
    ExpectRelative(p.eud, 0.0315, kClassTolerance, "eud");
  }
}

// Probes the edges of the tables: 18 is refused and 17 accepted for concrete, 3 is refused for
// bars, 5 for structural steel, and a negative index for tendons. The identifier tells which
// function stopped.
TEST_F(MaterialClassTest, ClassesOutsideTheTablesAreFatal) {
  SluMaterialBlock b{};
  EXPECT_EQ(FatalIdentifier([&] { InitMatArm(b, 3); }), "InitMatArm");
  EXPECT_EQ(FatalIdentifier([&] { InitMatAcc(b, 5); }), "InitMatAcc");
  EXPECT_EQ(FatalIdentifier([&] { InitMatCav(b, -1); }), "InitMatCav");
  EXPECT_EQ(FatalIdentifier([&] { InitMatCls(b, 18); }), "InitMatCls");
  EXPECT_EQ(FatalIdentifier([&] { InitMatArm(b, 1); }), "");
  EXPECT_EQ(FatalIdentifier([&] { InitMatCls(b, 17); }), "");
}

// 0.125 and 2.5 are exact in binary, so they are true ties; rounding halves to even would give
// 0.12 and 2. The function changes its argument in place, hence the copy in v.
TEST_F(MaterialClassTest, RoundsHalvesAwayFromZero) {
  const double cases[][3] = {{0.125, 2, 0.13}, {-0.125, 2, -0.13}, {-0.0024219, 5, -0.00242}, {2.5, 0, 3.0}};
  for (const auto& c : cases) {
    double v = c[0];
    RoundToDecimals(v, static_cast<int32_t>(c[1]));
    EXPECT_DOUBLE_EQ(v, c[2]) << c[0];
  }
}

TEST_F(MaterialClassTest, ConfinedConcreteStrength) {
  DocSettings().fckFactor = 0.83;
  const SluMaterialBlock unconfined = Concrete(5).slu;  // fck 24.9
  // The confining stress reaches ConfinedConcreteProps through packet 2011, so it is stored before
  // the call. Each run starts from a fresh copy of the unconfined block, because the function
  // overwrites fck and a second pass would build on the raised strength.
  auto confined = [&](double sigma2) {
    ConfinedConcreteData d{};
    d.sigma2 = sigma2;
    BoxPacketPut(&d, 96, 1, 2011, 0);
    SluMaterialBlock b = unconfined;
    ConfinedConcreteProps(b);
    return b;
  };
  // Above the limit 0.05 * 24.9 = 1.245 the strength is 1.125 fck + 2.5 sigma2: 28.0125 + 5 =
  // 33.0125. Rck follows by dividing by 0.83, and ec2 grows with the square of the strength ratio:
  // 0.002 * (33.0125 / 24.9)² = 0.00352.
  const SluMaterialBlock high = confined(2e6);  // above 0.05 fck
  ExpectRelative(high.concrete.fck, 33.0125e6, kClassTolerance, "fck");
  ExpectRelative(high.concrete.rck, 39.774e6, kClassTolerance, "Rck");
  ExpectRelative(high.concrete.ec2, -0.00352, kClassTolerance, "ec2");
  ExpectRelative(high.concrete.ecu2, -0.01956, kClassTolerance, "ecu2");
  ExpectRelative(high.concrete.ec3, -0.00308, kClassTolerance, "ec3");
  ExpectRelative(high.concrete.ecu3, -0.01956, kClassTolerance, "ecu3");
  EXPECT_EQ(double(high.concrete.e), double(unconfined.concrete.e));
  EXPECT_EQ(double(high.concrete.gamma), 1.5);

  // Below the limit the strength is fck + 5 sigma2, here 24.9 + 5 = 29.9.
  ExpectRelative(confined(1e6).concrete.fck, 29.9e6, kClassTolerance, "fck at 1 N/mm²");
  // The two branches meet at 0.05 fck: 1.25 fck from both sides.
  const double edge = 0.05 * 24.9e6;
  ExpectRelative(confined(edge).concrete.fck, 1.25 * 24.9e6, 1e-12, "fck at 0.05 fck");
  ExpectRelative(confined(edge * (1 + 1e-9)).concrete.fck, 1.25 * 24.9e6, 1e-6, "fck just above");
  // No confining pressure: nothing changes.
  const SluMaterialBlock none = confined(0.0);
  // Compares whole blocks byte by byte, so a change to a reserved word would show as well as one
  // to a strength.
  EXPECT_EQ(std::memcmp(&none, &unconfined, sizeof none), 0);
}

// ---- class lists -----------------------------------------------------------------------

TEST_F(MaterialClassTest, ClassListOfTheOpenConcretePage) {
  // Index 0 means no class chosen, which is why the page must open with none of its radios ticked.
  ConcreteClassWord() = 0;
  dialog.Expect(kListConcreteClasses, 0, kShowSingleDialog, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.fieldCount, 17);
        // Seventeen radios of four bytes each make the 68. The labels run on without a gap, so
        // class n has string 17312 + n, and the click on radio 5 answers to 17317, C25/30.
        EXPECT_EQ(m.rowSize, 68);
        EXPECT_EQ(m.headerCount, 0);
        EXPECT_EQ(m.labelIds[0], 17313);
        EXPECT_EQ(m.labelIds[16], 17329);
        EXPECT_EQ(m.helpIds[4], 0);
        EXPECT_EQ(m.styles[0], kStyleRadioFirst);
        EXPECT_EQ(m.styles[16], kStyleRadioNext);
        for (int32_t f = 1; f <= 17; ++f) EXPECT_EQ(IntCell(m, 1, f), 0) << f;
      })
      .Click(5)
      .Press(kDlgOk);
  InputClassRes(kKindConcrete);
  EXPECT_EQ(ConcreteClassWord(), 5);
  EXPECT_EQ(Message(17317), "C25/30");
}

TEST_F(MaterialClassTest, CancelKeepsAValidClassOnly) {
  // Bars: a valid index is kept; OK with the radio cleared gives 0.
  BarClassWord() = 2;
  // The click on radio 1 is there to be thrown away: Cancel has to leave the word at 2 and not
  // take the ticked row.
  dialog.Expect(kListBarClasses, 0, kShowSingleDialog, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.labelIds[0], 17332);  // B450A
        EXPECT_EQ(m.helpIds[1], 17412);
        EXPECT_EQ(IntCell(m, 1, 2), 1);
      })
      .Click(1)
      .Press(kDlgCancel);
  InputClassRes(kKindBarSteel);
  EXPECT_EQ(BarClassWord(), 2);

  // Structural steel, an index out of range (from a document): Cancel gives 0.
  DocSettings().classIndex[kClassSteel] = 9;
  // Nine lies beyond the four classes, so no radio can show it. Cancel must not hand the bad index
  // back, since InitMatAcc stops on an index outside its table.
  dialog.Expect(kListSteelClasses, 0, kShowSingleDialog, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.helpIds[3], 17411);
        for (int32_t f = 1; f <= 4; ++f) EXPECT_EQ(IntCell(m, 1, f), 0) << f;
      })
      .Press(kDlgCancel);
  InputClassRes(kKindStructuralSteel);
  EXPECT_EQ(DocSettings().classIndex[kClassSteel], 0);

  // Prestressing steel: OK with no radio set gives 0.
  DocSettings().classIndex[kClassTendons] = 0;
  dialog.Expect(kListTendonClasses, 0, kShowSingleDialog, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(m.helpIds[0], 17414); })
      .Press(kDlgOk);
  InputClassRes(kKindPrestressingSteel);
  EXPECT_EQ(DocSettings().classIndex[kClassTendons], 0);

  // Neither an unknown mask id nor a button other than the list's own OK and Cancel is ignored:
  // both end in a fatal error that names the function.
  MaskRecord m{};
  EXPECT_EQ(FatalIdentifier([&] { InputClassRes_Mask(m, 200101); }), "InputClassRes_Mask");
  shell.maskHandler = [](MaskPointer, int32_t, bool) { return kDlgNext; };
  EXPECT_EQ(FatalIdentifier([] { InputClassRes(kKindConcrete); }), "InputClassRes");
}

// ---- homogenisation coefficients (page 10026) ----------------------------------------------

TEST_F(MaterialClassTest, CoefficientPageOfASteelSection) {
  // With steel as the one group present, steel is the reference: its cell is fixed at 1 and the
  // five absent groups are disabled.
  Present({kGroupSteel});
  dialog.Expect(kPageHomogenisation, 0, kShowSingleDialog, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerIds[0], kStrCoefficients);
        EXPECT_EQ(m.rowSize, 48);
        EXPECT_EQ(m.labelIds[3], 12239);
        EXPECT_EQ(m.labelIds[5], 12238);
        EXPECT_EQ(m.units[0], -1300);
        EXPECT_EQ(m.styles[0], kStyleReadOnlyZero);
        EXPECT_EQ(RealCell(m, 1, 1), 1.0);  // stored once before the page shows
        for (int32_t f = 2; f <= 6; ++f) EXPECT_EQ(m.styles[f - 1], kStyleDisabledFirst) << f;
      })
      .Press(kDlgOk);
  // Starts at -1 so that the test notices if InputMatCOM leaves it unwritten. OK gives 1 here even
  // though no cell was edited.
  int32_t changed = -1;
  InputMatCOM(changed);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(StoredCoefficients().m[0], 1.0);
}

TEST_F(MaterialClassTest, CoefficientPageCancelAndReference) {
  Present({kGroupConcrete, kGroupBars});
  // The reference is now concrete, m[1], stored with a wrong 0.5 on purpose, and the bars are
  // m[3]. The page must already show 1 for the concrete, while the 15 of the bars stays open to
  // editing.
  PutCoefficients({{0, 0.5, 0, 15, 0, 0}});
  dialog.Expect(kPageHomogenisation, 0, kShowSingleDialog, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.styles[0], kStyleDisabledFirst);
        EXPECT_EQ(m.styles[1], kStyleReadOnlyZero);
        EXPECT_EQ(m.styles[3], kStylePositive);
        EXPECT_EQ(RealCell(m, 1, 2), 1.0);
      })
      .Set(1, 4, 7.0)
      .Press(kDlgCancel);
  int32_t changed = -1;
  InputMatCOM(changed);
  EXPECT_EQ(changed, 0);
  // Cancel drops the typed 7 but not the correction of the reference, which was stored before the
  // page opened.
  HomogenisationCoefficients c = StoredCoefficients();
  EXPECT_EQ(c.m[1], 1.0);  // the reference group is 1 after every store
  EXPECT_EQ(c.m[3], 15.0);

  dialog.Expect(kPageHomogenisation, 0, kShowSingleDialog, Dialog::kForm).Set(1, 4, 7.0).Press(kDlgOk);
  InputMatCOM(changed);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(StoredCoefficients().m[3], 7.0);
}

// Starts before the test has stored any coefficients, which gives 14071 alone. Later cases break
// one rule each; message numbers count groups from 1, so m[3] is reported as material 4.
TEST_F(MaterialClassTest, CoefficientCheck) {
  Present({kGroupConcrete, kGroupBars});
  EXPECT_EQ(Check(&InputMatCOM_Check), std::vector<std::string>{Message(14071)});
  PutCoefficients({{0, 0.9, 0, 15, 0, 0}});
  EXPECT_EQ(Check(&InputMatCOM_Check), std::vector<std::string>{Message(14074)});
  PutCoefficients({{0, 1, 0, 0, 0, 0}});
  EXPECT_EQ(Check(&InputMatCOM_Check),
            std::vector<std::string>{Ansi("Materiale 4: coefficiente di omogeneizzazione negativo o nullo")});
  // Without the concrete section the steel is the reference; an absent group's m is not looked at.
  Present({kGroupSteel});
  PutCoefficients({{1, 0, 0, 0, 0, 0}});
  EXPECT_TRUE(Check(&InputMatCOM_Check).empty());
  PutCoefficients({{1.5, 0, 0, 0, 0, 0}});
  EXPECT_EQ(Check(&InputMatCOM_Check), std::vector<std::string>{Message(14073)});
}

// ---- law words ------------------------------------------------------------------------------

TEST_F(MaterialClassTest, LawWordCheck) {
  EXPECT_TRUE(Check(&InputCurMat_Check).empty());  // a new document's laws
  // 104 is one past the last concrete law, 103. It stays set below, where 403 and 500 lie just
  // outside the bar and tendon laws, so all four messages come, in the order steel, concrete,
  // bars, tendons.
  DocSettings().words[kWordConcreteLaw] = 104;
  EXPECT_EQ(Check(&InputCurMat_Check), std::vector<std::string>{Message(17462)});
  DocSettings().words[kWordSteelLaw] = 0;
  DocSettings().words[kWordBarLaw] = 403;
  DocSettings().words[kWordTendonLaw] = 500;
  EXPECT_EQ(Check(&InputCurMat_Check),
            (std::vector<std::string>{Message(17461), Message(17462), Message(17463), Message(17464)}));
}

// The ten radios stand in one row without a break between materials: two for steel (201, 202),
// three for concrete (101 to 103), two for bars (401, 402) and three for tendons (501 to 503).
TEST_F(MaterialClassTest, LawPageTicksAndTakesTheLaws) {
  MaskRecord m{};
  m.maskId = kPageLaws;
  m.rowCount = 1;
  for (int32_t i = 0; i < 10; ++i) AddMaskField(m, {0, 0, 0, kStorageLogical4, 4, 0, kStyleRadioNext});
  MaskRowsGuard rows(m);
  // Mode 1 fills the cells from the law words; mode 2, further down, takes the words back from the
  // cells.
  InputCurMat_Memory(m, 1);
  const int32_t ticked[10] = {1, 0, 1, 0, 0, 1, 0, 0, 1, 0};  // 201, 101, 401, 502
  for (int32_t f = 1; f <= 10; ++f) EXPECT_EQ(IntCell(m, 1, f), ticked[f - 1]) << f;
  // Two radios of the concrete ticked: the last one wins; no tendon radio keeps the word.
  for (int32_t f = 1; f <= 10; ++f) WriteBytes(MaskCell(m, 1, f), int32_t{0});
  // Radios 3 and 5 are both concrete, 101 and 103, and the later one is taken. None of 8 to 10 is
  // ticked, so the tendon word stays at 502.
  for (int32_t f : {2, 3, 5, 7}) WriteBytes(MaskCell(m, 1, f), int32_t{1});
  InputCurMat_Memory(m, 2);
  const int32_t* w = DocSettings().words;
  EXPECT_EQ(w[kWordSteelLaw], 202);
  EXPECT_EQ(w[kWordConcreteLaw], 103);
  EXPECT_EQ(w[kWordBarLaw], 402);
  EXPECT_EQ(w[kWordTendonLaw], 502);
  // Through InputControl: the page takes the rows and checks the laws.
  int32_t keepOpen = -1;
  // The cells still hold the ticks set above, which give valid laws, so the page may close and
  // keepOpen goes from -1 to 0.
  InputControl(m, keepOpen);
  EXPECT_EQ(keepOpen, 0);
}

}  // namespace
}  // namespace ek::test
