#include "platform/temp_runs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/folders.h"

namespace ek::platform {
namespace {

// This run's hold of its tag.
struct ScratchRun {
  FileLock lock;
  std::string folder;  // the temporary folder the tag is held in
  int tag = -1;
  pid_t owner = 0;     // the process that took it (a forked child does not hold it)
};

// Both outlive every static object: a temporary file may be made, and the
// run ended, while those are destroyed.
ScratchRun& Run() {
  static ScratchRun* run = new ScratchRun;
  return *run;
}
std::mutex& RunMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

// The value of `count` upper-case hexadecimal digits of the text from `at`;
// -1 when one is not such a digit.
int HexValue(const std::string& text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      value = value * 16 + (c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + (c - 'A' + 10);
    } else {
      return -1;
    }
  }
  return value;
}

// The tag of a lock file's name, "~$" + three digits + ".LCK"; -1 for any other name.
int TagOfLock(const std::string& name) {
  if (name.size() != 9 || name.compare(0, 2, "~$") != 0 || name.compare(5, 4, ".LCK") != 0) return -1;
  return HexValue(name, 2, 3);
}

// The tag of a temporary file's name, "~$" + six digits + ".TMP", or of the
// name of a new file that replaces one beside it, that name + ".~" + six
// digits (left behind by a replacement cut short); -1 for any other name.
int TagOfScratch(const std::string& name) {
  if (name.size() != 12 && (name.size() != 20 || name.compare(12, 2, ".~") != 0 || HexValue(name, 14, 6) < 0)) {
    return -1;
  }
  if (name.compare(0, 2, "~$") != 0 || name.compare(8, 4, ".TMP") != 0) return -1;
  return HexValue(name, 2, 6) < 0 ? -1 : HexValue(name, 2, 3);
}

std::string LockPath(const std::string& folder, int tag) {
  char name[16];
  std::snprintf(name, sizeof name, "/~$%03X.LCK", static_cast<unsigned>(tag));
  return folder + name;
}

// The tag's temporary files of this user in the folder, among its entries:
// with remove, those that no one holds open are deleted. True when some of
// them are left.
bool FilesOfTag(const std::string& folder, const std::vector<DirEntry>& entries, int tag, bool remove) {
  bool left = false;
  for (const DirEntry& entry : entries) {
    if (entry.isDirectory || TagOfScratch(entry.name) != tag) continue;
    const std::string path = folder + "/" + entry.name;
    const std::string native = NativePath(path);
    struct stat st {};
    if (native.empty() || ::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      continue;
    }
    if (!remove || !DeleteUnlockedFile(path)) left = true;
  }
  return left;
}

// The run gives its tag up; with remove its files that no one holds go
// first. The lock file goes once none of the run's files is left: while one
// is, the next start can tell that it is no one's.
void EndRun(ScratchRun& run, bool remove) {
  if (run.tag < 0) return;
  bool left = true;
  std::vector<DirEntry> entries;
  if (run.owner == ::getpid() && ListDirectory(run.folder, entries)) {
    left = FilesOfTag(run.folder, entries, run.tag, remove);
  }
  run.lock.Release(!left);
  run.tag = -1;
  run.folder.clear();
}

// A program that ends without its own end (a fatal error) keeps its lock
// file while its files stay, for the next start to remove them.
void EndAtExit() {
  const std::lock_guard<std::mutex> guard(RunMutex());
  EndRun(Run(), false);
}

}  // namespace

int ScratchRunTag(const std::string& folder) {
  const std::lock_guard<std::mutex> guard(RunMutex());
  ScratchRun& run = Run();
  if (run.tag >= 0 && run.owner == ::getpid() && run.folder == folder && run.lock.StillHeld()) return run.tag;
  EndRun(run, false);
  static std::mt19937 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 64; ++attempt) {
    const int tag = static_cast<int>(rng() & 0xFFFu);
    const std::string path = LockPath(folder, tag);
    if (NativePath(path).empty()) break;
    if (run.lock.Acquire(path) != LockOutcome::kHeld) continue;
    std::vector<DirEntry> entries;
    if (ListDirectory(folder, entries)) FilesOfTag(folder, entries, tag, true);
    run.tag = tag;
    run.folder = folder;
    run.owner = ::getpid();
    static const bool registered = std::atexit(EndAtExit) == 0;
    static_cast<void>(registered);
    return tag;
  }
  return -1;
}

void RemoveScratchFilesOfEndedRuns() {
  const std::string folder = TempFolder();
  std::vector<DirEntry> entries;
  if (!ListDirectory(folder, entries)) return;
  for (const DirEntry& entry : entries) {
    const int tag = TagOfLock(entry.name);
    if (entry.isDirectory || tag < 0) continue;
    // A run that goes on holds its lock (this one too: its lock is another
    // open of the file).
    FileLock lock;
    if (lock.Acquire(folder + "/" + entry.name) != LockOutcome::kHeld) continue;
    lock.Release(!FilesOfTag(folder, entries, tag, true));
  }
}

void EndScratchRun() {
  const std::lock_guard<std::mutex> guard(RunMutex());
  EndRun(Run(), true);
}

}  // namespace ek::platform
