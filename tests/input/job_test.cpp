// The typical job through the two dispatchers, headless: the section, its
// bars, the calculation setup and the materials entered through the masks,
// the data check, and the N-My domain of the ultimate limit state.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain_point.h"
#include "engine/domain2d.h"
#include "resources/string_ids.h"
#include "run/section_reader.h"
#include "store/scoped_block.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "input/dispatch.h"
#include "input/material_classes.h"
#include "input/menu_tree.h"
#include "output/report_results.h"
#include "store/action_records.h"
#include "store/command_state.h"
#include "store/document_settings.h"
#include "store/material_record.h"
#include "tests/fixtures/beam.h"
#include "tests/input/command_output.h"
#include "tests/input/material_fixture.h"
#include "tests/input/section_fixture.h"

namespace ek::test {
namespace {

constexpr int32_t kShowForm = 3;

class JobTest : public MaterialTest {
 protected:
  static CommandResult Command(void (*dispatcher)(MenuItem&, CommandResult&), int32_t id, uint32_t file = 5) {
    MenuItem item;
    item.itemId = id;
    CommandResult result;
    result.fileHandle = static_cast<int32_t>(file);
    dispatcher(item, result);
    return result;
  }

  static int32_t InputState(int32_t id) {
    MenuItem item;
    item.itemId = id;
    int32_t state = -1;
    MenuItemState(item, state, kInputMenu);
    return state;
  }

  static std::vector<int32_t> Flags() {
    return std::vector<int32_t>(std::begin(GroupPresentFlags()), std::end(GroupPresentFlags()));
  }

  static std::vector<DomainPoint> DomainRows() {
    int32_t size = 0, items = 0, state = 0;
    const void* data = BoxPacketGet(size, items, kPkDomain2D, state);
    std::vector<DomainPoint> rows(static_cast<size_t>(data == nullptr ? 0 : items));
    EXPECT_GE(size, static_cast<int32_t>(rows.size() * sizeof(DomainPoint)));
    if (!rows.empty()) std::memcpy(rows.data(), data, rows.size() * sizeof(DomainPoint));
    return rows;
  }

  static std::string Line(int32_t id, std::initializer_list<int32_t> values = {}) {
    return Message(id, values) + "\r\n";
  }

  // A field of bars about the origin: its type, bars, diameter (mm), dX, dY.
  struct BarField {
    int32_t type, bars, diameter;
    double dx, dy;
  };

  // The concrete section and its bars entered through the masks, the user's
  // way: the shape of the radio with its two sizes, one field of bars; then
  // the ultimate limit state, N-My.
  void EnterSection(int32_t radio, int32_t shape, double size1, double size2, const BarField& field) {
    dialog.Expect(10000, 0, kShowForm, Dialog::kForm).Click(2).Click(4).Press(kDlgOk);
    Command(&Input, 10000);
    dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(radio).Press(kDlgNext);
    dialog.Expect(kMaskGeometry, shape, kShowLastPage, Dialog::kForm).Set(1, 3, size1).Set(1, 4, size2).Press(kDlgFinish);
    Command(&Input, 10002);
    dialog.Expect(kMaskBars, 0, kShowFirstPage, Dialog::kForm).Click(5).Press(kDlgNext);
    dialog.Expect(kMaskBars, 2002, kShowLastPage, Dialog::kGrid)
        .Append()
        .Set(1, 1, field.type)
        .Set(1, 2, field.bars)
        .Set(1, 3, field.diameter)
        .Set(1, 6, field.dx)
        .Set(1, 7, field.dy)
        .Press(kDlgFinish);
    Command(&Input, 10004);
    dialog.Expect(kMaskCalcSetup, 0, kShowForm, Dialog::kForm).Click(10).Press(kDlgOk);
    Command(&Input, kMaskCalcSetup);
  }
};

TEST_F(JobTest, RectangularBeamFromTheMasksToItsNMyDomain) {
  // The section: concrete and its bars; the ultimate limit state, N-My (type 5).
  EnterSection(6, 1003, 0.25, 0.6, {2, 4, 20, 0.16, 0.51});
  ASSERT_EQ(DocSettings().calcMethod, kMethodSlu);
  ASSERT_EQ(DocSettings().analysisType, 5);
  const std::vector<int32_t> flags = Flags();
  EXPECT_EQ(flags, (std::vector<int32_t>{0, 1, 0, 1, 0, 0}));
  EXPECT_EQ(InputState(10011), kItemEnabled);

  // Without materials the data check refuses the calculation.
  CommandResult r = Command(&Analisi, 2);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].captionId, kCaptionDataCheck);
  EXPECT_EQ(shell.streams[0].text, " \r\n" + Line(kPageConcrete) + Line(kStrMaterialMissing) + " \r\n" +
                                       Line(kPageBars) + Line(kStrMaterialMissing) +
                                       "\r\nRiscontrati 2 errori nei dati\r\n");
  EXPECT_EQ(ResultsFlags() & 2, 0);
  EXPECT_EQ(r.drawingsFlag, 0);
  EXPECT_EQ(LastViewPair().first, kViewSection) << "the last view is still the one of the bars' mask";

  // The materials from their classes: C25/30 and B450C.
  dialog.Expect(kPageConcrete, kPageConcrete, kShowFirstPage, Dialog::kForm).Click(3, Answer::kRebuilt).Press(kDlgNext);
  dialog.Expect(kListConcreteClasses, 0, kShowSingleDialog, Dialog::kForm).Click(5).Press(kDlgOk);
  dialog.Expect(kPageBars, kPageBars, kShowLastPage, Dialog::kForm).Click(3, Answer::kRebuilt).Press(kDlgFinish);
  dialog.Expect(kListBarClasses, 0, kShowSingleDialog, Dialog::kForm).Click(2).Press(kDlgOk);
  Command(&Input, 10011);
  EXPECT_EQ(InputState(10011), kItemChecked);
  EXPECT_EQ(MaterialsConfirmed(), 1);

  // The calculation runs.
  shell.streams.clear();
  LastViewPair() = ViewPair{};
  r = Command(&Analisi, 2);
  EXPECT_TRUE(shell.streams.empty());
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_EQ(ResultsFlags() & 2, 2);
  EXPECT_EQ(CleanFlag(), 0);
  EXPECT_EQ(LastViewPair().first, kViewSection);
  EXPECT_EQ(LastViewPair().second, kViewDomain2D);
  EXPECT_EQ(Flags(), flags);
  EXPECT_EQ(r.captionId, 0);

  // The N-My curve: 100 rows from Nmin = −(fcd·Ac + fyd·As) to Nmax = fyd·As
  // with fcd = 0.85·0.83·30/1.5 MPa, fyd = 450/1.15 MPa, As = 4·π·10² mm²;
  // 0.1 % on N, 0.3 % on My at N = 0.
  const std::vector<DomainPoint> rows = DomainRows();
  ASSERT_EQ(rows.size(), 100u);
  const auto [low, high] = std::minmax_element(rows.begin(), rows.end(),
                                               [](const DomainPoint& a, const DomainPoint& b) { return a.n < b.n; });
  EXPECT_NEAR(low->n, -2608.2e3, 1e-3 * 2608.2e3);
  EXPECT_NEAR(high->n, 491.7e3, 1e-3 * 491.7e3);
  ScopedBlock block(sizeof(SectionModel));
  SectionModel& model = *block.As<SectionModel>();
  ASSERT_EQ(BuildSectionModel(model, 1), 0);
  for (const double side : {1.0, -1.0}) {
    DomainPoint p;
    int32_t error = -1, box = -1;
    DomainPointAtN(model, rows.data(), 100, 0.0, side, p, error, box);
    ASSERT_EQ(error, 0);
    EXPECT_NEAR(p.my, side * 128.86e3, 3e-3 * 128.86e3) << side;
  }
}

// A hollow round column: a ring of De 0.6 m and Di 0.36 m with twelve 20 mm
// bars on the circle of 0.54 m, the first of them at angle 0, where the
// ring's polygon has its seam. The data check lets it through and the N-My
// domain comes out: from Nmin = −(fcd·Ac + fyd·As) to Nmax = fyd·As, with
// fcd = 0.85·0.83·30/1.5 MPa = 14.11 MPa, Ac = π(0.3² − 0.18²) m² (the
// polygon's radii carry the factor that gives each contour the area of its
// circle), fyd = 450/1.15 MPa and As = 12·π·10² mm²: Nmin = −(2553.285 +
// 1475.183) kN = −4028.468 kN.
TEST_F(JobTest, ARingWithItsCircularFieldOfBarsCalculates) {
  EnterSection(15, 1011, 0.6, 0.36, {3, 12, 20, 0.54, 0.54});
  ASSERT_EQ(DocSettings().analysisType, 5);
  PutMaterial(5202, Concrete(5));
  PutMaterial(5204, BarSteel(450));
  MaterialsConfirmed() = 1;

  // The first bar lies on the seam.
  const BarElement bars = Stored<BarElement>(1004);
  ASSERT_EQ(bars.head.items, 12);
  EXPECT_EQ(BarRow(bars.bars[0]).x, 0.27);
  EXPECT_EQ(BarRow(bars.bars[0]).y, 0.0);
  EXPECT_EQ(Stored<GeometryElement>(1002).head.type, 1011);

  const CommandResult r = Command(&Analisi, 2);
  EXPECT_TRUE(shell.streams.empty()) << (shell.streams.empty() ? "" : shell.streams[0].text);
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_EQ(ResultsFlags() & 2, 2);
  EXPECT_EQ(r.captionId, 0);
  const std::vector<DomainPoint> rows = DomainRows();
  ASSERT_EQ(rows.size(), 100u);
  const auto [low, high] = std::minmax_element(rows.begin(), rows.end(),
                                               [](const DomainPoint& a, const DomainPoint& b) { return a.n < b.n; });
  EXPECT_NEAR(low->n, -4028.468e3, 1e-5 * 4028.468e3);
  EXPECT_NEAR(high->n, 1475.183e3, 1e-5 * 1475.183e3);
}

// A confined-concrete run at the ultimate limit state works on the confined
// model, whose group flags (cover, core, bars) it writes over the document's:
// they are put back after the run, also when the run fails.
TEST_F(JobTest, TheGroupFlagsComeBackAfterAConfinedRun) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().analysisType = 6;
  DocSettings().confinedMode = 1;
  Present({kGroupConcrete, kGroupBars});
  PutRectangleSection(0.5, 0.6);
  PutBars({{0.2, 0.25, 3e-4}, {-0.2, 0.25, 3e-4}, {-0.2, -0.25, 3e-4}, {0.2, -0.25, 3e-4}});
  ConfinedConcreteData core{};
  core.fykSt = 450e6;
  core.bx = 0.4;
  core.by = 0.5;
  core.astX = core.astY = 1.5708e-4;
  core.s = 0.1;
  core.alphaN = 0.316667;
  core.alphaS = 0.7875;
  core.sigma2 = 0.394158e6;
  BoxPacketPut(&core, sizeof core, 1, kPkConfinedConcrete, 0);
  PutMaterial(5202, Concrete(5));
  PutMaterial(5204, BarSteel(450));
  MaterialRecord confined = Concrete(5);
  ConfinedConcreteProps(confined.slu);
  PutMaterial(5207, confined);
  const AxialForceRow level{};
  BoxPacketPut(&level, sizeof level, 1, kPkAxialLevelsSlu, 0);
  MaterialsConfirmed() = 1;
  const std::vector<int32_t> before = Flags();

  // The user stops the run at its first level.
  shell.CancelAtStep(1);
  dialog.Expect(kMaskAxialLevelsSlu, 0, kShowForm, Dialog::kGrid).Press(kDlgOk);
  Command(&Analisi, 2);
  EXPECT_TRUE(shell.streams.empty()) << "the data check lets the document through";
  EXPECT_FALSE(shell.progress.empty());
  EXPECT_EQ(ResultsFlags() & 2, 0);
  EXPECT_EQ(Flags(), before);
  EXPECT_EQ(LastViewPair().first, kViewNone);

  // The same run to its end.
  shell.CancelAtStep(0);
  dialog.Expect(kMaskAxialLevelsSlu, 0, kShowForm, Dialog::kGrid).Press(kDlgOk);
  Command(&Analisi, 2);
  EXPECT_EQ(ResultsFlags() & 2, 2);
  EXPECT_EQ(Flags(), before);
  EXPECT_EQ(LastViewPair().first, kViewSection);
  EXPECT_EQ(LastViewPair().second, kViewDomain2D);
}

// The allowable-stress check of a load condition: its stresses are the view,
// and the calculation menu then lists the view of each load condition.
TEST_F(JobTest, AnAllowableStressCheckShowsTheStressesOfTheFirstLoadCondition) {
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 2;
  Present({kGroupConcrete, kGroupBars});
  PutRectangleSection(kBeamWidth, kBeamDepth);
  PutBars(kBeamBars);
  MaterialRecord concrete{};
  concrete.mta = {30e6, 2e11 / 15, 1.0, -9.75e6, 0.0, {}};
  MaterialRecord bars{};
  bars.mta = {450e6, 2e11, 15.0, -255e6, 255e6, {}};
  PutMaterial(5202, concrete);
  PutMaterial(5204, bars);
  LoadConditionRow condition{};
  condition.my = 50e3;
  BoxPacketPut(&condition, sizeof condition, 1, kPkLoadConditions, 0);

  dialog.Expect(kMaskLoadConditions, 0, kShowForm, Dialog::kGrid).Press(kDlgOk);
  Command(&Analisi, 2);
  EXPECT_TRUE(shell.streams.empty());
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_EQ(ResultsFlags(), 2);
  EXPECT_EQ(CurrentLoadCondition(), 1);
  EXPECT_EQ(LastViewPair().first, kViewSectionStresses);
  EXPECT_EQ(LastViewPair().second, kViewNone);
  PacketDescriptor d;
  BoxPacketDescriptor(d, kPkMtaResults1, 1);
  EXPECT_EQ(d.size, 528) << "one result set per load condition";

  MenuItem item;
  item.parentId = kLoadConditionMenu;
  EXPECT_EQ(MenuTreeNext(item, kCalculationMenu), 100101);
  EXPECT_EQ(MenuTreeNext(item, kCalculationMenu), 0);
}

// The static properties of the homogenised section: bit 1, the results
// chapter and the view of the section.
TEST_F(JobTest, StaticPropertiesOfTheHomogenisedSection) {
  DocSettings().calcMethod = kMethodStaticProperties;
  Present({kGroupConcrete, kGroupBars});
  PutRectangleSection(kBeamWidth, kBeamDepth);
  PutBars(kBeamBars);
  const HomogenisationCoefficients m{{1.0, 1.0, 1.0, 15.0, 15.0, 15.0}};
  BoxPacketPut(&m, sizeof m, 1, kPkHomogenisation, 0);
  CommandOutput out;
  const CommandResult r = Command(&Analisi, 1, out.file());
  EXPECT_TRUE(shell.streams.empty());
  EXPECT_EQ(ResultsFlags(), 1);
  EXPECT_EQ(r.captionId, kCaptionResults);
  const std::string report = out.TakeReport();
  EXPECT_EQ(report, out.WrittenBy([] { ReportResultsChapterChecked(1); })) << "the results chapter, once";
  EXPECT_NE(report.find("GRANDEZZE STATICHE OMOGENEIZZATE"), std::string::npos);
  EXPECT_EQ(LastViewPair().first, kViewSection);
  EXPECT_EQ(out.TakeViews(), (std::vector<std::string>{"EK_000_SEZIONE.TXT", ""}));
  // A = 0.15 m² of concrete and 15 times the 4·π·10² mm² of the bars (1e-9 relative).
  const auto props = Stored<StaticPropertiesRecord>(kPkStaticProperties);
  EXPECT_NEAR(props.A, 0.15 + 15 * 4 * kBarArea, 1e-9 * 0.15);
}

}  // namespace
}  // namespace ek::test
