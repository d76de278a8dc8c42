/*
 * Checks how load conditions are read, run against a section and reported back in the input axes.
 * The tests put packets into the document box, set DocSettings(), build the model with
 * BuildSectionModel, call the function under test and read its result packets with BoxPacketGet.
 * Actions and geometry meet at CurrentTransportPoint(): moments and vertices are moved to it for
 * the calculation, and ShiftResultRow expresses planes and points about another origin. A
 * successful run leaves the model moved, so it has to be rebuilt before the next run.
 */
#include "run/run_driver.h"

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mta.h"
#include "engine/section_props.h"
#include "run/section_reader.h"
#include "tests/engine/engine_fixture.h"

namespace ek {
namespace {

class RunDriverTest : public test::EngineTest {
 protected:
  // Byte size and row count both come from the vector, so a test can store more rows than the
  // reader's buffer holds.
  static void PutLoadConditions(const std::vector<LoadConditionRow>& rows) {
    BoxPacketPut(rows.data(), static_cast<int32_t>(rows.size() * sizeof(LoadConditionRow)),
                 static_cast<int32_t>(rows.size()), kPkLoadConditions, 0);
  }
  // The letter in the description is a marker: it lets a test see that the text arrives with the
  // numbers.
  static LoadConditionRow Row(double n, double mx, double my, double n2, double mx2, double my2) {
    LoadConditionRow r{};
    r.n = n;
    r.mx = mx;
    r.my = my;
    r.n2 = n2;
    r.mx2 = mx2;
    r.my2 = my2;
    r.description[0] = u'A';
    return r;
  }
};

TEST_F(RunDriverTest, ActionReadersMoveMomentsToTheTransportPointAndDropTheUnusedOne) {
  PutLoadConditions({Row(1000, 0, 0, 500, 10, 20), Row(-2000, 30, 50, 0, 0, 0)});
  const FirstPhaseActions first{1000, 5, 7};
  BoxPacketPut(&first, sizeof first, 1, kPkFirstPhaseActions, 0);
  CurrentTransportPoint() = {0.1, 0.2};
  DocumentSettings& s = DocSettings();
  LoadConditionRow rows[kMaxLoadConditions];
  int32_t count = 0;

  // In system 1 a moment becomes M − N·coordinate of the transport point. With N = 1000 at (0.1,
  // 0.2) the zero moments become −100 and −200; the second set uses its own N, so mx2 = 10 −
  // 500·0.1 = −40.
  s.referenceSystem = 1;
  s.analysisType = 3;
  ASSERT_EQ(GetLoadConditions(rows, count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(rows[0].mx, -100);
  EXPECT_DOUBLE_EQ(rows[0].my, -200);
  EXPECT_DOUBLE_EQ(rows[0].mx2, 10 - 50);
  EXPECT_DOUBLE_EQ(rows[0].my2, 20 - 100);
  EXPECT_DOUBLE_EQ(rows[1].mx, 30 + 200);
  EXPECT_EQ(rows[1].description[0], u'A');
  double n = 0, mx = 0, my = 0;
  GetFirstPhaseActions(n, mx, my);
  EXPECT_EQ(n, 1000.0);
  EXPECT_DOUBLE_EQ(mx, 5 - 100);
  EXPECT_DOUBLE_EQ(my, 7 - 200);

  // The transport point is still (0.1, 0.2), yet these systems leave the moments as stored. A move
  // here would turn my of the second row into 50 + 2000·0.2 = 450.
  for (int32_t rs : {2, 3}) {
    s.referenceSystem = rs;
    ASSERT_EQ(GetLoadConditions(rows, count), 0);
    EXPECT_EQ(rows[0].mx, 0.0);
    EXPECT_EQ(rows[1].my, 50.0);
  }
  // System 3 is still set, so the zeros below come from the analysis type alone: type 1 keeps Mx
  // and drops My, type 5 does the reverse, and the second set of actions follows the same rule.
  s.analysisType = 1;
  ASSERT_EQ(GetLoadConditions(rows, count), 0);
  EXPECT_EQ(rows[1].mx, 30.0);
  EXPECT_EQ(rows[1].my, 0.0);
  EXPECT_EQ(rows[0].my2, 0.0);
  s.analysisType = 5;
  ASSERT_EQ(GetLoadConditions(rows, count), 0);
  EXPECT_EQ(rows[1].mx, 0.0);
  EXPECT_EQ(rows[1].my, 50.0);
  EXPECT_EQ(rows[0].mx2, 0.0);
  GetFirstPhaseActions(n, mx, my);
  EXPECT_EQ(mx, 0.0);
  EXPECT_EQ(my, 7.0);

  BoxPacketDelete(kPkFirstPhaseActions);
  BoxPacketDelete(kPkLoadConditions);
  // A missing packet is no error. The variables still hold the values of the last call, so the
  // zeros show that the reader writes its outputs even with nothing to read.
  GetFirstPhaseActions(n, mx, my);
  EXPECT_EQ(n, 0.0);
  EXPECT_EQ(my, 0.0);
  ASSERT_EQ(GetLoadConditions(rows, count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(RunDriverTest, MoreLoadConditionsThanTheBufferAreRefused) {
  PutLoadConditions(std::vector<LoadConditionRow>(61, Row(1, 2, 3, 4, 5, 6)));
  LoadConditionRow rows[kMaxLoadConditions];
  // Starts at 9 so that the 0 expected below must have been written by the refusing reader.
  int32_t count = 9;
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(GetLoadConditions(rows, count), 1);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find("60"), std::string::npos);

  // The 61 rows are still in the box: the model builds, then the run meets the same refusal,
  // reports error 1 and ends without storing a result packet.
  PutRectangle(kGroupConcrete, 0.3, 0.5);
  ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  int32_t error = 0;
  shell.AnswerBoxes({kIdOk});
  ComputeLoadConditionStresses(*model, error);
  EXPECT_EQ(error, 1);
  int32_t size = 0, items = 0, state = 0;
  EXPECT_EQ(BoxPacketGet(size, items, kPkMtaResults1, state), nullptr);
}

TEST_F(RunDriverTest, LoadConditionStressesStoredInTheInputAxes) {
  // Reference system 2: the section's geometric barycentre (0.1, 0.2). Both
  // conditions keep the whole rectangle compressed, so that the stresses are
  // N/A + Mx·x/Jxx + My·y/Jyy about the barycentre (Jxx = 0.5·0.3³/12,
  // Jyy = 0.3·0.5³/12), least at the corner (−0.05, −0.05), greatest at
  // (0.25, 0.45) of the input axes.
  PutRectangle(kGroupConcrete, 0.3, 0.5, 0.1, 0.2);
  PutMaterial(5202, {30e6, 30e9, 1, -9e6, 0}, {});
  PutLoadConditions({Row(-1000, 5, 10, 0, 0, 0), Row(-2000, 10, 20, 0, 0, 0)});
  ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  // Starts nonzero because a successful run has to set it to 0 itself.
  int32_t error = 5;
  ComputeLoadConditionStresses(*model, error);
  EXPECT_EQ(error, 0);
  EXPECT_NEAR(CurrentTransportPoint().xb, 0.1, 1e-15);
  EXPECT_NEAR(CurrentTransportPoint().yb, 0.2, 1e-15);
  EXPECT_NEAR(model->polygon[1][0].x, 0.15, 1e-15);  // moved to the transport point
  const double area = 0.15, jxx = 0.5 * 0.027 / 12, jyy = 0.3 * 0.125 / 12;
  for (int32_t code : {kPkMtaResults1, kPkMtaResults2}) {
    int32_t size = 0, items = 0, state = 0;
    const auto* sets = static_cast<const MtaGroupResult*>(BoxPacketGet(size, items, code, state));
    ASSERT_NE(sets, nullptr);
    // Each condition takes six MtaGroupResult rows of 88 bytes, 528 in all. Row 6·i + g belongs to
    // group g of condition i, so the concrete (g = 1) of the second condition is row 7.
    EXPECT_EQ(size, 2 * 528);
    EXPECT_EQ(items, 0);
    for (int32_t i = 0; i < 2; ++i) {
      const double n = -1000.0 * (i + 1), mx = 5.0 * (i + 1), my = 10.0 * (i + 1);
      const MtaGroupResult& concrete = sets[6 * i + 1];
      // For the first condition N/A = −1000/0.15 = −6666.67, and the bending terms are
      // 5·0.15/0.001125 = 666.67 and 10·0.25/0.003125 = 800. The least stress is therefore
      // −8133.33 and the greatest −5200; the second condition doubles both.
      EXPECT_NEAR(concrete.sigmaMin, n / area - mx * 0.15 / jxx - my * 0.25 / jyy, 1e-6);
      EXPECT_NEAR(concrete.sigmaMax, n / area + mx * 0.15 / jxx + my * 0.25 / jyy, 1e-6);
      EXPECT_NEAR(concrete.xMin, -0.05, 1e-15);
      EXPECT_NEAR(concrete.yMin, -0.05, 1e-15);
      EXPECT_NEAR(concrete.xMax, 0.25, 1e-15);
      EXPECT_NEAR(concrete.yMax, 0.45, 1e-15);
      // The plane is in the input axes too: its strain at (0.25, 0.45).
      EXPECT_NEAR(30e9 * (concrete.ez + concrete.cx * 0.25 + concrete.cy * 0.45), concrete.sigmaMax, 1e-6);
      EXPECT_DOUBLE_EQ(concrete.yIntercept, -concrete.ez / concrete.cy);
      // A shift would have added the transport point to this row and made xMin 0.1, so the zeros
      // show that absent groups are left out of the shift.
      const MtaGroupResult& steel = sets[6 * i];
      EXPECT_EQ(steel.xIntercept, 0.0);  // absent groups stay zero
      EXPECT_EQ(steel.xMin, 0.0);
    }
  }

  // No load conditions: both packets exist with size 0.
  BoxPacketDelete(kPkLoadConditions);
  // The run above left the polygon about the transport point; building again takes it afresh from
  // the stored elements.
  ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  ComputeLoadConditionStresses(*model, error);
  EXPECT_EQ(error, 0);
  for (int32_t code : {kPkMtaResults1, kPkMtaResults2}) {
    int32_t size = 9, items = 9, state = 9;
    EXPECT_NE(BoxPacketGet(size, items, code, state), nullptr);
    EXPECT_EQ(size, 0);
  }
}

// A model the engine refuses, as it lies (a vertex at x = NaN) or moved to
// its transport point (the polygon from x = 0.5e30 to 1e30 m, the bars at
// x = −1e30 m: they end at −1.75e30 m from the barycentre), stops the check
// of the load conditions at once: the refusal's box, error 1, the model as
// it came, no result packet.
TEST_F(RunDriverTest, ARefusedModelStopsTheLoadConditionsBeforeAnyPacket) {
  // The lambdas below capture nothing, which is what lets them convert to the plain function
  // pointer.
  struct Case {
    const char* what;
    void (*spoil)(SectionModel&);
    const char* text;
  };
  const Case cases[] = {
      {"a vertex at x = NaN", [](SectionModel& m) { m.polygon[1][0].x = std::numeric_limits<double>::quiet_NaN(); },
       "Valore non numerico o infinito nei dati della sezione"},
      {"bars 1.75e30 m from the barycentre",
       [](SectionModel& m) {
         // The rectangle's centre lies at x = 0.75e30. These values are all finite, so a test for
         // NaN or infinity would let them pass; it is their range that is refused.
         const Vertex far[4] = {{1e30, 0.25e30}, {0.5e30, 0.25e30}, {0.5e30, -0.25e30}, {1e30, -0.25e30}};
         std::memcpy(m.polygon[1], far, sizeof far);
         for (int32_t i = 0; i < m.barCount[0]; ++i) m.bars[0].x[i] = -1e30;
       },
       "Valore fuori dai limiti del calcolo nei dati della sezione o nelle azioni"},
  };
  PutRectangle(kGroupConcrete, 0.3, 0.5);
  PutBars(kGroupBars, {{0.1, 0.2, 3e-4}, {-0.1, -0.2, 3e-4}});
  PutMaterial(5202, {30e6, 30e9, 1, -9e6, 0}, {});
  PutMaterial(5204, {450e6, 200e9, 15, -255e6, 255e6}, {});
  PutLoadConditions({Row(-1000, 5, 10, 0, 0, 0)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(BuildSectionModel(*model, 0), 0);
    c.spoil(*model);
    // The copy is compared by bytes because a NaN is unequal to itself under ==, which would
    // report a change in the first case even with the model untouched.
    const auto before = std::make_unique<SectionModel>(*model);
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    int32_t error = 0;
    ComputeLoadConditionStresses(*model, error);
    EXPECT_EQ(error, 1);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(test::Utf8(shell.boxes[0].text), c.text);
    EXPECT_EQ(std::memcmp(model.get(), before.get(), sizeof(SectionModel)), 0) << "the model changed";
    for (const int32_t code : {kPkMtaResults1, kPkMtaResults2}) {
      int32_t size = 0, items = 0, state = 0;
      EXPECT_EQ(BoxPacketGet(size, items, code, state), nullptr) << code;
    }
  }
}

TEST(ShiftResultRow, PlaneAndPointsInTheNewAxes) {
  // The new origin is (−0.1, −0.2): ez gains cx·dx + cy·dy, while points lose dx and dy, so x =
  // 0.5 becomes 0.6. The strain at a point must not change: 1e-3 + 2e-3·0.5 − 1e-3·0.5 before and
  // 1e-3 + 2e-3·0.6 − 1e-3·0.7 after are both 1.5e-3.
  MtaGroupResult row{1e-3, 2e-3, -1e-3, 0, 0, 0.5, 0.5, -10, -0.5, 0.25, 20};
  ShiftResultRow(row, -0.1, -0.2);
  EXPECT_DOUBLE_EQ(row.ez, 1e-3 - 2e-4 + 2e-4);
  EXPECT_DOUBLE_EQ(row.xIntercept, -row.ez / 2e-3);
  EXPECT_DOUBLE_EQ(row.yIntercept, row.ez / 1e-3);
  EXPECT_DOUBLE_EQ(row.xMin, 0.6);
  EXPECT_DOUBLE_EQ(row.yMin, 0.7);
  EXPECT_DOUBLE_EQ(row.xMax, -0.4);
  EXPECT_DOUBLE_EQ(row.yMax, 0.45);
  EXPECT_EQ(row.sigmaMin, -10.0);
  // With no curvature the plane has no finite intercepts; 1e100 is stored in place of a division
  // by zero.
  MtaGroupResult flat{1e-3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ShiftResultRow(flat, 1, 1);
  EXPECT_EQ(flat.xIntercept, 1e100);
  EXPECT_EQ(flat.yIntercept, 1e100);
}

// The domain rows of a run come back in the input axes (tests of the domain
// driver); a method without a domain run is an impossible state here.
TEST_F(RunDriverTest, DomainRunUnderAnotherMethodIsFatal) {
  PutRectangle(kGroupConcrete, 0.3, 0.5, 0.1, 0.2);
  DocSettings().analysisType = 5;
  DocSettings().calcMethod = kMethodStaticProperties;
  ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  int32_t error = 0;
  // The build has to succeed outside the lambda first, so that the identifier caught can come only
  // from the run.
  EXPECT_EQ(test::FatalIdentifier([&] { RunAnalysis(*model, error); }), "RunAnalysis");
}

}  // namespace
}  // namespace ek
