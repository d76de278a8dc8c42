#include "output/report_results.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/domain_point.h"
#include "run/run_driver.h"
#include "engine/section_props.h"
#include "engine/shear.h"
#include "input/dispatch.h"
#include "output/report_lines.h"
#include "run/section_reader.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document.h"
#include "store/gv_block.h"
#include "store/units.h"
#include "tests/fixtures/beam.h"
#include "tests/output/report_fixture.h"
#include "tests/support/shear_record.h"

namespace ek {
namespace {

using LineList = std::vector<std::string>;

constexpr double kKN = 1e3;
constexpr double kMPa = 1e6;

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
    OpenScratchFile();
    CurrentTransportPoint() = TransportPoint{};
    // Forces in kilonewtons; the moments and stresses follow them.
    SetUnit(1400, 1000.0, u"kN");
  }

  // The unit of a group: its factor and its two-character symbol.
  static void SetUnit(int32_t group, double factor, const char16_t (&symbol)[3]) {
    UnitRecord& unit = *UnitGroupRecord(group);
    unit.factor = factor;
    std::memset(unit.symbol, 0, sizeof unit.symbol);
    unit.symbol[0] = symbol[0];
    unit.symbol[1] = symbol[1];
    unit.symbolLength = 2;
  }

  void Present(std::initializer_list<int32_t> groups) {
    for (int32_t& f : GroupPresentFlags()) f = 0;
    for (int32_t g : groups) GroupPresentFlags()[g - 1] = 1;
  }

  // The results of the static properties, the base length in centimetres
  // (the areas and moments follow it).
  static void StaticResultsInCentimetres() {
    DocSettings().calcMethod = kMethodStaticProperties;
    ResultsFlags() = 1;
    SetUnit(1100, 0.01, u"cm");
  }

  // The chapter as a command writes it.
  LineList Chapter() {
    Clear();
    ReportResultsChapterChecked(1);
    return Lines();
  }

  static size_t Count(const LineList& lines, const std::string& piece) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(piece) != std::string::npos; }));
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

// The number written after a label in a line (NaN when the label is not
// there or no number follows it).
double ValueAfter(const std::string& line, const std::string& label) {
  const size_t at = line.find(label);
  if (at == std::string::npos) return std::nan("");
  const char* start = line.c_str() + at + label.size();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  return end == start ? std::nan("") : value;
}

// The actions of a biaxial condition about the barycentric axes: its
// moments less N times the transport point, Mx − N·xb and My − N·yb (in kN
// and kNm), both about the input axes as given.
TEST_F(LoadConditionReportTest, BarycentricActionsTakeNTimesTheTransportPointOff) {
  Present({kGroupConcrete, kGroupBars});
  MtaGroupResult results[6] = {};
  struct Case {
    int32_t type;
    double xb, yb;
    double n, mx, my;  // as given, about the input axes
    double barycentricMx, barycentricMy;
  } const cases[] = {
      {3, 0.1, 0.2, -100, 15, 30, 25, 50},     // 15 − (−100)·0.1, 30 − (−100)·0.2
      {7, -0.05, 0.4, 200, 15, 30, 25, -50},   // 15 − 200·(−0.05), 30 − 200·0.4
      {6, 0.3, -0.1, -50, -20, 10, -5, 5},     // −20 − (−50)·0.3, 10 − (−50)·(−0.1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DocSettings().analysisType = c.type;
    CurrentTransportPoint() = TransportPoint{c.xb, c.yb};
    const double actions[3] = {c.n * kKN, c.mx * kKN, c.my * kKN};
    Clear();
    ReportLoadConditionStressesMTA(actions, actions, results, results, kStressModePlain);
    const LineList lines = Lines();
    const size_t input = IndexOf(lines, "riferite agli assi xy");
    const size_t barycentric = IndexOf(lines, "riferite agli assi baricentrici");
    ASSERT_LT(input, lines.size());
    ASSERT_LT(barycentric, lines.size());
    EXPECT_DOUBLE_EQ(ValueAfter(lines[input], "N="), c.n) << lines[input];
    EXPECT_DOUBLE_EQ(ValueAfter(lines[input], "Mx="), c.mx) << lines[input];
    EXPECT_DOUBLE_EQ(ValueAfter(lines[input], "My="), c.my) << lines[input];
    EXPECT_DOUBLE_EQ(ValueAfter(lines[barycentric], "N="), c.n) << lines[barycentric];
    EXPECT_DOUBLE_EQ(ValueAfter(lines[barycentric], "Mx="), c.barycentricMx) << lines[barycentric];
    EXPECT_DOUBLE_EQ(ValueAfter(lines[barycentric], "My="), c.barycentricMy) << lines[barycentric];
  }
}

// The first phase of a domain calculation with a second casting stands
// before the verification actions; a result packet shorter than one set
// leaves the block out, and so do imposed strains.
TEST_F(LoadConditionReportTest, FirstPhaseOfADomainCalculation) {
  shell.lenientBoxes = true;  // no curve: the reference force lies outside it
  Present({kGroupConcrete, kGroupSecondCasting, kGroupBars});
  DocSettings().analysisType = 4;
  CurrentTransportPoint() = TransportPoint{0.1, 0.0};
  const FirstPhaseActions first{-100 * kKN, 20 * kKN, 5 * kKN};
  Put(kPkFirstPhaseActions, &first, sizeof first, 1);
  OneCondition();
  PutRows(kPkDomainActionsMta, std::vector<DomainActionRow>{{-100 * kKN, 10 * kKN, 20 * kKN, {}}});
  const LineList lines = Chapter();
  const LineList head = {" ", "Sollecitazioni I fase",
                         "N=     -100.00 kN,  Mx=       10.00 kN·m, My=             kN·m, riferite agli assi xy",
                         "N=     -100.00 kN,  Mx=       20.00 kN·m, My=             kN·m, riferite agli assi baricentrici",
                         " ", "Posizione asse neutro I Fase"};
  ASSERT_GT(lines.size(), head.size());
  EXPECT_EQ(LineList(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_LT(IndexOf(lines, "Tensioni I Fase:"), IndexOf(lines, "SOLLECITAZIONI DI VERIFICA"));
  EXPECT_EQ(Count(lines, "getto integrativo"), 0u);
  EXPECT_EQ(Count(lines, "CONDIZIONE DI CARICO"), 0u);
  EXPECT_EQ(Count(lines, "DOMINIO N-Mx AMMISSIBILE"), 2u);

  const MtaGroupResult shortSet[5] = {};
  Put(kPkMtaResults1, shortSet, sizeof shortSet, 0);
  EXPECT_EQ(Count(Chapter(), "I fase"), 0u);
  OneCondition();
  PutPlane(kGroupConcrete, 0.0001, 0, 0);
  EXPECT_EQ(Count(Chapter(), "I fase"), 0u);
}

// ---- the chapter's frame ------------------------------------------------------

TEST_F(ReportResultsTest, PrintWithoutTheResultsPartWritesNothing) {
  WriteReportLine(u"old", 3);
  GV().printSelection[1] = 0;
  DocSettings().calcMethod = kMethodStaticProperties;
  ResultsFlags() = 1;
  platform::FileSeek(output, 0);
  ReportResultsChapterChecked(0);
  EXPECT_EQ(Bytes(), "old\r\n");  // not even cut
  EXPECT_EQ(TextLayerMode(), 0);

  // Chosen for print: written and cut behind the chapter.
  GV().printSelection[1] = 1;
  ReportResultsChapterChecked(0);
  EXPECT_EQ(Lines()[1], "GRANDEZZE STATICHE OMOGENEIZZATE");
  EXPECT_EQ(TextLayerMode(), 0);

  // No results: only the cut.
  ResultsFlags() = 0;
  platform::FileSeek(output, 0);
  ReportResultsChapterChecked(1);
  EXPECT_EQ(Bytes(), "");
}

// ---- static quantities --------------------------------------------------------

TEST_F(ReportResultsTest, StaticQuantitiesInCentimetres) {
  StaticResultsInCentimetres();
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

// The table of the principal axes holds their three quantities of the
// record: the angle 0.5 rad, Jxx = 0.004 m4 = 400000 cm4 and Jyy = 0.001 m4
// = 100000 cm4, in this order, and nothing else; the quantities beside them
// in the record (the principal area's first moment before, the second copy
// of Jyy after) are not shown.
TEST_F(ReportResultsTest, ThePrincipalAxesTableShowsAlfaJxxAndJyy) {
  StaticResultsInCentimetres();
  StaticPropertiesRecord record{};
  record.A = record.Ag = record.Ap = 0.15;
  record.Jxx = record.Jxxg = 0.003125;
  record.Jyy = record.Jyyg = 0.001125;
  record.Xg = 0.01;
  record.Yg = -0.02;
  record.Sxp = 0.0;
  record.alfa = 0.5;
  record.Jxxp = 0.004;
  record.Jyyp = record.JyypSum = 0.001;
  Put(kPkStaticProperties, &record, sizeof record, 1);
  const LineList lines = Chapter();
  const size_t heading = IndexOf(lines, "Grandezze riferite agli assi xy principali");
  ASSERT_EQ(lines.size(), heading + 5) << Text();
  EXPECT_EQ(lines[heading + 1], "");
  const struct {
    const char* label;
    double value;
    const char* unit;
  } table[] = {{"Alfa=", 0.5, " rad"}, {"Jxx =", 400000.0, " cm4"}, {"Jyy =", 100000.0, " cm4"}};
  for (size_t k = 0; k < 3; ++k) {
    const std::string& line = lines[heading + 2 + k];
    EXPECT_EQ(line.rfind(table[k].label, 0), 0u) << line;
    EXPECT_NEAR(ValueAfter(line, table[k].label), table[k].value, 1e-9 * table[k].value) << line;
    EXPECT_TRUE(line.ends_with(table[k].unit)) << line;
  }
}

// ---- the domains --------------------------------------------------------------

// Compares a line with one worked by hand: the text and the widths exactly,
// every number within two units of its last printed digit (the engine's
// domain rows may move in the last digits).
void ExpectLineNear(const std::string& actual, const std::string& expected) {
  ASSERT_EQ(actual.size(), expected.size()) << actual << "\n" << expected;
  const auto isNumber = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e'; };
  size_t i = 0;
  while (i < expected.size()) {
    if (!(expected[i] >= '0' && expected[i] <= '9') && !(expected[i] == '-' && i + 1 < expected.size() &&
                                                         expected[i + 1] >= '0' && expected[i + 1] <= '9')) {
      ASSERT_EQ(actual[i], expected[i]) << actual << "\n" << expected;
      ++i;
      continue;
    }
    size_t j = i;
    while (j < expected.size() && isNumber(expected[j])) ++j;
    const std::string e = expected.substr(i, j - i);
    size_t k = i;
    while (k < actual.size() && isNumber(actual[k])) ++k;
    const std::string a = actual.substr(i, k - i);
    ASSERT_EQ(k, j) << actual << "\n" << expected;
    // The unit of the last digit: 10^-decimals, times 10^exponent.
    const size_t dot = e.find('.');
    const size_t exp = e.find('e');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>((exp == std::string::npos ? e.size() : exp) - dot - 1);
    const int exponent = exp == std::string::npos ? 0 : std::stoi(e.substr(exp + 1));
    const double ulp = std::pow(10.0, exponent - decimals);
    EXPECT_NEAR(std::stod(a), std::stod(e), 2 * ulp) << actual << "\n" << expected;
    i = j;
  }
}

class DomainReportTest : public ReportResultsTest {
 protected:
  void Run(int32_t method, int32_t type) {
    DocSettings().calcMethod = method;
    DocSettings().analysisType = type;
    model = std::make_unique<SectionModel>();
    ASSERT_EQ(BuildSectionModel(*model, 0), 0);
    int32_t error = 9;
    RunAnalysis(*model, error);
    ASSERT_EQ(error, 0);
    ResultsFlags() = 2;
  }
  static void PutActions(int32_t code, std::vector<DomainActionRow> rows) { PutRows(code, rows); }
};

// The N-My domain at the ultimate limit state, computed.
TEST_F(DomainReportTest, TheExampleNMyDomain) {
  PutExampleSection();
  Run(kMethodSlu, 5);
  DomainActionRow action{-200 * kKN, 30 * kKN, 40 * kKN, {}};
  SetDescription(action.description, "Azione 1");
  PutActions(kPkDomainActionsSlu, {action});
  const LineList lines = Chapter();
  ASSERT_TRUE(shell.streams.empty());

  // The action shows the Mx the analysis type does not use as 0.
  const size_t first = IndexOf(lines, "   1");
  ASSERT_LT(first, lines.size());
  EXPECT_EQ(lines[first].substr(0, 40), "   1     -200.00        0.00       40.00");
  EXPECT_EQ(lines[first].substr(52), "  Azione 1" + Blanks(56));
  EXPECT_EQ(Count(lines, "SOLLECITAZIONI DI VERIFICA"), 1u);
  EXPECT_EQ(Count(lines, "Coefficiente vettoriale minimo: "), 1u);
  EXPECT_EQ(Count(lines, "xBar ="), 3u);  // actions, resistances, points

  const size_t values = IndexOf(lines, "Nz  =");
  ASSERT_LT(values + 7, lines.size());
  const LineList block(lines.begin() + static_cast<std::ptrdiff_t>(values),
                       lines.begin() + static_cast<std::ptrdiff_t>(values) + 7);
  const LineList expected = {"Nz  =         0.00 kN",    "My+ =       106.57 kN·m", "ez+ =    1.448e-02 m/m",
                             "cy+ =    7.192e-02 1/m",   "My- =      -106.57 kN·m", "ez- =    1.448e-02 m/m",
                             "cy- =   -7.192e-02 1/m"};
  for (size_t k = 0; k < expected.size(); ++k) ExpectLineNear(block[k], expected[k]);

  // 100 points, each of N, My, ez, cy.
  const size_t heads = IndexOf(lines, "Deformazione");
  ASSERT_LT(heads, lines.size());
  size_t rowsAt = heads;
  while (rowsAt < lines.size() && lines[rowsAt] != "") ++rowsAt;
  ASSERT_EQ(lines.size() - rowsAt - 1, 100u);
  ExpectLineNear(lines[rowsAt + 51], "  51        491.73          0.00    7.6320e-02   -2.9472e-01");

  // A reference force beyond the domain: its box, no values, the points still.
  const double reference = -5000 * kKN;
  Put(kPkReferenceAxialForce, &reference, sizeof reference, 1);
  shell.AnswerBoxes({1});
  const LineList outside = Chapter();
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(test::Utf8(shell.boxes[0].text), "Azione assiale di riferimento oltre i limiti di resistenza");
  EXPECT_EQ(Count(outside, "Nz  ="), 0u);
  EXPECT_EQ(outside.size(), lines.size() - 8);
}

// A stored N-Mx domain of a rectangle, |N| ≤ 1000 kN and |Mx| ≤ 100 kN·m
// (g = 0.1 m): an action at Mx 66.67 kN·m lies 33.33 from the edge inside,
// coefficient (66.67 + 33.33)/66.67 = 1.5; one at Mx −125 kN·m lies 25
// outside, (125 − 25)/125 = 0.8. The least names the second action.
TEST_F(DomainReportTest, LeastVectorCoefficientNamesItsAction) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().analysisType = 4;
  PutRows(kPkDomain2D, std::vector<DomainPoint>{{-1000 * kKN, 100 * kKN, 0, 0, 0, 0},
                                                 {1000 * kKN, 100 * kKN, 0, 0, 0, 0},
                                                 {1000 * kKN, -100 * kKN, 0, 0, 0, 0},
                                                 {-1000 * kKN, -100 * kKN, 0, 0, 0, 0}});
  PutActions(kPkDomainActionsSlu, {{0, 200.0 / 3 * kKN, 0, {}}, {0, -125 * kKN, 0, {}}});
  Clear();
  ReportActionsVsDomain(true);
  const LineList lines = Lines();
  const size_t first = IndexOf(lines, "   1        0.00       66.67");
  const size_t second = IndexOf(lines, "   2        0.00     -125.00");
  ASSERT_LT(first, lines.size()) << Text();
  ASSERT_LT(second, lines.size()) << Text();
  EXPECT_EQ(lines[first].substr(40, 12), "        1.50");
  EXPECT_EQ(lines[second].substr(40, 12), "        0.80");
  EXPECT_TRUE(Has(lines, "Coefficiente vettoriale minimo: 0.80 (az.n.2)")) << Text();
}

// The resistances at the reference force (none stored: N = 0) of a section
// that is not symmetric, each moment with the strain of its own point. The
// stored curve, N in kN, M in kN·m, the moment in Mx and My alike:
//   (−1000, 0), (−100, 100; ez −1.5e-3, c 0.02), (100, 100; ez −0.5e-3, c 0.02),
//   (500, 0), (100, −80; ez −1.0e-3, c −0.01), (−100, −80; ez 0, c −0.01).
// N = 0 crosses two of its segments, each half-way, where the moment is
// that of both ends: at +100 kN·m, ez (−1.5e-3 − 0.5e-3)/2 = −1.000e-03 and
// c 2.000e-02; at −80 kN·m, ez (−1.0e-3 + 0)/2 = −5.000e-04 and
// c −1.000e-02. The halves are exact but for rounding, far inside the last
// printed digit, so the lines are compared whole.
TEST_F(DomainReportTest, TheResistancesAtTheReferenceForceEachTakeTheStrainOfTheirOwnPoint) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().referenceSystem = 1;
  const auto point = [](double n, double m, double ez, double c) {
    return DomainPoint{n * kKN, m * kKN, m * kKN, ez, c, c};
  };
  PutRows(kPkDomain2D, std::vector<DomainPoint>{point(-1000, 0, -3.5e-3, 0), point(-100, 100, -1.5e-3, 0.02),
                                                 point(100, 100, -0.5e-3, 0.02), point(500, 0, 1e-2, 0),
                                                 point(100, -80, -1.0e-3, -0.01), point(-100, -80, 0, -0.01)});
  struct Case {
    int32_t type;
    const char* m;
    const char* c;
  };
  for (const Case& k : {Case{kAnalysisDomainNMx, "Mx", "cx"}, Case{kAnalysisDomainNMy, "My", "cy"}}) {
    SCOPED_TRACE(k.m);
    DocSettings().analysisType = k.type;
    Clear();
    EXPECT_EQ(WriteRi_NRif(), ReportBoxes{});
    const LineList lines = Lines();
    const size_t values = IndexOf(lines, "Nz  =");
    ASSERT_LE(values + 7, lines.size()) << Text();
    const LineList block(lines.begin() + static_cast<std::ptrdiff_t>(values),
                         lines.begin() + static_cast<std::ptrdiff_t>(values) + 7);
    const std::string m = k.m, c = k.c;
    EXPECT_EQ(block, (LineList{"Nz  =         0.00 kN", m + "+ =       100.00 kN·m", "ez+ =   -1.000e-03 m/m",
                               c + "+ =    2.000e-02 1/m", m + "- =       -80.00 kN·m", "ez- =   -5.000e-04 m/m",
                               c + "- =   -1.000e-02 1/m"}));
  }
}

// The N-Mx domain of the example section moved by 0.2 m along x: the run
// keeps its rows about the input axes, and the report shows them about the
// barycentre at xBar = 0.2 m, Mx − N·xBar of each stored row, so that the
// curve of this section, symmetric about its barycentre, comes out
// symmetric in Mx (to its printed digits).
TEST_F(DomainReportTest, NMxRowsAreShownAboutTheBarycentre) {
  PutExampleSection();
  PutRectangle(kGroupConcrete, 0.3, 0.5, 0.2, 0.0);
  const double bar = test::kBarArea;  // Ø20, as the example's
  PutBars(kGroupBars, {{0.09, -0.21, bar}, {0.31, -0.21, bar}, {0.31, 0.21, bar}, {0.09, 0.21, bar}});
  Run(kMethodSlu, 4);
  const double xb = CurrentTransportPoint().xb;
  ASSERT_NEAR(xb, 0.2, 1e-12);
  int32_t count = 0;
  const std::vector<DomainPoint> stored = [&] {
    int32_t size = 0, items = 0, state = 0;
    const auto* rows = static_cast<const DomainPoint*>(BoxPacketGet(size, items, kPkDomain2D, state));
    count = items;
    return std::vector<DomainPoint>(rows, rows + items);
  }();
  ASSERT_EQ(count, 100);
  Clear();
  ReportDomainNM();
  const LineList lines = Lines();
  EXPECT_TRUE(Has(lines, "xBar =      0.20 m, ascissa baricentro sezione"));
  const size_t heads = IndexOf(lines, "Deformazione");
  ASSERT_LT(heads, lines.size());
  size_t at = heads;
  while (at < lines.size() && lines[at] != "") ++at;
  ASSERT_EQ(lines.size() - at - 1, 100u);
  double least = 0, greatest = 0;
  for (int32_t i = 0; i < count; ++i) {
    const std::string& row = lines[at + 1 + static_cast<size_t>(i)];
    SCOPED_TRACE(row);
    const double n = std::stod(row.substr(4, 14)), mx = std::stod(row.substr(18, 14));
    const DomainPoint& p = stored[static_cast<size_t>(i)];
    EXPECT_NEAR(n, p.n / kKN, 0.005);
    EXPECT_NEAR(mx, (p.mx - p.n * 0.2) / kKN, 0.006);
    least = std::min(least, mx);
    greatest = std::max(greatest, mx);
  }
  // At least the couple of the bars alone at N = 0: 2·As·fyd·0.22 m = 54.1 kN·m.
  EXPECT_GT(greatest, 54.1);
  EXPECT_NEAR(least, -greatest, 0.011);
}

// The 3D domain without its surface, about the input axes: the factors
// cannot be computed (one list of reasons) and show "==", no minimum of
// theirs; the coefficients are all 0.
TEST_F(DomainReportTest, ActionsAgainstTheThreeDimensionalDomain) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().analysisType = 7;
  DocSettings().referenceSystem = 1;
  ResultsFlags() = 2;
  PutActions(kPkDomainActionsSlu, {{-100 * kKN, 10 * kKN, 20 * kKN, {}}, {-200 * kKN, 30 * kKN, 40 * kKN, {}}});
  const LineList lines = Chapter();
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text,
            "PER CALCOLO DUTTILITA' ALCUNE IMPOSTAZIONI e/o GRANDEZZE\r\nnon sono assegnate o sono incongruenti: "
            "Duttilit\xE0 non calcolata\r\nImpostare: Assi baricentrici geometrici\r\n");
  EXPECT_EQ(lines[1], "SOLLECITAZIONI DI VERIFICA");
  EXPECT_EQ(lines[3], "Sollecitazioni riferite agli assi xy");
  EXPECT_EQ(Count(lines, "xBar ="), 0u);
  const std::string factors = "          ==          ==          ==";
  EXPECT_TRUE(Has(lines, "   1     -100.00       10.00       20.00        0.00" + factors + Blanks(66)));
  EXPECT_TRUE(Has(lines, "   2     -200.00       30.00       40.00        0.00" + factors + Blanks(66)));
  EXPECT_TRUE(Has(lines, "Coefficiente vettoriale minimo: 0.00 (az.n.1)"));
  EXPECT_EQ(Count(lines, "Fattore duttilit"), 0u);
  EXPECT_EQ(Count(lines, "fatt.dutt.  fatt.dutt.  fatt.dutt."), 1u);
  EXPECT_EQ(Count(lines, "µø[MxMy]"), 1u);

  // The 2D domain: six columns, no coefficient and no minimum.
  DocSettings().analysisType = 6;
  const LineList plane = Chapter();
  EXPECT_EQ(shell.streams.size(), 1u);
  EXPECT_TRUE(Has(plane, "   1     -100.00       10.00       20.00" + Blanks(66)));
  EXPECT_EQ(Count(plane, "Coefficiente vettoriale"), 0u);
  EXPECT_EQ(Count(plane, "coeff."), 0u);

  // The allowable stresses: seven columns; no actions, no section.
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 7;
  PutActions(kPkDomainActionsMta, {{-100 * kKN, 10 * kKN, 20 * kKN, {}}});
  EXPECT_TRUE(Has(Chapter(), "   1     -100.00       10.00       20.00        0.00" + Blanks(66)));
  BoxPacketDelete(kPkDomainActionsMta);
  Clear();
  ReportActionsVsDomain(true);
  EXPECT_EQ(Bytes(), "");
}

// The chapter opens no dialog of its own: it gives the box of a reference
// force beyond the domain back to its command, and with the ductility's
// preconditions refused it writes the factors as "==" and shows no list. It
// says when it has factors to write: at the ultimate limit state with the 3D
// domain, actions and the results, when it is written at all.
TEST_F(DomainReportTest, TheChapterLeavesItsMessagesToItsCommand) {
  PutExampleSection();
  Run(kMethodSlu, 5);
  PutActions(kPkDomainActionsSlu, {{-200 * kKN, 30 * kKN, 40 * kKN, {}}});
  const double reference = -5000 * kKN;
  Put(kPkReferenceAxialForce, &reference, sizeof reference, 1);
  Clear();
  EXPECT_EQ(ReportResultsChapter(1, true), ReportBoxes{kMsgReferenceOutside});
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_FALSE(ResultsChapterHasDuctility(1)) << "the N-My domain";

  DocSettings().analysisType = 7;
  DocSettings().referenceSystem = 1;
  Clear();
  EXPECT_EQ(ReportResultsChapter(1, false), ReportBoxes{});
  EXPECT_TRUE(shell.streams.empty());
  EXPECT_TRUE(Has(Lines(), "   1     -200.00       30.00       40.00        0.00          ==          ==          ==" +
                               Blanks(66)));

  EXPECT_TRUE(ResultsChapterHasDuctility(1));
  GV().printSelection[1] = 0;
  EXPECT_FALSE(ResultsChapterHasDuctility(0)) << "not printed";
  EXPECT_TRUE(ResultsChapterHasDuctility(1));
  ResultsFlags() = kResultsStatic;
  EXPECT_FALSE(ResultsChapterHasDuctility(1)) << "no bending results";
  ResultsFlags() = kResultsBending;
  BoxPacketDelete(kPkDomainActionsSlu);
  EXPECT_FALSE(ResultsChapterHasDuctility(1)) << "no actions";
}

// The 3D domain computed: the factors of an action inside it are computed
// and each has its minimum line; the zero factor of an action at the origin
// shows "==" and takes no part in the minima.
TEST_F(DomainReportTest, DuctilityFactorsOfTheExample) {
  PutExampleSection();
  Run(kMethodSlu, 7);
  PutActions(kPkDomainActionsSlu, {{0, 0, 0, {}}, {-500 * kKN, 60 * kKN, 30 * kKN, {}}});
  shell.lenientBoxes = true;
  const LineList lines = Chapter();
  EXPECT_TRUE(shell.streams.empty());
  const size_t second = IndexOf(lines, "   2     -500.00");
  ASSERT_LT(second, lines.size());
  EXPECT_EQ(lines[second].substr(52, 36).find("=="), std::string::npos) << lines[second];
  for (const char* minimum : {"Fattore duttilità minimo µø[Mx]:   ", "Fattore duttilità minimo µø[My]:   ",
                              "Fattore duttilità minimo µø[MxMy]: "}) {
    const size_t at = IndexOf(lines, minimum);
    ASSERT_LT(at, lines.size()) << minimum;
    EXPECT_EQ(lines[at].substr(lines[at].size() - 9), " (az.n.2)");
  }
}

// The curves of the 3D domain level by level, moved to the barycentre.
TEST_F(DomainReportTest, LevelsOfTheNMxMyDomain) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().analysisType = 7;
  DocSettings().referenceSystem = 2;
  ResultsFlags() = 2;
  CurrentTransportPoint() = TransportPoint{0.02, 0.0};
  std::vector<DomainPoint> curves(6, DomainPoint{0, 30 * kKN, 10 * kKN, -0.001, 0.002, 0.003});
  Put(kPkDomainCurves, curves.data(), curves.size() * sizeof(DomainPoint), 2);
  const double levels[2] = {-500 * kKN, 100 * kKN};
  Put(kPkDomainLevels, levels, sizeof levels, 2);
  const LineList lines = Chapter();
  const LineList head = {" ",
                         " ",
                         "DOMINIO N-Mx-My STATO LIMITE ULTIMO: N=     -500.00 kN",
                         " ",
                         "Sollecitazioni riferite agli assi xy baricentrici geometrici",
                         "Deformazioni riferite agli assi xy",
                         "Deformazioni (ez,cx,cy) incremento rispetto alle iniziali",
                         "xBar =      0.02 m, ascissa baricentro sezione",
                         "yBar =      0.00 m, ordinata baricentro sezione",
                         ""};
  ASSERT_GT(lines.size(), head.size());
  EXPECT_EQ(LineList(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_EQ(Count(lines, "DOMINIO N-Mx-My"), 2u);
  EXPECT_TRUE(Has(lines, "   1         40.00         10.00   -1.0000e-03    2.0000e-03    3.0000e-03"));
  EXPECT_TRUE(Has(lines, "   3         28.00         10.00   -1.0000e-03    2.0000e-03    3.0000e-03"));
  EXPECT_EQ(Count(lines, "         40.00 "), 3u);
  EXPECT_EQ(Count(lines, "         28.00 "), 3u);

  // Levels are those both packets hold; no curve points, nothing.
  Put(kPkDomainLevels, levels, 8, 2);
  EXPECT_EQ(Count(Chapter(), "DOMINIO N-Mx-My"), 1u);
  Put(kPkDomainCurves, curves.data(), curves.size() * sizeof(DomainPoint), 0);
  EXPECT_EQ(Chapter(), LineList{});
  Put(kPkDomainCurves, curves.data(), 40, 2);
  EXPECT_EQ(Chapter(), LineList{});
  DocSettings().hide3DDomain = 1;
  Put(kPkDomainCurves, curves.data(), curves.size() * sizeof(DomainPoint), 2);
  EXPECT_EQ(Chapter(), LineList{});

  // The 2D domain takes its levels and descriptions from the axial forces.
  DocSettings().analysisType = 6;
  AxialForceRow force{-500 * kKN, {}};
  SetDescription(force.description, "Livello 1");
  PutRows(kPkAxialLevelsSlu, std::vector<AxialForceRow>{force});
  const LineList plane = Chapter();
  EXPECT_EQ(Count(plane, "DOMINIO N-Mx-My"), 1u);
  EXPECT_EQ(plane[3], "Livello 1");
}

// The eccentricity lines, the reference systems the sections cannot show.
TEST_F(DomainReportTest, EccentricitiesAndReferenceSystems) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodSlu;
  s.words[kWordAddEccentricity] = 1;
  s.domainEccentricity[0] = 0.0;
  s.domainEccentricity[1] = 0.03;
  s.actionEccentricity[0] = 0.0;
  s.actionEccentricity[1] = 0.02;
  const auto lines = [&](int32_t type, int32_t which) {
    s.analysisType = type;
    Clear();
    ReportAdditionalEccentricity(which);
    return Lines();
  };
  EXPECT_EQ(lines(4, 1), LineList{});
  EXPECT_EQ(lines(5, 1), LineList{"ey   =      0.03 m, eccentricità aggiuntiva"});
  EXPECT_EQ(lines(6, 1), LineList{});
  EXPECT_EQ(lines(7, 2), (LineList{"ex   =      0.00 m, eccentricità aggiuntiva",
                                   "ey   =      0.02 m, eccentricità aggiuntiva"}));
  EXPECT_EQ(lines(5, 3), LineList{});
  s.calcMethod = kMethodMta;
  EXPECT_EQ(lines(5, 1), LineList{});

  s.analysisType = 4;
  s.referenceSystem = 4;
  EXPECT_EQ(test::FatalIdentifier([] { WriteRi_NRif(); }), "WriteRi_NRif");
  EXPECT_EQ(test::FatalIdentifier([] { ReportDomainNM(); }), "*");
  PutActions(kPkDomainActionsMta, {{-100 * kKN, 10 * kKN, 20 * kKN, {}}});
  EXPECT_EQ(test::FatalIdentifier([] { ReportActionsVsDomain(true); }), "*");
}

// ---- the shear check ----------------------------------------------------------

class ShearReportTest : public ReportResultsTest {
 protected:
  void SetUp() override {
    ReportResultsTest::SetUp();
    DocSettings().calcMethod = kMethodSlu;
    DocSettings().analysisType = 0;
    DocSettings().shearElementKind = 1;
    DocSettings().words[kWordLeverArm] = 1;
    ResultsFlags() = 4;
    data = test::HandShearRecord();
    data.zMinus = 0.45;
    data.fzp = 300 * kKN;
    StoreShearData(data);
  }
  void PutActionsAndResults(std::vector<ShearActionRow> actions, std::vector<ShearResultRow> results) {
    PutRows(kPkShearActions, actions);
    Put(kPkShearResults, results.data(), results.size() * sizeof(ShearResultRow), 0);
  }
  ShearData data;
};

TEST_F(ShearReportTest, ReinforcedWebWithTendons) {
  Present({kGroupConcrete, kGroupBars, kGroupTendons});
  PutActionsAndResults({{0, -20 * kKN, 100 * kKN, {}}, {-50 * kKN, 30 * kKN, 150 * kKN, {}}},
                       {{180 * kKN, 200 * kKN, 180 * kKN, 1.8, 0.5 * kMPa, 1.0, 2.5},
                        {270 * kKN, 300 * kKN, 270 * kKN, 1.8, 0.7 * kMPa, 1.05, 2.25}});
  const LineList lines = Chapter();
  EXPECT_EQ(lines[1], "VERIFICA A TAGLIO");
  EXPECT_EQ(lines[2], "Elementi con armatura trasversale resistente a taglio");
  EXPECT_EQ(lines[4], "fck  =     24900.00 kN/m², resistenza caratteristica cilindrica calcestruzzo");
  EXPECT_EQ(lines[8], "v1   =         0.50, f'cd/fcd");
  const size_t quantities = IndexOf(lines, "Ac   =");
  ASSERT_LT(quantities + 9, lines.size());
  EXPECT_EQ(lines[quantities + 7], "Ast  =         0.00 m²/m, area staffe");
  EXPECT_EQ(lines[quantities + 8], "Fzp  =       300.00 kN, risultante della forza di precompressione");
  EXPECT_EQ(lines[quantities + 9], " ");
  EXPECT_EQ(lines[quantities + 10], "VRd/VEd= 1.80 (Az.n. 1)   ");
  const std::string first = lines[lines.size() - 2];
  const std::string second = lines.back();
  EXPECT_EQ(first, "   1        0.00      -20.00      100.00      180.00      200.00      1.80      0.45 (z-)"
                   "    500.00     2.500   1.000");
  EXPECT_EQ(second.substr(74, 15), "      0.50 (z+)");
  EXPECT_EQ(Count(lines, "Ctg(Teta)"), 1u);

  // The lever arm taken as 0.9 d.
  DocSettings().words[kWordLeverArm] = 2;
  const LineList depth = Chapter();
  EXPECT_EQ(Count(depth, "0.9d"), 1u);
  EXPECT_EQ(depth[depth.size() - 2].substr(74, 15), "      0.45 (d-)");

  // No action: the ratio of no action, the headings only.
  BoxPacketDelete(kPkShearActions);
  const LineList none = Chapter();
  EXPECT_EQ(none[IndexOf(none, "VRd/VEd= ")], "VRd/VEd= 100.00 (Az.n. 0)   ");
  EXPECT_EQ(none.back(), "");
  EXPECT_EQ(Count(none, "NEd"), 1u);
}

TEST_F(ShearReportTest, WebsWithoutShearReinforcement) {
  DocSettings().shearElementKind = 2;
  Present({kGroupConcrete, kGroupBars});
  // The second action has no result row: it is left out.
  PutActionsAndResults({{0, 20 * kKN, 100 * kKN, {}}, {0, 20 * kKN, 100 * kKN, {}}},
                       {{0, 0, 90 * kKN, 0.9, 0, 0, 0}});
  const LineList lines = Chapter();
  EXPECT_EQ(lines[2], "Elementi che non richiedono armatura a taglio: DM2018, espressione [4.1.23]");
  EXPECT_EQ(lines[6], "cs   =         1.50, coefficiente di sicurezza calcestruzzo");
  const size_t quantities = IndexOf(lines, "Ac   =");
  ASSERT_LT(quantities + 10, lines.size());
  EXPECT_EQ(lines[quantities + 7].substr(0, 5), "Als  ");
  EXPECT_EQ(lines[quantities + 8].substr(0, 5), "Ali  ");
  EXPECT_EQ(lines[quantities + 9], " ");
  EXPECT_EQ(lines[quantities + 10], "VRd/VEd= 0.90 (Az.n. 1)   ");
  EXPECT_EQ(lines.back(), "   1        0.00       20.00      100.00       90.00        0.90        0.50 (z+)      0.00");

  // The prestressed kind with tendons; a short shear record counts as absent.
  DocSettings().shearElementKind = 3;
  Present({kGroupConcrete, kGroupTendons});
  Put(kPkShearData, &data, 100, 1);
  const LineList prestressed = Chapter();
  EXPECT_EQ(prestressed[6], "fctd =         0.00 kN/m², resistenza a trazione di progetto calcestruzzo");
  EXPECT_EQ(Count(prestressed, "Fzp  ="), 1u);
  EXPECT_EQ(Count(prestressed, "Ast  ="), 0u);

  // Without the shear results nothing of the check.
  ResultsFlags() = 0;
  Clear();
  ReportShearCheck();
  EXPECT_EQ(Bytes(), "");
}

// Under kind 3 the actions whose VRd is that of [4.1.23] (bending cracks the
// section) are named under the table, one line each; kind 2 is all [4.1.23]
// and names none.
TEST_F(ShearReportTest, PrestressedActionsCrackedInBendingAreNamed) {
  DocSettings().shearElementKind = 3;
  Present({kGroupConcrete, kGroupTendons});
  const ShearActionRow action{0, 20 * kKN, 100 * kKN, {}};
  auto row = [](double vrd, double expression) {
    return ShearResultRow{0, 0, vrd * kKN, vrd / 100, 2 * kMPa, expression, 0};
  };
  PutActionsAndResults({action, action, action, action},
                       {row(180, kShearExpression4124), row(110, kShearExpression4123), row(0, 0),
                        row(90, kShearExpression4123)});
  const LineList lines = Chapter();
  const LineList note = {
      "   4        0.00       20.00      100.00       90.00        0.90        0.50 (z+)   2000.00",
      " ",
      "Az.n. 2: zona fessurata da flessione (trazione > fctd), DM2018, espressione [4.1.23]",
      "Az.n. 4: zona fessurata da flessione (trazione > fctd), DM2018, espressione [4.1.23]"};
  ASSERT_GT(lines.size(), note.size());
  EXPECT_EQ(LineList(lines.end() - static_cast<std::ptrdiff_t>(note.size()), lines.end()), note) << Text();
  EXPECT_EQ(Count(lines, "Az.n. "), 3u);  // the two and the smallest ratio's line

  // No action cracked: the table ends the check.
  PutActionsAndResults({action}, {row(180, kShearExpression4124)});
  EXPECT_EQ(Chapter().back().substr(0, 4), "   1");

  // Kind 2 names none.
  DocSettings().shearElementKind = 2;
  PutActionsAndResults({action}, {row(110, kShearExpression4123)});
  EXPECT_EQ(Count(Chapter(), "zona fessurata"), 0u);
}

// The check computed by the shear resistance: 303.79 kN and 1.2152 for
// VEd 250 kN at M ≥ 0, 319.81 kN and 0.7995 for VEd 400 kN at M < 0. The
// mean stress of N = 0 comes as −0 from the resistance and is written so.
TEST_F(ShearReportTest, ThroughTheShearResistance) {
  Present({kGroupConcrete, kGroupBars});
  StoreShearData(test::HandShearRecord());
  PutRows(kPkShearActions, std::vector<ShearActionRow>{{0, 10 * kKN, 250 * kKN, {}}, {0, -5 * kKN, 400 * kKN, {}}});
  BoxPacketNew(2 * sizeof(ShearResultRow), 2, kPkShearResults, 0);
  ShearResistanceSLU(*std::make_unique<SectionModel>());
  const LineList lines = Chapter();
  EXPECT_TRUE(Has(lines, "VRd/VEd= 0.80 (Az.n. 2)   ")) << Text();
  ExpectLineNear(lines[lines.size() - 2],
                 "   1        0.00       10.00      250.00      303.79      511.70      1.22      0.50 (z+)      0.00     2.500   1.000");
  ExpectLineNear(lines.back(),
                 "   2        0.00       -5.00      400.00      400.00      319.81      0.80      0.50 (z-)      0.00     1.562   1.000");
}

}  // namespace
}  // namespace ek
