// The fixture of the shell's tests: a program tree (System/EK, its Esempi and
// System folders, the viewer's pointer file), a configuration folder and a
// temporary folder of the test's own (XDG_CONFIG_HOME and TMPDIR point at
// them while it runs), and a host that stands in for the windows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "shell/core/app.h"
#include "shell/core/main_frame_core.h"
#include "shell/core/viewer_link.h"
#include "tests/support/process_guard.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

namespace ek::test {

// A program tree P/System/EK with P/System/Esempi, P/System/System,
// P/Drafmont/VexData naming P, and P/CadFiles.
void MakeProgramTree(const TempDir& tree);

// The application layer's dispatchers, menu tree and caption texts behind
// the shell's seams, as the program calls them (test::Seams()).
void InstallApplicationCommands();

// The names in a folder that begin with "~$" and end with ".TMP".
std::vector<std::string> TempFilesIn(const std::string& folder);

// A viewer link that records what it was asked to do and reaches no viewer:
// the shell's tests put it in place of the real one, so that none starts.
class RecordingLink : public CADWindowLink {
 public:
  explicit RecordingLink(std::vector<std::string>& log) : log_(log) {}
  void Connect() override { log_.push_back("connect"); }
  int32_t Post(int32_t code, int32_t lParam) override {
    log_.push_back("post " + std::to_string(code) + " " + std::to_string(lParam));
    return 1;
  }
  void Disconnect() override { log_.push_back("disconnect"); }
  void SayGoodbye() override { log_.push_back("goodbye"); }

 private:
  std::vector<std::string>& log_;
};

// The windows of the program as far as the application object sees them:
// what it was asked to do is recorded; a frame forwards its notifications to
// the frame's logic as the window does.
class FakeHost : public ShellHost {
 public:
  explicit FakeHost(CDOCApp& app) : app_(app) {}
  int32_t ScreenDpiX() override { return dpi; }
  bool CreateMainFrame() override;
  void DestroyMainFrame() override {
    frame = false;
    ++destroyed;
  }
  bool HasMainWindow() override { return frame; }
  void SendDocNotify(int32_t code) override {
    notifies.push_back(code);
    if (app_.Frame() != nullptr) app_.Frame()->OnDocNotify(code);
  }
  void RepaintMainWindow() override { ++repaints; }
  void BeginWaitCursor() override { ++waitDepth; }
  void EndWaitCursor() override { --waitDepth; }
  void DocumentTitleChanged() override { ++titleChanges; }
  void MenuChanged() override { ++menuChanges; }
  void RecentFilesChanged() override {}
  void AcceptDroppedFiles() override { acceptsDrops = true; }
  void RaiseMainWindow() override { ++raises; }
  void ShowTextWindow(const std::string& path, int32_t captionId) override {
    if (showTextWindow) showTextWindow(path, captionId);
  }
  bool HasUnitDialogs() override { return static_cast<bool>(unitsDialog); }
  void RunUnitDialog(int32_t command) override {
    if (unitsDialog) unitsDialog(command);
  }

  // The codes sent to the frame of the given value.
  int Count(int32_t code) const;

  int32_t dpi = 96;
  bool createSucceeds = true;
  bool frame = false;
  int destroyed = 0;
  int repaints = 0;
  int waitDepth = 0;
  int titleChanges = 0;
  int menuChanges = 0;
  bool acceptsDrops = false;
  int raises = 0;
  // The report text window and the unit dialogs; with none, no window and
  // no unit dialog.
  std::function<void(const std::string& path, int32_t captionId)> showTextWindow;
  std::function<void(int32_t command)> unitsDialog;
  uint32_t scratchAtFrame = 0;  // shared value 13 when the frame was created
  std::vector<int32_t> notifies;

 private:
  CDOCApp& app_;
};

class ShellFixture : public ::testing::Test {
 protected:
  ShellFixture();
  ~ShellFixture() override;

  std::string ProgramFile() const { return tree.File("System/EK"); }
  std::string IniPath() const { return config.File("Lorvane Software/EK.ini"); }
  std::string ReadIni() const { return config.Read("Lorvane Software/EK.ini"); }
  void WriteIni(const std::string& text) const;
  std::vector<std::string> TempFilesLeft() const { return TempFilesIn(temp.path()); }

  ProcessGuard guard;
  ScriptedBackend shell;
  TempDir tree;
  TempDir config;
  TempDir temp;

 private:
  std::string cwd_;
  ScopedEnv configEnv_;
  ScopedEnv tempEnv_;
};

// The whole bytes of a file; empty when it cannot be read.
std::string FileText(const std::string& path);

// The program started on a copy of a document (docs/doc.EK) with the
// application's commands behind the menus, a recording link and the report
// windows' texts in `windows`; closed and ended at the end.
class DocumentCommandsTest : public ShellFixture {
 protected:
  explicit DocumentCommandsTest(const std::string& document);
  ~DocumentCommandsTest() override;

  // Runs an item of the "&Analisi" menu.
  void Run(int32_t item);

  std::vector<std::string> link;
  CEKApp app;
  FakeHost host{app};
  TempDir docs;
  TempDir before;
  TempDir after;
  std::vector<std::string> windows;
};

}  // namespace ek::test
