// Advisory locks that a running program holds on a file of a shared folder,
// so that other programs on the same folder can tell it runs. The lock is the
// system's (flock): it goes when the holder closes it or ends, a crash
// included; the file itself stays until someone removes it. Paths are the
// file system's own (UTF-8), as platform/file.h says.
#pragma once

#include <string>
#include <string_view>

namespace ek::platform {

enum class LockOutcome {
  kHeld,    // the lock is this object's now
  kBusy,    // someone else holds it (another program, or another lock object)
  kFailed,  // the file cannot be made or opened (no folder, no permission, not a regular file)
};

// A lock on a file, held from Acquire to Release (or the object's end).
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the file when missing (mode 0644) and takes its lock without
  // waiting. A lock held before is released first. The lock is taken only on
  // the file that the path still names once it is held, so that a file
  // removed meanwhile by DeleteUnlockedFile is never taken.
  LockOutcome Acquire(std::string_view path);
  // Gives the lock up; with remove, the file is deleted first, while still held.
  void Release(bool remove);
  bool Held() const { return fd_ >= 0; }
  // Held, and the path still names the file it is held on (no one removed
  // or replaced the file meanwhile).
  bool StillHeld() const;

 private:
  int fd_ = -1;
  std::string native_;
};

// True when someone holds the lock of the file at the path (this process
// included); false when there is no file or nobody holds it. A file that
// cannot be opened counts as held: nothing can be told of it.
bool FileLockBusy(std::string_view path);

// Deletes the file at the path when nobody holds its lock (it is held while
// it is deleted); false when someone does, or when it cannot be deleted.
bool DeleteUnlockedFile(std::string_view path);

}  // namespace ek::platform
