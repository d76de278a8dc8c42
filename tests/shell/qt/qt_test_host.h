// The program's host of the windows, with the report text window and the
// unit dialogs that a test may put something of its own in place of (so
// that no modal window waits for a user who is not there).
#pragma once

#include <functional>
#include <string>

#include "shell/qt/qt_host.h"

namespace ek::test {

class QtTestHost final : public qt::QtShellHost {
 public:
  using QtShellHost::QtShellHost;

  void ShowTextWindow(const std::string& path, int32_t captionId) override {
    if (showTextWindow) {
      showTextWindow(path, captionId);
    } else {
      QtShellHost::ShowTextWindow(path, captionId);
    }
  }
  void RunUnitDialog(int32_t command) override {
    if (unitsDialog) {
      unitsDialog(command);
    } else {
      QtShellHost::RunUnitDialog(command);
    }
  }

  // Empty: the program's window and dialogs.
  std::function<void(const std::string& path, int32_t captionId)> showTextWindow;
  std::function<void(int32_t command)> unitsDialog;
};

}  // namespace ek::test
