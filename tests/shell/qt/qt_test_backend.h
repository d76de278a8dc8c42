// The program's backend of the bridge with its file dialogs answered by the
// test (without an answer every one is cancelled), so that no file dialog
// waits for a user who is not there.
#pragma once

#include <functional>
#include <string>

#include "shell/qt/qt_bridge_backend.h"

namespace ek::test {

class QtTestBackend final : public qt::QtBridgeBackend {
 public:
  bool RunFileDialog(const FileDialogRequest& request, std::string& path) override {
    return fileDialog ? fileDialog(request, path) : false;
  }

  std::function<bool(const FileDialogRequest& request, std::string& path)> fileDialog;
};

}  // namespace ek::test
