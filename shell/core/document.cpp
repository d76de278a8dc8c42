#include "shell/core/document.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <new>
#include <vector>

#include "bridge/bridge.h"
#include "platform/cp1252.h"
#include "platform/on_unwind.h"
#include "resources/string_ids.h"
#include "shell/core/app.h"
#include "shell/core/memory_short.h"
#include "store/caption_text.h"
#include "store/document.h"
#include "store/file_failures.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "store/shared_values.h"

namespace ek {
namespace {

bool HasMainWindow(ShellHost* host) { return host != nullptr && host->HasMainWindow(); }

void CloseAndDelete(platform::FileHandle& handle, const std::string& path) {
  if (handle != 0) {
    platform::FileClose(handle);
    platform::FileDelete(path);
  }
  handle = 0;
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ReportCannotOpen(const std::string& path) {
  MsgBoxPath(kStrCannotOpen, kBoxError, path.c_str(), kPathRecordSize);
}

// A path longer than a path record holds, named whole.
bool ReportedTooLong(const std::string& path) {
  if (path.size() <= platform::kMaxPath) return false;
  MsgBoxPath(kMsgPathTooLong, kBoxError, path.c_str(), static_cast<int32_t>(path.size()));
  return true;
}

// A file or folder that stands there but that this user may not write.
bool ReadOnly(const std::string& native, int mode) {
  return ::access(native.c_str(), mode) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

// Why the document's own file cannot take a save: 0 when it can (this
// user may write the file, and its folder, where the new file is written
// beside it and put in its place), else the message that says why. A file
// or folder that is not there is left to the save, which says what fails.
int32_t WhyNotWritable(const std::string& path) {
  const std::string native = platform::NativePath(path);
  if (native.empty()) return 0;
  if (ReadOnly(native, W_OK)) return kMsgReadOnlyFile;
  if (ReadOnly(platform::FolderOfPath(native), W_OK | X_OK)) return kMsgReadOnlyFolder;
  return 0;
}

}  // namespace

std::string ProposedSaveName(const std::string& title, const std::string& extension) {
  const size_t bad = title.find_first_of(" #%;/\\");
  return title.substr(0, bad) + extension;
}

CDOCDoc::CDOCDoc(CDOCApp& app) : app_(app) {}

// The application layer's document is freed by DeleteContents, never here:
// the object may outlive the application layer's own state at process end.
CDOCDoc::~CDOCDoc() = default;

bool CDOCDoc::OnNewDocument() {
  // The platform's part: the old contents go, the new document is clean.
  DeleteContents();
  pathName_.clear();
  stampPath_.clear();
  stamp_ = {};
  modified_ = false;
  ShellHost* host = app_.Host();
  if (HasMainWindow(host)) host->RepaintMainWindow();
  {
    WaitCursor wait(host);
    std::string tempPath;
    platform::FileHandle temp = platform::TempFileCreate(tempPath);
    try {
      NewDocument(temp);
    } catch (const std::bad_alloc&) {
      CloseAndDelete(temp, tempPath);
      // Without memory for an empty document the program has no document
      // to go on with. The one before was given up already, saved or let
      // go by the user, so nothing of theirs is lost with the program.
      FatalError("Allocate");
    }
    CloseAndDelete(temp, tempPath);
    // A new document writes the viewer's counter file when it is missing.
    EndFileFailures();
    if (HasMainWindow(host)) host->SendDocNotify(kNotifyNewDocument);
    documentPresent = 1;
  }
  return true;
}

bool CDOCDoc::OnOpenDocument(const std::string& path) {
  // Memory refused while the file is read and checked leaves the document
  // as it was; refused while it loads, it leaves no document, which a new
  // one replaces (CDOCApp::OpenDocument), never a document loaded in part.
  try {
    const CommandMemoryScope scope;
    return OpenDocumentFile(path);
  } catch (const std::bad_alloc&) {
  }
  ReportMemoryShort();
  return false;
}

bool CDOCDoc::OpenDocumentFile(const std::string& path) {
  int32_t refuse = 0;
  platform::FileHandle file = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead, true);
  if (file == 0) {
    CheckDocFile(0, path.c_str(), 0, refuse);
    if (!ReportedTooLong(path)) ReportCannotOpen(path);
    return false;
  }
  // The whole file is checked before anything of the current document is
  // given up: its header, then (an exchange file is not read) all of it as
  // the load will take it. It is read whole once: the load takes the bytes
  // that were checked, so that a read that fails (told with the file's name)
  // can only come while the current document is still whole. A refusal has
  // shown its message.
  CheckDocFile(file, path.c_str(), 1, refuse);
  if (refuse == 0 && GV().openFile.fileMode == kFileModeExchange) {
    MsgBox(kMsgExchangeFile, kBoxError);
    refuse = 1;
  }
  // The file goes back however the open ends.
  const platform::OnUnwind closer{[&file] {
    if (file != 0) platform::FileClose(file);
  }};
  platform::FileStamp read;
  bool loaded = false;
  {
    // The image (up to kMaxDocumentBytes) lives only as long as the load.
    std::vector<std::byte> image;
    if (refuse == 0 && !ReadDocImage(file, image)) refuse = 1;
    // The stamp of the bytes just read, not of what a writer made of the
    // file while they were loaded.
    if (refuse == 0) platform::FileStampOf(file, read);
    if (refuse == 0 && !CheckDocImage(image)) refuse = 1;
    if (refuse != 0) {
      platform::FileClose(file);
      return false;
    }
    // The platform's open: the old contents out, the load of the file still
    // held locked since its check.
    DeleteContents();
    modified_ = true;
    try {
      loaded = Serialize(image);
    } catch (const std::bad_alloc&) {
      // Nothing of a document loaded in part stays.
      DeleteContents();
      throw;
    }
  }
  platform::FileClose(file);
  file = 0;
  EndFileFailures();
  if (!loaded) {
    DeleteContents();
    return false;
  }
  modified_ = false;
  stampPath_ = path;
  stamp_ = read;
  // What a save of this document left unfinished beside it goes.
  platform::RemoveUnfinishedSaves(path);
  ShellHost* host = app_.Host();
  // The document is open whole: memory refused to its drawings ends the
  // drawing, said so, and leaves the document open under its name.
  if (HasMainWindow(host)) RunEndingOnMemoryShort([host] { host->SendDocNotify(kNotifyRedrawViews); });
  return true;
}

bool CDOCDoc::Serialize(const std::vector<std::byte>& image) {
  // The load goes as the document object's contract has it: a temporary
  // file created and its path kept as the load scratch path, NewDocument
  // given its handle, the image loaded, the file closed and deleted. The
  // store's document is built in memory and writes nothing into the file;
  // the file stays for that contract (NewDocument takes a handle, this
  // object keeps the path), as in OnNewDocument.
  std::string tempPath;
  platform::FileHandle temp = platform::TempFileCreate(tempPath);
  // The scratch file goes however the load ends.
  const platform::OnUnwind scratch{[&] { CloseAndDelete(temp, tempPath); }};
  loadScratchPath = tempPath;
  NewDocument(temp);
  documentPresent = 1;
  int32_t error = 0;
  LoadDocImage(image, error);
  CloseAndDelete(temp, tempPath);
  return error <= 0;
}

void CDOCDoc::DeleteContents() {
  if (documentPresent == 1) CloseDocument();
  documentPresent = 0;
}

bool CDOCDoc::MayOverwrite(const std::string& path, bool& asked) {
  asked = false;
  platform::FileStamp now;
  if (path != stampPath_ || !platform::FileStampAt(path, now) || now == stamp_) return true;
  asked = true;
  return MsgBoxAskPath(kMsgChangedElsewhere, path.c_str(), static_cast<int32_t>(path.size()) + 1) == kIdYes;
}

bool CDOCDoc::OnSaveDocument(const std::string& path) {
  saveChecked = 0;
  bool asked = false;
  if (ReportedTooLong(path) || !MayOverwrite(path, asked)) return false;
  // The store checks the file there, keeps its backup and writes the new one
  // so that the name never goes without a file; a file there it cannot read
  // asks first, unless the question was just answered or it is this
  // document's file as it last read or wrote it (another program may hold
  // it to read it).
  platform::FileStamp written;
  const DocumentSaveResult result =
      SaveDocumentFile(path.c_str(), &written, asked, path == stampPath_ ? &stamp_ : nullptr);
  // A new file under the name is this document's, also when it may not have
  // reached the disk.
  if (written.size >= 0) {
    stampPath_ = path;
    stamp_ = written;
  }
  if (result != kDocumentSaved) return false;
  saveChecked = 1;
  modified_ = false;
  return true;
}

bool CDOCDoc::DoSave(const std::string& path, bool replace) {
  std::string name = path;
  if (name.empty()) {
    name = pathName_;
    if (replace && name.empty()) name = ProposedSaveName(title_, app_.Template().filterExt);
    FileDialogRequest request;
    request.save = true;
    request.title = platform::Cp1252ToUtf16(LoadText(kStrSaveAs));
    request.filters = {{platform::Cp1252ToUtf16(app_.Template().filterName),
                        platform::Cp1252ToUtf16("*" + app_.Template().filterExt)}};
    request.overwritePrompt = true;
    request.initialPath = name;
    std::string chosen;
    if (!RunFileDialog(request, chosen) || chosen.empty()) return false;
    // A name typed without an extension gets the document's.
    const std::string file = FileNameOf(chosen);
    if (file.find('.') == std::string::npos) chosen += app_.Template().filterExt;
    name = chosen;
  }
  // A copy under another name leaves the document with its own file.
  const std::string stampPath = stampPath_;
  const platform::FileStamp stamp = stamp_;
  bool saved = false;
  {
    WaitCursor wait(app_.Host());
    // A failed save wrote nothing at the name, so nothing is removed there;
    // nor does one that memory cut short (the document stays unsaved).
    RunEndingOnMemoryShort([&] { saved = OnSaveDocument(name); });
  }
  if (!replace) {
    stampPath_ = stampPath;
    stamp_ = stamp;
  }
  if (!saved) return false;
  if (replace) SetPathName(name);
  return true;
}

bool CDOCDoc::DoFileSave() {
  if (pathName_.empty()) return DoSave("", true);
  // A file that cannot take the save goes under a new name, once the user
  // knows why.
  if (const int32_t why = WhyNotWritable(pathName_); why != 0) {
    MsgBoxPath(why, kBoxWarning, pathName_.c_str(), static_cast<int32_t>(pathName_.size()) + 1);
    return DoSave("", true);
  }
  return DoSave(pathName_, true);
}

bool CDOCDoc::SaveModified() {
  int32_t clean = 1;
  LoadValueGV(&clean, -kSvCleanFlag);
  if (clean == 0) SetModifiedFlag(true);
  if (!modified_) return true;
  std::string prompt = LoadText(kStrAskToSave);
  // The box shows Windows-1252 text: a letter it cannot hold shows as '?'
  // there, and only there.
  const std::string name = platform::Utf8ToCp1252(pathName_.empty() ? title_ : FileNameOf(pathName_));
  const size_t at = prompt.find("%1");
  if (at != std::string::npos) prompt.replace(at, 2, name);
  const int32_t answer = ShowMessageBox(GV().mainWindow, prompt.c_str(), app_.AppTitle().c_str(),
                                        kMbYesNoCancel | kMbIconQuestion);
  if (answer == kIdYes) return DoFileSave();
  return answer == kIdNo;
}

void CDOCDoc::OnCloseDocument() { DeleteContents(); }

void CDOCDoc::SetPathName(const std::string& path) {
  pathName_ = path;
  title_ = FileNameOf(path);
  app_.recentFiles.Add(path);
  if (ShellHost* host = app_.Host()) {
    host->RecentFilesChanged();
    host->DocumentTitleChanged();
  }
}

void CDOCDoc::SetDefaultTitle() {
  title_ = platform::Cp1252ToUtf8(LoadText(kStrUntitled));
  if (ShellHost* host = app_.Host()) host->DocumentTitleChanged();
}

}  // namespace ek
