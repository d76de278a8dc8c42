/*
 * Keeps one process-wide record of the first failed file, beside the mark that each open file
 * carries in the platform layer. The NoteFileFailure overloads fill the record, ReportFileFailure
 * shows it once, and the End functions show it if still pending and then clear it.
 */
#include "store/file_failures.h"

#include <cstdint>

#include "resources/string_ids.h"
#include "store/messages.h"
#include "store/paths.h"
#include "store/process_state.h"

namespace ek {
namespace {

// The first failed file since the last EndFileFailures.
struct FileFailureState {
  bool failed = false;
  bool reported = false;
  std::string path;
};

// The reset is registered once, when the state is first used; it puts back an empty record.
FileFailureState& Failure() {
  static FileFailureState state = [] {
    RegisterProcessReset([] { Failure() = FileFailureState{}; });
    return FileFailureState{};
  }();
  return state;
}

}  // namespace

// The first failure since the last EndFileFailures names its file.
void NoteFileFailure(const std::string& path) {
  FileFailureState& f = Failure();
  // Later failures are dropped here, so the message keeps naming the first file.
  if (f.failed) return;
  f.failed = true;
  f.reported = false;
  f.path = path;
}

void NoteFileFailure(platform::FileHandle handle) {
  // The mark is set even when the record already holds another file, because it is what FileFailed
  // answers from.
  platform::SetFileMark(handle, true);
  NoteFileFailure(platform::FilePathOf(handle));
}

bool FileFailed(platform::FileHandle handle) { return platform::FileMark(handle); }

void ForgetFileFailure(platform::FileHandle handle) { platform::SetFileMark(handle, false); }

bool ReportFileFailure() {
  FileFailureState& f = Failure();
  if (f.failed && !f.reported) {
    // Set before the box is shown, so a call made while it is open does not show a second one.
    f.reported = true;
    MsgBoxPath(kStrWriteError, kBoxError, f.path.c_str(), kPathRecordSize);
  }
  return f.failed;
}

bool EndFileFailures() {
  const bool failed = ReportFileFailure();
  Failure() = FileFailureState{};
  return failed;
}

bool EndFileFailuresNaming(const std::string& shown) {
  FileFailureState& f = Failure();
  // Once the message has been shown the path no longer matters, so only a pending one is renamed.
  if (f.failed && !f.reported) f.path = shown;
  return EndFileFailures();
}

}  // namespace ek
