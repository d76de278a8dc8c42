// Documents holding values below the resolution of a drawing's number
// fields (1.00000000E-99): typed into plain fields, which took them as they
// stood (a bar's y or an action's Mx of 1e-120), or kept in the document
// fuzz corpus (a bar at x 6.01e-154; a concrete of 8.6e257 N/m², whose
// domain is drawn at a grid scale of 4e-166), and documents of the corpus
// whose domains reach where products overflow. Each drawing the
// calculation shows is read back by the viewer's reader, and the report
// shows its values as numbers, none as the overflow mark.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/domain_point.h"
#include "run/run_driver.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "output/drawing_state.h"
#include "output/report_data.h"
#include "output/report_results.h"
#include "run/section_reader.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/command_state.h"
#include "store/document.h"
#include "store/element_record.h"
#include "store/file_header.h"
#include "tests/output/report_fixture.h"
#include "tests/output/vex_fixture.h"

namespace ek {
namespace {

class TinyNumbersTest : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    OpenScratchFile();
  }

  // A file of the fuzz corpus, which stands behind a header of its own
  // choosing: opened with the header of a document.
  void LoadFuzzInput(const std::string& name) {
    std::ifstream in(std::string(EK_SOURCE_DIR) + "/tests/fuzz/corpus/document/" + name, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    FileHeader header;
    DocFileHeader(header);
    ASSERT_GT(bytes.size(), sizeof header) << name;
    std::memcpy(bytes.data(), &header, sizeof header);
    dir.Write("input.EK", bytes);
    ASSERT_TRUE(Load(dir.File("input.EK"))) << name;
  }

  // The domains of the document's settings, as the calculation runs them.
  void RunDomains() {
    model = std::make_unique<SectionModel>();
    ASSERT_EQ(BuildSectionModel(*model, 1), 0);
    int32_t error = 0;
    RunAnalysis(*model, error);
    ASSERT_EQ(error, 0);
    ResultsFlags() = kResultsBending;
  }

  // The view's drawing, which the viewer's reader must take.
  std::string DrawnAndRead(ViewKind view) {
    const std::string bytes = test::WriteDrawingFile(dir, view, "T");
    vexfile::VexDrawing drawing;
    vexfile::VexError error;
    EXPECT_TRUE(vexfile::ParseVexFile(bytes, drawing, error)) << view << ": " << error.message;
    EXPECT_FALSE(drawing.entities.empty()) << view;
    return bytes;
  }

  static BarElement& StoredBars() {
    int32_t size = 0, items = 0, state = 0;
    return *static_cast<BarElement*>(BoxPacketGet(size, items, kPkElementFirst + 3, state));
  }
};

// The example's section with bar 1 at y = 1e-120 is drawn as with the bar
// at y = 0: the value lies below what a field writes.
TEST_F(TinyNumbersTest, TheExampleWithABarAtATinyY) {
  LoadCopyOf(EK_EXAMPLE_DOCUMENT);
  ASSERT_GT(StoredBars().head.items, 0);
  BarRow bar = StoredBars().bars[0];
  bar.y = 0.0;
  StoredBars().bars[0] = bar;
  const std::string atZero = DrawnAndRead(kViewSection);
  bar.y = 1e-120;
  StoredBars().bars[0] = bar;
  EXPECT_EQ(DrawnAndRead(kViewSection), atZero);
}

// An action with Mx = 1e-120: the 2D and the 3D domain with it.
TEST_F(TinyNumbersTest, TheUltimateLimitStateExampleWithAnActionOfTinyMx) {
  LoadCopyOf(std::string(EK_SOURCE_DIR) + "/tests/fixtures/Metodo3-SLU.EK");
  int32_t count = 0;
  auto* actions = BoxPacketRows<DomainActionRow>(kPkDomainActionsSlu, count);
  ASSERT_GT(count, 0);
  actions[0].mx = 1e-120;
  RunDomains();
  DrawnAndRead(kViewDomain2D);
  DrawnAndRead(kViewDomain3D);
}

TEST_F(TinyNumbersTest, TheFuzzInputWithABarAtXOf6e154) {
  LoadFuzzInput("crash-0753f3292de5e8170d622418a7a1b0d5ae8b5a64");
  const BarRow bar = StoredBars().bars[1];
  ASSERT_NEAR(bar.x, 6.01e-154, 0.01e-154);
  DrawnAndRead(kViewSection);
  RunDomains();
  DrawnAndRead(kViewDomain2D);
}

TEST_F(TinyNumbersTest, TheFuzzInputWhoseDomainHasAGridScaleOf4e166) {
  LoadFuzzInput("crash-1879b0ccceb6335899700e9991bb0980aa1598b8");
  RunDomains();
  DrawnAndRead(kViewDomain2D);
  ReportDataChapter(1);
  int32_t shown = 0;
  for (const std::string& line : Lines()) {
    if (line.rfind("Rck", 0) != 0 && line.rfind("E   =", 0) != 0 && line.rfind("fcd", 0) != 0) continue;
    ++shown;
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
  }
  EXPECT_EQ(shown, 4) << "Rck, E and fcd of the concrete, E of the bars";
}

// Two inputs of the corpus whose 3D domains reach 1e188 N: the squares of
// their faces' normals overflow, yet each axis meets the surface where it
// does and is drawn with its label, and the viewer reads the drawing.
TEST_F(TinyNumbersTest, TheFuzzInputsWhose3DDomainsReach1e188DrawTheirAxes) {
  for (const char* name : {"crash-0753f3292de5e8170d622418a7a1b0d5ae8b5a64",
                           "crash-1879b0ccceb6335899700e9991bb0980aa1598b8"}) {
    SCOPED_TRACE(name);
    LoadFuzzInput(name);
    ASSERT_EQ(DocSettings().analysisType, kAnalysisDomainNMxMy3D);
    RunDomains();
    const std::string bytes = DrawnAndRead(kViewDomain3D);
    for (const char* label : {"TX +Nz\r\n", "TX +Mx\r\n", "TX +My\r\n"}) {
      EXPECT_NE(bytes.find(label), std::string::npos) << label;
    }
  }
}

// An input of the corpus whose concrete, 1e48 times wider than a section,
// gives an N-Mx domain of which a third of the points overflow (their N or
// their Mx no number): each curve is drawn through the points that are
// numbers, on the grid of their extent, and the viewer reads the drawing.
TEST_F(TinyNumbersTest, TheFuzzInputWhoseNMxDomainOverflowsDrawsItsFinitePoints) {
  LoadFuzzInput("overflow-n-mx-domain.EK");
  ASSERT_EQ(DocSettings().analysisType, kAnalysisDomainNMx);
  RunDomains();
  std::vector<int32_t> finite;
  for (const int32_t code : {kPkDomainEccentric, kPkDomain2D}) {
    int32_t count = 0;
    const auto* rows = BoxPacketRows<const DomainPoint>(code, count);
    if (rows == nullptr || count <= 0) continue;
    int32_t numbers = 0;
    for (int32_t k = 0; k < count; ++k) numbers += std::isfinite(rows[k].n) && std::isfinite(rows[k].mx) ? 1 : 0;
    EXPECT_LT(numbers, count) << code << ": some points overflow";
    finite.push_back(numbers);
  }
  ASSERT_FALSE(finite.empty());
  shell.AnswerBoxes({kIdOk});  // the reference force beyond the domain, once
  const std::string bytes = DrawnAndRead(kViewDomain2D);
  vexfile::VexDrawing drawing;
  vexfile::VexError error;
  ASSERT_TRUE(vexfile::ParseVexFile(bytes, drawing, error)) << error.message;
  const DrawingState& d = CurrentDrawingState();
  size_t curve = 0;
  for (const vexfile::VexEntity& e : drawing.entities) {
    if (e.name != "POLYLINE") continue;
    ASSERT_LT(curve, finite.size());
    EXPECT_EQ(e.points.size(), static_cast<size_t>(finite[curve++]) + 1) << "the finite points, closed";
    for (const auto& p : e.points) {
      EXPECT_TRUE(p[0] >= d.xmin - 1e-12 && p[0] <= d.xmax + 1e-12) << p[0];
      EXPECT_TRUE(p[1] >= d.ymin - 1e-12 && p[1] <= d.ymax + 1e-12) << p[1];
    }
  }
  EXPECT_EQ(curve, finite.size());
}

}  // namespace
}  // namespace ek
