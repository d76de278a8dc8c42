/*
 * Runs the materials wizard from its first page to its last and checks what passes between the
 * pages and what remains in the document. The present groups decide which pages open, and the
 * script queues them in the order the wizard must follow. The modulus fixed on the concrete page
 * serves the pages after it, and the confining pressure found on one page feeds the next. Finish
 * leaves the entered records in the packets and sets the confirmed flag, while Cancel puts the
 * earlier records back. The last test checks the states that must end in a fatal error.
 */
#include "input/materials_wizard.h"
#include "resources/string_ids.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/confined_masks.h"
#include "input/mask_callbacks.h"
#include "input/material_state.h"
#include "tests/input/material_fixture.h"

namespace ek::test {
namespace {

// Shown when the wizard has pages on both sides of this one. The other value is for a run with a
// single page.
constexpr int32_t kShowMiddlePage = 14;
constexpr int32_t kShowOnlyPage = 18;

// MTA row: name, description, AUTO SET, strength, E, m, sigma-, sigma+.
enum : int32_t { kMtaAutoSet = 3, kMtaStrength = 4, kMtaE = 5, kMtaM = 6, kMtaCompression = 7, kMtaTension = 8 };

class MaterialsWizardTest : public MaterialTest {
 protected:
  // Returns the text colour of a cell in row 1. It also checks that the background is white, so
  // each colour test covers both.
  static uint32_t TextColour(MaskRecord& m, int32_t field) {
    uint32_t text = 0, background = 0;
    InputCellColor(m, 1, field, text, background);
    EXPECT_EQ(background, kColourWhite);
    return text;
  }
};

TEST_F(MaterialsWizardTest, AllowableStressesConcreteThenSteel) {
  DocSettings().calcMethod = kMethodMta;
  // The steel is named first, yet the concrete page opens first: the wizard's own order counts,
  // and it makes the concrete the reference.
  Present({kGroupSteel, kGroupConcrete});
  // Cleared beforehand, so the 1 found after the run must come from Finish.
  MaterialsConfirmed() = 0;
  dialog.Expect(kPageConcrete, kPageConcrete, kShowFirstPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerCount, 1);
        EXPECT_EQ(m.headerIds[0], kBlankLine);
        EXPECT_EQ(m.rowSize, 214);
        EXPECT_EQ(m.fieldCount, 8);
        EXPECT_EQ(m.labelIds[3], kStrRck);
        EXPECT_EQ(m.styles[kMtaM - 1], kStyleReadOnlyZero);  // the reference material
      })
      .Set(1, kMtaStrength, 25e6)
      .Click(kMtaAutoSet, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        // In N/mm², 6 + (25 - 15) / 4 = 8.5, with the minus sign of compression.
        EXPECT_DOUBLE_EQ(RealCell(m, 1, kMtaCompression), -8.5e6);
        EXPECT_EQ(RealCell(m, 1, kMtaTension), 0.0);
        // 5700 x sqrt(25) = 28500 N/mm². Because m is 1 here, this is also the reference modulus
        // checked below.
        EXPECT_NEAR(RealCell(m, 1, kMtaE), 28500e6, 1e-6 * 28500e6);
        EXPECT_EQ(RealCell(m, 1, kMtaM), 1.0);
        EXPECT_EQ(m.styles[kMtaM - 1], kStyleReadOnlyZero);
        EXPECT_EQ(m.styles[kMtaCompression - 1], kStyleReadOnlyZero);
        EXPECT_EQ(m.styles[kMtaTension - 1], kStyleDisabledFirst);  // the concrete takes no tension
        EXPECT_NEAR(WizardReferenceModulus(), 2.85e10, 1e-6 * 2.85e10);
      })
      .Press(kDlgNext);
  // On this page E and m are tied through the reference modulus of 2.85e10, and editing one
  // rewrites the other. Typing E = 2.1e11 gives m = 2.1e11 / 2.85e10 = 7.36842, and typing m = 15
  // then gives E = 15 x 2.85e10 = 4.275e11.
  dialog.Expect(kPageStructuralSteel, kPageStructuralSteel, kShowLastPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.styles[kMtaM - 1], kStylePositive);
        EXPECT_EQ(TextColour(m, kMtaE), kColourOrange);
        EXPECT_EQ(TextColour(m, kMtaM), kColourOrange);
        EXPECT_EQ(TextColour(m, kMtaStrength), kColourBlack);
      })
      .Set(1, kMtaStrength, 235e6)
      .Set(1, kMtaCompression, -1.6e8)
      .Set(1, kMtaTension, 1.6e8)
      .Set(1, kMtaE, 2.1e11)
      .Inspect([](MaskRecord& m) { EXPECT_NEAR(RealCell(m, 1, kMtaM), 7.36842, 1e-5); })
      .Set(1, kMtaM, 15.0)
      .Inspect([](MaskRecord& m) { EXPECT_NEAR(RealCell(m, 1, kMtaE), 4.275e11, 1e-6 * 4.275e11); })
      .Press(kDlgFinish);
  EXPECT_EQ(RunWizard(), 1);
  EXPECT_EQ(MaterialsConfirmed(), 1);

  PacketDescriptor d;
  const MaterialRecord concrete = StoredMaterial(5202, &d);
  // The packet holds one material record, and its size does not depend on the calculation method.
  EXPECT_EQ(d.size, 532);
  EXPECT_EQ(d.items, 1);
  EXPECT_EQ(d.state, 0);
  EXPECT_EQ(double(concrete.mta.strength), 25e6);
  EXPECT_DOUBLE_EQ(concrete.mta.allowCompression, -8.5e6);
  EXPECT_EQ(double(concrete.mta.m), 1.0);
  const MaterialRecord steel = StoredMaterial(5201);
  // The last edit wins: m = 15 was typed after E, so the stored modulus is 4.275e11 and no longer
  // the typed 2.1e11.
  EXPECT_NEAR(steel.mta.e, 4.275e11, 1e-6 * 4.275e11);
  EXPECT_NEAR(steel.mta.m, 15.0, 1e-9);
  EXPECT_EQ(double(steel.mta.allowTension), 1.6e8);
}

TEST_F(MaterialsWizardTest, UltimateLimitStateConcreteFromTheClassList) {
  Present({kGroupConcrete});
  dialog.Expect(kPageConcrete, kPageConcrete, kShowOnlyPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerCount, 0);
        EXPECT_EQ(m.rowSize, 254);
        EXPECT_EQ(m.fieldCount, 16);
        EXPECT_EQ(m.labelIds[2], 17097);
        EXPECT_EQ(m.bytes[12], 0);  // the law caption
        EXPECT_EQ(IntCell(m, 1, 14), 1);  // parabola-rectangle, the law of a new document
        EXPECT_EQ(m.styles[4], kStylePositive);
      })
      .Click(3, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        EXPECT_NEAR(RealCell(m, 1, 5), 30e6, 1e-3);
        // The cylinder strength is 0.83 of the cube strength: 0.83 x 30 = 24.9.
        EXPECT_NEAR(RealCell(m, 1, 6), 24.9e6, 1e-3);
        // This fits 22000 x ((fck + 8) / 10)^0.3 in N/mm²: 3.29^0.3 is about 1.4294, which gives
        // 31447.
        EXPECT_NEAR(RealCell(m, 1, 7), 31447e6, 1e-4 * 31447e6);
        EXPECT_NEAR(RealCell(m, 1, 9), -0.2, 1e-12);     // per cent
        EXPECT_NEAR(RealCell(m, 1, 10), -0.35, 1e-12);
        // Field 3 works as a button and reads 0 again after the list has closed. The AUTO SET tick
        // in field 4 is what stays, and it locks the values filled in.
        EXPECT_EQ(IntCell(m, 1, 3), 0);
        EXPECT_EQ(IntCell(m, 1, 4), 2);
        for (int32_t f = 5; f <= 10; ++f) EXPECT_EQ(m.styles[f - 1], kStyleReadOnlyZero) << f;
        // ec3 and ecu3 belong to the triangle-rectangle law.
        EXPECT_EQ(m.styles[10], kStyleDisabledFirst);
        EXPECT_EQ(m.styles[11], kStyleDisabledFirst);
      })
      .Press(kDlgFinish);
  // Queued after the page because the click on field 3 opens it while the page is still waiting
  // for Finish.
  dialog.Expect(kListConcreteClasses, 0, kShowSingleDialog, Dialog::kForm).Click(5).Press(kDlgOk);
  EXPECT_EQ(RunWizard(), 1);
  EXPECT_EQ(DocSettings().classIndex[kClassConcrete], 5);
  const MaterialRecord r = StoredMaterial(5202);
  EXPECT_NEAR(r.slu.concrete.rck, 30e6, 1e-3);
  // The page shows -0.35 per cent, and the packet holds the ratio -0.0035.
  EXPECT_NEAR(r.slu.concrete.ecu2, -0.0035, 1e-15);
}

TEST_F(MaterialsWizardTest, CancelOnTheThirdPagePutsThePacketsBack) {
  Present({kGroupSteel, kGroupConcrete, kGroupBars});
  PutMaterial(5201, StructuralSteel(275));
  PutMaterial(5202, Concrete(4));
  // These copies are taken before the run, since the wizard changes the packets while the user
  // moves between pages.
  const MaterialRecord steel = StoredMaterial(5201);
  const MaterialRecord concrete = StoredMaterial(5202);
  dialog.Expect(kPageConcrete, kPageConcrete, kShowFirstPage, Dialog::kForm).Set(1, 2, u"calcestruzzo").Press(kDlgNext);
  dialog.Expect(kPageStructuralSteel, kPageStructuralSteel, kShowMiddlePage, Dialog::kForm)
      .Set(1, 2, u"acciaio")
      .Press(kDlgBack);
  // Going back must show the description typed earlier, so a page is kept when it is left with
  // Next and also when it is left with Back.
  dialog.Expect(kPageConcrete, kPageConcrete, kShowFirstPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(TextCell(m, 1, 2), u"calcestruzzo"); })
      .Press(kDlgNext);
  dialog.Expect(kPageStructuralSteel, kPageStructuralSteel, kShowMiddlePage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(TextCell(m, 1, 2), u"acciaio"); })
      .Press(kDlgNext);
  // The cancel comes from the third page, after two pages have already been accepted, so the
  // restore has to reach beyond the current page.
  dialog.Expect(kPageBars, kPageBars, kShowLastPage, Dialog::kForm).Set(1, 5, 450e6).Press(kDlgCancel);
  MaterialsConfirmed() = 0;
  EXPECT_EQ(RunWizard(), 0);
  EXPECT_EQ(MaterialsConfirmed(), 0);

  const MaterialRecord steelAfter = StoredMaterial(5201);
  const MaterialRecord concreteAfter = StoredMaterial(5202);
  // The whole record is compared byte by byte, so a description left over from the cancelled run
  // would also be noticed.
  EXPECT_EQ(std::memcmp(&steel, &steelAfter, sizeof steel), 0);
  EXPECT_EQ(std::memcmp(&concrete, &concreteAfter, sizeof concrete), 0);
  PacketDescriptor d;
  // The test put no bars packet before the run. After the cancel one of normal size exists, but it
  // holds zeros and not the typed 450e6.
  const MaterialRecord bars = StoredMaterial(5204, &d);
  EXPECT_EQ(d.size, 532);
  EXPECT_EQ(d.items, 1);
  const MaterialRecord zero{};
  EXPECT_EQ(std::memcmp(&bars, &zero, sizeof bars), 0);
}

TEST_F(MaterialsWizardTest, NothingToEnter) {
  Present({});
  EXPECT_EQ(RunWizard(), 0);
  EXPECT_TRUE(dialog.opened.empty());

  // Confined concrete under allowable stresses: the preconditions list, no page.
  DocSettings().calcMethod = kMethodMta;
  DocSettings().confinedMode = 1;
  Present({kGroupConcrete, kGroupBars});
  PutRectangle(0.3, 0.5);
  EXPECT_EQ(RunWizard(), 0);
  EXPECT_TRUE(dialog.opened.empty());
  // The wizard reports what is missing as text in a single output stream and opens no dialog.
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_NE(shell.streams[0].text.find(Message(14131)), std::string::npos);
  // The refusal comes before packets are prepared: not even an empty concrete packet may appear.
  EXPECT_EQ(BoxFindPacket(DocumentBox(), 5202), 0);
}

TEST_F(MaterialsWizardTest, ConfinedCoreFollowsTheConcreteSection) {
  DocSettings().confinedMode = 1;
  DocSettings().fckFactor = 0.83;
  Present({kGroupConcrete, kGroupBars});
  PutRectangle(0.5, 0.6);
  // The four corner bars lie 0.05 inside the edges of the 0.5 x 0.6 rectangle, so their spacings
  // of 0.4 and 0.5 match the sides of the core given below.
  PutBars({{0.2, 0.25, 3e-4}, {-0.2, 0.25, 3e-4}, {-0.2, -0.25, 3e-4}, {0.2, -0.25, 3e-4}});
  MaterialRecord concrete = Concrete(5);
  const char16_t name[] = u"C25/30 pilastro";
  std::memcpy(concrete.head.name, name, sizeof name);
  PutMaterial(5202, concrete);
  PutMaterial(5204, BarSteel(450));
  ConfinedConcreteData core{};
  core.bx = 0.4;
  core.by = 0.5;
  // The area equals two legs of a 10 mm bar: 2 x 7.854e-5 = 1.5708e-4 m².
  core.astX = core.astY = 1.5708e-4;
  core.s = 0.1;
  BoxPacketPut(&core, 96, 1, 2011, 0);

  dialog.Expect(kPageConcrete, kPageConcrete, kShowFirstPage, Dialog::kForm).Press(kDlgNext);
  dialog.Expect(kPageBars, kPageBars, kShowMiddlePage, Dialog::kForm).Press(kDlgNext);
  // This page is expected with page number 0, unlike the material pages, which pass their own mask
  // id. It must come before the confined concrete page, because that page uses the pressure
  // computed here.
  dialog.Expect(kPageConfinedQuantities, 0, kShowMiddlePage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(m.rowSize, 88); })
      .Click(1, Answer::kRebuilt)
      .Press(kDlgNext);
  dialog.Expect(kPageConfinedConcrete, kPageConfinedConcrete, kShowLastPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(m.styles[2], kStyleThreeState); })
      .Click(4, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        // The concrete of the section under the confining pressure S2 = 0.394159 N/mm² of the
        // page before: fck,c = 24.9 + 5 S2, r = fck,c / 24.9.
        EXPECT_EQ(TextCell(m, 1, 1), u"C25/30 pilastro");
        EXPECT_NEAR(RealCell(m, 1, 5), 32.37445e6, 1e-5 * 32.37445e6);  // Rck = fck,c / 0.83
        EXPECT_NEAR(RealCell(m, 1, 6), 26.87079e6, 1e-5 * 26.87079e6);
        // With r = 26.8708 / 24.9 = 1.07915 the product is 0.0023291. The expected value is that
        // number rounded to 0.00233, and the tight tolerance fails if the rounding is dropped.
        EXPECT_NEAR(RealCell(m, 1, 9), -0.233, 1e-12);   // ec2 0.002 r², per cent
        EXPECT_NEAR(RealCell(m, 1, 10), -0.667, 1e-12);  // ecu2 0.0035 + 0.2 S2 / 24.9
        EXPECT_EQ(IntCell(m, 1, 4), 2);
        EXPECT_EQ(m.styles[4], kStyleReadOnlyZero);
      })
      .Press(kDlgFinish);
  EXPECT_EQ(RunWizard(), 1);
  // The value fits the usual confinement formula. The two pressures are 1.5708e-4 x 450 / (0.5 x
  // 0.1) = 1.4137 and 1.7671 N/mm², with a geometric mean of 1.5806. The efficiency is (1 - 0.82 /
  // 1.2) x 0.875 x 0.9 = 0.24938, and the product is 0.39416 N/mm².
  EXPECT_NEAR(StoredConfined().sigma2, 0.3941589e6, 1e-5 * 0.3941589e6);
  const MaterialRecord confined = StoredMaterial(5207);
  EXPECT_NEAR(confined.slu.concrete.fck, 26.87079e6, 1e-5 * 26.87079e6);
  // 0.00175 r² = 0.002038, rounded like the other strains and stored as a negative ratio.
  EXPECT_EQ(double(confined.slu.concrete.ec3), -0.00204);
  EXPECT_EQ(std::u16string(confined.head.name), u"C25/30 pilastro");
}

TEST_F(MaterialsWizardTest, FatalStates) {
  MaskRecord m{};
  // A mask id that belongs to no material page must stop the builder. The memory handler, tested
  // next, reports under a different identifier.
  EXPECT_EQ(FatalIdentifier([&] { InputMAT_Mask(m, 10038); }), "InputMAT_Mask");
  m.maskId = 10030;
  EXPECT_EQ(FatalIdentifier([&] { InputMAT_Memory(m, 1); }), "InputMAT_Mem1");
  WizardSave save{};
  // The list ends with 0. The load conditions packet 4002 in the middle is not a material packet,
  // so the save and restore routine must refuse it.
  const int32_t packets[] = {5201, 4002, 0};
  EXPECT_EQ(FatalIdentifier([&] { InputMAT_DataSR(packets, save, 1); }), "InputMAT_DataSR");
  Present({kGroupConcrete});
  // The pages are left with Next, Back, Finish or Cancel. An OK answer is none of these and must
  // be fatal, not taken as consent.
  shell.maskHandler = [](MaskPointer, int32_t, bool) { return kDlgOk; };
  EXPECT_EQ(FatalIdentifier([&] { RunWizard(); }), "InputMAT");
  // Back from the first page leaves the list.
  shell.maskHandler = [](MaskPointer, int32_t, bool) { return kDlgBack; };
  EXPECT_EQ(FatalIdentifier([&] { RunWizard(); }), "*");
}

}  // namespace
}  // namespace ek::test
