// The runs of the programs that share a temporary folder. Each run names its
// temporary files "~$" + its tag (three hexadecimal digits) + three more
// digits + ".TMP" (a new file that replaces one of them is written beside it
// under that name + ".~" + six digits), and holds, while it runs, the lock of
// its tag's file "~$" + the tag + ".LCK" in the same folder. A lock file that
// no one holds is that of a run that ended without its end (a kill, a power
// cut): its files are no one's, whether they were open then or not. The
// public side is in platform/file.h (TempFileCreate,
// RemoveScratchFilesOfEndedRuns, EndScratchRun).
#pragma once

#include <string>

namespace ek::platform {

// The names one run can give its temporary files at once.
inline constexpr int kScratchNamesPerRun = 0x1000;

// This run's tag in the temporary folder, taken on first use
// (and again when the folder changed or its lock file went); -1 when no
// tag can be taken there. A tag an ended run left is taken with what that
// run left removed first.
int ScratchRunTag(const std::string& folder);

}  // namespace ek::platform
