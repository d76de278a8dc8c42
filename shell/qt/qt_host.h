// The windows of the program as the application object asks for them: the
// main frame, the wait cursor, the menu bar, dropped files, the report text
// window and the unit dialogs.
#pragma once

#include <memory>

#include "shell/core/app.h"

namespace ek::qt {

class CDOCMainFrame;

// The toolkit's own texts (its file dialogs, their question before a file is
// replaced, the buttons it names itself) in the desktop's language, as the
// rest of the desktop speaks: the toolkit's translation for the system's
// locale (qtbase_<language>.qm in the toolkit's translations folder)
// installed into the application, which keeps it to its end. False where
// none is installed: those texts stay English. A translation changes texts
// only: the numbers keep their point whatever the language.
bool InstallToolkitTranslation();

class QtShellHost : public ShellHost {
 public:
  explicit QtShellHost(CDOCApp& app);
  ~QtShellHost() override;
  QtShellHost(const QtShellHost&) = delete;
  QtShellHost& operator=(const QtShellHost&) = delete;

  int32_t ScreenDpiX() override;
  bool CreateMainFrame() override;
  void DestroyMainFrame() override;
  bool HasMainWindow() override { return frame_ != nullptr; }
  void SendDocNotify(int32_t code) override;
  void RepaintMainWindow() override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void DocumentTitleChanged() override;
  void MenuChanged() override;
  void RecentFilesChanged() override;
  void AcceptDroppedFiles() override;
  void RaiseMainWindow() override;
  void ShowTextWindow(const std::string& path, int32_t captionId) override;
  bool HasUnitDialogs() override { return true; }
  void RunUnitDialog(int32_t command) override;

  CDOCMainFrame* Frame() const { return frame_.get(); }

 private:
  CDOCApp& app_;
  std::unique_ptr<CDOCMainFrame> frame_;
};

}  // namespace ek::qt
