/*
 * Estimates how many processors the rest of the machine keeps busy, from the difference between
 * two samples. A sample pairs the busy time parsed from the first line of /proc/stat with this
 * process's CPU clock and a steady wall time. RecentOthersBusyProcessors keeps the last sample and
 * result under a mutex and takes a new sample only when the last is old enough.
 */
#include "platform/cpu_load.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <mutex>

namespace ek::platform {
namespace {

// The least wall time between two looks that RecentOthersBusyProcessors
// weighs: the system counts processor time in ticks of 10 ms, so a shorter
// stretch says little.
constexpr int64_t kLeastStretch = 250'000'000;

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

double OthersBusyProcessors(const CpuSample& before, const CpuSample& after, int32_t processors) {
  const int64_t wall = after.wall - before.wall;
  if (wall <= 0 || processors < 1) return 0.0;
  // With 1 s of wall time, 3 s of machine work and 1 s of our own, the result is 2.0. The
  // machine's time advances in coarse ticks and ours does not, so over a short stretch the
  // difference can fall below zero.
  const double others = static_cast<double>((after.machineBusy - before.machineBusy) - (after.ownBusy - before.ownBusy)) /
                        static_cast<double>(wall);
  if (!(others > 0.0)) return 0.0;
  return others < processors ? others : static_cast<double>(processors);
}

bool MachineBusyFromStatLine(std::string_view line, int64_t nanosecondsPerTick, int64_t& busy) {
  // The space after "cpu" matters: it turns away the per-processor lines such as "cpu0".
  if (line.substr(0, 4) != "cpu " || nanosecondsPerTick <= 0) return false;
  line.remove_prefix(4);
  // user nice system idle iowait irq softirq steal: all but idle and iowait.
  constexpr bool kWork[8] = {true, true, true, false, false, true, true, true};
  const int64_t most = INT64_MAX / nanosecondsPerTick;  // the ticks that fit in nanoseconds
  int64_t ticks = 0;
  for (const bool work : kWork) {
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    int64_t value = 0;
    // A missing field fails to parse here, so a line with fewer than eight numbers is refused and
    // busy stays unset.
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc{} || value < 0) return false;
    line.remove_prefix(static_cast<size_t>(end - line.data()));
    if (work) {
      // Compared by subtraction so that neither the sum nor the later multiplication can overflow.
      if (value > most - ticks) return false;
      ticks += value;
    }
  }
  busy = ticks * nanosecondsPerTick;
  return true;
}

bool MachineBusyFromStat(std::string_view text, int64_t nanosecondsPerTick, int64_t& busy) {
  return MachineBusyFromStatLine(text.substr(0, text.find('\n')), nanosecondsPerTick, busy);
}

bool TakeCpuSample(CpuSample& sample) {
  // Worked out once: 100 ticks a second give 10,000,000 ns. A failed sysconf gives 0, which the
  // parser refuses, so no sample is taken.
  static const int64_t tick = [] {
    const long hz = ::sysconf(_SC_CLK_TCK);
    return hz > 0 ? 1'000'000'000 / hz : 0;
  }();
  char text[512];
  const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  ssize_t got = 0;
  do {
    got = ::read(fd, text, sizeof text);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got <= 0) return false;
  int64_t busy = 0;
  if (!MachineBusyFromStat(std::string_view(text, static_cast<size_t>(got)), tick, busy)) return false;
  timespec own{};
  if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own) != 0) return false;
  // The caller's sample is written only after every reading has succeeded.
  sample.wall = SteadyNanoseconds();
  sample.machineBusy = busy;
  sample.ownBusy = int64_t{own.tv_sec} * 1'000'000'000 + own.tv_nsec;
  return true;
}

double RecentOthersBusyProcessors(int32_t processors) {
  static std::mutex lock;
  static CpuSample last;
  static bool known = false;  // last holds a look
  static double others = 0.0;
  const std::lock_guard<std::mutex> hold(lock);
  if (known && SteadyNanoseconds() - last.wall < kLeastStretch) return others;
  CpuSample now;
  // A failed look leaves the last sample and result in place, so the next successful one measures
  // from that older sample.
  if (!TakeCpuSample(now)) return 0.0;
  // The first look only sets the starting point, and the result is still 0.
  if (known) others = OthersBusyProcessors(last, now, processors);
  last = now;
  known = true;
  return others;
}

}  // namespace ek::platform
