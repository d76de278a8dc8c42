#include "shell/core/app.h"

#include <cstdio>

#include "bridge/bridge.h"
#include "platform/cp1252.h"
#include "platform/folders.h"
#include "resources/string_ids.h"
#include "shell/core/document.h"
#include "shell/core/main_frame_core.h"
#include "shell/core/message_boxes.h"
#include "shell/core/print_layout.h"
#include "shell/core/profile.h"
#include "store/caption_text.h"
#include "store/document.h"
#include "store/language.h"
#include "store/shared_values.h"
#include "store/startup.h"
#include "store/units_core.h"
#include "store/viewer_files.h"

namespace ek {
namespace {

CDOCApp*& AppPointer() {
  static CDOCApp* app = nullptr;
  return app;
}

constexpr const char* kRecentSection = "Recent File List";

std::string RecentEntry(size_t index) { return "File" + std::to_string(index + 1); }

std::string Utf8Text(int32_t id) { return platform::Cp1252ToUtf8(LoadText(id)); }

// A document path of the command line, made absolute against the folder the
// program was started in (the start-up moves the current folder).
std::string AbsoluteFromStart(const std::string& path, const std::string& startFolder) {
  if (path.empty() || path[0] == '/' || startFolder.empty()) return path;
  return startFolder + "/" + path;
}

}  // namespace

// ---- recent files ------------------------------------------------------------

void RecentFileList::Load() {
  paths_.clear();
  for (size_t i = 0; i < kSize; ++i) {
    const std::string path = GetProfilePath(kRecentSection, RecentEntry(i));
    if (!path.empty()) paths_.push_back(path);
  }
}

bool RecentFileList::Write() const {
  const std::string file = ProfileFilePath();
  IniFile ini;
  // A file that cannot be read gave no list: an empty one loses nothing.
  if (file.empty() || !ini.Load(file)) return paths_.empty();
  const std::string before = ini.Text();
  for (size_t i = 0; i < kSize; ++i) {
    if (i < paths_.size()) {
      ini.Set(kRecentSection, RecentEntry(i), paths_[i], true);
    } else {
      ini.Remove(kRecentSection, RecentEntry(i));
    }
  }
  return ini.Text() == before || ini.Save(file);
}

void RecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  for (size_t i = 0; i < paths_.size(); ++i) {
    if (paths_[i] == path) {
      paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  paths_.insert(paths_.begin(), path);
  if (paths_.size() > kSize) paths_.resize(kSize);
}

std::string RecentFileList::MenuText(size_t index) const {
  if (index >= paths_.size()) return {};
  constexpr size_t kLongest = 48;
  std::string path = paths_[index];
  if (path.size() > kLongest) {
    // The first folder and as many of the last parts as fit.
    const size_t first = path.find('/', 1);
    const size_t name = path.find_last_of('/');
    if (first != std::string::npos && name != std::string::npos && name > first) {
      const std::string head = path.substr(0, first + 1) + "...";
      size_t tail = name;
      for (size_t prev = path.rfind('/', tail - 1); prev != std::string::npos && prev > first &&
                                                    head.size() + path.size() - prev <= kLongest;
           prev = path.rfind('/', prev - 1)) {
        tail = prev;
      }
      path = head + path.substr(tail);
    }
  }
  // The menu takes '&' as the mark of the next letter and a tab as the start
  // of a shortcut, and draws no line break: each is shown as a sign of its own.
  std::string shown;
  for (const char c : path) {
    if (c == '&') {
      shown += "&&";
    } else if (c == '\t') {
      shown += kTabMark;
    } else if (c == '\n' || c == '\r') {
      shown += kLineBreakMark;
    } else {
      shown += c;
    }
  }
  return "&" + std::to_string(index + 1) + " " + shown;
}

void RecentFileList::Remove(size_t index) {
  if (index < paths_.size()) paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(index));
}

// ---- the application object -----------------------------------------------------

CDOCApp* TheApp() { return AppPointer(); }

CDOCApp::CDOCApp() = default;

CDOCApp::~CDOCApp() {
  if (scratchFile != 0) platform::FileClose(scratchFile);
  scratchFile = 0;
  if (viewerLink) viewerLink->SayGoodbye();
}

std::string CDOCApp::AppTitle() const { return LoadText(kStrAppTitle); }

bool CDOCApp::Fail() {
  if (host_ != nullptr && host_->HasMainWindow()) host_->DestroyMainFrame();
  if (document_) document_->DeleteContents();
  ExitInstance();
  const std::string line = Utf8Text(kStrStartupFailed);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  return false;
}

bool CDOCApp::InitInstance(ShellHost& host, const StartupOptions& options) {
  host_ = &host;
  // 1. The profile lives under the maker's key, in the file of the title.
  ProfileSettings().registryKey = "Lorvane Software";
  ProfileSettings().applicationTitle = AppTitle();

  // 2. The program folder: the executable's own.
  const std::string executable = options.programFile.empty() ? platform::OwnExecutablePath() : options.programFile;
  const size_t slash = executable.find_last_of('/');
  programFolder = slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
  const std::string startFolder = platform::CurrentFolder();
  std::vector<std::string> documents;
  std::string commandLine = executable;
  for (const std::string& argument : options.arguments) {
    commandLine += " " + argument;
    if (!argument.empty() && argument[0] == '-') continue;  // a switch: none is used
    documents.push_back(AbsoluteFromStart(argument, startFolder));
  }

  // 3. The application layer.
  StartupEnvironment environment;
  environment.programFile = options.programFile;
  environment.commandLine = commandLine;
  ProgramStartup(0, environment);

  // 4. The recent-file list.
  recentFiles.Load();
  // 5. The document template.
  RegisterTemplates();
  // 6. The document type is registered with the desktop by the .desktop and
  //    MIME files installed with the program: nothing to do at start.
  // 7. The display scale.
  displayScale = MulDiv(host.ScreenDpiX(), 100, 96);

  // 13-14. The scratch file before any document exists: a message list shown
  //    while the first document is read writes into it. What runs ended by
  //    a kill left in the temporary folder goes first.
  platform::RemoveScratchFilesOfEndedRuns();
  if (OpenAppScratchFile() == 0) return Fail();

  // 8. The main frame and the first document. A viewer that cannot be
  //    started is said once (the link's own rule), for the frame, for the
  //    drawings of the document it opens or imports, and for all later ones.
  if (!ProcessCommandLine(documents)) return Fail();
  // 9. Dropped files open documents.
  host.AcceptDroppedFiles();

  // 10. The print languages: Italian and each language whose table exists.
  printLanguages.clear();
  int32_t language = 0;
  for (int guard = 0; guard < 16; ++guard) {
    LanguageNext(language);
    if (language == 0) break;
    printLanguages.push_back(language);
  }
  // 11-12. The language and units popups, then the menu bar again.
  FillMainMenu();
  host.MenuChanged();

  // 15. The start-up import.
  int32_t flag = 1;
  LoadStartupDocument(flag);
  if (flag == 0) host.SendDocNotify(kNotifyRedrawViews);
  // 16.
  return true;
}

bool CDOCApp::ProcessCommandLine(const std::vector<std::string>& documents) {
  document_ = std::make_unique<CDOCDoc>(*this);
  frame_ = std::make_unique<MainFrameCore>(*this);
  document_->SetDefaultTitle();
  mainMenu = MainMenuResource();
  if (!host_->CreateMainFrame()) return false;
  // A document that does not open has said why; the program goes on with a
  // new one, as after File > Apri.
  if (!documents.empty() && document_->OnOpenDocument(documents.front())) {
    document_->SetPathName(documents.front());
    return true;
  }
  return document_->OnNewDocument();
}

void CDOCApp::FillMainMenu() {
  mainMenu = MainMenuResource();
  for (MenuNode& top : mainMenu.popups) {
    for (size_t i = 0; i < top.items.size(); ++i) {
      MenuNode& popup = top.items[i];
      if (!popup.popup || popup.items.empty()) continue;
      const int32_t first = popup.items.front().command;
      if (first == kCmdUnitsFirstItem) {
        MenuModel units;
        BuildUnitsMenu(units);
        for (const MenuItemModel& item : units.items) {
          MenuNode node;
          node.separator = item.separator;
          node.command = item.command;
          node.text = platform::Cp1252ToUtf8(platform::Utf16ToCp1252(item.text));
          popup.items.push_back(std::move(node));
        }
      } else if (first == kCmdLanguagePlaceholder) {
        if (printLanguages.empty()) {
          top.items.erase(top.items.begin() + static_cast<std::ptrdiff_t>(i));
          --i;
          continue;
        }
        popup.items.clear();
        for (size_t k = 0; k < printLanguages.size(); ++k) {
          MenuNode node;
          node.command = kCmdLanguageFirst + static_cast<int32_t>(k);
          node.text = Utf8Text(printLanguages[k]);
          popup.items.push_back(std::move(node));
        }
      }
    }
  }
}

int32_t CDOCApp::OpenAppScratchFile() {
  std::string path;
  const platform::FileHandle handle = platform::TempFileCreate(path);
  if (handle == 0) {
    ReportTempFileNotCreated(path);
    return 0;
  }
  scratchPath = path;
  scratchFile = handle;
  uint32_t value = handle;
  StoreValueGV(&value, kSvScratchFile);
  scratchOpen = 1;
  return 1;
}

int CDOCApp::ExitInstance() {
  if (scratchOpen != 0) {
    platform::FileClose(scratchFile);
    platform::FileDelete(scratchPath);
    scratchFile = 0;
    scratchOpen = 0;
    uint32_t none = 0;
    StoreValueGV(&none, kSvScratchFile);
  }
  // The settings of this run (the window's place, the recent documents)
  // go into the settings file.
  const bool settingsWritten = ProfileStore().FlushProfile();
  const bool recentWritten = recentFiles.Write();
  // The run's drawings are no longer in use: the next cleaning removes them.
  ReleaseDrawingRun();
  // Nor are its temporary files, nor the lock that kept them.
  platform::EndScratchRun();
  // Last, once nothing of the run is left to clean: a settings file that
  // could not take the settings is said once, by its name, for both. Its
  // box waits for the user; the end of the program that comes while it is
  // up (a kill, the display gone at the session's end) leaves nothing
  // behind.
  if (const std::string settings = ProfileFilePath(); !(settingsWritten && recentWritten) && !settings.empty()) {
    ReportNotWritten(settings);
  }
  return 0;
}

void CDOCApp::OnFileNew() {
  if (!document_ || !document_->SaveModified()) return;
  document_->SetDefaultTitle();
  document_->OnNewDocument();
}

void CDOCApp::OnFileOpen() {
  FileDialogRequest request;
  request.save = false;
  request.title = platform::Cp1252ToUtf16(LoadText(kStrOpenTitle));
  request.filters = {{platform::Cp1252ToUtf16(template_.filterName), platform::Cp1252ToUtf16("*" + template_.filterExt)},
                     {platform::Cp1252ToUtf16(LoadText(kStrAllFiles)), u"*"}};
  request.mustExist = true;
  std::string path;
  if (!RunFileDialog(request, path)) return;
  OpenDocumentFile(path);
}

bool CDOCApp::OpenDocumentFile(const std::string& path) {
  bool cancelled = false;
  return OpenDocument(path, cancelled);
}

bool CDOCApp::OpenDocument(const std::string& path, bool& cancelled) {
  cancelled = false;
  if (!document_) return false;
  if (!document_->SaveModified()) {
    cancelled = true;
    return false;
  }
  if (!document_->OnOpenDocument(path)) {
    // A file is checked whole before the document is given up, so a refused
    // one leaves it as it was; only a file that changed between its check
    // and its load leaves no document, and a new one takes its place.
    if (document_->documentPresent == 0) {
      document_->SetDefaultTitle();
      document_->OnNewDocument();
    }
    return false;
  }
  document_->SetPathName(path);
  return true;
}

void CDOCApp::OnRecentFile(int32_t command) {
  const auto index = static_cast<size_t>(command - kCmdRecentFirst);
  if (command < kCmdRecentFirst || index >= recentFiles.Paths().size()) return;
  const std::string path = recentFiles.Paths()[index];
  bool cancelled = false;
  if (!OpenDocument(path, cancelled) && !cancelled) {
    recentFiles.Remove(index);
    if (host_ != nullptr) host_->RecentFilesChanged();
  }
}

void CDOCApp::OnPrintLanguage(int32_t command) {
  const auto index = static_cast<size_t>(command - kCmdLanguageFirst);
  if (command < kCmdLanguageFirst || index >= printLanguages.size()) return;
  int32_t language = printLanguages[index];
  StoreValueGV(&language, kSvPrintLanguage);
}

void CDOCApp::OnUpdatePrintLanguage(int32_t command, bool& enabled, bool& checked) const {
  const auto index = static_cast<size_t>(command - kCmdLanguageFirst);
  enabled = command >= kCmdLanguageFirst && index < printLanguages.size();
  checked = false;
  if (!enabled) return;
  int32_t current = 0;
  LoadValueGV(&current, -kSvPrintLanguage);
  checked = printLanguages[index] == current;
}

bool CDOCApp::SaveAllModified() { return !document_ || document_->SaveModified(); }

void CDOCApp::CloseAllDocuments() {
  if (document_) document_->OnCloseDocument();
}

// ---- the program's application ---------------------------------------------------

CEKApp::CEKApp() : previous_(AppPointer()) {
  templateResourceId = kStrTemplate;
  AppPointer() = this;
}

CEKApp::~CEKApp() {
  if (AppPointer() == this) AppPointer() = previous_;
}

void CEKApp::RegisterTemplates() {
  template_ = ParseTemplateString(LoadText(templateResourceId));
}

}  // namespace ek
