/*
 * Wraps the system's folder calls and turns their failures into false or an empty string. Paths
 * from callers go through NativePath first, so one it refuses never reaches a system call.
 * PrivateFolder tries the runtime folder, then one under TempFolder, and both must pass the same
 * check.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/file.h"

namespace ek::platform {

bool ListDirectory(std::string_view path, std::vector<DirEntry>& entries) {
  entries.clear();
  const std::string native = NativePath(path);
  if (native.empty()) return false;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native.c_str()), &::closedir);
  if (!dir) return false;
  while (const dirent* e = ::readdir(dir.get())) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    DirEntry entry;
    entry.name = e->d_name;
    const std::string full = native + "/" + e->d_name;
    struct stat st {};
    // lstat does not follow links, so a link to a folder is listed as no folder, as is an entry
    // whose lstat fails.
    entry.isDirectory = ::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back(std::move(entry));
  }
  return true;
}

std::string CurrentFolder() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return {};
  return buf;
}

bool SetCurrentFolder(std::string_view path) {
  const std::string native = NativePath(path);
  return !native.empty() && ::chdir(native.c_str()) == 0;
}

std::string OwnExecutablePath() {
  char buf[PATH_MAX];
  // readlink writes no terminator, so one byte is kept free for it.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = '\0';
  return buf;
}

namespace {

// A folder itself (not a link to one), owned by this user, closed to others.
bool IsPrivateFolder(const std::string& native) {
  struct stat st {};
  return ::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

std::string PrivateFolder(std::string_view name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    // Trailing slashes must go: with one left, lstat would follow a link and the check would see
    // its target.
    std::string native = runtime;
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    // A folder whose path a path record cannot hold is none its callers
    // could reach.
    if (!NativePath(native).empty() && IsPrivateFolder(native)) return native;
  }
  std::string folder = TempFolder();
  folder += '/';
  folder.append(name);
  folder += '-';
  folder += std::to_string(::geteuid());
  const std::string native = NativePath(folder);
  if (native.empty()) return {};
  // An existing name passes here; the check below decides whether it can be used.
  if (::mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateFolder(native) ? folder : std::string{};
}

}  // namespace ek::platform
