// The engine's worker threads: the domains of random sections of every
// family under both methods, and of a section with 1 to 1000 bars under
// every form of the bar loop, traced by one thread and by eight, leave the
// same packets to the last byte, the same messages and the same vector
// coefficients; a cancelled threaded run keeps what the serial one keeps and
// leaves no worker at work; the progress steps rise to the level count; the
// lowest failing level ends the run; a fatal error on a worker reaches the
// main thread; the thread count follows the setter and EK_THREADS.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bar_sums.h"
#include "engine/domain3d.h"
#include "engine/domain2d.h"
#include "engine/domain_run.h"
#include "engine/geometry.h"
#include "run/run_driver.h"
#include "engine/strain_region.h"
#include "engine/surface.h"
#include "engine/verification.h"
#include "engine/workers.h"
#include "run/section_reader.h"
#include "store/groups.h"
#include "tests/engine/random_sections.h"
#include "tests/support/scoped_env.h"
#include "tests/support/seams/engine_seams.h"

namespace ek {
namespace {

constexpr uint64_t kSeed = 0x7412ead5;

int32_t EnvCount(const char* name, int32_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// Everything a run leaves that the threads could change.
struct Outcome {
  int32_t error = 0;
  std::vector<std::vector<unsigned char>> packets;  // the result packets' bytes, in code order
  std::vector<int32_t> items;                       // their item counts, −1 for an absent packet
  std::vector<std::string> boxes;
  std::vector<std::string> streams;
  std::vector<double> coefficients;
};

constexpr int32_t kResultPackets[] = {kPkDomain2D,    kPkDomainCurves,    kPkDomainLevels, kPkDomainPoles,
                                      kPkDomainEccentric, kPkSurface, kPkSurfaceExtent};

void ExpectSame(const Outcome& one, const Outcome& many, const std::string& what) {
  EXPECT_EQ(one.error, many.error) << what;
  EXPECT_EQ(one.items, many.items) << what;
  for (size_t i = 0; i < one.packets.size() && i < many.packets.size(); ++i) {
    EXPECT_TRUE(one.packets[i] == many.packets[i]) << what << ": packet " << kResultPackets[i];
  }
  EXPECT_EQ(one.boxes, many.boxes) << what;
  EXPECT_EQ(one.streams, many.streams) << what;
  ASSERT_EQ(one.coefficients.size(), many.coefficients.size()) << what;
  if (one.coefficients.empty()) return;
  EXPECT_EQ(std::memcmp(one.coefficients.data(), many.coefficients.data(), one.coefficients.size() * sizeof(double)),
            0)
      << what;
}

class ThreadedDomains : public test::RandomSectionTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void TearDown() override {
    SetEngineThreads(0);
    SetWorkPerWorker(-1.0);
    UseBarSumsForm(BarSumsForm::kFastest);
    test::RandomSectionTest::TearDown();
  }

  // The domain run of the stored section on the thread count, from a model
  // built afresh; then the coefficients of actions spread over the domain.
  Outcome RunWith(int32_t threads, const int32_t* present) {
    SetEngineThreads(threads);
    SetWorkPerWorker(threads > 1 ? 0.0 : -1.0);  // the work of these small runs spread all the same
    shell.boxes.clear();
    shell.streams.clear();
    std::memcpy(GroupPresentFlags(), present, 6 * sizeof(int32_t));
    Outcome out;
    if (BuildSectionModel(*model, 1) != 0) {
      out.error = -1;
      return out;
    }
    RunAnalysis(*model, out.error);
    for (const int32_t code : kResultPackets) {
      int32_t size = 0, items = 0, state = 0;
      const auto* data = static_cast<const unsigned char*>(BoxPacketGet(size, items, code, state));
      out.items.push_back(data == nullptr ? -1 : items);
      out.packets.emplace_back(data, data + (data == nullptr ? 0 : size));
    }
    for (const test::RecordedBox& b : shell.boxes) out.boxes.push_back(b.text);
    for (const test::RecordedStream& s : shell.streams) out.streams.push_back(s.text);
    if (out.error == 0) {
      std::vector<double> c(actions_.size());
      int32_t count = 0;
      ComputeVectorCoefficients(c.data(), count);
      c.resize(static_cast<size_t>(count));
      out.coefficients = c;
    }
    return out;
  }

  // Actions all round the domain, more than the few that one thread takes
  // alone, with the additional eccentricity on where the method has it.
  void PutActions(double nmin, double nmax, double moment, int32_t method) {
    actions_.assign(24, DomainActionRow{});
    for (size_t i = 0; i < actions_.size(); ++i) {
      const double phi = 2 * kPi * static_cast<double>(i) / static_cast<double>(actions_.size());
      actions_[i].n = nmin + (0.05 + 0.9 * static_cast<double>(i) / 23.0) * (nmax - nmin);
      actions_[i].mx = moment * std::cos(phi) * (i % 3 == 0 ? 2.0 : 0.5);
      actions_[i].my = moment * std::sin(phi) * (i % 3 == 0 ? 2.0 : 0.5);
    }
    BoxPacketPut(actions_.data(), static_cast<int32_t>(actions_.size() * sizeof(DomainActionRow)),
                 static_cast<int32_t>(actions_.size()), method == kMethodMta ? kPkDomainActionsMta : kPkDomainActionsSlu,
                 0);
    DocumentSettings& s = DocSettings();
    s.words[kWordAddEccentricity] = method == kMethodSlu ? 1 : 0;
    s.actionEccentricity[0] = s.actionEccentricity[1] = 0.02;
  }

  // One section: type 7 at 1-12 levels, or type 6 at 1-4 axial forces
  // inside the N range of its N-M curve; the same run on 1 and 8 threads.
  void CompareSection(test::SweepRandom& random, const test::SweepSection& section, const std::string& what) {
    int32_t present[6];
    std::memcpy(present, GroupPresentFlags(), sizeof present);
    DocumentSettings& s = DocSettings();
    const bool type6 = random.Chance(0.3);
    s.analysisType = 7;
    s.words[kWordLevels3D] = random.Integer(1, 12);
    // The N range and a moment of the section, from a run of one level.
    const int32_t levels = s.words[kWordLevels3D], angles = s.words[kWordCurvePoints];
    s.words[kWordLevels3D] = 1;
    s.words[kWordCurvePoints] = 4;
    const Outcome probe = RunWith(1, present);
    s.words[kWordLevels3D] = levels;
    s.words[kWordCurvePoints] = angles;
    double nmin = 0.0, nmax = 0.0, moment = 1.0;
    if (probe.error == 0 && !probe.packets[0].empty()) {
      std::vector<DomainPoint> curve(probe.packets[0].size() / sizeof(DomainPoint));
      std::memcpy(curve.data(), probe.packets[0].data(), curve.size() * sizeof(DomainPoint));
      nmin = nmax = curve[0].n;
      for (const DomainPoint& p : curve) {
        nmin = std::min(nmin, p.n);
        nmax = std::max(nmax, p.n);
        moment = std::max(moment, std::fabs(p.my));
      }
    }
    if (type6 && nmax > nmin) {
      std::vector<AxialForceRow> rows(static_cast<size_t>(random.Integer(1, 4)));
      for (AxialForceRow& r : rows) {
        r = AxialForceRow{};
        r.nz = nmin + random.Uniform(0.02, 0.98) * (nmax - nmin);
      }
      BoxPacketPut(rows.data(), static_cast<int32_t>(rows.size() * sizeof(AxialForceRow)),
                   static_cast<int32_t>(rows.size()),
                   section.method == kMethodMta ? kPkAxialLevelsMta : kPkAxialLevelsSlu, 0);
      s.analysisType = 6;
    }
    PutActions(nmin, nmax, 0.5 * moment, section.method);
    const Outcome one = RunWith(1, present);
    const Outcome many = RunWith(8, present);
    ExpectSame(one, many, what + (s.analysisType == 6 ? ", type 6" : ", type 7"));
    if (one.error == 0) ++traced_;
  }

  std::vector<DomainActionRow> actions_;
  int32_t traced_ = 0;
};

// At least ten sections of the family under each method (the confined
// family exists at the ultimate limit state only).
TEST_P(ThreadedDomains, OneThreadAndEightLeaveTheSameBytes) {
  const int32_t family = GetParam();
  const int32_t wanted = EnvCount("EK_THREAD_SECTIONS", 10);
  int32_t drawn[4] = {};
  for (int32_t draw = 0; draw < 400; ++draw) {
    const bool slu = drawn[kMethodSlu] >= wanted, mta = drawn[kMethodMta] >= wanted || family == 10;
    if (slu && mta) break;
    test::SweepRandom random(kSeed + static_cast<uint64_t>(family) * 104729 + static_cast<uint64_t>(draw) * 7919);
    shell.lenientBoxes = true;
    const test::SweepSection section = PutRandomSection(random, family);
    if (drawn[section.method] >= wanted) continue;
    ++drawn[section.method];
    CompareSection(random, section,
                   "family " + std::to_string(family) + " draw " + std::to_string(draw) + " (" + section.name +
                       ", method " + std::to_string(section.method) + ")");
    if (HasFailure()) return;
  }
  EXPECT_GE(drawn[kMethodSlu], wanted);
  if (family != 10) {
    EXPECT_GE(drawn[kMethodMta], wanted);
  }
  EXPECT_GE(traced_, wanted);  // most sections have a domain
}

INSTANTIATE_TEST_SUITE_P(Families, ThreadedDomains, ::testing::Range(0, test::kSweepFamilies));

// The rectangle with N bars in place of its four (8 to 15 and 1000: every
// remainder of the eight bar lanes; 1 and 7: a group of a few bars added in
// turn), scattered over it by a fixed sequence, under both bar laws, at type
// 7 on 3 levels × 16 angles: one thread and eight leave the same bytes, and
// so does every form of the bar loop the processor has (the same as the
// default from kFewBars bars on).
using ThreadedBarFamilies = ThreadedDomains;

TEST_P(ThreadedBarFamilies, OneThreadAndEightLeaveTheSameBytes) {
  const int32_t count = GetParam();
  for (const int32_t law : {int32_t{kLawBarHorizontal}, int32_t{kLawBarInclined}}) {
    SCOPED_TRACE(law);
    PutSection(kMethodSlu, 7);
    DocumentSettings& s = DocSettings();
    s.words[kWordBarLaw] = law;
    s.words[kWordLevels3D] = 3;
    s.words[kWordCurvePoints] = 16;
    auto element = std::make_unique<BarElement>();
    std::memset(element.get(), 0, sizeof *element);
    element->head.type = kBarLayoutList;
    element->head.items = count;
    test::SweepRandom random(kSeed + static_cast<uint64_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      element->bars[i] = {random.Uniform(-0.11, 0.11), random.Uniform(-0.21, 0.21),
                          random.Uniform(0.2, 3.2) * 1e-4 * (count > 100 ? 0.05 : 1.0)};
    }
    BoxPacketPut(element.get(), sizeof *element, 1, 1000 + kGroupBars, 1);
    PutActions(-2e6, 1e6, 5e4, kMethodSlu);
    int32_t present[6];
    std::memcpy(present, GroupPresentFlags(), sizeof present);
    const Outcome one = RunWith(1, present);
    ASSERT_EQ(one.error, 0);
    ExpectSame(one, RunWith(8, present), "8 threads");
    UseBarSumsForm(BarSumsForm::kScalar);
    const Outcome lanes = RunWith(8, present);
    if (count >= kFewBars) ExpectSame(one, lanes, "the lanes one bar at a time");
    const struct {
      BarSumsForm form;
      int32_t threads;
      const char* name;
    } forms[] = {{BarSumsForm::kSse2, 1, "SSE2"}, {BarSumsForm::kAvx, 8, "AVX"}, {BarSumsForm::kAvx512, 8, "AVX-512"}};
    for (const auto& f : forms) {
      if (!BarSumsFormAvailable(f.form)) continue;
      UseBarSumsForm(f.form);
      ExpectSame(lanes, RunWith(f.threads, present), f.name);
    }
    UseBarSumsForm(BarSumsForm::kFastest);
  }
}

INSTANTIATE_TEST_SUITE_P(BarCounts, ThreadedBarFamilies, ::testing::Values(1, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1000));

class EngineThreadsTest : public test::DomainTest {
 protected:
  // The runs of these tests are small: on more than one thread their work
  // is spread all the same.
  static void UseThreads(int32_t threads) {
    SetEngineThreads(threads);
    SetWorkPerWorker(threads > 1 ? 0.0 : -1.0);
  }
  void TearDown() override {
    SetEngineThreads(0);
    SetWorkPerWorker(-1.0);
    DomainStrainLimitCollector() = &CollectStrainLimits;
    test::DomainTest::TearDown();
  }
  int32_t Run() {
    int32_t error = 9;
    RunAnalysis(*model, error);
    return error;
  }
};

// Annulla at the step of level 4 of 10: the threaded run ends as the serial
// one, with packet 6004 holding the three levels before the step and zeros
// after them, no poles and no surface, and no worker left at work; the
// steps shown are those of the serial loop.
TEST_F(EngineThreadsTest, CancelKeepsWhatTheSerialLoopKeeps) {
  std::vector<DomainPoint> rows[2];
  for (const int32_t threads : {1, 8}) {
    SCOPED_TRACE(threads);
    UseThreads(threads);
    PutSection(kMethodSlu, 7);
    DocSettings().words[kWordLevels3D] = 10;
    Rebuild();
    shell.progress.clear();
    shell.progressSteps = 0;
    shell.CancelAtStep(4);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(BusyWorkerThreads(), 0);
    EXPECT_TRUE(shell.boxes.empty());
    rows[threads == 1 ? 0 : 1] = Rows(kPkDomainCurves);
    ASSERT_EQ(rows[threads == 1 ? 0 : 1].size(), 1000u);
    const DomainPoint zero{};
    for (size_t i = 300; i < 1000; ++i) {
      EXPECT_EQ(std::memcmp(&rows[threads == 1 ? 0 : 1][i], &zero, sizeof zero), 0) << i;
    }
    for (const int32_t code : {kPkDomainPoles, kPkSurface, kPkSurfaceExtent}) EXPECT_TRUE(Rows(code).empty()) << code;
    ASSERT_EQ(shell.progress.size(), 6u);
    EXPECT_EQ(shell.progress[4].text, "Calcolo dominio   4 di  10");
    EXPECT_EQ(shell.progress[5].operation, kProgressDestroy);
  }
  EXPECT_EQ(std::memcmp(rows[0].data(), rows[1].data(), 300 * sizeof(DomainPoint)), 0);
}

// A whole threaded run of 20 levels: one step per level, their levels and
// percentages rising, the last "20 di 20" at 100 %, then the dialog closed.
TEST_F(EngineThreadsTest, ProgressStepsRiseToTheLevelCount) {
  UseThreads(8);
  PutSection(kMethodSlu, 7);
  ASSERT_EQ(Run(), 0);
  std::vector<test::RecordedProgress> steps;
  for (const test::RecordedProgress& p : shell.progress) {
    if (p.operation == kProgressStep) steps.push_back(p);
  }
  ASSERT_EQ(steps.size(), 20u);
  for (size_t k = 1; k < steps.size(); ++k) {
    EXPECT_GT(steps[k].value, steps[k - 1].value);
    EXPECT_GT(steps[k].text, steps[k - 1].text);  // "Calcolo dominio   k di  20", k right-justified
  }
  EXPECT_EQ(steps.back().text, "Calcolo dominio  20 di  20");
  EXPECT_EQ(steps.back().value, 100);
  EXPECT_EQ(shell.progress.back().operation, kProgressDestroy);
  EXPECT_EQ(BusyWorkerThreads(), 0);
}

// The limits of the section as the domain routines gather them, with none
// at all once the section is turned (its first vertex moved): every level
// fails at its second angle. Or, with g_fatalWhenTurned, a fatal error there.
Vertex g_firstVertex{};
bool g_fatalWhenTurned = false;
void LimitsOfTheSectionAsItLies(const SectionModel& model, StrainLimitList& list, int32_t& error) {
  CollectStrainLimits(model, list, error);
  const Vertex& v = model.polygon[1][0];
  if (v.x == g_firstVertex.x && v.y == g_firstVertex.y) return;
  if (g_fatalWhenTurned) FatalError("TurnedLimits");
  list.lowerCount = list.upperCount = 0;
}

// Every level fails at its second angle: one box, that of level 1, whatever
// the threads, the levels before it none and packet 6004 zeros; the same run
// with a fatal error there raises its identifier on the main thread and
// leaves no block behind (the guard checks) and no worker at work.
TEST_F(EngineThreadsTest, TheLowestFailingLevelEndsTheRun) {
  for (const int32_t threads : {1, 8}) {
    SCOPED_TRACE(threads);
    UseThreads(threads);
    PutSection(kMethodSlu, 7);
    DocSettings().words[kWordLevels3D] = 12;
    Rebuild();
    g_firstVertex = model->polygon[1][0];
    DomainStrainLimitCollector() = &LimitsOfTheSectionAsItLies;
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    // The run moves the section to its mechanical barycentre, which is the
    // origin here: the first vertex stays where it is.
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(test::Utf8(shell.boxes[0].text), "Stati di deformazione troppo grandi (armature presenti?)");
    const std::vector<DomainPoint> rows = Rows(kPkDomainCurves);
    const DomainPoint zero{};
    for (const DomainPoint& row : rows) EXPECT_EQ(std::memcmp(&row, &zero, sizeof zero), 0);

    g_fatalWhenTurned = true;
    PutSection(kMethodSlu, 7);
    int32_t error = 0;
    EXPECT_EQ(test::FatalIdentifier([&] { RunAnalysis(*model, error); }), "TurnedLimits");
    EXPECT_EQ(BusyWorkerThreads(), 0);
    g_fatalWhenTurned = false;
  }
}

// Curves of 500 points on 24 levels of an ellipsoid (12 000 points, 24 000
// faces: enough for the resampling of the levels and the face normals to go
// to the workers), the levels and the poles of a run: the surface, stored
// as packets 6201 and 6202, its normals and neighbours, and the
// coefficients of 40 actions with the additional eccentricity are the same
// bytes on 1 and on 8 threads.
TEST_F(EngineThreadsTest, LargeSurfaceItsNormalsAndCoefficientsAreTheSameOnEightThreads) {
  PutSection(kMethodSlu, 7);
  DocumentSettings& s = DocSettings();
  s.words[kWordAddEccentricity] = 1;
  s.actionEccentricity[0] = s.actionEccentricity[1] = 0.02;
  constexpr int32_t kLevels = 24, kPoints = 500;
  std::vector<DomainPoint> rows;
  std::vector<double> n(kLevels);
  for (int32_t r = 0; r < kLevels; ++r) {
    const double t = -0.9 + 1.8 * r / (kLevels - 1.0);
    n[static_cast<size_t>(r)] = 1e6 * t;
    for (int32_t k = 0; k < kPoints; ++k) {
      const double phi = 2 * kPi * (k + 0.37) / kPoints;
      const double wobble = 1.0 + 0.05 * std::sin(7 * phi + r);
      rows.push_back({n[static_cast<size_t>(r)], 3e5 * wobble * std::sqrt(1 - t * t) * std::cos(phi),
                      2e5 * wobble * std::sqrt(1 - t * t) * std::sin(phi), 0, 0, 0});
    }
  }
  const double poles[6] = {-1e6, 0, 0, 1e6, 0, 0};
  std::vector<DomainActionRow> actions(40, DomainActionRow{});
  for (size_t i = 0; i < actions.size(); ++i) {
    actions[i].n = -9e5 + 4.5e4 * static_cast<double>(i);
    actions[i].mx = 1e5 * std::cos(0.7 * static_cast<double>(i));
    actions[i].my = 1e5 * std::sin(0.7 * static_cast<double>(i));
  }
  BoxPacketPut(actions.data(), static_cast<int32_t>(actions.size() * sizeof(DomainActionRow)), 40,
               kPkDomainActionsSlu, 0);

  std::vector<unsigned char> surface[2], normals[2];
  std::vector<double> coefficients[2];
  for (const int32_t threads : {1, 8}) {
    const size_t at = threads == 1 ? 0 : 1;
    UseThreads(threads);
    DomainSurfaceResult built;
    ASSERT_TRUE(ComputeRunSurface(DocSettings().referenceSystem, CurrentTransportPoint(), rows.data(), kLevels, kPoints,
                                  n.data(), poles, built));
    StoreDomainSurface(built);
    int32_t size = 0, items = 0, state = 0;
    const auto* stored = static_cast<const unsigned char*>(BoxPacketGet(size, items, kPkSurface, state));
    ASSERT_NE(stored, nullptr);
    surface[at].assign(stored, stored + size);
    MemBlock normalBlock = 0;
    SuperficieExEx(DomainSurfaceView::Of(stored, size), normalBlock);
    ASSERT_NE(normalBlock, 0u);
    const unsigned char* p = BlockAs<unsigned char>(normalBlock);
    normals[at].assign(p, p + BlockSize(normalBlock));
    Deallocate(normalBlock);
    coefficients[at].resize(actions.size());
    int32_t count = 0;
    ComputeVectorCoefficients(coefficients[at].data(), count);
    EXPECT_EQ(count, 40);
  }
  EXPECT_TRUE(surface[0] == surface[1]);
  EXPECT_TRUE(normals[0] == normals[1]);
  // As one pass over the faces gives them: each vertex normal the face
  // normals of its faces added in face order and divided by their number,
  // and each neighbour the face that holds the edge the other way.
  const DomainSurfaceView view = DomainSurfaceView::Of(surface[0].data(), static_cast<int64_t>(surface[0].size()));
  const int32_t f = view.faceCount, v = view.vertexCount;
  std::vector<double> face(3 * static_cast<size_t>(f)), sums(3 * static_cast<size_t>(v), 0.0);
  std::vector<int32_t> faces(static_cast<size_t>(v), 0), neighbours(3 * static_cast<size_t>(f));
  std::memcpy(face.data(), normals[0].data(), face.size() * sizeof(double));
  std::memcpy(neighbours.data(), normals[0].data() + (face.size() + sums.size()) * sizeof(double),
              neighbours.size() * sizeof(int32_t));
  std::map<std::pair<int32_t, int32_t>, int32_t> edges;
  for (int32_t i = 1; i <= f; ++i) {
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t j = view.FaceVertex(i, k) - 1;
      for (int d = 0; d < 3; ++d) sums[3 * static_cast<size_t>(j) + d] += face[3 * static_cast<size_t>(i - 1) + d];
      ++faces[static_cast<size_t>(j)];
      edges[{view.FaceVertex(i, k), view.FaceVertex(i, (k + 1) % 3)}] = i;
    }
  }
  for (size_t j = 0; j < faces.size(); ++j) {
    for (int d = 0; d < 3; ++d) sums[3 * j + d] /= faces[j];
  }
  EXPECT_EQ(std::memcmp(sums.data(), normals[0].data() + face.size() * sizeof(double), sums.size() * sizeof(double)),
            0);
  int32_t paired = 0;
  for (int32_t i = 1; i <= f; ++i) {
    for (int32_t k = 0; k < 3; ++k) {
      paired += neighbours[3 * static_cast<size_t>(i - 1) + k] ==
                edges[{view.FaceVertex(i, (k + 1) % 3), view.FaceVertex(i, k)}];
    }
  }
  EXPECT_EQ(paired, 3 * f);
  EXPECT_EQ(std::memcmp(coefficients[0].data(), coefficients[1].data(), 40 * sizeof(double)), 0);
  EXPECT_GT(*std::min_element(coefficients[0].begin(), coefficients[0].end()), 0.0);
  EXPECT_EQ(BusyWorkerThreads(), 0);
}

// 0 means the machine's cores, capped by a positive EK_THREADS; anything
// else in the variable is ignored; a count set pins it whatever the
// variable. The workers never start more threads than the most asked for.
TEST_F(EngineThreadsTest, ThreadCountFromTheSetterAndTheEnvironment) {
  const auto cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  struct Case {
    const char* variable;
    int32_t expected;
  };
  for (const Case c : {Case{"1", 1}, Case{"2", std::min(2, cores)}, Case{"100000", cores}, Case{"0", cores},
                       Case{"-3", cores}, Case{"abc", cores}, Case{"4x", cores}, Case{"", cores}}) {
    const test::ScopedEnv env("EK_THREADS", c.variable);
    EXPECT_EQ(EngineThreads(), c.expected) << '"' << c.variable << '"';
  }
  const test::ScopedEnv env("EK_THREADS", "1");
  SetEngineThreads(8);
  EXPECT_EQ(EngineThreads(), 8);
  EXPECT_EQ(WorkersFor(3), 3);
  SetEngineThreads(0);
  EXPECT_EQ(EngineThreads(), 1);
  EXPECT_EQ(WorkersFor(0), 1);
}

// The workers a run's work pays for: one per 2 ms on a quiet machine (from
// two on, at most the cap); on a busy one each needs the work times the
// weight, and a run is spread only over four at least.
TEST(PaidWorkersTest, QuietAndBusyMachines) {
  struct Case {
    int32_t most;
    double ms, weight;
    int32_t expected;
  };
  const Case cases[] = {
      {8, 1.9, 1.0, 1},   {8, 4.0, 1.0, 2},   {8, 7.9, 1.0, 3},    {8, 100.0, 1.0, 8}, {2, 100.0, 1.0, 2},
      {8, -1.0, 1.0, 1},  {0, 100.0, 1.0, 1}, {8, 31.9, 4.0, 1},   {8, 32.0, 4.0, 4},  {8, 56.0, 4.0, 7},
      {8, 900.0, 4.0, 8}, {2, 900.0, 4.0, 2}, {8, 16.0, 2.0, 4},   {8, 15.9, 2.0, 1},  {8, 15.9, 1.0, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaidWorkers(c.most, c.ms * 1e6, kWorkPerWorker, c.weight), c.expected)
        << c.ms << " ms, weight " << c.weight << ", at most " << c.most;
  }
  EXPECT_EQ(PaidWorkers(8, std::nan(""), kWorkPerWorker, 4.0), 1);
  EXPECT_EQ(PaidWorkers(3, 0.0, 0.0, 4.0), 3);  // a zero work per worker spreads any work
}

// ParallelFor runs every index of 0..count−1 once and never count itself
// (a slot past the end counts a call there, so that the Release build sees
// it too), whatever the workers, on up to that many threads, and a worker's
// fatal error comes out on the calling thread.
TEST_F(EngineThreadsTest, ParallelForRunsEachIndexOnce) {
  for (const int32_t workers : {1, 2, 3, 8}) {
    for (const int32_t count : {1, 2, 7, 8, 9, 1000}) {
      SCOPED_TRACE(testing::Message() << count << " tasks on " << workers << " workers");
      const auto slots = static_cast<size_t>(count) + 1;
      std::vector<std::atomic<int32_t>> seen(slots);
      std::vector<int32_t> by(slots, -1);
      std::atomic<int32_t> stray{0};
      ParallelFor(count, workers, [&](int32_t worker, int32_t i) {
        if (i < 0 || i > count) {
          ++stray;
          return;
        }
        ++seen[static_cast<size_t>(i)];
        by[static_cast<size_t>(i)] = worker;
      });
      for (int32_t i = 0; i < count; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)].load(), 1) << i;
      EXPECT_EQ(seen[static_cast<size_t>(count)].load(), 0) << "index count";
      EXPECT_EQ(stray.load(), 0);
      EXPECT_LT(*std::max_element(by.begin(), by.end()), workers);
    }
  }
  EXPECT_EQ(test::FatalIdentifier([] {
              ParallelFor(50, 4, [](int32_t, int32_t i) {
                if (i == 17) FatalError("Seventeen");
              });
            }),
            "Seventeen");
  EXPECT_EQ(BusyWorkerThreads(), 0);
}

// Memory refused to a worker (std::bad_alloc of the standard library, or
// MemoryShort of the program's blocks) is memory refused to the thread
// that started the work: inside a command it unwinds the command
// (MemoryShort), outside one it is the fatal "Allocate", and no worker is
// left at work. The calling thread holds its first task until a worker has
// met the refusal in the other.
TEST_F(EngineThreadsTest, MemoryRefusedToAWorkerIsMemoryRefusedToItsCaller) {
  auto refusedOnAWorker = [](auto&& refuse) {
    std::mutex lock;
    std::condition_variable met;
    bool refused = false;
    ParallelFor(2, 2, [&](int32_t worker, int32_t) {
      if (worker == 0) {
        std::unique_lock<std::mutex> hold(lock);
        met.wait_for(hold, std::chrono::seconds(60), [&] { return refused; });
        return;
      }
      {
        const std::lock_guard<std::mutex> hold(lock);
        refused = true;
      }
      met.notify_all();
      refuse();
    });
  };
  const auto library = [] { throw std::bad_alloc(); };
  const auto program = [] { RaiseMemoryShort("Allocate"); };
  {
    const CommandMemoryScope command;
    EXPECT_THROW(refusedOnAWorker(library), MemoryShort);
    EXPECT_THROW(refusedOnAWorker(program), MemoryShort);
  }
  EXPECT_EQ(test::FatalIdentifier([&] { refusedOnAWorker(library); }), "Allocate");
  EXPECT_EQ(BusyWorkerThreads(), 0);
}

// Threads the system will not start leave the run to the threads there: in
// a process that has started none, a type-7 run on eight threads, none of
// which starts (no room for a stack, or none for a thread's record), is
// done by the calling thread alone, to the bytes of a run on one thread.
TEST_F(EngineThreadsTest, ThreadsTheSystemWillNotStartLeaveTheRunToTheCallingThread) {
  if (ReadyEngineThreads() > 0) GTEST_SKIP() << "this process started its threads in an earlier test";
  std::vector<std::vector<unsigned char>> packets[3];
  const ThreadStarts answers[3] = {ThreadStarts::kNoStack, ThreadStarts::kNoMemory, ThreadStarts::kStarted};
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t threads = k < 2 ? 8 : 1;
    SCOPED_TRACE(k);
    RefuseThreadStarts(answers[k]);
    UseThreads(threads);
    PutSection(kMethodSlu, 7);
    Rebuild();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(ReadyEngineThreads(), 0);
    for (const int32_t code : kResultPackets) {
      int32_t size = 0, items = 0, state = 0;
      const auto* data = static_cast<const unsigned char*>(BoxPacketGet(size, items, code, state));
      packets[k].emplace_back(data, data + (data == nullptr ? 0 : size));
    }
  }
  RefuseThreadStarts(ThreadStarts::kStarted);
  ASSERT_FALSE(packets[2][1].empty()) << "the levels' curves";
  for (int32_t k = 0; k < 2; ++k) {
    for (size_t p = 0; p < packets[k].size(); ++p) EXPECT_TRUE(packets[k][p] == packets[2][p]) << kResultPackets[p];
  }
}

// OrderedTasks: whoever does a task, each is done once and the calling
// thread takes the results in task order; after Withdraw(first) no task from
// first on is taken, and Await gives up on a task not done once stop says so.
TEST_F(EngineThreadsTest, OrderedTasksAreDoneOnceAndTakenInOrder) {
  for (const int32_t workers : {1, 3, 8}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    constexpr int32_t kCount = 40;
    std::vector<int32_t> results(kCount, -1);
    std::vector<std::atomic<int32_t>> runs(kCount);
    OrderedTasks tasks(kCount);
    auto run = [&](int32_t i) {
      ++runs[static_cast<size_t>(i)];
      results[static_cast<size_t>(i)] = i * i;
      tasks.Done(i);
    };
    WorkerCrew crew(
        workers - 1,
        [&](int32_t) {
          for (int32_t i = tasks.Take(); i >= 0; i = tasks.Take()) run(i);
        },
        [&] { tasks.Wake(); });
    std::vector<int32_t> taken;
    for (int32_t k = 0; k < kCount; ++k) {
      ASSERT_TRUE(tasks.Await(k, [&] { return crew.Failed(); }, run)) << k;
      taken.push_back(results[static_cast<size_t>(k)]);
    }
    crew.JoinAndRaise();
    for (int32_t k = 0; k < kCount; ++k) {
      EXPECT_EQ(taken[static_cast<size_t>(k)], k * k) << k;
      EXPECT_EQ(runs[static_cast<size_t>(k)].load(), 1) << k;
    }
  }
  OrderedTasks tasks(5);
  EXPECT_EQ(tasks.Take(), 0);
  tasks.Withdraw(2);
  EXPECT_EQ(tasks.Take(), 1);
  EXPECT_EQ(tasks.Take(), -1);
  tasks.Withdraw(4);  // a greater first puts nothing back
  EXPECT_EQ(tasks.Take(), -1);
  tasks.Done(0);
  EXPECT_TRUE(tasks.Await(0, [] { return true; }, [](int32_t) { ADD_FAILURE(); }));
  EXPECT_FALSE(tasks.Await(1, [] { return true; }, [](int32_t) { ADD_FAILURE(); }));
  EXPECT_EQ(BusyWorkerThreads(), 0);
}

}  // namespace
}  // namespace ek
