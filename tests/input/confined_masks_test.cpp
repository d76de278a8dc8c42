/*
 * Tests the confinement of rectangular and circular cores: the automatic coefficients, the
 * recalculation of S2, the order of the findings and the saving of the core data. The fixture puts
 * section, bars and steel into the document. ShowQuantities then passes a core through the working
 * record and the quantities page, and the returned record is compared with values worked out by
 * hand or given to the check. InputGraSCC is tested separately on the stored packet. The AUTO SET
 * flag outlives a page, so a test that shows several pages must mind its state.
 */
#include "input/confined_masks.h"
#include "resources/string_ids.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/data_check_preconditions.h"
#include "input/mask_callbacks.h"
#include "input/material_state.h"
#include "tests/input/material_fixture.h"

namespace ek::test {
namespace {

// The expected values that use this are written with about six digits, so a tighter limit would
// fail on their rounding. Values computed in place are held to 1e-12.
constexpr double kRelative = 1e-5;

// Page 10095 of a rectangle: the boxes, fyk,st, bx, by, Ast,x, Ast,y, s, an, as, S2;
// of a circle: the boxes, fyk,st, Do, Ast,c, tipo, s, an, as, S2.
enum : int32_t { kAutoSet = 1, kRecalculate = 2, kFykSt = 3, kRectAn = 9, kRectAs = 10, kRectS2 = 11 };
// The circle has one field fewer before these, Do and Ast,c standing in for bx, by, Ast,x and
// Ast,y while tipo is added, so as and S2 move up by one.
enum : int32_t { kCircleAs = 9, kCircleS2 = 10 };

class ConfinedMaskTest : public MaterialTest {
 protected:
  // The concrete section of the examples: a rectangle 0.5 x 0.6 with four
  // bars of 450 N/mm² at (±0.2, ±0.25), moved by (dx, dy).
  void RectangleWithBars(double dx = 0.0, double dy = 0.0) {
    Present({kGroupConcrete, kGroupBars});
    PutRectangle(0.5, 0.6);
    PutBars({{0.2 + dx, 0.25 + dy, 3e-4}, {-0.2 + dx, 0.25 + dy, 3e-4}, {-0.2 + dx, -0.25 + dy, 3e-4},
             {0.2 + dx, -0.25 + dy, 3e-4}});
    PutMaterial(5204, BarSteel(450));
  }
  // The steel strength, the coefficients and S2 stay zero, so nonzero values afterwards must come
  // from the page.
  static ConfinedConcreteData RectangleCore() {
    ConfinedConcreteData d{};
    d.bx = 0.4;
    d.by = 0.5;
    d.astX = d.astY = 1.5708e-4;
    d.s = 0.1;
    return d;
  }
  // Page 10095 on the working record as the wizard shows it.
  ConfinedConcreteData ShowQuantities(const ConfinedConcreteData& start) {
    // The page works on this shared record and not on an argument. The caller must have queued the
    // dialog script already, because ShowMask below plays it.
    WorkingConfinedData() = start;
    MaskRecord m{};
    InputSCC_Mask(m, 1);
    MaskRowsGuard rows(m);
    InputSCC_Memory(m, 1);
    ShowMask(m, kShowLastPage);
    // Mode 1 fills the row from the record and mode 2 reads it back. The reading happens whatever
    // button closed the page, which is why the scripts can end with Cancel and still return
    // values.
    InputSCC_Memory(m, 2);
    return WorkingConfinedData();
  }
  // Hides the inherited function of the same name, so the call inside has to name MaterialTest.
  static std::vector<std::string> Findings(const ConfinedConcreteData& d) {
    return MaterialTest::Findings([&](MessageList& list) { InputSCC_Check(list, d); });
  }
  static std::vector<std::string> Messages(std::initializer_list<int32_t> ids) {
    std::vector<std::string> out;
    for (int32_t id : ids) out.push_back(Message(id));
    return out;
  }
};

TEST_F(ConfinedMaskTest, RectangleAutoSet) {
  RectangleWithBars();
  dialog.Expect(kPageConfinedQuantities, 0, kShowLastPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerIds[0], kStrRectangularCore);
        EXPECT_EQ(m.rowSize, 88);
        EXPECT_EQ(m.fieldCount, 11);
        EXPECT_EQ(m.bytes[0], 8);
        EXPECT_EQ(m.styles[kFykSt - 1], kStylePositive);
        EXPECT_EQ(m.styles[4], kStyleReadOnlyZero);  // bx as entered on mask 10094
        EXPECT_EQ(m.helpIds[kRectAn - 1], 13542);
        EXPECT_EQ(m.units[kRectAn - 1], -1200);
        EXPECT_DOUBLE_EQ(RealCell(m, 1, 4), 0.4);
      })
      .Click(kAutoSet, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(RealCell(m, 1, kFykSt), 450e6);
        // AUTO SET locks the four values it supplies; the steel strength comes from the 450 N/mm²
        // of the bars.
        for (int32_t f : {kFykSt, kRectAn, kRectAs, kRectS2}) EXPECT_EQ(m.styles[f - 1], kStyleReadOnlyZero) << f;
      })
      .Press(kDlgCancel);
  const ConfinedConcreteData d = ShowQuantities(RectangleCore());
  // The bar spacings are 0.4 and 0.5, twice each: 1 - 2 * (0.16 + 0.25) / (6 * 0.4 * 0.5) =
  // 0.316667.
  ExpectRelative(d.alphaN, 0.316667, kRelative, "an");
  // With s = 0.1 this is (1 - 0.1 / 0.8) * (1 - 0.1 / 1.0) = 0.875 * 0.9.
  ExpectRelative(d.alphaS, 0.7875, kRelative, "as");
  // The mean of the two directions is geometric: 1.5708e-4 * 450e6 / (0.5 * 0.1) = 1.41372e6 and
  // the same over 0.4 * 0.1 = 1.76715e6, whose product has the root 1.58058e6. S2 is this times an
  // and as.
  ExpectRelative(d.sigma2 / (d.alphaN * d.alphaS), 1.58058e6, kRelative, "sigma2");
  ExpectRelative(d.sigma2, 0.394158e6, kRelative, "S2");
  EXPECT_EQ(AutoSetState(), 1);
  EXPECT_TRUE(Findings(d).empty());
}

TEST_F(ConfinedMaskTest, AlphaNOrdersTheBarsAroundTheirCentroid) {
  // A core away from the section axes keeps its perimeter order (an origin
  // sort would give 0.05).
  for (const double shift : {0.0, 1.0}) {
    SCOPED_TRACE(shift);
    // Three numbers a bar, x and y first. The bars come in diagonal order, so the function must
    // sort them round the perimeter itself; taken as listed, the diagonals would count as
    // spacings.
    const double bars[] = {0.2 + shift,  0.25 + 0.5 * shift,  0, -0.2 + shift, -0.25 + 0.5 * shift, 0,
                           -0.2 + shift, 0.25 + 0.5 * shift,  0, 0.2 + shift,  -0.25 + 0.5 * shift, 0};
    ExpectRelative(ConfinementAlphaN(bars, 4, 0.4, 0.5), 0.316667, kRelative, "an");
  }
  const double tall[] = {0.2, 0.3, 0, -0.2, 0.3, 0, -0.2, -0.3, 0, 0.2, -0.3, 0};
  // Spacings 0.4 and 0.6 twice each give 2 * (0.16 + 0.36) = 1.04, over 6 * 0.4 * 0.6 = 1.44.
  ExpectRelative(ConfinementAlphaN(tall, 4, 0.4, 0.6), 1.0 - 1.04 / 1.44, 1e-12, "an");
  // A single bar has no spacing to a neighbour, and the result is exactly 0.
  EXPECT_EQ(ConfinementAlphaN(tall, 1, 0.4, 0.6), 0.0);

  // Through the page, the moved bars of the section.
  RectangleWithBars(1.0, 0.5);
  dialog.Expect(kPageConfinedQuantities, 0, kShowLastPage, Dialog::kForm).Click(kAutoSet).Press(kDlgCancel);
  ExpectRelative(ShowQuantities(RectangleCore()).alphaN, 0.316667, kRelative, "an");
}

TEST_F(ConfinedMaskTest, CircleAutoSet) {
  Present({kGroupConcrete, kGroupBars});
  PutCircle(0.5);
  PutBars({{0.2, 0, 3e-4}, {-0.2, 0, 3e-4}, {0, 0.2, 3e-4}});
  PutMaterial(5204, BarSteel(450));
  ConfinedConcreteData core{};
  core.d0 = 0.4;
  core.s = 0.06;
  core.astC = 7.854e-5;
  // One factor is 1 - 0.06 / (2 * 0.4) = 0.925. Tipo 1 takes it once and tipo 2 squared, 0.855625.
  const double expected[] = {0.925, 0.855625};
  for (int32_t tipo = 1; tipo <= 2; ++tipo) {
    SCOPED_TRACE(tipo);
    core.tipo = tipo;
    dialog.Expect(kPageConfinedQuantities, 0, kShowLastPage, Dialog::kForm)
        .Inspect([](MaskRecord& m) {
          EXPECT_EQ(m.headerIds[0], kStrCircularCore);
          EXPECT_EQ(m.rowSize, 80);
          EXPECT_EQ(m.storage[5], kStorageInt4);
          // The integer tipo still takes an 8-byte cell, which keeps the row at 10 * 8 = 80 bytes.
          EXPECT_EQ(m.bytes[5], 8);
          EXPECT_EQ(m.helpIds[7], kBlankLine);
        })
        .Click(kAutoSet, Answer::kRebuilt)
        .Inspect([&](MaskRecord& m) { EXPECT_NEAR(RealCell(m, 1, kCircleAs), expected[tipo - 1], 1e-12); })
        .Press(kDlgCancel);
    const ConfinedConcreteData d = ShowQuantities(core);
    EXPECT_EQ(d.alphaN, 1.0);
    ExpectRelative(d.alphaS, expected[tipo - 1], 1e-12, "as");
    // 2 * 7.854e-5 * 450e6 / (0.4 * 0.06) = 2.94524e6, for either tipo.
    ExpectRelative(d.sigma2 / d.alphaS, 2.94524e6, kRelative, "sigma2");
    EXPECT_EQ(d.tipo, tipo);
    // The flag survives the page; left at 1, the click in the next pass would switch AUTO SET off.
    AutoSetState() = 0;
  }
}

TEST_F(ConfinedMaskTest, RecalculateS2UsesTheTypedCoefficients) {
  RectangleWithBars();
  ConfinedConcreteData core = RectangleCore();
  // Given by hand, since with AUTO SET off the page does not take the strength from the bars.
  core.fykSt = 450e6;
  dialog.Expect(kPageConfinedQuantities, 0, kShowLastPage, Dialog::kForm)
      .Set(1, kRectAn, 0.5)
      .Set(1, kRectAs, 0.8)
      .Click(kRecalculate)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(IntCell(m, 1, kRecalculate), 0);  // a one-shot button
        EXPECT_EQ(RealCell(m, 1, kRectAn), 0.5);
        // The typed coefficients replace the computed ones: 0.5 * 0.8 * 1.58058e6 = 0.632233e6.
        ExpectRelative(RealCell(m, 1, kRectS2), 0.632233e6, kRelative, "S2");
      })
      .Press(kDlgCancel);
  ShowQuantities(core);
  EXPECT_EQ(RecalculateS2State(), 0);
}

TEST_F(ConfinedMaskTest, OneBarGivesNoConfinement) {
  Present({kGroupConcrete, kGroupBars});
  PutRectangle(0.5, 0.6);
  PutBars({{0.2, 0.25, 3e-4}});
  PutMaterial(5204, BarSteel(450));
  // Sets the flag directly, so the page computes its values with no click in the script.
  AutoSetState() = 1;
  dialog.Expect(kPageConfinedQuantities, 0, kShowLastPage, Dialog::kForm).Press(kDlgCancel);
  const ConfinedConcreteData d = ShowQuantities(RectangleCore());
  EXPECT_EQ(d.alphaN, 0.0);
  EXPECT_EQ(d.sigma2, 0.0);
  // S2 is a product with an, so the zero carries over and both are reported.
  EXPECT_EQ(Findings(d), Messages({14309, 14311}));
}

TEST_F(ConfinedMaskTest, QuantityChecksInOrder) {
  const ConfinedConcreteData zero{};
  Present({kGroupConcrete});
  PutTSection();
  // The lists are compared in order, so moving a check inside InputSCC_Check breaks these lines.
  // The T section lacks 14306 and 14305, which appear once the section is a rectangle or a circle;
  // the circle adds 14307 for its tipo of 0.
  EXPECT_EQ(Findings(zero), Messages({14303, 14302, 14304, 14308, 14309, 14310, 14311}));
  PutRectangle(0.5, 0.6);
  EXPECT_EQ(Findings(zero), Messages({14302, 14304, 14306, 14305, 14308, 14309, 14310, 14311}));
  PutCircle(0.5);
  EXPECT_EQ(Findings(zero), Messages({14302, 14304, 14306, 14305, 14307, 14308, 14309, 14310, 14311}));
  // A zero spacing is taken as 1 by the automatic values, and still reported:
  // a core 2.5 x 2.5 with bars at (±1.2, ±1.2) gives as = (1 - 1/5)² and an = 1 - 23.04/37.5.
  PutRectangle(3.0, 3.0);
  PutBars({{1.2, 1.2, 3e-4}, {-1.2, 1.2, 3e-4}, {-1.2, -1.2, 3e-4}, {1.2, -1.2, 3e-4}});
  PutMaterial(5204, BarSteel(450));
  ConfinedConcreteData core{};
  core.bx = core.by = 2.5;
  core.astX = core.astY = 1e-4;
  AutoSetState() = 1;
  dialog.Expect(kPageConfinedQuantities, 0, kShowLastPage, Dialog::kForm).Press(kDlgCancel);
  const ConfinedConcreteData d = ShowQuantities(core);
  EXPECT_EQ(d.s, 0.0);
  ExpectRelative(d.alphaS, 0.64, 1e-12, "as");
  ExpectRelative(d.alphaN, 1.0 - 23.04 / 37.5, 1e-12, "an");
  ExpectRelative(d.sigma2, d.alphaN * d.alphaS * 1e-4 * 450e6 / 2.5, 1e-12, "S2");
  EXPECT_EQ(Findings(d), Messages({14308}));
}

TEST_F(ConfinedMaskTest, CoreMaskOfTheCommand) {
  Present({kGroupConcrete, kGroupBars});
  PutRectangle(0.25, 0.6);
  ConfinedConcreteData before{};
  before.bx = 0.2;
  before.by = 0.5;
  before.astX = before.astY = 1e-4;
  before.s = 0.1;
  // A marker: this form does not show the value, so it must come through both Cancel and OK
  // unchanged.
  before.sigma2 = 7.0;
  BoxPacketPut(&before, 96, 1, 2011, 0);
  // Starts at 1 to show that Cancel keeps the confirmation while OK withdraws it.
  MaterialsConfirmed() = 1;
  shell.AnswerBoxes({kIdOk});
  dialog.Expect(kMaskConfinedGeometry, 0, kShowSingleDialog, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerIds[0], kStrRectangularCore);
        EXPECT_EQ(m.rowSize, 40);
        EXPECT_EQ(m.labelIds[2], 13504);
        EXPECT_EQ(m.helpIds[2], 13524);
        EXPECT_EQ(m.helpIds[0], kBlankLine);
        EXPECT_EQ(m.units[2], 1102);
        EXPECT_DOUBLE_EQ(RealCell(m, 1, 1), 0.2);
      })
      .Set(1, 1, 0.26)
      .PressKeptOpen(kDlgOk)
      .Press(kDlgCancel);
  int32_t result = -1;
  InputGraSCC(result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(14306)});
  ConfinedConcreteData after = StoredConfined();
  // Cancel must leave the packet equal byte for byte, including the 0.26 that was typed and
  // refused as wider than the 0.25 section.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(MaterialsConfirmed(), 1);

  dialog.Expect(kMaskConfinedGeometry, 0, kShowSingleDialog, Dialog::kForm).Set(1, 5, 0.15).Press(kDlgOk);
  InputGraSCC(result);
  EXPECT_EQ(result, 1);
  after = StoredConfined();
  EXPECT_EQ(after.s, 0.15);
  EXPECT_EQ(after.sigma2, 7.0);  // the fields of page 10095 stay
  EXPECT_EQ(MaterialsConfirmed(), 0);
}

TEST_F(ConfinedMaskTest, CoreMaskOfACircle) {
  Present({kGroupConcrete, kGroupBars});
  PutCircle(0.5);
  shell.AnswerBoxes({kIdOk});
  dialog.Expect(kMaskConfinedGeometry, 0, kShowSingleDialog, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerIds[0], kStrCircularCore);
        EXPECT_EQ(m.rowSize, 32);
        EXPECT_EQ(m.storage[2], kStorageInt4);
      })
      .Set(1, 1, 0.4)
      .Set(1, 2, 1e-4)
      .Set(1, 3, int64_t{3})
      .Set(1, 4, 0.08)
      .PressKeptOpen(kDlgOk)
      .Set(1, 3, int64_t{2})
      .Press(kDlgOk);
  int32_t result = -1;
  InputGraSCC(result);
  EXPECT_EQ(result, 1);
  // Tipo 3 alone is refused; after the change to 2 the same form closes with OK.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(14307)});
  const ConfinedConcreteData d = StoredConfined();
  EXPECT_EQ(d.tipo, 2);
  // The cell is wider than the integer, so the bytes beside it in the record must stay zero.
  EXPECT_EQ(d.padding, 0);
  EXPECT_EQ(d.d0, 0.4);
  shell.maskHandler = [](MaskPointer, int32_t, bool) { return kDlgFinish; };
  EXPECT_EQ(FatalIdentifier([&] { InputGraSCC(result); }), "InputGraSCC");
}

TEST_F(ConfinedMaskTest, Preconditions) {
  Present({kGroupConcrete, kGroupBars});
  PutRectangle(0.3, 0.5);
  int32_t refused = -1;
  CheckConfinedPreconditions(refused);
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(shell.streams.empty());

  PutTSection();
  DocSettings().words[kWordConcreteLaw] = kLawConcreteParabolaExponent;
  // Breaks several conditions at once, with steel and tendons present and the bars gone, to show
  // that the check goes on after the first finding and lists them all in one window.
  Present({kGroupSteel, kGroupConcrete, kGroupTendons});
  CheckConfinedPreconditions(refused);
  EXPECT_EQ(refused, 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].captionId, kCaptionDataCheck);
  const std::string expected = "PER VERIFICHE DI SEZIONI CON CALCESTRUZZO CONFINATO\r\n"
                               "ALCUNE IMPOSTAZIONI e/o GRANDEZZE\r\n"
                               "non sono assegnate o sono incongruenti\r\n.\r\n" +
                               Message(14133) + "\r\n" + Message(14136) + "\r\n" + Message(14137) + "\r\n" +
                               Message(14139) + "\r\n" + Message(14140) + "\r\n";
  EXPECT_EQ(shell.streams[0].text, expected);
}

}  // namespace
}  // namespace ek::test
