// How busy the rest of the machine keeps its processors: the processors'
// time that the system spent on work (its own and every process's) less
// this process's own, over the wall time between two looks. A calculation
// that spreads its work over threads asks it, since on a machine whose
// processors others keep busy a thread waits its turn for a processor, and
// a run that waits for its slowest thread then takes longer on several
// threads than on one.
#pragma once

#include <cstdint>
#include <string_view>

namespace ek::platform {

// One look: the machine's processor time spent on work and this process's
// processor time (nanoseconds), at a wall time (nanoseconds of a steady
// clock).
struct CpuSample {
  int64_t wall = 0;
  int64_t machineBusy = 0;
  int64_t ownBusy = 0;
};

// The processors kept busy by others between two looks, on average: the
// machine's work less this process's, over the wall time between them; 0
// when the looks are not in order, never less than 0 or more than the
// processors given.
double OthersBusyProcessors(const CpuSample& before, const CpuSample& after, int32_t processors);

// The machine's processor time spent on work, from the first line of the
// system's statistics ("cpu  user nice system idle iowait irq softirq steal
// ..."), in ticks of the given length (nanoseconds): user, nice, system,
// irq, softirq and steal. false for a line of another form.
bool MachineBusyFromStatLine(std::string_view line, int64_t nanosecondsPerTick, int64_t& busy);
// The same from the start of the system's statistics as read, its first
// line.
bool MachineBusyFromStat(std::string_view text, int64_t nanosecondsPerTick, int64_t& busy);

// A look now; false where the system's statistics cannot be read.
bool TakeCpuSample(CpuSample& sample);

// The processors others keep busy, as of the last look at least a quarter
// of a second after the one before (a look is taken when the last is older):
// 0 until two looks are known or where nothing can be read. Any thread may
// ask.
double RecentOthersBusyProcessors(int32_t processors);

}  // namespace ek::platform
