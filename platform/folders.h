// Folders: listing, the current folder, the program's own executable.
// Names and paths are Windows-1252 text, as the application layer holds them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ek::platform {

struct DirEntry {
  std::string name;
  bool isDirectory = false;
};

// The entries of a folder, without "." and ".."; false when it cannot be read.
bool ListDirectory(std::string_view path, std::vector<DirEntry>& entries);

// The current folder, or empty when it cannot be read.
std::string CurrentFolder();
bool SetCurrentFolder(std::string_view path);

// The full path of the running executable, or empty when it cannot be read.
std::string OwnExecutablePath();

}  // namespace ek::platform
