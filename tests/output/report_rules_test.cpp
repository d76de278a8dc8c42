// Report rules whose loss would print a plausible but wrong figure: the
// domain points moved to the barycentre of an off-centre section, the name
// of the barycentre by reference system, the curvature a type does not use,
// the tie between equal ductility factors, and the tensile strength of a
// second casting that has none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/domain_point.h"
#include "run/run_driver.h"
#include "output/report_data.h"
#include "output/report_elements.h"
#include "output/report_materials.h"
#include "output/report_results.h"
#include "store/box.h"
#include "store/document.h"
#include "tests/output/report_fixture.h"

namespace ek {
namespace {

using LineList = std::vector<std::string>;

constexpr double kKN = 1e3;

std::string Blanks(size_t n) { return std::string(n, ' '); }

class ReportRulesTest : public test::ReportTest {
 protected:
  LineList Written(void (*section)()) {
    Clear();
    section();
    return Lines();
  }
  // The lines that begin with the text.
  static LineList Starting(const LineList& lines, const std::string& start) {
    LineList out;
    for (const std::string& l : lines) {
      if (l.rfind(start, 0) == 0) out.push_back(l);
    }
    return out;
  }
};

// Reference system 2 on a section whose barycentre is (0.05, 0.08): the
// N-My points show My − N·yT, here 100 kN·m − (−1000 kN)·0.08 m = 180 kN·m
// and −20 kN·m − 500 kN·0.08 m = −60 kN·m; about the input axes (reference
// system 1) they are shown as stored.
TEST_F(ReportRulesTest, TheNMyPointsAreMovedToTheBarycentre) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().analysisType = 5;
  CurrentTransportPoint() = TransportPoint{0.05, 0.08};
  const DomainPoint points[2] = {{-1000 * kKN, 7 * kKN, 100 * kKN, 0, 0, 0}, {500 * kKN, 7 * kKN, -20 * kKN, 0, 0, 0}};
  BoxPacketPut(points, sizeof points, 2, kPkDomain2D, 0);
  struct Case {
    int32_t system;
    const char* first;
    const char* second;
  };
  for (const Case& c : {Case{2, "     180000.00", "     -60000.00"}, Case{1, "     100000.00", "     -20000.00"}}) {
    DocSettings().referenceSystem = c.system;
    const LineList lines = Written(&ReportDomainNM);
    const std::string zeros = "    0.0000e+00    0.0000e+00";
    EXPECT_EQ(Starting(lines, "   1 ").at(0), "   1   -1000000.00" + std::string(c.first) + zeros) << c.system;
    EXPECT_EQ(Starting(lines, "   2 ").at(0), "   2     500000.00" + std::string(c.second) + zeros) << c.system;
  }
}

// The barycentre is named mechanical for the input axes and for the
// mechanical barycentre, geometric for the geometric one.
TEST_F(ReportRulesTest, TheBarycentreIsNamedByTheReferenceSystem) {
  PutRectangle(kGroupConcrete, 0.3, 0.5, 0.05, 0.08);
  PutMaterial(5202, {30e6, 31e9, 1.0, -9.75e6, 0}, {30e6, 25e6, 31e9, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
  for (const auto& [system, name] : {std::pair{1, "Baricentro meccanico"}, std::pair{2, "Baricentro geometrico"},
                                     std::pair{3, "Baricentro meccanico"}}) {
    DocSettings().referenceSystem = system;
    const LineList lines = Written(&ReportGroupAreas);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(LineList(lines.begin() + 3, lines.begin() + 6),
              (LineList{name, "xBar =      0.05 m, ascissa baricentro sezione",
                        "yBar =      0.08 m, ordinata baricentro sezione"}))
        << system;
  }
}

// The imposed curvature that an analysis type does not use prints as blanks:
// cx for the bending in yz and the N-My domain, cy for the bending in xz and
// the N-Mx domain.
TEST_F(ReportRulesTest, TheUnusedCurvatureIsBlank) {
  PutRectangle(kGroupConcrete, 0.3, 0.5);
  PutPlane(kGroupConcrete, -2e-4, 1e-3, 2e-3);
  const std::string cx = "cx =   1.0000e-03 rad/m, curvatura nel piano xz";
  const std::string cy = "cy =   2.0000e-03 rad/m, curvatura nel piano yz";
  const std::string noCx = "cx = " + Blanks(12) + " rad/m, curvatura nel piano xz";
  const std::string noCy = "cy = " + Blanks(12) + " rad/m, curvatura nel piano yz";
  for (int32_t type = 1; type <= 7; ++type) {
    DocSettings().analysisType = type;
    const LineList lines = Written(&ReportImposedDeformations);
    EXPECT_EQ(Starting(lines, "cx ="), LineList{type == 2 || type == 5 ? noCx : cx}) << type;
    EXPECT_EQ(Starting(lines, "cy ="), LineList{type == 1 || type == 4 ? noCy : cy}) << type;
  }
}

// Two actions with the same ductility factors: each minimum names the first.
TEST_F(ReportRulesTest, EqualDuctilityFactorsNameTheFirstAction) {
  PutExampleSection();
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().analysisType = 7;
  ResultsFlags() = 2;
  const DomainActionRow actions[2] = {{-500 * kKN, 60 * kKN, 30 * kKN, {}}, {-500 * kKN, 60 * kKN, 30 * kKN, {}}};
  BoxPacketPut(actions, sizeof actions, 2, kPkDomainActionsSlu, 0);
  shell.lenientBoxes = true;
  const LineList minima = Starting(Written([] { ReportActionsVsDomain(true); }), "Fattore duttilità minimo");
  ASSERT_EQ(minima.size(), 3u);
  for (const std::string& line : minima) EXPECT_EQ(line.substr(line.size() - 9), " (az.n.1)") << line;
}

// Allowable stresses, N-Mx domain: the tensile strength of a casting
// switched off prints as blanks, each casting by its own switch.
TEST_F(ReportRulesTest, TheTensileStrengthOfEachCastingFollowsItsSwitch) {
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 4;
  GroupPresentFlags()[kGroupConcrete - 1] = 1;
  GroupPresentFlags()[kGroupSecondCasting - 1] = 1;
  PutMaterial(5202, {30e6, 31e9, 1.0, -9.75e6, 1.1e6}, {});
  PutMaterial(5203, {25e6, 28e9, 0.9, -8.5e6, 1.2e6}, {});
  const std::string concrete = "s+  =   1100000.00 N/m², tensione ammissibile di trazione";
  const std::string casting = "s+  =   1200000.00 N/m², tensione ammissibile di trazione";
  const std::string none = "s+  = " + Blanks(12) + " N/m², tensione ammissibile di trazione";
  struct Case {
    int32_t concreteTension, castingTension;
    LineList strengths;
  };
  for (const Case& c : {Case{1, 0, {concrete, none}}, Case{0, 1, {none, casting}}}) {
    DocSettings().concreteTension = c.concreteTension;
    DocSettings().words[kWordSecondCastingTension] = c.castingTension;
    EXPECT_EQ(Starting(Written(&ReportMaterials), "s+"), c.strengths) << c.concreteTension;
  }
}

}  // namespace
}  // namespace ek
