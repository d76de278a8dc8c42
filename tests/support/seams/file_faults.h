// The tests' fault injection of the platform's files, behind its link seams
// (platform/seams.h): every test binary links these definitions in place of
// the program's, which never fail.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/seams.h"

namespace ek::platform {

// Makes the n-th operation of the kind from now fail (1 the next one; 0
// disarms) with the error number given (by default ENOSPC for a write, EIO
// otherwise). A failing write writes half of its bytes first, as a full disk
// does. The counts of every kind start again from 0.
void InjectFileFault(FileOperation operation, int64_t nth, int error = 0);
// Every write and flush of a file under the folder fails with ENOSPC (half of
// the bytes written first), as on a full disk, which still takes a change of
// a file's end; an empty folder disarms.
void InjectFullFolder(std::string_view folder);
// The process ends at once (_exit with kCrashExitCode) right after the n-th
// operation of any kind from now has been done, as a kill there would end it
// (for a test's child process); 0 disarms.
inline constexpr int kCrashExitCode = 86;
void InjectCrashAfter(int64_t nth);
// Operations of the kind since the last InjectFileFault or ClearFileFaults.
int64_t FileOperationCount(FileOperation operation);
// True once the armed fault has struck.
bool FileFaultStruck();
// A test's own step in place of each pause of a read that waits for a
// writer (called with the step's number, 1 to kReadLockWaitSteps); an empty
// hook puts the pauses back.
void SetReadLockWaitHook(std::function<void(int)> hook);
// Disarms every fault, clears the counts and puts the pauses of a read's
// wait back (the process reset does too).
void ClearFileFaults();

}  // namespace ek::platform
