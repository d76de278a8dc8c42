#include "platform/file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/cp1252.h"
#include "platform/handle_table.h"

namespace ek::platform {
namespace {

HandleTable<int>& Files() {
  static HandleTable<int> table;
  return table;
}

int Fd(FileHandle h) {
  int* fd = Files().Find(h);
  return fd == nullptr ? -1 : *fd;
}

// ---- fault injection ------------------------------------------------------

struct Faults {
  int64_t count[3] = {};
  int64_t armedAt = 0;  // 0: none
  FileOperation armed = FileOperation::kOpen;
  bool struck = false;
};

Faults& FaultState() {
  static Faults faults;
  return faults;
}

// Counts one operation; true when it is the one that must fail.
bool Fails(FileOperation operation) {
  Faults& f = FaultState();
  const int64_t n = ++f.count[static_cast<int>(operation)];
  if (f.armedAt == 0 || operation != f.armed || n != f.armedAt) return false;
  f.struck = true;
  errno = operation == FileOperation::kWrite ? ENOSPC : EIO;
  return true;
}

int OpenCounted(const char* path, int flags, mode_t mode) {
  if (Fails(FileOperation::kOpen)) return -1;
  return ::open(path, flags, mode);
}

// Writes all bytes to a descriptor, looping over short writes; false on
// failure. An injected fault writes half of the bytes first.
bool WriteAll(int fd, const void* data, size_t count) {
  const auto* p = static_cast<const char*>(data);
  if (Fails(FileOperation::kWrite)) {
    const ssize_t half = count / 2 > 0 ? ::write(fd, p, count / 2) : 0;
    static_cast<void>(half);
    return false;
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool TruncateCounted(int fd, off_t size) { return !Fails(FileOperation::kWrite) && ::ftruncate(fd, size) == 0; }
bool SyncCounted(int fd) { return !Fails(FileOperation::kWrite) && ::fsync(fd) == 0; }
bool RenameCounted(const char* from, const char* to) {
  return !Fails(FileOperation::kRename) && std::rename(from, to) == 0;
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

}  // namespace

void InjectFileFault(FileOperation operation, int64_t nth) {
  Faults& f = FaultState();
  f = Faults{};
  f.armed = operation;
  f.armedAt = nth > 0 ? nth : 0;
}

int64_t FileOperationCount(FileOperation operation) { return FaultState().count[static_cast<int>(operation)]; }
bool FileFaultStruck() { return FaultState().struck; }
void ClearFileFaults() { FaultState() = Faults{}; }

std::string NativePath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPath) return {};
  if (path.find('\0') != std::string_view::npos) return {};
  return Cp1252ToUtf8(path);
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
  if (exclusive && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return 0;
  }
  if (truncate && !TruncateCounted(fd, 0)) {
    ::close(fd);
    return 0;
  }
  return Files().Add(fd);
}

FileHandle FileOpenNoFollow(std::string_view path) {
  const std::string native = NativePath(path);
  if (native.empty()) return 0;
  const int fd = OpenRegular(native, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return 0;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return 0;
  }
  return Files().Add(fd);
}

bool FileClose(FileHandle handle) {
  int fd = -1;
  if (!Files().Remove(handle, &fd)) return false;
  return ::close(fd) == 0;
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
  const int fd = Fd(handle);
  if (fd < 0) return -1;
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
  const int fd = Fd(handle);
  return fd >= 0 && WriteAll(fd, data, count);
}

bool FileTruncateHere(FileHandle handle) {
  const int fd = Fd(handle);
  if (fd < 0) return false;
  const off_t pos = ::lseek(fd, 0, SEEK_CUR);
  return pos >= 0 && TruncateCounted(fd, pos);
}

int64_t FileSize(FileHandle handle) {
  const int fd = Fd(handle);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
  return st.st_size;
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

namespace {

// Writes the bytes from the start of the open file and ends it there.
bool WriteInPlace(int fd, const void* data, size_t count) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, data, count) && TruncateCounted(fd, static_cast<off_t>(count));
}

// Flushes the folder that holds a renamed file, so the rename itself lasts.
void SyncFolder(const std::string& native) {
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool FileReplace(FileHandle handle, std::string_view path, const void* data, size_t count) {
  int* slot = Files().Find(handle);
  if (slot == nullptr) return false;
  const int fd = *slot;
  const std::string native = NativePath(path);
  struct stat open {};
  struct stat named {};
  const int access = ::fcntl(fd, F_GETFL);
  if (access < 0 || (access & O_ACCMODE) == O_RDONLY) return false;
  if (native.empty() || ::fstat(fd, &open) != 0 || ::lstat(native.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
      open.st_dev != named.st_dev || open.st_ino != named.st_ino) {
    return WriteInPlace(fd, data, count);
  }
  // The new file beside the old one, in the same folder, so the rename
  // cannot cross file systems; it takes the old file's permissions.
  static std::mt19937 rng{std::random_device{}()};
  std::string temp;
  int out = -1;
  for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".~%06X", static_cast<unsigned>(rng() & 0xFFFFFFu));
    temp = native + suffix;
    out = OpenCounted(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0 && errno != EEXIST) return false;
  }
  if (out < 0) return false;
  const bool written = ::fchmod(out, open.st_mode & 0777) == 0 && WriteAll(out, data, count) && SyncCounted(out);
  if (::close(out) != 0 || !written || !RenameCounted(temp.c_str(), native.c_str())) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(native);
  // The handle goes on with the new file: the same id, locked, at its end.
  const int again = ::open(native.c_str(), (access & O_ACCMODE) | O_CLOEXEC);
  if (again >= 0) {
    if (::flock(again, LOCK_EX | LOCK_NB) == 0 && ::dup3(again, fd, O_CLOEXEC) >= 0) {
      ::lseek(fd, 0, SEEK_END);
    }
    ::close(again);
  }
  return true;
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

bool MakeDirectory(std::string_view path) {
  const std::string native = NativePath(path);
  return !native.empty() && (::mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(path)));
}

std::string TempFolder() {
  const char* env = std::getenv("TMPDIR");
  if (env != nullptr && *env != '\0') {
    const std::string dir = Utf8ToCp1252(env);
    if (IsDirectory(dir)) {
      std::string d = dir;
      while (d.size() > 1 && d.back() == '/') d.pop_back();
      return d;
    }
  }
  return "/tmp";
}

FileHandle TempFileCreate(std::string& pathOut) {
  static std::mt19937 rng{std::random_device{}()};
  const std::string dir = TempFolder();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "~$%06X.TMP", static_cast<unsigned>(rng() & 0xFFFFFFu));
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
    return Files().Add(fd);
  }
  return 0;
}

size_t OpenFileCount() { return Files().Size(); }

}  // namespace ek::platform
