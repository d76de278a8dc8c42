#include "platform/file.h"

#include <fcntl.h>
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

}  // namespace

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
  const int fd = ::open(native.c_str(), flags, 0644);
  if (fd < 0) return 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return 0;
  }
  if (exclusive && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return 0;
  }
  if (truncate && ::ftruncate(fd, 0) != 0) {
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
  if (fd < 0) return false;
  size_t done = 0;
  const auto* p = static_cast<const char*>(data);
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

bool FileTruncateHere(FileHandle handle) {
  const int fd = Fd(handle);
  if (fd < 0) return false;
  const off_t pos = ::lseek(fd, 0, SEEK_CUR);
  return pos >= 0 && ::ftruncate(fd, pos) == 0;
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
  return std::rename(a.c_str(), b.c_str()) == 0;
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
    const int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
