// The examples the program ships, as a user meets them: each one is saved in
// the units a new document gets, and its data report, its results reports
// and its drawings under every calculation method show every value: no field
// overflows into its mark ("*" in the reports, "?" in the drawings). The
// texts of its section drawings keep clear of one another and of the
// outlines; their pictures stay in the test artefacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "input/dispatch.h"
#include "output/report_data.h"
#include "output/report_results.h"
#include "platform/cp1252.h"
#include "run/section_reader.h"
#include "store/action_records.h"
#include "store/command_state.h"
#include "store/document.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "store/units.h"
#include "tests/output/report_fixture.h"
#include "tests/output/text_layout.h"
#include "tests/output/vex_fixture.h"

namespace ek {
namespace {

constexpr double kKN = 1e3;

std::vector<std::string> ShippedExamples() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(EK_EXAMPLES_FOLDER)) {
    if (entry.path().extension() == ".EK") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The fields of a unit record that a user sees and that convert the values.
std::string UnitOf(const UnitRecord& r) {
  return std::to_string(r.factor) + " " + std::to_string(r.choice) + " " + std::to_string(r.format) + " " +
         std::to_string(r.digits) + " " + std::to_string(r.flags) + " " +
         test::Utf8(platform::Utf16ToCp1252(std::u16string(r.symbol, static_cast<size_t>(std::clamp<int8_t>(r.symbolLength, 0, 16))))) +
         " " + test::Utf8(platform::Utf16ToCp1252(std::u16string(r.name, static_cast<size_t>(std::clamp<int8_t>(r.nameLength, 0, 32)))));
}

std::vector<std::string> UnitsInForce() {
  std::vector<std::string> units;
  int32_t group = 0;
  for (UnitGroupNext(group); group != 0; UnitGroupNext(group)) units.push_back(UnitOf(*UnitGroupRecord(group)));
  return units;
}

template <typename Row>
void PutRows(int32_t code, std::initializer_list<Row> rows) {
  BoxPacketPut(rows.begin(), static_cast<int32_t>(rows.size() * sizeof(Row)), static_cast<int32_t>(rows.size()), code,
               0);
}

// A calculation as a user runs it on the example: its settings, its actions,
// the run, and the views it draws.
struct Calculation {
  const char* name;
  std::function<bool(SectionModel&)> run;  // false when the run failed
  std::vector<int32_t> views;
};

// A resisting domain at the ultimate limit state with one verification action.
bool UltimateDomain(SectionModel& model, int32_t type, const DomainActionRow& action) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().analysisType = type;
  PutRows(kPkDomainActionsSlu, {action});
  if (BuildSectionModel(model, 1) != 0) return false;
  int32_t error = 0;
  RunAnalysis(model, error);
  ResultsFlags() = 2;
  return error == 0;
}

const std::vector<Calculation>& Calculations() {
  static const std::vector<Calculation> calculations = {
      {"static properties",
       [](SectionModel& model) {
         DocSettings().calcMethod = kMethodStaticProperties;
         HomogenisationCoefficients c{};
         c.m[1] = 1.0;
         c.m[3] = 15.0;
         BoxPacketPut(&c, sizeof c, 1, kPkHomogenisation, 0);
         if (BuildSectionModel(model, 0) != 0) return false;
         StoreHomogenisedProperties(model);
         ResultsFlags() = 1;
         return true;
       },
       {kViewSection}},
      {"allowable stresses, biaxial bending",
       [](SectionModel& model) {
         DocSettings().calcMethod = kMethodMta;
         DocSettings().analysisType = 3;
         PutRows(kPkLoadConditions, {LoadConditionRow{-300 * kKN, 20 * kKN, 80 * kKN, 0, 0, 0, {}}});
         if (BuildSectionModel(model, 0) != 0) return false;
         int32_t error = 0;
         ComputeLoadConditionStresses(model, error);
         ResultsFlags() = 2;
         CurrentLoadCondition() = 1;
         return error == 0;
       },
       {kViewLoadConditionFirst}},
      {"ultimate limit state, N-Mx domain",
       [](SectionModel& model) { return UltimateDomain(model, 4, {-500 * kKN, 60 * kKN, 0, {}}); },
       {kViewSection, kViewDomain2D}},
      {"ultimate limit state, N-Mx-My 3D domain",
       [](SectionModel& model) { return UltimateDomain(model, 7, {-500 * kKN, 60 * kKN, 120 * kKN, {}}); },
       {kViewDomain2D, kViewDomain3D}},
  };
  return calculations;
}

class ShippedExamplesTest : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    OpenScratchFile();
  }
};

TEST_F(ShippedExamplesTest, AreInTheUnitsOfANewDocument) {
  const std::vector<std::string> examples = ShippedExamples();
  ASSERT_FALSE(examples.empty()) << EK_EXAMPLES_FOLDER;
  for (const std::string& example : examples) {
    SCOPED_TRACE(example);
    InitUnitRecords();
    LoadCopyOf(example);
    const std::vector<std::string> saved = UnitsInForce();
    FileHandle h = 0;
    OpenFile(h, EK_AUTOLOAD_UNITS, kOpenExisting, kRead);
    ASSERT_NE(h, 0u) << EK_AUTOLOAD_UNITS;
    LoadUdMFile(h, EK_AUTOLOAD_UNITS);
    CloseFile(h, EK_AUTOLOAD_UNITS, 0);
    EXPECT_EQ(saved, UnitsInForce());
    CloseDocument();
  }
}

TEST_F(ShippedExamplesTest, ReportAndDrawEveryValueInTheirUnits) {
  for (const std::string& example : ShippedExamples()) {
    for (const Calculation& calculation : Calculations()) {
      SCOPED_TRACE(example + ": " + calculation.name);
      LoadCopyOf(example);
      model = std::make_unique<SectionModel>();
      ASSERT_TRUE(calculation.run(*model));
      EXPECT_TRUE(shell.boxes.empty());

      Clear();
      ReportDataChapter(1);
      ReportResultsChapterChecked(1);
      const std::string text = Text();
      EXPECT_GT(Lines().size(), 40u) << "the data and the results";
      EXPECT_EQ(text.find('*'), std::string::npos) << text;
      EXPECT_EQ(text.find('?'), std::string::npos) << text;

      for (const int32_t view : calculation.views) {
        const std::string bytes = test::WriteDrawingFile(dir, view, "T");
        const vexfile::VexDrawing drawing = test::ReadBack(bytes);
        int32_t texts = 0;
        for (const vexfile::VexEntity& e : drawing.entities) {
          if (e.name != "RTEXT") continue;
          ++texts;
          EXPECT_EQ(e.text.find('?'), std::string::npos) << view << ": " << e.text;
        }
        EXPECT_GT(texts, 1) << view;
        // The section's texts clear of one another and of its outlines.
        if (view == kViewSection || view == kViewLoadConditionFirst) {
          EXPECT_EQ(test::Overlaps(drawing), std::vector<std::string>{}) << view;
          const std::string name = std::filesystem::path(example).stem().string();
          test::KeepDrawing(bytes, drawing, "example-" + name + (view == kViewSection ? "" : "-stresses"));
        }
      }
      CloseDocument();
    }
  }
}

}  // namespace
}  // namespace ek
