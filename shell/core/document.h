// The document object of the program window. It holds no document data (the
// whole document lives in the application layer): it ties new, open, save
// and close to the application layer's entries, opens the files and hands
// their handles over, checks a file's header before it is read or
// overwritten, keeps one backup of the file it replaces, and takes the
// modified state from the application layer's clean flag.
//
// Saving is the store's (SaveDocumentFile): the new file is written beside
// the old one, the old one kept as "<name>.Backup" without taking the name
// away, then one rename puts the new one in its place; a file stays under the
// name at every moment. A failed save leaves the old file and its backup as
// they were and no new file. Opening checks the whole file before the
// current document is given up.
//
// The document remembers the state (platform::FileStamp) in which it last
// read or wrote its file: a save over that file once another program has
// changed or replaced it asks first, and No keeps both as they are; a file
// in that state still, which another program holds locked to read it, is
// not taken as changed and is saved over with no question. A path
// longer than a path record holds is refused with a message that says so,
// at open and at save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace ek {

class CDOCApp;

// Message-box styles and answers the document uses beside the bridge's.
enum : uint32_t { kMbYesNoCancel = 0x3, kMbIconQuestion = 0x20 };

class CDOCDoc {
 public:
  explicit CDOCDoc(CDOCApp& app);
  ~CDOCDoc();
  CDOCDoc(const CDOCDoc&) = delete;
  CDOCDoc& operator=(const CDOCDoc&) = delete;

  // A new, empty document; false when the application layer's part failed.
  bool OnNewDocument();
  // Opens the file; false when it was refused: a path too long (29007), a
  // file that cannot be opened or whose read fails (18517), whose header or
  // body does not read as a document (the store's message) or an exchange
  // file (14002) leaves the current document as it was. Memory that runs
  // short (29017) leaves it as it was while the file is read and checked,
  // and no document once the load has begun (a new one takes its place).
  bool OnOpenDocument(const std::string& path);
  // Writes the document to the path as described above; false when the path
  // is too long (29007), the user chose not to overwrite the document's file
  // that another program changed (29006), the header of the file there
  // refused it or the write failed.
  bool OnSaveDocument(const std::string& path);
  // The save flow: without a path the document's own path, or (replace and
  // none) its title cut at the first of " #%;/\" with ".EK"; the save dialog
  // asks when no path was given. True when saved.
  bool DoSave(const std::string& path, bool replace);
  // The File "Salva" command: DoSave on the document's path, or as a new
  // name when it has none. A document whose file or folder cannot be
  // written is saved under a new name after a message that says which of
  // the two (29008, 29009).
  bool DoFileSave();
  // Before the document is closed or replaced: true to go on (saved or
  // discarded), false when the user cancelled or the save failed.
  bool SaveModified();
  void SetModifiedFlag(bool modified) { modified_ = modified; }
  bool IsModified() const { return modified_; }
  // Frees the application layer's document when this object holds one.
  void DeleteContents();
  // Loads the image of the document's file (read whole and checked by the
  // open) into a new document; false when the application layer refused it.
  // (A save writes by the path, see OnSaveDocument.)
  bool Serialize(const std::vector<std::byte>& image);
  // The document closed for good (program end).
  void OnCloseDocument();

  // The platform's part of a document: its path (empty while it has none)
  // and its title (the file name, or "Senza nome"), both UTF-8: the path is
  // the file system's name of the file, as the dialog or the command line
  // gave it, and the title shows its letters whatever they are.
  const std::string& PathName() const { return pathName_; }
  const std::string& Title() const { return title_; }
  void SetPathName(const std::string& path);
  void SetDefaultTitle();

  // Fields, in the order the document keeps them.
  int32_t documentPresent = 0;
  int32_t saveChecked = 0;
  std::string loadScratchPath;  // the temporary file of the last load (Serialize)

 private:
  // OnOpenDocument inside the command's memory scope.
  bool OpenDocumentFile(const std::string& path);
  // Whether the save over the path may go on: true unless it is the file
  // this document last read or wrote, another program changed it since,
  // and the user chose not to overwrite it. `asked` tells whether the user
  // was asked (and agreed, when the result is true).
  bool MayOverwrite(const std::string& path, bool& asked);

  CDOCApp& app_;
  std::string pathName_;
  std::string title_;
  bool modified_ = false;
  // The file this document last read or wrote, and its state then.
  std::string stampPath_;
  platform::FileStamp stamp_;
};

// The name the save dialog proposes for a document without a path: the
// title up to its first of " #%;/\" and the extension.
std::string ProposedSaveName(const std::string& title, const std::string& extension);

}  // namespace ek
