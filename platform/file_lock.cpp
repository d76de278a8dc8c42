#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"

namespace ek::platform {
namespace {

// Opens a regular file without waiting on whatever stands at the path and
// without following a link in its last component; -1 otherwise.
int OpenLockFile(const std::string& native, bool create) {
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
  const int fd = ::open(native.c_str(), flags, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the path still names the open file.
bool StillNamed(int fd, const std::string& native) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::lstat(native.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

FileLock::~FileLock() { Release(false); }

LockOutcome FileLock::Acquire(std::string_view path) {
  Release(false);
  const std::string native = NativePath(path);
  if (native.empty()) return LockOutcome::kFailed;
  // A file removed between the open and the lock is opened again: a few
  // rounds are enough, since a file is removed only while its lock is free.
  for (int round = 0; round < 8; ++round) {
    const int fd = OpenLockFile(native, true);
    if (fd < 0) return LockOutcome::kFailed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK;
      ::close(fd);
      return busy ? LockOutcome::kBusy : LockOutcome::kFailed;
    }
    if (StillNamed(fd, native)) {
      fd_ = fd;
      native_ = native;
      return LockOutcome::kHeld;
    }
    ::close(fd);
  }
  return LockOutcome::kFailed;
}

void FileLock::Release(bool remove) {
  if (fd_ < 0) return;
  if (remove && StillNamed(fd_, native_)) ::unlink(native_.c_str());
  ::close(fd_);
  fd_ = -1;
  native_.clear();
}

bool FileLock::StillHeld() const { return fd_ >= 0 && StillNamed(fd_, native_); }

bool FileLockBusy(std::string_view path) {
  const std::string native = NativePath(path);
  if (native.empty()) return true;
  const int fd = OpenLockFile(native, false);
  if (fd < 0) {
    struct stat st {};
    return ::lstat(native.c_str(), &st) == 0;
  }
  const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return busy;
}

bool DeleteUnlockedFile(std::string_view path) {
  const std::string native = NativePath(path);
  if (native.empty()) return false;
  const int fd = OpenLockFile(native, false);
  if (fd < 0) return false;
  const bool deleted =
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, native) && ::unlink(native.c_str()) == 0;
  ::close(fd);
  return deleted;
}

}  // namespace ek::platform
