// The file dialogs of the program: the application layer's requests for a
// file name answered by Qt's file dialog.
#pragma once

#include <string>

#include "platform/file_dialog.h"

namespace ek::qt {

bool RunQtFileDialog(const platform::FileDialogRequest& request, std::string& path);
// Installs RunQtFileDialog as the file-dialog port.
void InstallQtFileDialogPort();

}  // namespace ek::qt
