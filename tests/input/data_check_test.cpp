#include "input/data_check.h"
#include "resources/string_ids.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/data_check_preconditions.h"
#include "input/database_masks.h"
#include "input/dispatch.h"
#include "store/database.h"
#include "store/document_settings.h"
#include "tests/input/material_fixture.h"
#include "tests/input/section_fixture.h"

namespace ek::test {
namespace {

constexpr double kBar20 = 3.141592653589793e-4;  // Ø20

class DataCheckTest : public MaterialTest {
 protected:
  // The ultimate limit state, N-My, a 0.25 × 0.6 rectangle with four bars
  // inside it and valid materials: a document the check lets through.
  static void CorrectDocument() {
    DocSettings().calcMethod = kMethodSlu;
    DocSettings().analysisType = 5;
    PutRectangleSection(0.25, 0.6);
    PutBars({{0.08, 0.255, kBar20}, {-0.08, 0.255, kBar20}, {-0.08, -0.255, kBar20}, {0.08, -0.255, kBar20}});
    Present({kGroupConcrete, kGroupBars});
    PutMaterial(5202, Concrete(5));
    PutMaterial(5204, BarSteel(450));
  }

  static int32_t Check() {
    int32_t refused = -1;
    ControlloDati(refused);
    return refused;
  }

  // The bars (points) of the list that the check reports outside the polygon.
  static std::vector<int32_t> Outside(const GeometryElement& geometry, const std::vector<BarRow>& points) {
    auto bars = std::make_unique<BarElement>();
    std::memset(bars.get(), 0, sizeof *bars);
    bars->head.type = kBarLayoutList;
    bars->head.items = static_cast<int32_t>(points.size());
    for (size_t k = 0; k < points.size(); ++k) bars->bars[k] = points[k];
    MessageList list;
    MsgListInit(list);
    CheckBarsInsideSection(list, geometry, *bars);
    std::vector<int32_t> outside;
    for (const std::string& text : ListTexts(list)) {
      for (int32_t k = 1; k <= static_cast<int32_t>(points.size()); ++k) {
        if (text == Message(kStrBarOutside, {k})) outside.push_back(k);
      }
    }
    MsgListFree(list);
    return outside;
  }

  static std::string Line(int32_t id, std::initializer_list<int32_t> values = {}) { return Message(id, values) + "\r\n"; }
  static std::string Heading(int32_t chapter) { return " \r\n" + Line(chapter); }
  static std::string Summary(int32_t errors) { return "\r\n" + Line(kStrErrorSummary, {errors}); }
};

TEST_F(DataCheckTest, ACorrectDocumentShowsNothing) {
  CorrectDocument();
  EXPECT_EQ(Check(), 0);
  EXPECT_TRUE(shell.streams.empty());
  EXPECT_TRUE(shell.boxes.empty());
}

// A section whose values are numbers but whose integrals are not (B = H =
// 1e154 m: the second moments would be 1e616) is refused before the
// calculation, and the static properties are not computed.
TEST_F(DataCheckTest, ASectionBeyondTheRangesIsRefused) {
  CorrectDocument();
  PutRectangleSection(1e154, 1e154);
  EXPECT_EQ(Check(), 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text, Heading(10002) + Line(18542, {3}) + Line(18542, {4}) + Line(18544) + Summary(3));
  EXPECT_EQ(Line(kStrValueOutOfRange, {3}), "Riga 3: valore oltre i limiti ammessi\r\n");

  // The bars of a section within the ranges, one of them beyond.
  PutRectangleSection(0.25, 0.6);
  PutBars({{0.08, 0.255, kBar20}, {1e30, 0.0, kBar20}});
  shell.streams.clear();
  EXPECT_EQ(Check(), 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text, Heading(10004) + Line(18542, {2}) + Line(14051, {2}) + Summary(2));

  PutBars({{0.08, 0.255, kBar20}});
  shell.streams.clear();
  PutRectangleSection(1e154, 1e154);
  MenuItem item;
  item.itemId = 1;  // static properties
  CommandResult result;
  Analisi(item, result);
  EXPECT_EQ(ResultsFlags(), 0);
  EXPECT_EQ(result.captionId, 0) << "no results report";
  EXPECT_EQ(shell.streams.size(), 1u);
}

TEST_F(DataCheckTest, BarsWithoutConcreteGeometryAreOutsideEveryOne) {
  CorrectDocument();
  EditDescriptor(1002, [](PacketDescriptor& d) { d.size = 0; });
  EXPECT_EQ(Check(), 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].captionId, kCaptionDataCheck);
  EXPECT_EQ(shell.streams[0].text, Heading(10002) + Line(14032) + Heading(10004) + Line(14051, {1}) +
                                       Line(14051, {2}) + Line(14051, {3}) + Line(14051, {4}) + Summary(5));
  EXPECT_EQ(Line(kStrBarOutside, {3}), "Attenzione: armatura 3 esterna alla sezione\r\n");
}

TEST_F(DataCheckTest, ABarOutsideThePolygonIsNamedAfterTheBarChecksOwnMessages) {
  CorrectDocument();
  PutBars({{0.08, 0.255, kBar20}, {0.2, 0.0, -kBar20}, {0.0, 0.0, kBar20}});
  EXPECT_EQ(Check(), 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text, Heading(10004) + Line(18441, {2}) + Line(14051, {2}) + Summary(2));
}

TEST_F(DataCheckTest, MissingMaterialsAndActionsByMethodAndType) {
  CorrectDocument();
  BoxPacketDelete(5202);
  DocSettings().words[kWordDomainPoints] = 50;
  EXPECT_EQ(Check(), 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text,
            Heading(kPageConcrete) + Line(kStrMaterialMissing) + Heading(kMaskDomainPoints) + Line(kMsgPointCount) + Summary(2));

  // Allowable stresses, type 2: the load conditions are asked for, the number
  // of domain points is not.
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 2;
  shell.streams.clear();
  EXPECT_EQ(Check(), 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  const std::string& text = shell.streams[0].text;
  EXPECT_NE(text.find(Heading(kMaskLoadConditions) + Line(kStrLoadConditionsMissing)), std::string::npos);
  EXPECT_EQ(text.find(Message(kMaskDomainPoints)), std::string::npos);
  EXPECT_EQ(text.find(Message(kMsgPointCount)), std::string::npos);

  // Type 6 under each method: the axial-force levels.
  DocSettings().analysisType = 6;
  shell.streams.clear();
  Check();
  EXPECT_NE(shell.streams.at(0).text.find(Line(kStrLevelsMtaMissing)), std::string::npos);
  EXPECT_EQ(shell.streams.at(0).text.find(Message(kMaskLoadConditions)), std::string::npos);
  DocSettings().calcMethod = kMethodSlu;
  shell.streams.clear();
  Check();
  EXPECT_NE(shell.streams.at(0).text.find(Heading(kMaskAxialLevelsSlu) + Line(kStrLevelsSluMissing)), std::string::npos);
}

// The points of each Mx-My curve run from 100 to 1000: the data check
// refuses 99 and 1001 in their chapter, before any run, and lets 100 and
// 1000 through.
TEST_F(DataCheckTest, TheMxMyPointCountIsCheckedAtBothEndsOfItsRange) {
  CorrectDocument();
  DocSettings().analysisType = kAnalysisDomainNMxMy3D;
  struct Case {
    int32_t points;
    bool refused;
  };
  for (const Case& c : {Case{99, true}, Case{100, false}, Case{1000, false}, Case{1001, true}}) {
    SCOPED_TRACE(c.points);
    DocSettings().words[kWordCurvePoints] = c.points;
    shell.streams.clear();
    EXPECT_EQ(Check(), c.refused ? 1 : 0);
    if (c.refused) {
      ASSERT_EQ(shell.streams.size(), 1u);
      EXPECT_EQ(shell.streams[0].text, Heading(kMaskDomainPoints) + Line(kMsgPointCount) + Summary(1));
    } else {
      EXPECT_TRUE(shell.streams.empty()) << shell.streams[0].text;
    }
  }
}

// Under the allowable stresses a second casting works on a section that
// already carries the first-phase actions: a domain calculation (N-My)
// without them is refused, their chapter naming what is missing; with them
// stored the same document passes.
TEST_F(DataCheckTest, ASecondCastingWithoutItsFirstPhaseActionsIsRefused) {
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = kAnalysisDomainNMy;
  PutRectangleSection(0.25, 0.6);
  const GeometryElement casting = ShapeSection(1003, {0.0, 0.35, 0.25, 0.1});
  BoxPacketPut(&casting, kGeometryRecordSize, 1, 1003, 1);
  PutBars({{0.08, 0.255, kBar20}, {-0.08, 0.255, kBar20}, {-0.08, -0.255, kBar20}, {0.08, -0.255, kBar20}});
  Present({kGroupConcrete, kGroupSecondCasting, kGroupBars});
  // Concrete of 30 N/mm², the reference material (m = 1), and bar steel 15
  // times as stiff: strength, E, m, allowable compression and tension.
  const auto material = [](MtaMaterialBlock values) {
    MaterialRecord r{};
    r.mta = values;
    return r;
  };
  const MaterialRecord concrete = material({3e7, 3e10, 1.0, -9.75e6, 0.0, {}});
  PutMaterial(5202, concrete);
  PutMaterial(5203, concrete);
  PutMaterial(5204, material({4.5e8, 2.1e11, 15.0, -2.55e8, 2.55e8, {}}));

  EXPECT_EQ(Check(), 1) << "the calculation does not run";
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text, Heading(kMaskFirstPhase) + Line(kStrFirstPhaseMissing) + Summary(1));

  const FirstPhaseActions first{-100e3, 0.0, 20e3};
  BoxPacketPut(&first, sizeof first, 1, kPkFirstPhaseActions, 0);
  shell.streams.clear();
  EXPECT_EQ(Check(), 0);
  EXPECT_TRUE(shell.streams.empty()) << shell.streams[0].text;
}

TEST_F(DataCheckTest, ConfinedConcreteOnATSectionStopsBeforeTheChapters) {
  CorrectDocument();
  DocSettings().confinedMode = 1;
  PutTSection();
  BoxPacketDelete(5202);  // a chapter error that is not reached
  EXPECT_EQ(Check(), 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text,
            "PER VERIFICHE DI SEZIONI CON CALCESTRUZZO CONFINATO\r\nALCUNE IMPOSTAZIONI e/o GRANDEZZE\r\n"
            "non sono assegnate o sono incongruenti\r\n.\r\n" +
                Line(14140));

  // The rectangle passes the preconditions and the chapters follow.
  PutRectangle(0.25, 0.6);
  shell.streams.clear();
  EXPECT_EQ(Check(), 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text.find("PER VERIFICHE"), std::string::npos);
  EXPECT_NE(shell.streams[0].text.find(Heading(kStrConfinedTitle)), std::string::npos);
  EXPECT_NE(shell.streams[0].text.find(Heading(kPageConfinedConcrete) + Line(kStrMaterialMissing)), std::string::npos);
}

// Confined concrete is computed for the concrete section and its bars alone:
// a second casting and the bars of the second casting are each named, and
// the calculation is refused.
TEST_F(DataCheckTest, ConfinedConcreteAdmitsNeitherTheSecondCastingNorItsBars) {
  CorrectDocument();
  DocSettings().confinedMode = 1;
  PutRectangle(0.25, 0.6);
  Present({kGroupConcrete, kGroupSecondCasting, kGroupBars, kGroupSecondBars});
  EXPECT_EQ(Check(), 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].captionId, kCaptionDataCheck);
  EXPECT_EQ(shell.streams[0].text,
            "PER VERIFICHE DI SEZIONI CON CALCESTRUZZO CONFINATO\r\nALCUNE IMPOSTAZIONI e/o GRANDEZZE\r\n"
            "non sono assegnate o sono incongruenti\r\n.\r\n"
            "Sezione getto integrativo non ammessa\r\n"
            "Sezione armature getto integrativo non ammessa\r\n");
}

TEST_F(DataCheckTest, DuctilityNeedsTheLimitStateBarycentricAxesAndNoEccentricity) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().referenceSystem = 3;
  int32_t refused = -1;
  CheckDuctilityPreconditions(refused);
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(shell.streams.empty());

  DocSettings().referenceSystem = 1;
  DocSettings().words[kWordAddEccentricity] = 1;
  CheckDuctilityPreconditions(refused);
  EXPECT_EQ(refused, 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].captionId, kCaptionDataCheck);
  EXPECT_EQ(shell.streams[0].text,
            "PER CALCOLO DUTTILITA' ALCUNE IMPOSTAZIONI e/o GRANDEZZE\r\nnon sono assegnate o sono incongruenti: "
            "Duttilit\xE0 non calcolata\r\n" +
                Line(14132) + Line(14142));
}

TEST_F(DataCheckTest, TendonsOutsideTheConcreteSection) {
  CorrectDocument();
  GeometryElement g = Stored<GeometryElement>(1002);
  auto tendons = std::make_unique<TendonElement>();
  std::memset(tendons.get(), 0, sizeof *tendons);
  tendons->head.items = 2;
  tendons->tendons[0] = TendonRow{0.0, 0.1, 1e-4, 0.0, 1e9};
  tendons->tendons[1] = TendonRow{0.0, 0.4, 1e-4, 0.0, 1e9};
  MessageList list;
  MsgListInit(list);
  CheckTendonsInsideSection(list, g, *tendons);
  EXPECT_EQ(ListTexts(list), std::vector<std::string>{Message(kStrBarOutside, {2})});
  EXPECT_EQ(list.errors, 1);
  MsgListFree(list);
  // No polygon at all: every tendon is outside.
  MsgListInit(list);
  CheckTendonsInsideSection(list, GeometryElement{}, *tendons);
  EXPECT_EQ(list.errors, 2);
  MsgListFree(list);
}

// A ring is one polygon with a seam: its outer contour, then its inner one
// back, the two joined along y = 0 on the +x side with a slit of 1e-7 of the
// inner radius between the seam's two edges. A point on the seam, in the
// slit or on either contour lies in the ring's concrete; the most ordinary
// circular field puts its first bar there. A point a millimetre beyond the
// outer contour (or a hundredth of one) or inside the hole does not.
TEST_F(DataCheckTest, APointOfARingOnItsSeamOrItsContoursIsInside) {
  constexpr double k = 1.0005142798294826;  // the area factor of the 80-gon
  constexpr double step = 2.0 * std::numbers::pi / 80.0;
  const auto polar = [](double r, double angle, double rx = 1.0, double ry = 1.0) {
    return BarRow{r * rx * std::cos(angle), r * ry * std::sin(angle), kBar20};
  };
  struct Ring {
    const char* name;
    GeometryElement geometry;
    double ax, ay, bx, by;  // the outer and inner semi-axes of the polygon
  };
  const Ring rings[] = {
      {"circular", ShapeSection(1011, {0.0, 0.0, 0.6, 0.36}), k * 0.3, k * 0.3, k * 0.18, k * 0.18},
      {"elliptic", ShapeSection(1012, {0.0, 0.0, 0.8, 0.5, 0.5, 0.3}), k * 0.4, k * 0.25, k * 0.25, k * 0.15},
  };
  for (const Ring& ring : rings) {
    const double slit = ring.by * 1e-7;
    const double mx = 0.5 * (ring.ax + ring.bx), my = 0.5 * (ring.ay + ring.by);
    std::vector<BarRow> inside = {
        {mx, 0.0, kBar20},           {mx, 0.5 * slit, kBar20}, {mx, slit, kBar20},   {-mx, 0.0, kBar20},
        {0.0, my, kBar20},           {0.0, -my, kBar20},       {ring.ax, 0.0, kBar20}, {ring.bx, 0.0, kBar20},
        {ring.ax, slit, kBar20},     {ring.bx, slit, kBar20},  {-ring.ax, 0.0, kBar20}, {-ring.bx, 0.0, kBar20},
        polar(1.0, 0.25 * std::numbers::pi, mx, my),
    };
    // The outer and inner contours: at vertices and halfway along chords.
    for (const double j : {1.0, 10.0, 20.0, 33.0, 40.0, 60.0, 79.0, 0.5, 19.5, 40.5, 79.5}) {
      const double chord = j == std::floor(j) ? 1.0 : std::cos(0.5 * step);
      inside.push_back(polar(chord, j * step, ring.ax, ring.ay));
      inside.push_back(polar(chord, j * step, ring.bx, ring.by));
    }
    EXPECT_EQ(Outside(ring.geometry, inside), std::vector<int32_t>{}) << ring.name;

    const double mm = 1e-3;
    const std::vector<BarRow> outside = {
        {ring.ax + 0.01 * mm, 0.0, kBar20},
        {ring.ax + mm, 0.0, kBar20},  {ring.ax + mm, slit, kBar20}, {-(ring.ax + mm), 0.0, kBar20},
        {0.0, ring.ay + mm, kBar20},  {0.0, -(ring.ay + mm), kBar20},
        polar(1.0, 0.3, ring.ax + mm, ring.ay + mm), polar(1.0, 0.5 * step, ring.ax + mm, ring.ay + mm),
        {0.0, 0.0, kBar20},           {ring.bx - mm, 0.0, kBar20},  {ring.bx - mm, slit, kBar20},
        {-(ring.bx - mm), 0.0, kBar20}, {0.0, ring.by - mm, kBar20}, {0.0, -(ring.by - mm), kBar20},
    };
    std::vector<int32_t> expected;
    for (int32_t n = 1; n <= static_cast<int32_t>(outside.size()); ++n) expected.push_back(n);
    EXPECT_EQ(Outside(ring.geometry, outside), expected) << ring.name;
  }
}

// ---- the database form -------------------------------------------------------

TEST_F(DataCheckTest, TheDatabaseFormTrimsTheNameAndKeepsItOpenWhenBlank) {
  std::memcpy(DatabaseElementName(), u"vecchio", 16);
  DatabaseAction() = kDbeReplace;
  dialog.Expect(10021, 0, 3, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.rowSize, 140);
        EXPECT_EQ(m.fieldCount, 4);
        EXPECT_EQ(m.headerCount, 0);
        EXPECT_EQ(m.options, 0);
        EXPECT_EQ(m.styles[1], kStyleRadioFirst);
        EXPECT_EQ(m.styles[3], kStyleRadioNext);
        EXPECT_EQ(TextCell(m, 1, 1), u"vecchio");
        for (int32_t f = 2; f <= 4; ++f) EXPECT_EQ(IntCell(m, 1, f), 0) << "no radio ticked";
      })
      .Set(1, 1, u"    ")
      .Click(3)
      .PressKeptOpen(kDlgOk)
      .Press(kDlgCancel);
  shell.AnswerBoxes({kIdOk});
  int32_t confirmed = -1;
  InputGestioneDBE(10021, confirmed);
  EXPECT_EQ(confirmed, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Nome vuoto o di soli spazi"});
  EXPECT_EQ(std::u16string(DatabaseElementName()), u"vecchio") << "Cancel keeps the name";
  EXPECT_EQ(DatabaseAction(), kDbeReplace);

  dialog.Expect(10021, 0, 3, Dialog::kForm).Set(1, 1, u"  nuovo nome ").Click(4).Press(kDlgOk);
  InputGestioneDBE(10021, confirmed);
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(std::u16string(DatabaseElementName()), u"nuovo nome");
  EXPECT_EQ(DatabaseAction(), kDbeDelete);

  dialog.Expect(10020, 0, 3, Dialog::kForm).Press(kDlgOk);
  InputGestioneDBE(10020, confirmed);
  EXPECT_EQ(DatabaseAction(), kDbeNone) << "no radio ticked";
}

}  // namespace
}  // namespace ek::test
