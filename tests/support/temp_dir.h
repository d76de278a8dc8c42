// A fresh folder under the temporary folder, removed with everything in it
// when the test ends.
#pragma once

#include <string>
#include <vector>

namespace ek::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes a whole file (bytes as given).
  void Write(const std::string& name, const std::string& bytes) const;
  // Reads a whole file; empty when missing.
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

// The names in a folder (its entries through the platform's listing), sorted.
std::vector<std::string> FolderNames(const std::string& folder);

}  // namespace ek::test
