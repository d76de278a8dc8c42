/*
 * Checks how group data is read back from box packets into plain records and row arrays. Tests
 * store packets with BoxPacketPut, set presence flags and the analysis type in the shared document
 * state, then call the getters. The getters differ in what they demand: elements and their rows
 * need a nonzero state word, while strain and confined-concrete packets are read with state 0.
 * Output variables are filled with odd values beforehand, so a result that was not written shows
 * up.
 */
#include "store/groups.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "store/document_settings.h"
#include "tests/store/document_fixture.h"

namespace ek {
namespace {

class GroupsTest : public test::DocumentFixture {
 protected:
  // Groups count from 1 but the flag array from 0, so group 2 uses element 1.
  static void Present(int32_t group, int32_t flag = 1) { GroupPresentFlags()[group - 1] = flag; }
  // The strain packet of a group has the id 4100 plus its number: group 2 is stored under 4102.
  static void Strain(int32_t group, StrainPlane p) { BoxPacketPut(&p, sizeof p, 1, 4100 + group, 0); }
};

TEST_F(GroupsTest, ReferenceRecordFollowsPresenceAndAnalysisType) {
  Strain(2, {1e-4, 2e-3, 3e-3});
  Present(2);
  struct Case {
    int32_t type;
    StrainPlane expected;
  };
  // Types 1 and 4 clear cy, types 2 and 5 clear cx, and types 3 and 7 keep all three values of the
  // stored plane.
  const Case cases[] = {{1, {1e-4, 2e-3, 0}}, {4, {1e-4, 2e-3, 0}}, {2, {1e-4, 0, 3e-3}},
                        {5, {1e-4, 0, 3e-3}}, {3, {1e-4, 2e-3, 3e-3}}, {7, {1e-4, 2e-3, 3e-3}}};
  for (const Case& c : cases) {
    DocSettings().analysisType = c.type;
    StrainPlane p{9, 9, 9};
    GetGroupReferenceRecord(2, p);
    EXPECT_EQ(p.ez, c.expected.ez) << c.type;
    EXPECT_EQ(p.cx, c.expected.cx) << c.type;
    EXPECT_EQ(p.cy, c.expected.cy) << c.type;
  }
  Present(2, 2);  // any flag but 1 is absent
  StrainPlane p{9, 9, 9};
  GetGroupReferenceRecord(2, p);
  EXPECT_EQ(p.ez, 0.0);
  EXPECT_EQ(p.cx, 0.0);
  EXPECT_EQ(p.cy, 0.0);
}

TEST_F(GroupsTest, ElementIsCopiedOnlyWhenStateAndSizeAreSet) {
  auto* g = new GeometryElement{};
  g->head.items = 3;
  g->vertices[2] = {4.0, 5.0};
  BoxPacketPut(g, sizeof *g, 1, 1002, 0);
  auto* r = new ElementRecord;
  // The fill pattern proves that the whole record is zeroed when the state word is 0, even though
  // a packet of full size is stored.
  std::memset(r, 0x5A, sizeof *r);
  GetGroupElement(2, *r);
  for (size_t i = 0; i < sizeof *r; ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(r)[i], 0) << i;
  BoxPacketPut(g, sizeof *g, 1, 1002, 1);
  GetGroupElement(2, *r);
  EXPECT_EQ(r->geometry.head.items, 3);
  EXPECT_EQ(r->geometry.vertices[2].Get().y, 5.0);
  BoxPacketPut(nullptr, 0, 0, 1002, 1);  // present but empty
  GetGroupElement(2, *r);
  EXPECT_EQ(r->geometry.head.items, 0);
  // Group 7 is outside what this getter accepts, and that is fatal; it is not treated as an empty
  // element.
  EXPECT_THROW(GetGroupElement(7, *r), test::FatalErrorException);
  delete r;
  delete g;
}

TEST_F(GroupsTest, ItemRowsStayWithinRecordPacketAndArray) {
  auto* b = new BarElement{};
  b->head.items = 3;
  for (int i = 0; i < 3; ++i) b->bars[i] = {1.0 * i, 2.0 * i, 3.0 * i};
  BoxPacketPut(b, sizeof *b, 1, 1004, 1);
  std::vector<double> rows(3 * kMaxBars, -1.0);
  int32_t count = -1;
  GetGroupBars(rows.data(), count, 1004);
  ASSERT_EQ(count, 3);
  // A bar takes three doubles, so the third bar begins at index 6 and its y is at 7. Index 9 must
  // keep its -1, because only nine values were due.
  EXPECT_EQ(rows[7], 2.0 * 2);  // y of the third bar
  EXPECT_EQ(rows[9], -1.0);
  GetGroupBars(rows.data(), count, 1004, 2);  // a smaller array gets what fits
  EXPECT_EQ(count, 2);
  b->head.items = 5000;  // a count beyond the record is cut at its capacity
  BoxPacketPut(b, sizeof *b, 1, 1004, 1);
  GetGroupBars(rows.data(), count, 1004);
  EXPECT_EQ(count, kMaxBars);
  delete b;

  TendonElement t{};
  t.head.items = 2;
  t.tendons[1] = {1, 2, 3, 4, 5};
  BoxPacketPut(&t, sizeof t, 1, 1006, 0);
  GetGroupTendons(rows.data(), count);
  EXPECT_EQ(count, 0) << "state word 0";
  BoxPacketPut(&t, sizeof t, 1, 1006, 1);
  GetGroupTendons(rows.data(), count);
  ASSERT_EQ(count, 2);
  // A tendon takes five doubles, so index 9 is the last value of the second tendon.
  EXPECT_EQ(rows[9], 5.0);

  GeometryElement g{};
  g.head.items = 4;
  g.vertices[3] = {7, 8};
  // The vertices start after 428 bytes and take 16 each. The header claims 4 but 460 bytes carry
  // 2, so the packet size limits the count.
  BoxPacketPut(&g, 428 + 2 * 16, 1, 1001, 1);  // a short packet holds two vertices
  GetGroupVertices(rows.data(), count, 1001);
  EXPECT_EQ(count, 2);
}

TEST_F(GroupsTest, FirstPhaseAndImposedDeformations) {
  int32_t first = -1, imposed = -1;
  Present(3);
  Present(2);
  NeedsFirstPhaseActions(first);
  HasImposedDeformations(imposed);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(imposed, 0);

  Strain(5, {1e-4, 0, 0});  // group 5 absent: does not count
  NeedsFirstPhaseActions(first);
  EXPECT_EQ(first, 1);
  // The strain of group 2 lies only in the component that type 2 drops, so it counts as zero until
  // the type becomes 3. Then the first-phase answer turns to 0 and the imposed-deformation answer
  // to 1.
  Strain(2, {0, 1e-3, 0});
  DocSettings().analysisType = 2;  // kx is not used under type 2
  NeedsFirstPhaseActions(first);
  HasImposedDeformations(imposed);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(imposed, 0);
  DocSettings().analysisType = 3;
  NeedsFirstPhaseActions(first);
  HasImposedDeformations(imposed);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(imposed, 1);

  Strain(2, {0, 0, 0});
  // With all strains of present groups back at zero, group 6 alone keeps the imposed answer at 1
  // and the first-phase answer at 0.
  Present(6);
  NeedsFirstPhaseActions(first);
  HasImposedDeformations(imposed);
  EXPECT_EQ(first, 0) << "tendons present";
  EXPECT_EQ(imposed, 1);
  Present(3, 0);
  NeedsFirstPhaseActions(first);
  EXPECT_EQ(first, 0) << "no second casting";
}

TEST_F(GroupsTest, ConfinedDataIsZeroWhenAbsent) {
  ConfinedConcreteData d;
  std::memset(&d, 0x33, sizeof d);
  GetConfinedData(d);
  const auto* p = reinterpret_cast<const unsigned char*>(&d);
  for (size_t i = 0; i < sizeof d; ++i) ASSERT_EQ(p[i], 0);
  ConfinedConcreteData stored{};
  stored.tipo = 2;
  stored.sigma2 = 1e6;
  // Stored with state word 0 and still copied in full, unlike a group element.
  BoxPacketPut(&stored, sizeof stored, 1, 2011, 0);
  GetConfinedData(d);
  EXPECT_EQ(d.tipo, 2);
  EXPECT_EQ(d.sigma2, 1e6);
}

}  // namespace
}  // namespace ek
