// The file dialogs of the program: the application layer's requests for a
// file name answered by Qt's file dialog (the bridge's backend shows it).
#pragma once

#include <string>

#include "bridge/bridge.h"

namespace ek::qt {

bool RunQtFileDialog(const FileDialogRequest& request, std::string& path);

}  // namespace ek::qt
