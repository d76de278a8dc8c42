/*
 * Checks the pages on which materials are entered, partly by scripting the dialogs the wizard
 * opens and partly by calling a page's mask builder on a bare record. A scripted page is queued
 * with Expect, and its Set, Click and Inspect steps belong to the moment RunWizard opens it, so
 * the script has to be complete before that call. The calculation method, the stress-strain laws
 * and the class indices are shared through the document settings, so the tests set them first.
 * Afterwards they read back the settings and the stored packets.
 */
#include "input/material_pages.h"
#include "resources/string_ids.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/mask_callbacks.h"
#include "input/material_state.h"
#include "input/materials_wizard.h"
#include "tests/input/material_fixture.h"

namespace ek::test {
namespace {

constexpr int32_t kShowOnlyPage = 18;

// Rows and fields are counted from 1 in the cell calls, while styles and labelIds are indexed from
// 0, so styles[7] belongs to field 8.
class MaterialPageTest : public MaterialTest {
 protected:
  // The record the builder gives for a page, outside the wizard.
  static MaskRecord Built(void (*builder)(MaskRecord&, int32_t), int32_t page) {
    // The record starts zeroed, so the non-zero values a test finds in it come from the builder.
    MaskRecord m{};
    builder(m, page);
    return m;
  }
};

TEST_F(MaterialPageTest, AllowableStressConcreteAutoSet) {
  DocSettings().calcMethod = kMethodMta;
  // With this switch on, the tension field starts out editable, which makes it visible further
  // down that AUTO SET locks it.
  DocSettings().concreteTension = 1;
  Present({kGroupConcrete});
  dialog.Expect(kPageConcrete, kPageConcrete, kShowOnlyPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(m.styles[7], kStylePositive); })  // the concrete takes tension
      .Set(1, 4, 30e6)
      .Click(3, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        // The strength enters the root in N/mm² and the result goes back to N/m²: 5700 x sqrt(30)
        // is about 31220 N/mm², or 3.122e10.
        const double e = 5700e6 * std::sqrt(30.0);
        // The value fits 6 + (R - 15) / 4 in N/mm²: 6 + 15 / 4 = 9.75, negative because
        // compression is negative.
        EXPECT_DOUBLE_EQ(RealCell(m, 1, 7), -9.75e6);
        EXPECT_EQ(RealCell(m, 1, 8), 0.0);
        EXPECT_NEAR(RealCell(m, 1, 5), e, 1e-9 * e);
        EXPECT_EQ(RealCell(m, 1, 6), 1.0);
        // The concrete is the reference material here, so its m is 1 and its own E becomes the
        // modulus that later pages divide by.
        EXPECT_NEAR(WizardReferenceModulus(), e, 1e-9 * e);
        EXPECT_EQ(m.styles[6], kStyleReadOnlyZero);
        EXPECT_EQ(m.styles[7], kStyleReadOnlyZero);
      })
      .Press(kDlgFinish);
  EXPECT_EQ(RunWizard(), 1);
  EXPECT_EQ(AutoSetState(), 1);  // applied again at every transfer while ticked
}

TEST_F(MaterialPageTest, AllowableStressBarsAutoSetIgnoresTheTypedStrength) {
  DocSettings().calcMethod = kMethodMta;
  DocSettings().words[kWordHomogenisation] = 1;  // keep m, E follows
  Present({kGroupConcrete, kGroupBars});
  MaterialRecord concrete{};
  // The 3e10 is the E of the reference material. The bars page below multiplies it by m.
  concrete.mta = {20e6, 3e10, 1, -7e6, 0, {}};
  PutMaterial(5202, concrete);
  dialog.Expect(kPageConcrete, kPageConcrete, kShowFirstPage, Dialog::kForm).Press(kDlgNext);
  dialog.Expect(kPageBars, kPageBars, kShowLastPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.labelIds[3], kStrFsyk);
        EXPECT_EQ(m.styles[5], kStylePositive);  // bars are never the reference
      })
      .Set(1, 4, 300e6)
      .Click(3, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        // The typed 300e6 is overwritten: for bars AUTO SET brings its own strength and limits
        // instead of deriving them from the field.
        EXPECT_EQ(RealCell(m, 1, 4), 450e6);
        EXPECT_EQ(RealCell(m, 1, 7), -255e6);
        EXPECT_EQ(RealCell(m, 1, 8), 255e6);
        EXPECT_EQ(RealCell(m, 1, 6), 15.0);
        EXPECT_DOUBLE_EQ(RealCell(m, 1, 5), 15.0 * 3e10);  // E = m x Eref
      })
      .Press(kDlgFinish);
  EXPECT_EQ(RunWizard(), 1);
}

TEST_F(MaterialPageTest, AllowableStressBuilderRules) {
  DocSettings().calcMethod = kMethodMta;
  // Page number 1 marks the reference material, whose m is locked. The bars are the exception and
  // keep m editable even here.
  MaterialPageNumber() = 1;
  EXPECT_EQ(Built(&MatCls_Mask, kPageConcrete).styles[7], kStyleDisabledFirst);
  EXPECT_EQ(Built(&MatAcc_Mask, kPageStructuralSteel).styles[5], kStyleReadOnlyZero);
  EXPECT_EQ(Built(&MatArm_Mask, kPageBars).styles[5], kStylePositive);
  const MaskRecord tendons = Built(&MatCav_Mask, kPageTendons);
  EXPECT_EQ(tendons.labelIds[3], kStrFptk);
  EXPECT_EQ(tendons.rowSize, 214);
  // On page 2 the second casting is no longer the reference, so its E becomes editable. Its
  // tension field follows its own settings word and not concreteTension.
  MaterialPageNumber() = 2;
  DocSettings().words[kWordSecondCastingTension] = 0;
  const MaskRecord second = Built(&MatCls_Mask, kPageSecondCasting);
  EXPECT_EQ(second.styles[5], kStylePositive);
  EXPECT_EQ(second.styles[7], kStyleDisabledFirst);
  DocSettings().words[kWordSecondCastingTension] = 1;
  EXPECT_EQ(Built(&MatCls_Mask, kPageSecondCasting).styles[7], kStylePositive);
  // Under SLU the E and m fields are black.
  DocSettings().calcMethod = kMethodSlu;
  MaskRecord steel = Built(&MatAcc_Mask, kPageStructuralSteel);
  uint32_t text = 0, background = 0;
  // The colour depends on the method: in the wizard test under allowable stresses the same steel
  // field 5 comes out orange.
  InputCellColor(steel, 1, 5, text, background);
  EXPECT_EQ(text, kColourBlack);
}

TEST_F(MaterialPageTest, RebuildInPlaceKeepsTheRows) {
  MaskRecord m = Built(&MatCav_Mask, kPageTendons);
  EXPECT_EQ(m.rowSize, 270);
  EXPECT_EQ(m.fieldCount, 18);
  MaskRowsGuard rows(m);
  const MemBlock block = m.rows;
  // Page 0 asks for a rebuild of the mask already in the record. The mask id, the page and the
  // rows block must survive, otherwise what the user typed would be lost at each rebuild.
  MatCav_Mask(m, 0);
  EXPECT_EQ(m.rows, block);
  EXPECT_EQ(m.maskId, kPageTendons);
  EXPECT_EQ(m.page, kPageTendons);
  EXPECT_EQ(m.rowSize, 270);
  EXPECT_EQ(m.labelIds[10], kStrFp0k);   // fp(0)k after E, cs, eud, euk
  // The bilinear law of a new document leaves the four fp values out.
  for (int32_t f = 11; f <= 14; ++f) EXPECT_EQ(m.styles[f - 1], kStyleDisabledFirst) << f;
  EXPECT_EQ(m.styles[8], kStylePositive);
  // The record still holds the tendons mask, so the concrete handler has to stop with its own name
  // as the identifier.
  EXPECT_EQ(FatalIdentifier([&] { MatCls_Memory(m, 1); }), "MatCls_Memory");
}

TEST_F(MaterialPageTest, UltimateLimitStateSteelAutoSetAndLaw) {
  Present({kGroupSteel});
  dialog.Expect(kPageStructuralSteel, kPageStructuralSteel, kShowOnlyPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.rowSize, 234);
        EXPECT_EQ(m.fieldCount, 13);
        EXPECT_EQ(IntCell(m, 1, 12), 1);
        EXPECT_EQ(m.styles[8], kStyleDisabledFirst);  // eud, euk unused by law 201
      })
      .Set(1, 5, 355e6)
      .Click(4, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        // The ultimate strength is 1.1 times the typed yield strength: 1.1 x 355e6 = 390.5e6.
        EXPECT_NEAR(RealCell(m, 1, 6), 390.5e6, 1e-3);
        EXPECT_EQ(RealCell(m, 1, 7), 2.1e11);
        EXPECT_EQ(RealCell(m, 1, 8), 1.05);
        // The strain limit is 0.9 of the ultimate strain in field 10: 0.9 x 2.0 = 1.8.
        EXPECT_NEAR(RealCell(m, 1, 9), 1.8, 1e-12);  // per cent
        EXPECT_NEAR(RealCell(m, 1, 10), 2.0, 1e-12);
        // A ticked box reads 2 in its cell, not 1.
        EXPECT_EQ(IntCell(m, 1, 4), 2);
        for (int32_t f = 5; f <= 8; ++f) EXPECT_EQ(m.styles[f - 1], kStyleReadOnlyZero) << f;
      })
      .Click(4, Answer::kRebuilt)  // cleared: editable again, the values stay
      .Click(13, Answer::kRebuilt)  // the inclined law uses eud and euk
      .Inspect([](MaskRecord& m) {
        EXPECT_NEAR(RealCell(m, 1, 6), 390.5e6, 1e-3);
        // Unticking frees fields 5 to 8, and the inclined law brings fields 9 and 10 into use, so
        // the whole range is editable.
        for (int32_t f = 5; f <= 10; ++f) EXPECT_EQ(m.styles[f - 1], kStylePositive) << f;
        EXPECT_EQ(IntCell(m, 1, 12), 0);
        EXPECT_EQ(IntCell(m, 1, 13), 1);
      })
      .Press(kDlgFinish);
  EXPECT_EQ(RunWizard(), 1);
  // The law is a setting of the document and not part of the material, so it is checked here and
  // not in the packet.
  EXPECT_EQ(DocSettings().words[kWordSteelLaw], kLawSteelInclined);
  const MaterialRecord r = StoredMaterial(5201);
  // The page shows per cent and the packet holds the plain ratio: 1.8 becomes 0.018.
  EXPECT_NEAR(r.slu.steel.eud, 0.018, 1e-15);
  EXPECT_EQ(double(r.slu.steel.fyk), 355e6);
}

TEST_F(MaterialPageTest, ConcreteClassListLeftWithoutAClass) {
  Present({kGroupConcrete});
  ConcreteClassWord() = 0;
  dialog.Expect(kPageConcrete, kPageConcrete, kShowOnlyPage, Dialog::kForm)
      .Set(1, 5, 32e6)
      .Click(3, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        // Cancelling the class list must leave the typed strength alone, yet the AUTO SET cell
        // still turns to 2 and the field is locked.
        EXPECT_EQ(RealCell(m, 1, 5), 32e6);  // nothing filled
        EXPECT_EQ(IntCell(m, 1, 3), 0);
        EXPECT_EQ(IntCell(m, 1, 4), 2);
        EXPECT_EQ(m.styles[4], kStyleReadOnlyZero);
      })
      .Press(kDlgCancel);
  // The list opens from the click on field 3 while the page is still open. It is therefore queued
  // after the page although it closes first.
  dialog.Expect(kListConcreteClasses, 0, kShowSingleDialog, Dialog::kForm).Press(kDlgCancel);
  EXPECT_EQ(RunWizard(), 0);
  EXPECT_EQ(DocSettings().classIndex[kClassConcrete], 0);
}

TEST_F(MaterialPageTest, BarClassOfTheSecondCasting) {
  Present({kGroupSecondBars});
  // The two indices differ on purpose, so that reading or writing the wrong one shows up in the
  // checks below.
  DocSettings().classIndex[kClassSecondBars] = 1;
  DocSettings().classIndex[kClassBars] = 0;
  dialog.Expect(kPageSecondBars, kPageSecondBars, kShowOnlyPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(m.styles[11], kStyleRadioFirst); })  // no bars of the concrete section
      .Click(3, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(RealCell(m, 1, 5), 450e6);
        EXPECT_NEAR(RealCell(m, 1, 10), 7.5, 1e-12);  // B450C: euk 7.5 %
        EXPECT_EQ(IntCell(m, 1, 4), 2);
      })
      .Press(kDlgFinish);
  // The list must open on index 1, the class of the second casting. Choosing entry 2 then changes
  // that index and leaves the one of the other bars at 0.
  dialog.Expect(kListBarClasses, 0, kShowSingleDialog, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(IntCell(m, 1, 1), 1); })
      .Click(2)
      .Press(kDlgOk);
  EXPECT_EQ(RunWizard(), 1);
  EXPECT_EQ(DocSettings().classIndex[kClassSecondBars], 2);
  EXPECT_EQ(DocSettings().classIndex[kClassBars], 0);
}

TEST_F(MaterialPageTest, SharedLawsAreChosenOnTheFirstPages) {
  Present({kGroupConcrete, kGroupSecondCasting, kGroupBars, kGroupSecondBars});
  const MaskRecord second = Built(&MatCls_Mask, kPageSecondCasting);
  // With both castings present, the law fields of the second one are three-state instead of radio
  // buttons, because the choice is made on the first casting's page.
  for (int32_t f = 14; f <= 16; ++f) EXPECT_EQ(second.styles[f - 1], kStyleThreeState) << f;
  const MaskRecord bars = Built(&MatArm_Mask, kPageSecondBars);
  EXPECT_EQ(bars.styles[11], kStyleThreeState);
  EXPECT_EQ(bars.styles[12], kStyleThreeState);
  const MaskRecord first = Built(&MatCls_Mask, kPageConcrete);
  EXPECT_EQ(first.styles[13], kStyleRadioFirst);
  // Under the triangle-rectangle law ecu2 is unused.
  DocSettings().words[kWordConcreteLaw] = kLawConcreteTriangleRectangle;
  const MaskRecord triangle = Built(&MatCls_Mask, kPageConcrete);
  // Fields 10 and 11 swap roles with the law: here ecu2 is disabled and ec3 takes a negative
  // strain, while under parabola-rectangle ec3 is the disabled one.
  EXPECT_EQ(triangle.styles[9], kStyleDisabledFirst);
  EXPECT_EQ(triangle.styles[10], kStyleNegative);
}

}  // namespace
}  // namespace ek::test
