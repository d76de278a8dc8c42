// The reinforced-concrete section of the domain tests, with the option words
// of a new document (100 points per curve, 20 levels), a scratch file for the
// message lists that the domain runs show, and readers of the domain packets.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/domain_point.h"
#include "engine/integration.h"
#include "engine/section_props.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "tests/engine/rc_section_fixture.h"
#include "tests/support/temp_dir.h"

namespace ek::test {

class DomainTest : public RcSectionTest {
 protected:
  void SetUp() override {
    RcSectionTest::SetUp();
    DocumentSettings& s = DocSettings();
    s.words[kWordDomainPoints] = 100;
    s.words[kWordCurvePoints] = 100;
    s.words[kWordLevels3D] = 20;
    scratchPath_ = dir_.File("scratch.TMP");
    OpenFile(GV().scratchFile, scratchPath_.c_str(), kCreateAlways, kReadWrite);
    ASSERT_NE(GV().scratchFile, 0u);
  }
  void TearDown() override {
    CloseFile(GV().scratchFile, scratchPath_.c_str(), 0);
    RcSectionTest::TearDown();
  }

  // The rows of a domain packet (empty when absent); items gets its item count.
  static std::vector<DomainPoint> Rows(int32_t code, int32_t* items = nullptr) {
    int32_t size = 0, count = 0, state = 0;
    const auto* rows = static_cast<const DomainPoint*>(BoxPacketGet(size, count, code, state));
    if (items != nullptr) *items = rows == nullptr ? -1 : count;
    if (rows == nullptr) return {};
    return std::vector<DomainPoint>(rows, rows + size / static_cast<int32_t>(sizeof(DomainPoint)));
  }
  // The rows a calculation gave back (empty for none); items as for a packet.
  static std::vector<DomainPoint> Rows(const DomainRows& rows, int32_t* items = nullptr) {
    if (items != nullptr) *items = rows.Empty() ? -1 : rows.Count();
    return std::vector<DomainPoint>(rows.Data(), rows.Data() + rows.Count());
  }
  static std::vector<double> Levels() {
    int32_t size = 0, count = 0, state = 0;
    const auto* levels = static_cast<const double*>(BoxPacketGet(size, count, kPkDomainLevels, state));
    if (levels == nullptr) return {};
    return std::vector<double>(levels, levels + size / static_cast<int32_t>(sizeof(double)));
  }
  static void PutAxialLevels(int32_t code, std::initializer_list<double> levels) {
    std::vector<AxialForceRow> rows;
    for (double n : levels) {
      AxialForceRow r{};
      r.nz = n;
      rows.push_back(r);
    }
    BoxPacketPut(rows.data(), static_cast<int32_t>(rows.size() * sizeof(AxialForceRow)),
                 static_cast<int32_t>(rows.size()), code, 0);
  }
  // The N that the plane of a domain row (in the model's axes) gives when the
  // engine integrates it, in the frame turned so that the plane has no x
  // slope.
  static double PlaneN(const SectionModel& m, const DomainPoint& row) {
    const double theta = row.cx == 0.0 && row.cy == 0.0 ? 0.0 : std::atan2(-row.cx, row.cy);
    auto turned = std::make_unique<SectionModel>(m);
    TranslateSectionModel(*turned, 0.0, 0.0, theta);
    StrainPlane local{row.ez, row.cx, row.cy};
    TransformStrainPlane(local, 0.0, 0.0, theta, 1);
    double matrices[kGroupMatrixReals] = {};
    if (m.settings.calcMethod == kMethodMta) ElasticGroupMatrices(*turned, matrices);
    SectionResultant r;
    IntegrateSection(*turned, r, matrices, local.ez, local.cy);
    return r.n;
  }

  // The text the last message list wrote to the scratch file (UTF-8).
  std::string Stream() const { return shell.streams.empty() ? std::string() : Utf8(shell.streams.back().text); }

 private:
  TempDir dir_;
  std::string scratchPath_;
};

}  // namespace ek::test
