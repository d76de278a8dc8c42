// The start of the system's processor statistics as the engine's threads
// read it to weigh the machine's load: the first byte picks the length of a
// tick (small, usual and so long that few ticks fit in the nanoseconds),
// the rest is the text read. Accepted, the work must be a whole number of
// ticks, not negative, and the sum of the fields of work of a first line
// that starts "cpu ".
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cpu_load.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr int64_t kTicks[4] = {1, 10'000'000, 1'000'000'000, int64_t{1} << 60};
  const int64_t tick = kTicks[data[0] % 4];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  int64_t busy = -1;
  if (!ek::platform::MachineBusyFromStat(text, tick, busy)) return 0;
  if (busy < 0 || busy % tick != 0) ek::fuzz::Fail("work that is no whole number of ticks:", std::to_string(busy));
  const std::string_view line = text.substr(0, text.find('\n'));
  if (line.substr(0, 4) != "cpu ") ek::fuzz::Fail("a line accepted without its \"cpu \":", std::string(line));
  // The fields again, one by one: user nice system idle iowait irq softirq steal.
  std::string_view rest = line.substr(4);
  int64_t ticks = 0;
  for (int32_t field = 0; field < 8; ++field) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc{}) ek::fuzz::Fail("a line accepted with a field that is no number:", std::string(line));
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    if (field != 3 && field != 4) ticks += value;
  }
  if (ticks * tick != busy) ek::fuzz::Fail("work that is not the sum of its fields:", std::string(line));
  return 0;
}
