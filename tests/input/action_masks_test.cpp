#include "input/action_masks.h"
#include "resources/string_ids.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "input/calc_setup_masks.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/units.h"
#include "tests/input/mask_fixture.h"

namespace ek::test {
namespace {

constexpr int32_t kShowForm = 3;

class ActionMaskTest : public MaskTest {
 protected:
  static void Present(std::initializer_list<int32_t> groups) {
    for (int32_t g : groups) GroupPresentFlags()[g - 1] = 1;
  }
  static void Setup(int32_t method, int32_t type) {
    DocSettings().calcMethod = method;
    DocSettings().analysisType = type;
  }
  static PacketDescriptor Descriptor(int32_t code) {
    PacketDescriptor d;
    BoxPacketDescriptor(d, code, 1);
    return d;
  }
  template <typename Row>
  static std::vector<Row> Rows(int32_t code) {
    int32_t size = 0, items = 0, state = 0;
    const auto* p = static_cast<const Row*>(BoxPacketGet(size, items, code, state));
    EXPECT_EQ(static_cast<size_t>(size), static_cast<size_t>(items) * sizeof(Row));
    return p == nullptr ? std::vector<Row>{} : std::vector<Row>(p, p + items);
  }
  static void PutPlane(int32_t group, StrainPlane plane) { BoxPacketPut(&plane, 24, 1, 4100 + group, 0); }
  static StrainPlane Plane(int32_t group) {
    const std::vector<StrainPlane> rows = Rows<StrainPlane>(4100 + group);
    return rows.empty() ? StrainPlane{-1, -1, -1} : rows[0];
  }
};

// The masks of the bending calculation by method and type.
TEST_F(ActionMaskTest, ChoiceOfTheActionMasks) {
  // MTA type 4 without a second casting: nothing to ask, the calculation goes on.
  Setup(kMethodMta, 4);
  int32_t out = -1;
  InputAZIONI(out);
  EXPECT_EQ(out, -1);

  // MTA type 6 with a second casting: a cancelled first phase still shows
  // the axial-force grid, whose answer decides.
  Present({kGroupConcrete, kGroupSecondCasting});
  Setup(kMethodMta, 6);
  dialog.Expect(kMaskFirstPhase, 0, kShowForm, Dialog::kForm).Press(kDlgCancel);
  dialog.Expect(kMaskAxialLevelsMta, 0, kShowForm, Dialog::kGrid).Press(kDlgOk);
  InputAZIONI(out);
  EXPECT_EQ(out, 1);
  dialog.Expect(kMaskFirstPhase, 0, kShowForm, Dialog::kForm).Press(kDlgOk);
  dialog.Expect(kMaskAxialLevelsMta, 0, kShowForm, Dialog::kGrid).Press(kDlgCancel);
  out = -1;
  InputAZIONI(out);
  EXPECT_EQ(out, 0);

  // SLU type 6: a cancelled axial-force grid stops before the eccentricity.
  Setup(kMethodSlu, 6);
  DocSettings().words[kWordAddEccentricity] = 1;
  dialog.Expect(kMaskAxialLevelsSlu, 0, kShowForm, Dialog::kGrid).Press(kDlgCancel);
  out = -1;
  InputAZIONI(out);
  EXPECT_EQ(out, 0);
  dialog.Expect(kMaskAxialLevelsSlu, 0, kShowForm, Dialog::kGrid).Press(kDlgOk);
  dialog.Expect(kMaskEccentricity, 0, kShowForm, Dialog::kForm).Press(kDlgCancel);
  InputAZIONI(out);
  EXPECT_EQ(out, 0);

  // SLU with an allowable-stress type: no mask and no fatal error.
  Setup(kMethodSlu, 2);
  out = -1;
  InputAZIONI(out);
  EXPECT_EQ(out, -1);

  Setup(kMethodMta, 2);
  dialog.Expect(kMaskLoadConditions, 0, kShowForm, Dialog::kGrid).Press(kDlgOk);
  InputAZIONI(out);
  EXPECT_EQ(out, 1);

  Setup(kMethodStaticProperties, 5);
  out = -1;
  InputAZIONI(out);
  EXPECT_EQ(out, -1);
  Setup(kMethodMta, 0);
  EXPECT_EQ(FatalIdentifier([&] { InputAZIONI(out); }), "InputAZIONI");
  Setup(kMethodSlu, 0);
  EXPECT_EQ(FatalIdentifier([&] { InputAZIONI(out); }), "InputAZIONI");
}

// A force beyond what a section can carry (the stresses' bound times the
// areas', 1e14 N/m² × 1e8 m²) is refused at the cell and by the closing
// check, which no action mask had; the packet keeps its rows.
TEST_F(ActionMaskTest, ActionsBeyondTheRangeAreRefused) {
  InitUnitRecords();  // the units a program starts with: m, N
  shell.AnswerBoxes({kIdOk, kIdOk});
  dialog.Expect(kMaskLoadConditions, 0, kShowForm, Dialog::kGrid)
      .Append()
      .Set(1, 1, 1e22)
      .Set(1, 2, -1e30, Answer::kRefused)
      .PressKeptOpen(kDlgOk)
      .Press(kDlgCancel);
  int32_t out = -1;
  InputSVFMTA(out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Ansi("Assegnare un valore compreso tra -1.00E+26 N·m e 1.00E+26 N·m"),
                                                  Ansi("Riga 1, colonna 2: valore oltre i limiti ammessi")}));
  EXPECT_TRUE(Rows<LoadConditionRow>(kPkLoadConditions).empty());
}

// A moment nearer to 0 than any a section carries (the stresses' least times
// the areas' and the lengths', 1e-3 N/m² × 1e-12 m² × 1e-6 m) is refused at
// the cell with the bounds of its sign, as the sign classes refuse it: Mx
// = 1e-120 never reaches the document, where its drawings would be refused.
TEST_F(ActionMaskTest, AMomentBelowTheLeastOfItsQuantityIsRefused) {
  InitUnitRecords();  // the units a program starts with: m, N
  shell.AnswerBoxes({kIdOk, kIdOk});
  dialog.Expect(kMaskLoadConditions, 0, kShowForm, Dialog::kGrid)
      .Append()
      .Set(1, 1, -5e5)
      .Set(1, 2, 1e-120, Answer::kRefused)
      .PressKeptOpen(kDlgOk)
      .Press(kDlgCancel);
  int32_t out = -1;
  InputSVFMTA(out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Ansi("Assegnare un valore compreso tra 1.00E-21 N·m e 1.00E+26 N·m"),
                                                  Ansi("Riga 1, colonna 2: valore oltre i limiti ammessi")}));
  EXPECT_TRUE(Rows<LoadConditionRow>(kPkLoadConditions).empty());
}

// Cancel leaves a present packet with the rows it had; a row typed in the
// short layout keeps its phase II values, which the long layout shows again.
TEST_F(ActionMaskTest, LoadConditionsInBothLayouts) {
  int32_t out = -1;
  dialog.Expect(kMaskLoadConditions, 0, kShowForm, Dialog::kGrid).Append().Set(1, 1, 5.0).Press(kDlgCancel);
  InputSVFMTA(out);
  EXPECT_EQ(out, 0);
  const PacketDescriptor absent = Descriptor(kPkLoadConditions);
  EXPECT_EQ(absent.code, kPkLoadConditions);
  EXPECT_EQ(absent.items, 0);
  EXPECT_EQ(absent.size, 0);

  LoadConditionRow row{};
  row.n = 1;
  row.mx = 2;
  row.my = 3;
  row.n2 = 4;
  row.mx2 = 5;
  row.my2 = 6;
  std::memcpy(row.description, u"Comb. 1", 16);
  BoxPacketPut(&row, sizeof row, 1, kPkLoadConditions, 0);
  dialog.Expect(kMaskLoadConditions, 0, kShowForm, Dialog::kGrid)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.fieldCount, 4);
        EXPECT_EQ(m.rowSize, 176);
        EXPECT_EQ(m.bytes[2], 32);
        EXPECT_EQ(m.options, 229);
        EXPECT_EQ(m.maxRows, 60);
        EXPECT_EQ(m.labelIds[0], kStrHeadN);
        EXPECT_EQ(TextCell(m, 1, 4), u"Comb. 1");
      })
      .Set(1, 1, 10.0)
      .Press(kDlgOk);
  InputSVFMTA(out);
  EXPECT_EQ(out, 1);
  std::vector<LoadConditionRow> rows = Rows<LoadConditionRow>(kPkLoadConditions);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].n, 10.0);
  EXPECT_EQ(rows[0].n2, 4.0);
  EXPECT_EQ(rows[0].my2, 6.0);

  Present({kGroupConcrete, kGroupSecondCasting});
  dialog.Expect(kMaskLoadConditions, 0, kShowForm, Dialog::kGrid)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.fieldCount, 7);
        EXPECT_EQ(m.labelIds[3], 12265);
        EXPECT_EQ(RealCell(m, 1, 4), 4.0);
        EXPECT_EQ(RealCell(m, 1, 6), 6.0);
        EXPECT_EQ(TextCell(m, 1, 7), u"Comb. 1");
      })
      .Press(kDlgOk);
  InputSVFMTA(out);
}

// A packet whose item count says more rows than it holds shows the rows it
// holds; the other grids store and restore their packets the same way.
TEST_F(ActionMaskTest, GridsOfAxialForcesAndVerificationActions) {
  AxialForceRow level{};
  level.nz = -100e3;
  BoxPacketPut(&level, sizeof level, 5, kPkAxialLevelsSlu, 0);
  dialog.Expect(kMaskAxialLevelsSlu, 0, kShowForm, Dialog::kGrid)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.rowCount, 1);
        EXPECT_EQ(m.rowSize, 136);
        EXPECT_EQ(m.maxRows, 20);
        EXPECT_EQ(m.labelIds[1], 12211);
      })
      .Append()
      .Set(2, 1, -200e3)
      .Press(kDlgOk);
  int32_t out = -1;
  InputNZDOMI(kMaskAxialLevelsSlu, out);
  EXPECT_EQ(out, 1);
  const std::vector<AxialForceRow> levels = Rows<AxialForceRow>(kPkAxialLevelsSlu);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].nz, -200e3);

  DomainActionRow action{};
  action.mx = 50e3;
  BoxPacketPut(&action, sizeof action, 1, kPkDomainActionsMta, 0);
  dialog.Expect(kMaskDomainActionsMta, 0, kShowForm, Dialog::kGrid)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerIds[0], 11152);
        EXPECT_EQ(m.maxRows, 200);
        EXPECT_EQ(m.widths[3], 36);
      })
      .Delete(1, 1)
      .Press(kDlgCancel);
  InputSVDOMI(kMaskDomainActionsMta, out);
  EXPECT_EQ(out, 0);
  ASSERT_EQ(Rows<DomainActionRow>(kPkDomainActionsMta).size(), 1u);
  EXPECT_EQ(Rows<DomainActionRow>(kPkDomainActionsMta)[0].mx, 50e3);

  EXPECT_EQ(FatalIdentifier([&] { InputNZDOMI(kMaskLoadConditions, out); }), "InputNZDOMI");
  EXPECT_EQ(FatalIdentifier([&] { InputSVDOMI(kStrVerificationActions, out); }), "InputSVDOMI");
  shell.maskHandler = [](MaskPointer, int32_t, bool) { return kDlgNext; };
  EXPECT_EQ(FatalIdentifier([&] { InputSIDMTA(out); }), "InputSIDMTA");
}

// Steel and concrete: the concrete page first; the curvature type 1 does not
// use is disabled; Cancel on the second page puts back the first.
TEST_F(ActionMaskTest, ImposedStrainPages) {
  int32_t out = -1;
  InputCOAZ(out);
  EXPECT_EQ(out, -1) << "no group, no page";

  Present({kGroupSteel, kGroupConcrete});
  DocSettings().analysisType = 1;
  PutPlane(kGroupConcrete, {1e-4, 0, 0});
  dialog.Expect(10040, 0, 10, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerIds[0], 11147);
        EXPECT_EQ(m.units[0], -2420);
        EXPECT_EQ(m.styles[1], kStylePlain);
        EXPECT_EQ(m.styles[2], kStyleDisabledFirst);
        EXPECT_EQ(RealCell(m, 1, 1), 1e-4);
      })
      .Set(1, 1, 2e-4)
      .Press(kDlgNext);
  dialog.Expect(10039, 0, 22, Dialog::kForm)
      .Inspect([](MaskRecord&) {
        EXPECT_EQ(Plane(kGroupConcrete).ez, 2e-4);
        EXPECT_EQ(Plane(kGroupSteel).ez, 0.0) << "the page's packet exists while it is shown";
      })
      .Set(1, 2, 3e-5)
      .Press(kDlgCancel);
  InputCOAZ(out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(Plane(kGroupConcrete).ez, 1e-4);
  EXPECT_EQ(Plane(kGroupSteel).cx, 0.0);

  // Back and forth, then Finish keeps what was typed; type 5 disables cx.
  DocSettings().analysisType = 5;
  dialog.Expect(10040, 0, 10, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(m.styles[1], kStyleDisabledFirst); })
      .Set(1, 3, 5e-5)
      .Press(kDlgNext);
  dialog.Expect(10039, 0, 22, Dialog::kForm).Press(kDlgBack);
  dialog.Expect(10040, 0, 10, Dialog::kForm).Press(kDlgNext);
  dialog.Expect(10039, 0, 22, Dialog::kForm).Set(1, 1, 7e-4).Press(kDlgFinish);
  InputCOAZ(out);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(Plane(kGroupConcrete).cy, 5e-5);
  EXPECT_EQ(Plane(kGroupSteel).ez, 7e-4);

  // A single page has Finish only.
  GroupPresentFlags()[kGroupSteel - 1] = 0;
  dialog.Expect(10040, 0, 18, Dialog::kForm).Press(kDlgFinish);
  InputCOAZ(out);

  MaskRecord m{};
  EXPECT_EQ(FatalIdentifier([&] { InputCOAZ_Mask(m, 10042); }), "*");
  MessageList list;
  MsgListInit(list);
  InputCOAZ_Check(list, 10044);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(FatalIdentifier([&] { InputCOAZ_Check(list, kMaskLoadConditions); }), "*");
  MsgListFree(list);
}

}  // namespace
}  // namespace ek::test
