/*
 * Makes a uniquely named folder for a test, writes and reads whole files in it, and deletes the
 * tree when the object goes. The path set by the constructor is the only state, and the other
 * members build their file names from it. FolderNames is independent of the class and lists
 * whatever folder it is given.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/folders.h"

namespace ek::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ek-test-XXXXXX";
  // mkdtemp replaces the six X in place, so the template has to be a writable string, and path_ is
  // taken from it only after success.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only entries made by a test must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<platform::DirEntry> list;
  platform::ListDirectory(folder, list);
  std::vector<std::string> names;
  for (const platform::DirEntry& e : list) names.push_back(e.name);
  // Sorting lets a test compare with a fixed list, whatever order the listing gives.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ek::test
