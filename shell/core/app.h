// The application object: start-up and shut-down of the program, the
// commands of the application (new, open, recent files, print language),
// the program-lifetime scratch file and the link with the viewer. The
// toolkit's side (windows, menus, cursors) is reached through ShellHost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "shell/core/resource_tables.h"
#include "shell/core/viewer_link.h"

namespace ek {

class CDOCDoc;
class MainFrameCore;

// The codes of the main frame's notification message (WM_DOC_NOTIFY).
enum DocNotifyCode : int32_t {
  kNotifyNewDocument = 1,
  kNotifyViewDrawn = 2,
  kNotifyNoPrintPart = 4,
  kNotifyDrawingsChanged = 5,
  kNotifyMoved = 6,
  kNotifyRedrawViews = 8,
};

// Command ids of the application and the document.
enum : int32_t {
  kCmdFileNew = 57600,
  kCmdFileOpen = 57601,
  kCmdFileSave = 57603,
  kCmdFileSaveAs = 57604,
  kCmdPageSetup = 57605,
  kCmdPrintSetup = 57606,
  kCmdPrint = 57607,
  kCmdPrintDirect = 57608,
  kCmdPrintPreview = 57609,
  kCmdRecentFirst = 57616,
  kCmdRecentLast = 57619,
  kCmdAbout = 57664,
  kCmdExit = 57665,
  kCmdViewToolbar = 59392,
  kCmdViewStatusBar = 59393,
  kCmdLanguagePlaceholder = 21188,
  kCmdLanguageFirst = 21189,
  kCmdLanguageLast = 21204,
  kCmdUnitsFirstItem = 21160,
};

// What the toolkit does for the application object and the document.
class ShellHost {
 public:
  virtual ~ShellHost() = default;
  // The screen's horizontal dots per inch.
  virtual int32_t ScreenDpiX() = 0;
  // Creates the main frame with its view (shown as the program was
  // started); false when it could not be created.
  virtual bool CreateMainFrame() = 0;
  virtual void DestroyMainFrame() = 0;
  virtual bool HasMainWindow() = 0;
  // WM_DOC_NOTIFY, sent: its effect is complete on return.
  virtual void SendDocNotify(int32_t code) = 0;
  virtual void RepaintMainWindow() = 0;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  // The document's title or path changed (the caption follows it).
  virtual void DocumentTitleChanged() = 0;
  // The main menu model changed (the menu bar is rebuilt from it).
  virtual void MenuChanged() = 0;
  // The recent-file list changed.
  virtual void RecentFilesChanged() = 0;
  virtual void AcceptDroppedFiles() = 0;
  // The main window comes to the front again, with the keyboard (the
  // viewer the link started covers it).
  virtual void RaiseMainWindow() = 0;
  // The read-only text window on a command's report file, captioned by the
  // id; returns when it closed.
  virtual void ShowTextWindow(const std::string& path, int32_t captionId) = 0;
  // Whether the units commands (21110-21129) have their dialogs; the dialog
  // of one, returning when it closed.
  virtual bool HasUnitDialogs() = 0;
  virtual void RunUnitDialog(int32_t command) = 0;
};

// The host's wait cursor for the time of one flow, back however the flow
// ends (memory that runs short unwinds it); no host, no cursor.
class WaitCursor {
 public:
  explicit WaitCursor(ShellHost* host) : host_(host) {
    if (host_ != nullptr) host_->BeginWaitCursor();
  }
  ~WaitCursor() {
    if (host_ != nullptr) host_->EndWaitCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  ShellHost* host_;
};

// The most recently used documents, newest first, at most four; kept in the
// profile section "Recent File List" as "File1" to "File4", each path byte
// for byte (UTF-8, in the profile's form of a path, PathValueText), so that
// an entry opens the file it names.
class RecentFileList {
 public:
  static constexpr const char* kTabMark = "\xE2\x86\x92";        // "→"
  static constexpr const char* kLineBreakMark = "\xE2\x8F\x8E";  // "⏎"
  static constexpr size_t kSize = 4;
  void Load();
  // Writes the list into the profile file (entries beyond it removed);
  // false when it could not (an empty list loses nothing where the file
  // cannot be read: true).
  bool Write() const;
  void Add(const std::string& path);
  void Remove(size_t index);
  const std::vector<std::string>& Paths() const { return paths_; }
  // The menu text of an entry (UTF-8): "&<n> " and the path, whose middle
  // folders give way to "..." when it is longer than 48 bytes; in it an '&'
  // is doubled (the menu shows one), a tab is shown as kTabMark and a
  // line feed or a carriage return as kLineBreakMark.
  std::string MenuText(size_t index) const;

 private:
  std::vector<std::string> paths_;
};

// How the program was started.
struct StartupOptions {
  // The executable (UTF-8); empty for the running one (/proc/self/exe).
  std::string programFile;
  // The command line after the program's name (UTF-8, as the system gives
  // it: a document path reaches the open call unchanged). A relative
  // document path is taken from the folder the program was started in.
  std::vector<std::string> arguments;
};

class CDOCApp {
 public:
  CDOCApp();
  virtual ~CDOCApp();
  CDOCApp(const CDOCApp&) = delete;
  CDOCApp& operator=(const CDOCApp&) = delete;

  // The program's start-up; false when it failed: the reason was shown (or
  // written on standard error), the main frame destroyed and ExitInstance run.
  // A document of the command line that does not open is no such failure:
  // its message is shown and the program starts with a new document.
  virtual bool InitInstance(ShellHost& host, const StartupOptions& options);
  // The program's end: the scratch file deleted, the profile written back,
  // the recent-file list written, the run's drawings released, its
  // temporary files and their lock gone; last, a settings file that could
  // not take either is said in one box, "<file>\nErrore in scrittura del
  // file.", so that an end of the process while it is up leaves nothing of
  // the run. Returns the exit code.
  virtual int ExitInstance();
  virtual void RegisterTemplates() {}

  // Start-up step 13: result 1 when the scratch file is open, 0 after a
  // failure (already reported).
  int32_t OpenAppScratchFile();

  // Commands.
  void OnFileNew();
  void OnFileOpen();
  bool OpenDocumentFile(const std::string& path);
  void OnRecentFile(int32_t command);
  void OnPrintLanguage(int32_t command);
  void OnUpdatePrintLanguage(int32_t command, bool& enabled, bool& checked) const;
  // The close check: false when the user chose to keep the program open.
  bool SaveAllModified();
  // The document closed before the frame goes.
  void CloseAllDocuments();

  CDOCDoc* Document() const { return document_.get(); }
  MainFrameCore* Frame() const { return frame_.get(); }
  ShellHost* Host() const { return host_; }
  const DocTemplateStrings& Template() const { return template_; }
  // "EK", the application title.
  std::string AppTitle() const;

  // The link with the viewer (a test may put another in its place).
  CADWindowLink& ViewerLink() { return *viewerLink; }

  // Fields, in the order the application object keeps them.
  std::unique_ptr<CADWindowLink> viewerLink = std::make_unique<CADWindowLink>();
  std::string programFolder;  // the executable's folder with its trailing '/'
  int32_t templateResourceId = 0;
  int32_t displayScale = 0;   // horizontal dots per inch in per cent of 96
  std::string scratchPath;
  platform::FileHandle scratchFile = 0;
  int32_t scratchOpen = 0;
  std::vector<int32_t> printLanguages;

  MenuTree mainMenu;  // the menu bar as start-up fills it
  RecentFileList recentFiles;

 protected:
  DocTemplateStrings template_;

 private:
  bool ProcessCommandLine(const std::vector<std::string>& documents);
  bool OpenDocument(const std::string& path, bool& cancelled);
  void FillMainMenu();
  bool Fail();

  ShellHost* host_ = nullptr;
  std::unique_ptr<CDOCDoc> document_;
  std::unique_ptr<MainFrameCore> frame_;
};

// The concrete application: template resource 128.
class CEKApp : public CDOCApp {
 public:
  CEKApp();
  ~CEKApp() override;
  void RegisterTemplates() override;

 private:
  CDOCApp* previous_;  // an application object made before this one (tests)
};

// The application object, set by its constructor; nullptr when none exists.
CDOCApp* TheApp();

}  // namespace ek
