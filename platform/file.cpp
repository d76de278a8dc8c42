#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

#include "platform/cp1252.h"
#include "platform/handle_table.h"
#include "platform/seams.h"
#include "platform/temp_runs.h"

namespace ek::platform {
namespace {

// An open file: its descriptor, the path it was opened by (the file
// system's own bytes), whether the open created or emptied it, and the
// caller's mark.
struct OpenFileEntry {
  int fd = -1;
  std::string path;
  bool fresh = false;
  bool mark = false;
};

HandleTable<OpenFileEntry>& Files() {
  static HandleTable<OpenFileEntry> table;
  return table;
}

int Fd(FileHandle h) {
  OpenFileEntry* entry = Files().Find(h);
  return entry == nullptr ? -1 : entry->fd;
}

FileHandle AddFile(int fd, std::string_view path, bool fresh) {
  OpenFileEntry entry;
  entry.fd = fd;
  entry.path = std::string(path);
  entry.fresh = fresh;
  return Files().Add(std::move(entry));
}

// ---- the counted operations ------------------------------------------------
//
// Every operation a test can make fail goes through the seams (seams.h):
// asked before whether it is refused, told after that it was done.

// True, with errno set, when the seam refuses the operation.
bool Fails(FileOperation operation, const std::string* native = nullptr) {
  const int error = seam::RefusedFileOperation(operation, native);
  if (error == 0) return false;
  errno = error;
  return true;
}

void Done() { seam::FileOperationDone(); }

int OpenCounted(const char* path, int flags, mode_t mode) {
  if (Fails(FileOperation::kOpen)) return -1;
  const int fd = ::open(path, flags, mode);
  Done();
  return fd;
}

// Writes all bytes to a descriptor, looping over short writes; false on
// failure (a write the seam refuses fails at once, errno set).
bool WriteAll(int fd, const void* data, size_t count, const std::string& native) {
  const auto* p = static_cast<const char*>(data);
  if (const int error = seam::RefusedWrite(fd, data, count, native); error != 0) {
    errno = error;
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < count) {
    const ssize_t n = ::write(fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  Done();
  return ok;
}

// The other counted operations: true when done.
template <typename Call>
bool Counted(FileOperation operation, const std::string* native, Call call) {
  if (Fails(operation, native)) return false;
  const bool ok = call();
  Done();
  return ok;
}

// A full disk takes a change of a file's end (it needs no room): the seam is
// not given the file's path, so that only a fault of its own strikes one.
bool TruncateCounted(int fd, off_t size) {
  return Counted(FileOperation::kWrite, nullptr, [&] { return ::ftruncate(fd, size) == 0; });
}
bool SyncCounted(int fd, const std::string& native) {
  return Counted(FileOperation::kWrite, &native, [&] { return ::fsync(fd) == 0; });
}
bool ChmodCounted(int fd, mode_t mode, const std::string& native) {
  return Counted(FileOperation::kWrite, &native, [&] { return ::fchmod(fd, mode) == 0; });
}
bool RenameCounted(const char* from, const char* to) {
  return Counted(FileOperation::kRename, nullptr, [&] { return std::rename(from, to) == 0; });
}
bool LinkCounted(const char* from, const char* to) {
  return Counted(FileOperation::kRename, nullptr, [&] { return ::link(from, to) == 0; });
}
// The close of a new file: the descriptor goes whether or not the close (or
// a fault put in its place) fails.
bool CloseCounted(int fd) {
  if (Fails(FileOperation::kFinish)) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return false;
  }
  const bool ok = ::close(fd) == 0;
  Done();
  return ok;
}

// Opens without waiting on a FIFO or a device, then keeps the descriptor only
// for a regular file, in blocking mode again; -1 otherwise.
int OpenRegular(const std::string& native, int flags, mode_t mode) {
  const int fd = OpenCounted(native.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  struct stat st {};
  const int status = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A file read takes the lock of a reader: others may read it at the same
// time, none writes it meanwhile. A writer that holds the file is waited for
// a moment, in kReadLockWaitSteps of kReadLockStepMs, and then the read fails:
// no read takes a file that is being written, nor waits on it for long.
constexpr int kReadLockStepMs = 25;

bool LockForReading(int fd) {
  for (int step = 0;; ++step) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (step == kReadLockWaitSteps) return false;
    seam::ReadLockPause(step + 1, kReadLockStepMs);
  }
}

// The lock of an open for the access: a reader's for reading only, else the
// writer's own, which no other open shares; without waiting for a writer.
bool LockFor(int fd, int32_t access) {
  if (access == kAccessRead) return LockForReading(fd);
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

std::string NativePath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPath) return {};
  if (path.find('\0') != std::string_view::npos) return {};
  return std::string(path);
}

FileHandle FileOpen(std::string_view path, int32_t disposition, int32_t access, bool exclusive) {
  const std::string native = NativePath(path);
  if (native.empty()) return 0;
  int flags = O_CLOEXEC;
  switch (access) {
    case kAccessRead: flags |= O_RDONLY; break;
    case kAccessWrite: flags |= O_WRONLY; break;
    case kAccessReadWrite: flags |= O_RDWR; break;
    default: return 0;
  }
  bool truncate = false;
  switch (disposition) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways: flags |= O_CREAT; truncate = true; break;
    case kOpenExisting: break;
    case kOpenAlways: flags |= O_CREAT; break;
    case kTruncateExisting: truncate = true; break;
    default: return 0;
  }
  if (truncate && access == kAccessRead) return 0;
  const int fd = OpenRegular(native, flags, 0644);
  if (fd < 0) return 0;
  if (exclusive && !LockFor(fd, access)) {
    ::close(fd);
    return 0;
  }
  if (truncate && !TruncateCounted(fd, 0)) {
    ::close(fd);
    return 0;
  }
  return AddFile(fd, native, truncate || disposition == kCreateNew);
}

FileHandle FileOpenNativeForReading(const std::string& native, bool& missing) {
  missing = false;
  if (native.empty() || native.find('\0') != std::string::npos) return 0;
  const int fd = OpenRegular(native, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    struct stat st {};
    missing = ::stat(native.c_str(), &st) != 0 && errno == ENOENT;
    return 0;
  }
  return AddFile(fd, native, false);
}

FileHandle FileOpenNoFollow(std::string_view path) {
  const std::string native = NativePath(path);
  if (native.empty()) return 0;
  const int fd = OpenRegular(native, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return 0;
  if (!LockForReading(fd)) {
    ::close(fd);
    return 0;
  }
  return AddFile(fd, native, false);
}

bool FileClose(FileHandle handle) {
  OpenFileEntry entry;
  if (!Files().Remove(handle, &entry)) return false;
  return ::close(entry.fd) == 0;
}

bool FileIsOpen(FileHandle handle) { return Files().Find(handle) != nullptr; }

std::string FilePathOf(FileHandle handle) {
  const OpenFileEntry* entry = Files().Find(handle);
  return entry == nullptr ? std::string() : entry->path;
}

bool FileIsFresh(FileHandle handle) {
  const OpenFileEntry* entry = Files().Find(handle);
  return entry != nullptr && entry->fresh;
}

void SetFileMark(FileHandle handle, bool mark) {
  if (OpenFileEntry* entry = Files().Find(handle)) entry->mark = mark;
}

bool FileMark(FileHandle handle) {
  const OpenFileEntry* entry = Files().Find(handle);
  return entry != nullptr && entry->mark;
}

bool FileSeek(FileHandle handle, int64_t offset) {
  const int fd = Fd(handle);
  if (fd < 0 || offset < 0) return false;
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool FileSeekBy(FileHandle handle, int64_t delta) {
  const int fd = Fd(handle);
  if (fd < 0) return false;
  return ::lseek(fd, static_cast<off_t>(delta), SEEK_CUR) >= 0;
}

int64_t FileTell(FileHandle handle) {
  const int fd = Fd(handle);
  if (fd < 0) return -1;
  return ::lseek(fd, 0, SEEK_CUR);
}

int64_t FileRead(FileHandle handle, void* buffer, size_t count) {
  const OpenFileEntry* entry = Files().Find(handle);
  if (entry == nullptr) return -1;
  const int fd = entry->fd;
  if (Fails(FileOperation::kRead, &entry->path)) return -1;
  size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool FileWrite(FileHandle handle, const void* data, size_t count) {
  const OpenFileEntry* entry = Files().Find(handle);
  return entry != nullptr && WriteAll(entry->fd, data, count, entry->path);
}

bool FileTruncateHere(FileHandle handle) {
  const OpenFileEntry* entry = Files().Find(handle);
  if (entry == nullptr) return false;
  const off_t pos = ::lseek(entry->fd, 0, SEEK_CUR);
  return pos >= 0 && TruncateCounted(entry->fd, pos);
}

int64_t FileSize(FileHandle handle) {
  const int fd = Fd(handle);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

namespace {

FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<int64_t>(st.st_size);
  stamp.changedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace

bool FileStampOf(FileHandle handle, FileStamp& stamp) {
  stamp = FileStamp{};
  const int fd = Fd(handle);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return false;
  stamp = StampOf(st);
  return true;
}

bool FileStampAt(std::string_view path, FileStamp& stamp) {
  stamp = FileStamp{};
  const std::string native = NativePath(path);
  struct stat st {};
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return false;
  stamp = StampOf(st);
  return true;
}

bool FileDelete(std::string_view path) {
  const std::string native = NativePath(path);
  if (native.empty()) return false;
  struct stat st {};
  if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(native.c_str()) == 0;
}

bool FileRename(std::string_view from, std::string_view to) {
  const std::string a = NativePath(from);
  const std::string b = NativePath(to);
  if (a.empty() || b.empty()) return false;
  return RenameCounted(a.c_str(), b.c_str());
}

std::string FolderOfPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(path.substr(0, slash));
}

namespace {

std::string NameOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

// The longest name the folder can hold.
size_t NameLimit(const std::string& folder) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : 255;
}

// The part of a name beside a file that stands for the file, for a name of
// `room` more bytes: the file's own name when both fit the folder's limit;
// otherwise as much of its start as leaves room for "~" and eight
// hexadecimal digits of a hash of the whole name, cut between characters,
// so that two files of long names with one start keep names of their own.
std::string BesideStem(const std::string& folder, const std::string& file, size_t room) {
  const size_t limit = NameLimit(folder);
  if (file.size() + room <= limit) return file;
  uint32_t hash = 2166136261u;  // FNV-1a: the same digits in every run
  for (const char c : file) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  constexpr size_t kHashLength = 9;
  size_t keep = limit > room + kHashLength ? std::min(file.size(), limit - room - kHashLength) : 0;
  while (keep > 0 && (static_cast<uint8_t>(file[keep]) & 0xC0) == 0x80) --keep;
  char digits[16];
  std::snprintf(digits, sizeof digits, "~%08X", static_cast<unsigned>(hash));
  return file.substr(0, keep) + digits;
}

// The names that saves of a file give their new files beside it: the stem
// for the file, ".~" and six hexadecimal digits.
constexpr size_t kBesideSuffixLength = 8;

std::string BesideStemOf(const std::string& native) {
  return BesideStem(FolderOfPath(native), NameOf(native), kBesideSuffixLength);
}

std::string BesideName(const std::string& native) {
  static std::mt19937 rng{std::random_device{}()};
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".~%06X", static_cast<unsigned>(rng() & 0xFFFFFFu));
  return FolderOfPath(native) + "/" + BesideStemOf(native) + suffix;
}

bool IsBesideNameOf(const std::string& name, const std::string& stem) {
  if (name.size() != stem.size() + kBesideSuffixLength || name.compare(0, stem.size(), stem) != 0) return false;
  if (name.compare(stem.size(), 2, ".~") != 0) return false;
  for (size_t i = stem.size() + 2; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// The backup's name of a file: its name and the suffix, within the folder's limit.
std::string BackupName(const std::string& native, std::string_view suffix) {
  const std::string folder = FolderOfPath(native);
  return folder + "/" + BesideStem(folder, NameOf(native), suffix.size()) + std::string(suffix);
}

// A new file beside the named one, created for writing with the mode (the
// user's umask applies) and locked, so that no clean-up takes it while it is
// written; -1 when none could be created.
int CreateBeside(const std::string& native, mode_t mode, std::string& fresh) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    fresh = BesideName(native);
    const int fd = OpenCounted(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      fresh.clear();
      return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int saved = errno;
      ::close(fd);
      ::unlink(fresh.c_str());
      fresh.clear();
      errno = saved;
      return -1;
    }
    return fd;
  }
  fresh.clear();
  errno = EEXIST;
  return -1;
}

// Writes the bytes from the start of the open file and ends it there.
bool WriteInPlace(int fd, const void* data, size_t count, const std::string& native) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, data, count, native) &&
         TruncateCounted(fd, static_cast<off_t>(count));
}

// Flushes the folder that holds a renamed file, so the rename itself lasts;
// false when the flush failed. A file system that does not flush folders is
// no failure; a folder that cannot be opened for its flush is one, as a
// flush that fails: the rename may not be on the disk.
bool SyncFolder(const std::string& native) {
  const int fd = ::open(FolderOfPath(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed =
      Counted(FileOperation::kFinish, nullptr, [&] { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; });
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return flushed;
}

// The file a path leads to: the path itself, or where the symbolic link at
// its end leads (a link to a link followed on); empty when a link cannot be
// read or the links go round.
std::string FollowLinks(std::string native) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return native;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
    const ssize_t n = ::readlink(native.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return {};
    target.resize(static_cast<size_t>(n));
    native = target[0] == '/' ? target : FolderOfPath(native) + "/" + target;
  }
  errno = ELOOP;
  return {};
}

void RemoveLeftoversOf(const std::string& native) {
  const std::string folder = FolderOfPath(native);
  const std::string stem = BesideStemOf(native);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    if (IsBesideNameOf(e->d_name, stem)) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // A save that is still writing holds its new file locked.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

// A copy of the file under a new name beside it, flushed; false on failure
// (nothing left).
bool CopyBeside(const std::string& native, std::string& copy) {
  const int in = OpenCounted(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (in < 0) return false;
  const int out = CreateBeside(native, 0600, copy);
  bool ok = out >= 0;
  struct stat st {};
  ok = ok && ::fstat(in, &st) == 0 && ChmodCounted(out, st.st_mode & 0777, copy);
  std::vector<char> buffer(64 * 1024);
  while (ok) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(out, buffer.data(), static_cast<size_t>(n), copy);
  }
  ok = ok && SyncCounted(out, copy);
  const int saved = errno;
  ::close(in);
  if (out >= 0) ::close(out);
  if (!ok && !copy.empty()) ::unlink(copy.c_str());
  errno = saved;
  return ok;
}

// The file stays as it is and is kept also under the backup's name, in place
// of an earlier backup: a hard link under a new name beside it, or a copy
// where the file system has no hard links, renamed to the backup's name.
// `kept` names the new name while it exists (for the caller to remove on a
// later failure).
bool KeepBackup(const std::string& native, const std::string& backup, std::string& kept) {
  bool linked = false;
  for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
    kept = BesideName(native);
    if (LinkCounted(native.c_str(), kept.c_str())) {
      linked = true;
    } else if (errno != EEXIST) {
      kept.clear();
      if (errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS) return false;
      if (!CopyBeside(native, kept)) return false;
      linked = true;
    }
  }
  if (!linked) {
    kept.clear();
    return false;
  }
  if (!RenameCounted(kept.c_str(), backup.c_str())) return false;
  // A rename onto another name of the same file does nothing: the new name
  // may still be there.
  ::unlink(kept.c_str());
  kept.clear();
  return true;
}

// What a file that is replaced keeps, and how its new file takes its place.
struct Replacement {
  // The file replaced, none for a new one: the new file takes its
  // permissions and, where this user may give it, its group.
  const struct stat* old = nullptr;
  // The old file is kept under its name and this suffix; empty: no backup.
  std::string_view backupSuffix;
  // The new file is closed before the rename, so that the caller can open
  // and lock the file under the name at once; a failed close then leaves the
  // old file. Otherwise the new file stays open and locked until it is in
  // place, and a failed close after the rename is a failure once it is.
  bool closeFirst = false;
  // Receives the stamp of the new file once it is under the name.
  FileStamp* written = nullptr;
  // Receives the backup's name when the old file could not be kept under it.
  std::string* failedBackup = nullptr;
};

// The permissions of the new file that replaces the old one: the old file's,
// and its group where this user may give it; where not, the group's
// permissions are not handed to another group.
mode_t TakeOldFilesMode(int fd, const struct stat& old) {
  mode_t mode = old.st_mode & 0777;
  struct stat now {};
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && (::fstat(fd, &now) != 0 || now.st_gid != old.st_gid)) {
    mode &= ~static_cast<mode_t>(070);
  }
  return mode;
}

// Puts the bytes under the name (a file-system path that is no link, its
// folder there) so that a file stays under it at every moment, the old one
// or the new one whole: the bytes go into a new file beside it, in the same
// folder so that the rename cannot cross file systems, which takes the old
// file's permissions and is flushed to the disk; then the old file is kept as
// its backup when one is asked for, one rename puts the new file in place
// and the folder is flushed. False on any failure (errno tells why): the new
// file beside is then removed and the old file and its backup are as they
// were, except when only the close of the new file after the rename or the
// flush of the folder failed: the new file is then under the name but may
// not be on the disk, or, where no file stood under the name before, it is
// taken away again, so that a failed write leaves no file where there was
// none.
bool ReplaceByNewFileBeside(const std::string& target, const void* data, size_t count, const Replacement& how) {
  std::string fresh;
  const int out = CreateBeside(target, how.old != nullptr ? 0600 : 0644, fresh);
  if (out < 0) return false;
  bool open = true;
  std::string kept;
  const auto fail = [&] {
    const int saved = errno;
    if (open) ::close(out);
    ::unlink(fresh.c_str());
    if (!kept.empty()) ::unlink(kept.c_str());
    errno = saved;
    return false;
  };
  if (how.old != nullptr && !ChmodCounted(out, TakeOldFilesMode(out, *how.old), fresh)) return fail();
  if (!WriteAll(out, data, count, fresh) || !SyncCounted(out, fresh)) return fail();
  struct stat made {};
  if (::fstat(out, &made) != 0) return fail();
  if (how.closeFirst) {
    open = false;
    if (!CloseCounted(out)) return fail();
  }
  if (how.old != nullptr && !how.backupSuffix.empty()) {
    const std::string backup = BackupName(target, how.backupSuffix);
    if (!KeepBackup(target, backup, kept)) {
      if (how.failedBackup != nullptr) *how.failedBackup = backup;
      return fail();
    }
  }
  if (!RenameCounted(fresh.c_str(), target.c_str())) return fail();
  if (how.written != nullptr) *how.written = StampOf(made);
  // The new file is the file now: a close or a flush that fails from here
  // says only that it may not be on the disk.
  const bool closed = !open || CloseCounted(out);
  int saved = errno;
  const bool flushed = SyncFolder(target);
  if (!closed) errno = saved;
  if (closed && flushed) return true;
  if (how.old == nullptr) {
    // No file stood under the name: the new one goes again, while it is
    // the one this write put there.
    saved = errno;
    struct stat now {};
    if (::lstat(target.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino &&
        ::unlink(target.c_str()) == 0) {
      if (how.written != nullptr) *how.written = FileStamp{};
    }
    errno = saved;
  }
  return false;
}

}  // namespace

bool FileReplace(FileHandle handle, std::string_view path, const void* data, size_t count) {
  OpenFileEntry* slot = Files().Find(handle);
  if (slot == nullptr) return false;
  const int fd = slot->fd;
  const std::string native = NativePath(path);
  struct stat open {};
  struct stat named {};
  const int access = ::fcntl(fd, F_GETFL);
  if (access < 0 || (access & O_ACCMODE) == O_RDONLY) return false;
  if (native.empty() || ::fstat(fd, &open) != 0 || ::lstat(native.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
      open.st_dev != named.st_dev || open.st_ino != named.st_ino) {
    return WriteInPlace(fd, data, count, slot->path);
  }
  // The new file is closed before it takes the name, so that the handle can
  // lock it again.
  FileStamp placed;
  Replacement how;
  how.old = &open;
  how.closeFirst = true;
  how.written = &placed;
  const bool replaced = ReplaceByNewFileBeside(native, data, count, how);
  if (placed.size < 0) return false;  // the old file stays, and the handle with it
  const int saved = errno;
  // The handle goes on with the new file: the same id, locked, at its end.
  const int again = ::open(native.c_str(), (access & O_ACCMODE) | O_CLOEXEC);
  if (again >= 0) {
    if (::flock(again, LOCK_EX | LOCK_NB) == 0 && ::dup3(again, fd, O_CLOEXEC) >= 0) {
      ::lseek(fd, 0, SEEK_END);
    }
    ::close(again);
  }
  errno = saved;
  return replaced;
}

bool FileSaveReplacing(std::string_view path, const void* data, size_t count, std::string_view backupSuffix,
                       FileStamp* written, std::string* unwritten) {
  if (unwritten != nullptr) *unwritten = std::string(path);
  const std::string named = NativePath(path);
  if (named.empty()) {
    errno = ENAMETOOLONG;
    return false;
  }
  const std::string target = FollowLinks(named);
  if (target.empty()) return false;
  RemoveLeftoversOf(target);
  struct stat old {};
  const bool replacing = ::lstat(target.c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) return false;
  if (replacing && !S_ISREG(old.st_mode)) {
    errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  // The name stays the user's to write: a file this user may not write is
  // not replaced by a rename, as it would not be written in place.
  if (replacing && ::access(target.c_str(), W_OK) != 0) return false;
  Replacement how;
  how.old = replacing ? &old : nullptr;
  how.backupSuffix = backupSuffix;
  how.written = written;
  how.failedBackup = unwritten;
  return ReplaceByNewFileBeside(target, data, count, how);
}

void RemoveUnfinishedSaves(std::string_view path) {
  const std::string named = NativePath(path);
  if (named.empty()) return;
  const std::string target = FollowLinks(named);
  if (!target.empty()) RemoveLeftoversOf(target);
}

bool PathExists(std::string_view path) {
  const std::string native = NativePath(path);
  struct stat st {};
  return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

bool IsDirectory(std::string_view path) {
  const std::string native = NativePath(path);
  struct stat st {};
  return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(std::string_view path) {
  const std::string native = NativePath(path);
  struct stat st {};
  return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUnused(std::string_view path) {
  const std::string native = NativePath(path);
  if (native.empty()) return false;
  const int fd = OpenRegular(native, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return unused;
}

bool MakeDirectory(std::string_view path) {
  const std::string native = NativePath(path);
  return !native.empty() && (::mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(path)));
}

std::string TempFolder() {
  const char* env = std::getenv("TMPDIR");
  if (env != nullptr && *env != '\0') {
    const std::string dir = env;
    // A folder this user cannot make files in (read-only, or someone else's)
    // is no temporary folder: the system's stands in, as for none.
    if (IsDirectory(dir) && ::access(NativePath(dir).c_str(), W_OK | X_OK) == 0) {
      std::string d = dir;
      while (d.size() > 1 && d.back() == '/') d.pop_back();
      return d;
    }
  }
  return "/tmp";
}

FileHandle TempFileCreate(std::string& pathOut) {
  static std::mt19937 rng{std::random_device{}()};
  static unsigned next = rng();
  const std::string dir = TempFolder();
  // The run's own names, of its tag, go round all of its numbers; without a
  // tag, a hundred names by chance.
  const int tag = ScratchRunTag(dir);
  const int attempts = tag >= 0 ? kScratchNamesPerRun : 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const unsigned digits = tag >= 0 ? static_cast<unsigned>(tag) << 12 | (next++ & 0xFFFu) : rng() & 0xFFFFFFu;
    char name[32];
    std::snprintf(name, sizeof name, "~$%06X.TMP", digits);
    const std::string path = dir + "/" + name;
    const std::string native = NativePath(path);
    if (native.empty()) return 0;
    const int fd = OpenCounted(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return 0;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      ::unlink(native.c_str());
      return 0;
    }
    pathOut = path;
    return AddFile(fd, native, true);
  }
  return 0;
}

size_t OpenFileCount() { return Files().Size(); }

}  // namespace ek::platform
