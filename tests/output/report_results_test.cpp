#include "output/report_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/domain.h"
#include "engine/run_driver.h"
#include "engine/section_props.h"
#include "engine/shear.h"
#include "output/report_lines.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document.h"
#include "store/gv_block.h"
#include "store/units.h"
#include "tests/output/report_fixture.h"

namespace ek {
namespace {

using LineList = std::vector<std::string>;

constexpr double kKN = 1e3;
constexpr double kMPa = 1e6;
constexpr double kBarArea = 3.141592653589793 * 0.01 * 0.01;  // Ø20

std::string Blanks(size_t n) { return std::string(n, ' '); }

void Put(int32_t code, const void* data, size_t bytes, int32_t items) {
  BoxPacketPut(data, static_cast<int32_t>(bytes), items, code, 0);
}

template <typename T>
void PutRows(int32_t code, const std::vector<T>& rows) {
  Put(code, rows.data(), rows.size() * sizeof(T), static_cast<int32_t>(rows.size()));
}

void SetDescription(char16_t* slot, const std::string& ascii) {
  std::memset(slot, 0, kRowDescriptionUnits * 2);
  for (size_t i = 0; i < ascii.size() && i < kRowDescriptionUnits; ++i) slot[i] = static_cast<char16_t>(ascii[i]);
}

class ReportResultsTest : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    CurrentTransportPoint() = TransportPoint{};
    // Forces in kilonewtons; the moments and stresses follow them.
    UnitRecord& force = *UnitGroupRecord(1400);
    force.factor = 1000.0;
    std::memset(force.symbol, 0, sizeof force.symbol);
    force.symbol[0] = u'k';
    force.symbol[1] = u'N';
    force.symbolLength = 2;
  }

  void Present(std::initializer_list<int32_t> groups) {
    for (int32_t& f : GroupPresentFlags()) f = 0;
    for (int32_t g : groups) GroupPresentFlags()[g - 1] = 1;
  }

  // The chapter as a command writes it.
  LineList Chapter() {
    Clear();
    ReportResultsChapter(1);
    return Lines();
  }

  static size_t Count(const LineList& lines, const std::string& piece) {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(piece) != std::string::npos; }));
  }
  static bool Has(const LineList& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static size_t IndexOf(const LineList& lines, const std::string& piece) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(piece) != std::string::npos) return i;
    }
    return lines.size();
  }
};

// ---- load conditions of the allowable-stress check ---------------------------

class LoadConditionReportTest : public ReportResultsTest {
 protected:
  void SetUp() override {
    ReportResultsTest::SetUp();
    DocSettings().calcMethod = kMethodMta;
    DocSettings().analysisType = 1;
    DocSettings().referenceSystem = 2;
    DocSettings().concreteTension = 0;
    ResultsFlags() = 2;
  }
  // One condition of N -100 kN, Mx 50 kNm and the result sets: the concrete
  // from -8 to +1.2 MPa, every other group from -50 to +120 MPa.
  void OneCondition(int32_t conditions = 1, int32_t sets = 1) {
    std::vector<LoadConditionRow> rows(static_cast<size_t>(conditions));
    for (LoadConditionRow& r : rows) {
      r = LoadConditionRow{-100 * kKN, 50 * kKN, 7 * kKN, -10 * kKN, 5 * kKN, 0, {}};
      SetDescription(r.description, "Carico 1");
    }
    PutRows(kPkLoadConditions, rows);
    std::vector<MtaGroupResult> results(static_cast<size_t>(6 * sets));
    for (size_t i = 0; i < results.size(); ++i) {
      MtaGroupResult& r = results[i];
      r.xIntercept = 0.125;
      r.yIntercept = 1e100;
      r.sigmaMin = i % 6 == 1 ? -8 * kMPa : -50 * kMPa;
      r.sigmaMax = i % 6 == 1 ? 1.2 * kMPa : 120 * kMPa;
    }
    PutRows(kPkMtaResults1, results);
    PutRows(kPkMtaResults2, results);
  }
};

TEST_F(LoadConditionReportTest, OneConditionOfAPlainSection) {
  Present({kGroupConcrete, kGroupBars});
  OneCondition();
  const LineList lines = Chapter();
  const LineList expected = {
      " ",
      "CONDIZIONE DI CARICO   1: Carico 1" + Blanks(56),
      "Verifica in flessione retta nel piano xz",
      " ",
      "Sollecitazioni",
      "N=     -100.00 kN,  Mx=       50.00 kN·m, My=             kN·m, riferite agli assi xy",
      "N=     -100.00 kN,  Mx=       50.00 kN·m, My=             kN·m, riferite agli assi baricentrici",
      " ",
      "Posizione asse neutro:",
      "xn=  1.2500e-01 m, yn= 1.0000e+100 m, sezione in calcestruzzo",
      " ",
      "Tensioni:",
      "sigma-=    -8000.00 kN/m²,  sigma+=             kN/m², sezione in calcestruzzo",
      "sigma-=   -50000.00 kN/m²,  sigma+=   120000.00 kN/m², armature sezione in calcestruzzo",
  };
  EXPECT_EQ(lines, expected);

  // The concrete that takes tension shows it; the actions about the input
  // axes take N times the transport point back.
  DocSettings().concreteTension = 1;
  CurrentTransportPoint() = TransportPoint{0.1, 0.0};
  const LineList moved = Chapter();
  EXPECT_TRUE(Has(moved, "sigma-=    -8000.00 kN/m²,  sigma+=     1200.00 kN/m², sezione in calcestruzzo"));
  EXPECT_TRUE(Has(moved, "N=     -100.00 kN,  Mx=       40.00 kN·m, My=             kN·m, riferite agli assi xy"));
  EXPECT_TRUE(
      Has(moved, "N=     -100.00 kN,  Mx=       50.00 kN·m, My=             kN·m, riferite agli assi baricentrici"));
}

TEST_F(LoadConditionReportTest, SecondCastingShowsBothPhasesAndTheirSum) {
  Present({kGroupConcrete, kGroupSecondCasting, kGroupBars, kGroupSecondBars});
  DocSettings().analysisType = 3;
  OneCondition();
  const LineList lines = Chapter();
  for (const char* heading : {"Sollecitazioni I fase", "Sollecitazioni II fase", "Sollecitazioni risultanti"}) {
    EXPECT_TRUE(Has(lines, heading)) << heading;
  }
  EXPECT_EQ(Count(lines, "riferite agli assi xy"), 3u);
  EXPECT_TRUE(Has(lines, "N=     -110.00 kN,  Mx=       55.00 kN·m, My=        7.00 kN·m, riferite agli assi xy"));
  const size_t second = IndexOf(lines, "Posizione asse neutro II fase");
  ASSERT_LT(second, lines.size());
  const LineList phase1(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(second));
  const LineList phase2(lines.begin() + static_cast<std::ptrdiff_t>(second), lines.end());
  EXPECT_EQ(Count(phase1, "sezione getto integrativo"), 0u);
  EXPECT_EQ(Count(phase1, "armature sezione getto integrativo"), 0u);
  EXPECT_EQ(Count(phase1, "sezione in calcestruzzo"), 3u);  // neutral axis, stresses, its bars
  EXPECT_EQ(Count(phase2, "sezione getto integrativo"), 3u);  // neutral axis, stresses, its bars
  // The second casting takes no tension either.
  EXPECT_TRUE(Has(phase2, "sigma-=   -50000.00 kN/m²,  sigma+=             kN/m², sezione getto integrativo"));

  // A steel section alone: one neutral-axis and one stress line.
  Present({kGroupSteel});
  DocSettings().analysisType = 2;
  const LineList steel = Chapter();
  EXPECT_EQ(Count(steel, "sezione in acciaio (carpenteria)"), 2u);
  EXPECT_TRUE(Has(steel, "xn=  1.2500e-01 m, yn= 1.0000e+100 m, sezione in acciaio (carpenteria)"));
  EXPECT_TRUE(Has(steel, "sigma-=   -50000.00 kN/m²,  sigma+=   120000.00 kN/m², sezione in acciaio (carpenteria)"));
  EXPECT_TRUE(Has(steel, "N=     -100.00 kN,  Mx=             kN·m, My=        7.00 kN·m, riferite agli assi xy"));
}

// Conditions whose result sets the packets do not hold are left out; a
// packet shorter than one set is absent.
TEST_F(LoadConditionReportTest, ConditionsWithoutResultsAreLeftOut) {
  Present({kGroupConcrete});
  OneCondition(3, 2);
  EXPECT_EQ(Count(Chapter(), "CONDIZIONE DI CARICO"), 2u);
  const MtaGroupResult shortSet[5] = {};
  Put(kPkMtaResults1, shortSet, sizeof shortSet, 0);
  EXPECT_EQ(Count(Chapter(), "CONDIZIONE DI CARICO"), 0u);
}

// The stress report of one set of actions by mode, as the chapter calls it.
TEST_F(LoadConditionReportTest, ModesOfTheStressReport) {
  Present({kGroupConcrete, kGroupSecondCasting, kGroupTendons});
  DocSettings().analysisType = 7;
  MtaGroupResult results[6] = {};
  const double actions[3] = {-100 * kKN, 10 * kKN, 20 * kKN};
  const auto lines = [&](int32_t mode) {
    Clear();
    ReportLoadConditionStressesMTA(actions, actions, results, results, mode);
    return Lines();
  };
  EXPECT_TRUE(lines(0).empty());
  EXPECT_TRUE(lines(5).empty());
  const LineList first = lines(kStressModeFirstPhase);
  EXPECT_EQ(first.front(), "Sollecitazioni I fase");
  EXPECT_TRUE(Has(first, "N=     -100.00 kN,  Mx=       10.00 kN·m, My=       20.00 kN·m, riferite agli assi xy"));
  EXPECT_EQ(Count(first, "getto integrativo"), 0u);
  EXPECT_EQ(Count(first, "armature di precompressione"), 1u);
  const LineList imposed = lines(kStressModeImposed);
  EXPECT_EQ(imposed.front(), "Sollecitazioni");
  EXPECT_EQ(Count(imposed, "getto integrativo"), 2u);
}

// ---- the chapter's frame ------------------------------------------------------

TEST_F(ReportResultsTest, PrintWithoutTheResultsPartWritesNothing) {
  WriteReportLine(u"old", 3);
  GV().printSelection[1] = 0;
  DocSettings().calcMethod = kMethodStaticProperties;
  ResultsFlags() = 1;
  platform::FileSeek(output, 0);
  ReportResultsChapter(0);
  EXPECT_EQ(Bytes(), "old\r\n");  // not even cut
  EXPECT_EQ(TextLayerMode(), 0);

  // Chosen for print: written and cut behind the chapter.
  GV().printSelection[1] = 1;
  ReportResultsChapter(0);
  EXPECT_EQ(Lines()[1], "GRANDEZZE STATICHE OMOGENEIZZATE");
  EXPECT_EQ(TextLayerMode(), 0);

  // No results: only the cut.
  ResultsFlags() = 0;
  platform::FileSeek(output, 0);
  ReportResultsChapter(1);
  EXPECT_EQ(Bytes(), "");
}

// ---- static quantities --------------------------------------------------------

TEST_F(ReportResultsTest, StaticQuantitiesInCentimetres) {
  DocSettings().calcMethod = kMethodStaticProperties;
  ResultsFlags() = 1;
  // The base length in centimetres; the areas and moments follow it.
  UnitRecord& length = *UnitGroupRecord(1100);
  length.factor = 0.01;
  std::memset(length.symbol, 0, sizeof length.symbol);
  length.symbol[0] = u'c';
  length.symbol[1] = u'm';
  length.symbolLength = 2;
  double reals[18] = {0.15, 0, 0, 0.003125, 0, 0.001125, 0, 0.01, -0.02, 0.003125, 0, 0.001125, 0, 0, 0.5, 0.004, 0.001};
  Put(kPkStaticProperties, reals, sizeof reals, 1);
  const LineList lines = Chapter();
  EXPECT_TRUE(Has(lines, "A   =         1500.00 cm²")) << Text();
  EXPECT_TRUE(Has(lines, "Jxx =       312500.00 cm4")) << Text();
  EXPECT_EQ(Count(lines, "GRANDEZZE STATICHE OMOGENEIZZATE"), 3u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[2], "Grandezze riferite agli assi xy");
  EXPECT_EQ(lines[3], "");
  EXPECT_TRUE(Has(lines, "Grandezze riferite agli assi xy principali"));

  // An empty section, or a packet shorter than its record: table 1 alone.
  reals[0] = 0.0;
  Put(kPkStaticProperties, reals, sizeof reals, 1);
  const LineList empty = Chapter();
  EXPECT_EQ(Count(empty, "GRANDEZZE STATICHE OMOGENEIZZATE"), 1u);
  EXPECT_EQ(empty.size(), 10u);
  reals[0] = 0.15;
  Put(kPkStaticProperties, reals, 100, 1);
  const LineList shortPacket = Chapter();
  EXPECT_EQ(Count(shortPacket, "GRANDEZZE STATICHE OMOGENEIZZATE"), 1u);
  EXPECT_TRUE(Has(shortPacket, "Jxx =            0.00 cm4"));
}

}  // namespace
}  // namespace ek
