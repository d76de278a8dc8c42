/*
 * Holds one process-wide port, empty until installed, and hands requests to it; the path is
 * cleared first, so no old name survives.
 */
#include "platform/file_dialog.h"

namespace ek::platform {
namespace {
FileDialogPort& Port() {
  static FileDialogPort port;
  return port;
}
}  // namespace

FileDialogPort SetFileDialogPort(FileDialogPort port) {
  FileDialogPort old = std::move(Port());
  Port() = std::move(port);
  return old;
}

bool RunFileDialog(const FileDialogRequest& request, std::string& path) {
  path.clear();
  if (!Port()) return false;
  return Port()(request, path);
}

}  // namespace ek::platform
