// The check that a print's PDF is whole, on files of many subsections with a
// long run of white space inside the head of object 1 (between "1 0" and
// "obj"), against a plain pass over the same bytes (counting their line
// ends). The counter "ratio" is the check's time over the pass's, the
// fastest of each: it stays the same whatever the subsections and the gap
// when the check's time grows with the file's size alone.
//   BM_ObjectListedInEverySubsection: the table lists object 1 once in each
//     subsection (a file the check refuses);
//   BM_ObjectEachInItsSubsection: objects 1 to n, each in a subsection of its
//     own (a whole file).
// Arguments: subsections, then the gap in KiB.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_sections.h"
#include "shell/core/print_file.h"

namespace ek {
namespace {

// The entry of the table for an object in use at the offset.
std::string Entry(size_t offset) {
  char entry[24];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
  return entry;
}

// A PDF of `objects` objects, object 1 the catalog with `gap` blanks inside
// its head; the table lists object 0, then in each of `subsections`
// subsections either object 1 again (listedTwice) or the next object.
std::vector<std::byte> Pdf(size_t subsections, size_t gap, bool listedTwice) {
  const size_t objects = listedTwice ? 1 : subsections;
  std::string text = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t k = 1; k <= objects; ++k) {
    offsets.push_back(text.size());
    text += std::to_string(k) + " 0" + (k == 1 ? std::string(gap, ' ') : std::string(" ")) + "obj\n<< >>\nendobj\n";
  }
  const size_t table = text.size();
  text += "xref\n0 1\n0000000000 65535 f \n";
  for (size_t s = 0; s < subsections; ++s) {
    const size_t k = listedTwice ? 1 : s + 1;
    text += std::to_string(k) + " 1\n" + Entry(offsets[k - 1]);
  }
  text += "trailer\n<< /Size " + std::to_string(objects + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(table) +
          "\n%%EOF\n";
  const auto* first = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(first, first + text.size());
}

void CheckAgainstPass(benchmark::State& state, bool listedTwice) {
  bench::BenchGuard guard;
  const std::vector<std::byte> bytes =
      Pdf(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)) * 1024, listedTwice);
  using Clock = std::chrono::steady_clock;
  // The fastest of each, so that what else the machine does weighs on neither.
  const auto fastest = [](auto run, int times) {
    Clock::duration best = Clock::duration::max();
    for (int i = 0; i < times; ++i) {
      const Clock::time_point begin = Clock::now();
      run();
      best = std::min(best, Clock::now() - begin);
    }
    return best;
  };
  const Clock::duration pass = fastest(
      [&] {
        auto lines = std::count(bytes.begin(), bytes.end(), std::byte{'\n'});
        benchmark::DoNotOptimize(lines);
      },
      32);
  Clock::duration check = Clock::duration::max();
  bool whole = false;
  for (auto _ : state) {
    const Clock::time_point begin = Clock::now();
    whole = PdfIsWhole(bytes);
    benchmark::DoNotOptimize(whole);
    check = std::min(check, Clock::now() - begin);
  }
  state.counters["ratio"] = static_cast<double>(check.count()) / static_cast<double>(std::max(pass.count(), Clock::rep{1}));
  state.counters["whole"] = whole ? 1 : 0;
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ObjectListedInEverySubsection(benchmark::State& state) { CheckAgainstPass(state, true); }
BENCHMARK(BM_ObjectListedInEverySubsection)
    ->Args({1000, 1024})
    ->Args({4000, 1024})
    ->Args({1000, 4096})
    ->Unit(benchmark::kMillisecond);

void BM_ObjectEachInItsSubsection(benchmark::State& state) { CheckAgainstPass(state, false); }
BENCHMARK(BM_ObjectEachInItsSubsection)
    ->Args({1000, 1024})
    ->Args({4000, 1024})
    ->Args({1000, 4096})
    ->Args({100000, 1024})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ek
