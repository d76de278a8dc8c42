// Folders: listing, the current folder, the program's own executable.
// Names and paths are the file system's own bytes (UTF-8), as platform/file.h says.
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

// A folder that only the user can reach, for files exchanged with the user's
// own programs: $XDG_RUNTIME_DIR when it is a folder of the user's own with no
// access for anyone else; otherwise "<name>-<user id>" in the temporary
// folder, created with mode 0700 when missing and taken only when it is a
// real folder (not a link) of the user's own with no access for anyone else.
// Empty when there is no such folder.
std::string PrivateFolder(std::string_view name);

}  // namespace ek::platform
