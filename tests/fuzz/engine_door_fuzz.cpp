// The engine's door as a caller outside the program meets it: a section
// model and an action made from the bytes, and every entry point of the
// door (tests/engine/engine_door.h) called with them. Each call must refuse
// with the id of a message, the model as it came, or give finite results,
// with no fatal error and no memory block left held.
//
// The bytes: the first picks the model the input starts from (bits 0-1:
// the hand-built beam at the ultimate limit state, under the allowable
// stresses, with a slab of a second casting, or the beam again), its
// analysis type (bits 2-4) and the counts of points and levels (bits 5-7,
// from the table below: few, so that an input takes milliseconds, or
// counts the door refuses); the next 24 the action, N, Mx and My as three
// reals; then edits of 10 bytes each, a word index (2 bytes, little-endian,
// modulo the model's words of 8 bytes) and the 8 bytes written over that
// word. The counts are put last, over whatever an edit wrote there.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/section_model.h"
#include "platform/memory.h"
#include "tests/engine/engine_door.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace ek;

struct Counts {
  int32_t domainPoints, curvePoints, levels;
};
constexpr Counts kCounts[8] = {{4, 1, 1}, {8, 4, 2},    {12, 12, 3},    {100, 8, 2},
                               {0, 4, 2}, {1001, 4, 2}, {8, 1001, 101}, {8, 0, 0}};

constexpr size_t kActionBytes = 3 * sizeof(double);
constexpr size_t kEditBytes = 2 + sizeof(double);
constexpr size_t kModelWords = sizeof(SectionModel) / sizeof(double);
static_assert(sizeof(SectionModel) % sizeof(double) == 0);

void PutModel(SectionModel& m, uint8_t choice) {
  test::PutBeamModel(m);
  if ((choice & 3) == 1) test::PutBeamAllowableValues(m);
  if ((choice & 3) == 2) test::PutBeamSlab(m, 31447e6);
  m.settings.analysisType = (choice >> 2) & 7;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  return fuzz::RunInput([&] {
    auto model = std::make_unique<SectionModel>();
    PutModel(*model, data[0]);
    double action[3] = {};
    std::memcpy(action, data + 1, size - 1 < kActionBytes ? size - 1 : kActionBytes);
    auto* words = reinterpret_cast<uint8_t*>(model.get());
    for (size_t at = 1 + kActionBytes; at + kEditBytes <= size; at += kEditBytes) {
      const size_t word = (data[at] | size_t{data[at + 1]} << 8) % kModelWords;
      std::memcpy(words + word * sizeof(double), data + at + 2, sizeof(double));
    }
    const Counts& counts = kCounts[data[0] >> 5];
    model->settings.domainPoints = counts.domainPoints;
    model->settings.curvePoints = counts.curvePoints;
    model->settings.levels3D = counts.levels;

    for (const test::DoorEntry& entry : test::DoorEntries()) {
      auto m = std::make_unique<SectionModel>(*model);
      const size_t blocks = platform::MemLiveBlocks();
      const test::DoorOutcome outcome = entry.call(*m, action);
      const std::string broken = test::DoorPromiseBroken(*model, *m, outcome, blocks);
      if (!broken.empty()) fuzz::Fail(entry.name, broken);
    }
  });
}
