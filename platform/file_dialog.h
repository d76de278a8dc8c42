// The port through which the application layer asks for a file name. The
// shell installs its real dialog; tests install a scripted answer. With no
// port installed every request is answered as cancelled.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ek::platform {

struct FileDialogRequest {
  bool save = false;                 // a save dialog, else an open dialog
  std::u16string title;
  // (type name, pattern) pairs in the order shown, such as ("Armature (*.ARM)", "*.ARM").
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  bool mustExist = false;            // open: the file and its folder must exist
  bool overwritePrompt = false;      // save: ask before replacing a file
  std::string initialPath;           // the name proposed (Windows-1252, '/' separators); empty: none
};

// Returns true with the chosen path (Windows-1252, '/' separators), false when cancelled.
using FileDialogPort = std::function<bool(const FileDialogRequest&, std::string& path)>;

// Installs a port (an empty function removes it); returns the previous one.
FileDialogPort SetFileDialogPort(FileDialogPort port);

bool RunFileDialog(const FileDialogRequest& request, std::string& path);

}  // namespace ek::platform
