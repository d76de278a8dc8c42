// The windows of the program as the application object asks for them: the
// main frame, the wait cursor, the menu bar, dropped files, the report text
// window and the unit dialogs.
#pragma once

#include <memory>

#include "shell/core/app.h"

namespace ek::qt {

class CDOCMainFrame;

// The program's language on the desktop, once the toolkit's application
// object exists (which took the desktop's locale for the C library):
// - numbers are written and read with a decimal point, whatever the locale
//   (LC_NUMERIC "C"), in the reports, the masks and the files alike;
// - the toolkit's own texts (its file dialogs, their question before a file
//   is replaced, the buttons it names itself) speak the desktop's language,
//   as the rest of the desktop does: the toolkit's translation for the
//   system's locale (qtbase_<language>.qm in the toolkit's translations
//   folder) installed into the application, which keeps it to its end;
// - the windows stay laid out from left to right, as the program's Italian
//   menus, masks and toolbars are drawn, also where the translation is of a
//   language written from right to left (which would mirror them).
// False where no translation is installed: those texts stay English.
bool SetUpDesktopLanguage();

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
