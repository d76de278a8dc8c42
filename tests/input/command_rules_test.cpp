// Rules of the input commands whose loss would hurt a user quietly: the shear
// command's results bit, the reference-force item, the data check of the
// load conditions and of confined concrete, and the bounds of the
// eccentricity, confined-core and shear masks.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/calc_setup_masks.h"
#include "input/confined_masks.h"
#include "input/data_check.h"
#include "input/data_check_preconditions.h"
#include "input/dispatch.h"
#include "input/menu_tree.h"
#include "input/shear_wizard.h"
#include "resources/string_ids.h"
#include "store/document_settings.h"
#include "tests/input/material_fixture.h"
#include "tests/input/section_fixture.h"

namespace ek::test {
namespace {

constexpr double kBar20 = 3.141592653589793e-4;  // Ø20

class CommandRulesTest : public MaterialTest {
 protected:
  static CommandResult Run(void (*dispatcher)(MenuItem&, CommandResult&), int32_t id) {
    MenuItem item;
    item.itemId = id;
    CommandResult result;
    dispatcher(item, result);
    return result;
  }

  // The ultimate limit state with the shear kind of members without shear
  // reinforcement: a 0.25 × 0.6 rectangle, four bars inside, valid materials.
  static void ShearDocument() {
    DocSettings().calcMethod = kMethodSlu;
    DocSettings().analysisType = 0;
    DocSettings().shearElementKind = 2;
    PutRectangleSection(0.25, 0.6);
    PutBars({{0.08, 0.255, kBar20}, {-0.08, 0.255, kBar20}, {-0.08, -0.255, kBar20}, {0.08, -0.255, kBar20}});
    Present({kGroupConcrete, kGroupBars});
    PutMaterial(5202, Concrete(5));
    PutMaterial(5204, BarSteel(450));
  }
};

// ---- commands and menu items -------------------------------------------------

// The shear command sets its results bit only when the wizard ends with
// Finish; the other bits stay as they were.
TEST_F(CommandRulesTest, TheShearBitFollowsTheWizardsEnd) {
  ShearDocument();
  ResultsFlags() = 5;
  dialog.Expect(kMaskShear, kShearPageMaterials, kShowFirstPage, Dialog::kForm).Press(kDlgCancel);
  Run(&Analisi, 3);
  EXPECT_EQ(ResultsFlags(), 1) << "cleared at the start, clear after Cancel";
  EXPECT_TRUE(shell.streams.empty()) << "the data check let it through";

  dialog.Expect(kMaskShear, kShearPageMaterials, kShowFirstPage, Dialog::kForm)
      .Click(1, Answer::kRebuilt)
      .Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageGeometry, 14, Dialog::kForm).Click(1, Answer::kRebuilt).Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageActions, kShowLastPage, Dialog::kGrid).Press(kDlgFinish);
  Run(&Analisi, 3);
  EXPECT_EQ(ResultsFlags(), 5);
}

// "Azione di riferimento" is offered, checked, for the N-Mx and N-My domains only.
TEST_F(CommandRulesTest, TheReferenceForceItemBelongsToTheNMDomains) {
  for (int32_t type = 1; type <= 7; ++type) {
    DocSettings().analysisType = type;
    MenuItem item;
    item.itemId = kMaskReferenceForce;
    int32_t state = -1;
    MenuItemState(item, state, kInputMenu);
    EXPECT_EQ(state, type == 4 || type == 5 ? kItemChecked : kItemDisabled) << type;
  }
}

// ---- the data check ----------------------------------------------------------

// Every allowable-stress bending check asks for its load conditions; the domains do not.
TEST_F(CommandRulesTest, TheBendingChecksNeedLoadConditions) {
  PutRectangleSection(0.25, 0.6);
  Present({kGroupConcrete});
  PutMaterial(5202, Concrete(5));
  DocSettings().calcMethod = kMethodMta;
  const std::string missing = " \r\n" + Message(kMaskLoadConditions) + "\r\n" + Message(kStrLoadConditionsMissing) + "\r\n";
  for (int32_t type = 1; type <= 4; ++type) {
    DocSettings().analysisType = type;
    shell.streams.clear();
    int32_t refused = -1;
    ControlloDati(refused);
    const bool listed = !shell.streams.empty() && shell.streams[0].text.find(missing) != std::string::npos;
    EXPECT_EQ(listed, type <= 3) << type;
  }
}

// Confined concrete accepts the circle as well as the doubly symmetric rectangle.
TEST_F(CommandRulesTest, ACircularSectionPassesTheConfinedPreconditions) {
  DocSettings().calcMethod = kMethodSlu;
  Present({kGroupConcrete, kGroupBars});
  PutCircle(0.5);
  int32_t refused = -1;
  CheckConfinedPreconditions(refused);
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(shell.streams.empty());
}

// ---- bounds of the masks -----------------------------------------------------

// A negative domain eccentricity of the type's direction is refused; the
// other direction is not looked at.
TEST_F(CommandRulesTest, NegativeDomainEccentricities) {
  DocSettings().words[kWordAddEccentricity] = 1;
  struct Case {
    int32_t type;
    double ex, ey;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {5, 0.0, -0.01, {Message(14064)}},
      {5, -0.01, 0.0, {}},
      {4, -0.01, 0.0, {Message(14063)}},
      {4, 0.0, -0.01, {}},
  };
  for (const Case& c : cases) {
    DocSettings().analysisType = c.type;
    DocSettings().domainEccentricity[0] = c.ex;
    DocSettings().domainEccentricity[1] = c.ey;
    EXPECT_EQ(Findings([](MessageList& list) { InputEccAggVal_Check(list); }), c.messages)
        << c.type << " " << c.ex << " " << c.ey;
  }
}

// The confined core may reach the section's edge, not beyond it.
TEST_F(CommandRulesTest, TheConfinedCoreMayBeAsLargeAsTheSection) {
  Present({kGroupConcrete, kGroupBars});
  PutRectangle(0.25, 0.6);
  struct Case {
    double bx, by;
    bool refused;
  };
  const double wide = std::nextafter(0.25, 1.0);
  const double high = std::nextafter(0.6, 1.0);
  for (const Case& c : {Case{0.25, 0.6, false}, Case{wide, 0.6, true}, Case{0.25, high, true}}) {
    ConfinedConcreteData d{};
    d.bx = c.bx;
    d.by = c.by;
    d.astX = d.astY = 1e-4;
    d.s = 0.1;
    BoxPacketPut(&d, sizeof d, 1, 2011, 0);
    const std::vector<std::string> expected = c.refused ? std::vector<std::string>{Message(14306)} : std::vector<std::string>{};
    EXPECT_EQ(Findings([](MessageList& list) { InputGraSCC_Check(list); }), expected) << c.bx << " " << c.by;
  }
}

// With the lever arm 0.9·d and AUTO SET clear the page keeps the arms at
// 0.9 times the depths typed: d− 0.5 gives z− 0.45, d+ 0.6 gives z+ 0.54.
TEST_F(CommandRulesTest, TheLeverArmsFollowTheTypedDepths) {
  ShearDocument();
  DocSettings().words[kWordLeverArm] = 2;
  dialog.Expect(kMaskShear, kShearPageMaterials, kShowFirstPage, Dialog::kForm)
      .Click(1, Answer::kRebuilt)
      .Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageGeometry, 14, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(IntCell(m, 1, 1), 0) << "AUTO SET clear"; })
      .Set(1, 5, 0.5)
      .Set(1, 6, 0.6)
      .Inspect([](MaskRecord& m) {
        EXPECT_NEAR(RealCell(m, 1, 7), 0.45, 1e-15);
        EXPECT_NEAR(RealCell(m, 1, 8), 0.54, 1e-15);
      })
      .Press(kDlgCancel);
  Run(&Analisi, 3);
}

}  // namespace
}  // namespace ek::test
