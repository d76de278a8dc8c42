// Documents holding values below the resolution of a drawing's number
// fields (1.00000000E-99): typed into plain fields, which took them as they
// stood (a bar's y or an action's Mx of 1e-120), or kept in the document
// fuzz corpus (a bar at x 6.01e-154; a concrete of 8.6e257 N/m²), whose
// calculation the engine refuses; and domains taken to where products
// overflow. Each drawing is read back by the viewer's reader, and the
// report shows its values as numbers, none as the overflow mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/domain_point.h"
#include "run/run_driver.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "output/domain2d_drawing.h"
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

// The packets of a domain run's results.
constexpr int32_t kDomainPackets[] = {kPkDomain2D,        kPkDomainCurves, kPkDomainLevels, kPkDomainPoles,
                                      kPkDomainEccentric, kPkSurface,      kPkSurfaceExtent};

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

  // The domains of the fixture under the analysis type, as the calculation
  // runs them.
  void RunFixtureDomains(int32_t type) {
    LoadCopyOf(std::string(EK_SOURCE_DIR) + "/tests/fixtures/Metodo3-SLU.EK");
    DocSettings().analysisType = type;
    RunDomains();
  }

  // The power of two that takes the largest N of the stored N-M curve to
  // the order of reach.
  static int32_t ShiftToReach(double reach) {
    int32_t count = 0;
    const auto* rows = BoxPacketRows<const DomainPoint>(kPkDomain2D, count);
    double largest = 0.0;
    for (int32_t k = 0; k < count; ++k) largest = std::max(largest, std::fabs(rows[k].n));
    EXPECT_GT(largest, 0.0);
    return std::ilogb(reach) - std::ilogb(largest);
  }

  // The forces and moments of the stored domain multiplied by 2^shift,
  // exactly: the N, Mx and My of the rows (their strain planes stay, as
  // they stood in the domains of the corpus), the levels, the poles, the
  // surface's vertices and its extent (its factor from N to z stays).
  static void ScaleDomainResults(int32_t shift) {
    const auto scale = [shift](std::byte* at, int64_t reals, int64_t stride = 1) {
      for (int64_t k = 0; k < reals; k += stride) {
        double x = 0.0;
        std::memcpy(&x, at + 8 * k, 8);
        x = std::ldexp(x, shift);
        std::memcpy(at + 8 * k, &x, 8);
      }
    };
    for (const int32_t code : kDomainPackets) {
      int32_t size = 0, items = 0, state = 0;
      auto* packet = static_cast<std::byte*>(BoxPacketGet(size, items, code, state));
      if (packet == nullptr) continue;
      const int64_t reals = size / 8;
      if (code == kPkSurface) {
        int32_t vertices = 0;
        std::memcpy(&vertices, packet, 4);
        scale(packet + 8, 3 * int64_t{vertices});
      } else if (code == kPkSurfaceExtent) {
        scale(packet + 8, reals - 1);
      } else if (code == kPkDomainLevels || code == kPkDomainPoles) {
        scale(packet, reals);
      } else {
        for (int32_t m = 0; m < 3; ++m) scale(packet + 8 * m, reals - m, 6);  // n, mx, my of each row
      }
    }
  }

  // The fixture's N-Mx-My domain taken in turn to each magnitude that
  // domains of the corpus reached, an N of 4e165 N and one of 3.2e188 N,
  // for the check; the domain as it was after each.
  void AtTheCorpusMagnitudes(const std::function<void(double reach)>& check) {
    RunFixtureDomains(kAnalysisDomainNMxMy3D);
    for (const double reach : {4e165, 3.2e188}) {
      SCOPED_TRACE(reach);
      const int32_t shift = ShiftToReach(reach);
      ScaleDomainResults(shift);
      check(reach);
      ScaleDomainResults(-shift);
    }
  }

  // The number of points of each polyline of the drawing, less the one that
  // closes it; every point lies within the drawing's extent.
  static std::vector<int32_t> PolylinesOnTheGrid(const std::string& bytes) {
    vexfile::VexDrawing drawing;
    vexfile::VexError error;
    EXPECT_TRUE(vexfile::ParseVexFile(bytes, drawing, error)) << error.message;
    const DrawingState& d = CurrentDrawingState();
    const auto onTheGrid = [&d](const auto& p) {
      return p[0] >= d.xmin - 1e-12 && p[0] <= d.xmax + 1e-12 && p[1] >= d.ymin - 1e-12 && p[1] <= d.ymax + 1e-12;
    };
    std::vector<int32_t> points;
    for (const vexfile::VexEntity& e : drawing.entities) {
      if (e.name != "POLYLINE") continue;
      points.push_back(static_cast<int32_t>(e.points.size()) - 1);
      const auto off = std::find_if_not(e.points.begin(), e.points.end(), onTheGrid);
      EXPECT_TRUE(off == e.points.end()) << "polyline " << points.size() << ": (" << (*off)[0] << ", " << (*off)[1]
                                         << ") off the grid";
    }
    return points;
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

// Inputs of the corpus whose sections hold values beyond the engine's bound
// (a value of 9.8e179; a concrete of fcd 8.6e257 N/m² beside a value of
// 3.3e-305; a concrete 1e48 times wider than a section), whose domains
// overflowed where the engine computed them: the run, as the calculation
// runs it, is refused with its message, and no domain packet, of this run
// or of an earlier one, stays in the store.
TEST_F(TinyNumbersTest, TheFuzzInputsBeyondTheEnginesBoundAreRefusedWithNoDomain) {
  for (const char* name : {"crash-0753f3292de5e8170d622418a7a1b0d5ae8b5a64",
                           "crash-1879b0ccceb6335899700e9991bb0980aa1598b8", "overflow-n-mx-domain.EK"}) {
    SCOPED_TRACE(name);
    LoadFuzzInput(name);
    const DomainPoint earlier{};
    for (const int32_t code : kDomainPackets) BoxPacketPut(&earlier, sizeof earlier, 1, code, 0);
    model = std::make_unique<SectionModel>();
    ASSERT_EQ(BuildSectionModel(*model, 1), 0);
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    int32_t error = 0;
    RunAnalysis(*model, error);
    EXPECT_NE(error, 0);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(test::Utf8(shell.boxes[0].text),
              "Valore fuori dai limiti del calcolo nei dati della sezione o nelle azioni");
    EXPECT_EQ(shell.boxes[0].type & kMbIconError, kMbIconError);
    for (const int32_t code : kDomainPackets) {
      int32_t size = 0, items = 0, state = 0;
      EXPECT_EQ(BoxPacketGet(size, items, code, state), nullptr) << code;
    }
  }
}

// What the input with a bar at x = 6.01e-154 shows without a run: its
// section, the bar's x below what a field writes.
TEST_F(TinyNumbersTest, TheFuzzInputWithABarAtXOf6e154DrawsItsSection) {
  LoadFuzzInput("crash-0753f3292de5e8170d622418a7a1b0d5ae8b5a64");
  const BarRow bar = StoredBars().bars[1];
  ASSERT_NEAR(bar.x, 6.01e-154, 0.01e-154);
  DrawnAndRead(kViewSection);
}

// The data report of the input with a concrete of fcd 8.6e257 N/m².
TEST_F(TinyNumbersTest, TheFuzzInputWithAConcreteOf8e257ReportsItsValuesAsNumbers) {
  LoadFuzzInput("crash-1879b0ccceb6335899700e9991bb0980aa1598b8");
  ReportDataChapter(1);
  int32_t shown = 0;
  for (const std::string& line : Lines()) {
    if (line.rfind("Rck", 0) != 0 && line.rfind("E   =", 0) != 0 && line.rfind("fcd", 0) != 0) continue;
    ++shown;
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
  }
  EXPECT_EQ(shown, 4) << "Rck, E and fcd of the concrete, E of the bars";
}

// The drawings stand behind the engine's bound as a defence of their own:
// a domain of a fixture, its forces and moments taken to the magnitudes
// that domains of the corpus reached before the engine refused them
// (levels of 4e165 N and 3.2e188 N), drawn as the Mx-My curves of its
// levels on grid scales of some 2e-166 and 3e-189, its actions, of their
// own size, at coordinates below what a field writes: the viewer reads
// each drawing, whose curves lie on their grid.
TEST_F(TinyNumbersTest, MxMyDomainsOnGridScalesOf1e166And1e189AreRead) {
  AtTheCorpusMagnitudes([this](double reach) {
    const std::string bytes = DrawnAndRead(kViewDomain2D);
    const double scale = CurrentGridScale().kx;
    EXPECT_TRUE(scale > 1e-3 / reach && scale < 1e3 / reach) << scale;
    PolylinesOnTheGrid(bytes);
  });
}

// The same domains drawn in 3D, their surfaces reaching some 4e164 and
// 3e187: the squares of their faces' normals overflow, yet each axis meets
// the surface where it does and is drawn with its label, and the viewer
// reads the drawing.
TEST_F(TinyNumbersTest, Domains3DReaching1e165And1e188DrawTheirAxes) {
  AtTheCorpusMagnitudes([this](double) {
    const std::string bytes = DrawnAndRead(kViewDomain3D);
    for (const char* label : {"TX +Nz\r\n", "TX +Mx\r\n", "TX +My\r\n"}) {
      EXPECT_NE(bytes.find(label), std::string::npos) << label;
    }
  });
}

// An N-Mx domain of a fixture taken to N of 4e261 N, a third of whose
// points are no numbers (an N or an Mx infinite or not a number), as the
// products of a concrete 1e48 times wider than a section gave them: each
// curve is drawn through the points that are numbers, on the grid of their
// extent, and the viewer reads the drawing.
TEST_F(TinyNumbersTest, AnNMxDomainAThirdOfWhosePointsOverflowDrawsItsFinitePoints) {
  RunFixtureDomains(kAnalysisDomainNMx);
  ScaleDomainResults(ShiftToReach(4e261));
  std::vector<int32_t> finite;
  for (const int32_t code : {kPkDomainEccentric, kPkDomain2D}) {
    int32_t count = 0;
    auto* rows = BoxPacketRows<DomainPoint>(code, count);
    if (rows == nullptr || count <= 0) continue;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (int32_t k = 0; k < count; k += 3) {
      switch (k / 3 % 4) {
        case 0: rows[k].n = kInf; break;
        case 1: rows[k].mx = -kInf; break;
        case 2: rows[k].mx = kNaN; break;
        default: rows[k].n = kNaN; break;
      }
    }
    finite.push_back(count - (count + 2) / 3);
  }
  ASSERT_FALSE(finite.empty());
  const std::string bytes = DrawnAndRead(kViewDomain2D);
  EXPECT_EQ(PolylinesOnTheGrid(bytes), finite);
}

}  // namespace
}  // namespace ek
