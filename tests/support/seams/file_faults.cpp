// The tests' definitions of the platform's link seams: the armed faults.
#include "tests/support/seams/file_faults.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "store/process_state.h"

namespace ek::platform {
namespace {

struct Faults {
  int64_t count[5] = {};
  int64_t armedAt = 0;  // 0: none
  FileOperation armed = FileOperation::kOpen;
  int error = 0;        // 0: the kind's own
  bool struck = false;
  std::string fullFolder;  // native, with its trailing '/'; empty: none
  int64_t crashAfter = 0;  // 0: none
  int64_t done = 0;
  std::function<void(int)> readLockWait;  // empty: the pauses themselves
};

Faults& FaultState() {
  static Faults faults = [] {
    RegisterProcessReset(&ClearFileFaults);
    return Faults{};
  }();
  return faults;
}

// Counts one operation; the error it must fail with, or 0. A write or a
// flush of a file under the full folder always fails.
int Refused(FileOperation operation, const std::string* native) {
  Faults& f = FaultState();
  const int64_t n = ++f.count[static_cast<int>(operation)];
  if (operation == FileOperation::kWrite && native != nullptr && !f.fullFolder.empty() &&
      native->compare(0, f.fullFolder.size(), f.fullFolder) == 0) {
    f.struck = true;
    return ENOSPC;
  }
  if (f.armedAt == 0 || operation != f.armed || n != f.armedAt) return 0;
  f.struck = true;
  return f.error != 0 ? f.error : operation == FileOperation::kWrite ? ENOSPC : EIO;
}

}  // namespace

namespace seam {

int RefusedFileOperation(FileOperation operation, const std::string* native) { return Refused(operation, native); }

int RefusedWrite(int fd, const void* data, size_t count, const std::string& native) {
  const int error = Refused(FileOperation::kWrite, &native);
  if (error != 0 && count / 2 > 0) {
    const ssize_t half = ::write(fd, data, count / 2);
    static_cast<void>(half);
  }
  return error;
}

// The armed crash ends the process here. It leaves errno as the operation set it.
void FileOperationDone() {
  Faults& f = FaultState();
  if (f.crashAfter > 0 && ++f.done == f.crashAfter) ::_exit(kCrashExitCode);
}

void ReadLockPause(int step, int milliseconds) {
  Faults& f = FaultState();
  if (f.readLockWait) {
    f.readLockWait(step);
    return;
  }
  const struct timespec pause = {0, milliseconds * 1000000L};
  ::nanosleep(&pause, nullptr);
}

}  // namespace seam

void InjectFileFault(FileOperation operation, int64_t nth, int error) {
  Faults& f = FaultState();
  for (int64_t& n : f.count) n = 0;
  f.armed = operation;
  f.armedAt = nth > 0 ? nth : 0;
  f.error = error;
  f.struck = false;
}

void InjectFullFolder(std::string_view folder) {
  Faults& f = FaultState();
  f.fullFolder.clear();
  f.struck = false;
  if (folder.empty()) return;
  f.fullFolder = std::string(folder);
  if (f.fullFolder.back() != '/') f.fullFolder += '/';
}

void InjectCrashAfter(int64_t nth) {
  Faults& f = FaultState();
  f.crashAfter = nth > 0 ? nth : 0;
  f.done = 0;
}

int64_t FileOperationCount(FileOperation operation) { return FaultState().count[static_cast<int>(operation)]; }
bool FileFaultStruck() { return FaultState().struck; }
void SetReadLockWaitHook(std::function<void(int)> hook) { FaultState().readLockWait = std::move(hook); }
void ClearFileFaults() { FaultState() = Faults{}; }

}  // namespace ek::platform
