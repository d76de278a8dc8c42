// The document as a whole: its globals (title, settings, clean flag, results
// flags, group flags), the print font, and the routines the framework calls
// to create, close, check, load and save a document file (".EK").
//
// Document file: FileHeader (24), DocumentSettings (632), T and the title
// (UTF-16, T bytes), PrintFontRecord (60), the units block, the packet count
// and the packets (size, items, code, state, then the stored bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/document_settings.h"
#include "store/file_header.h"
#include "store/file_io.h"

namespace ek {

// The report print font: a Windows LOGFONTA record, height in tenths of a point.
struct PrintFontRecord {
  int32_t height;
  int32_t width;
  int32_t escapement;
  int32_t orientation;
  int32_t weight;
  uint8_t italic;
  uint8_t underline;
  uint8_t strikeOut;
  uint8_t charSet;
  uint8_t outPrecision;
  uint8_t clipPrecision;
  uint8_t quality;
  uint8_t pitchAndFamily;
  char faceName[32];
};
static_assert(sizeof(PrintFontRecord) == 60);
static_assert(offsetof(PrintFontRecord, faceName) == 28);

// Height 100, weight 400, character set 1, "Courier New" and a zero, the last
// 20 bytes of the face name blanks.
void InitPrintFont(PrintFontRecord& font);
// The print font in force (program start sets it, a load replaces it).
PrintFontRecord& PrintFont();

inline constexpr int32_t kTitleUnits = 128;

// Clears the units after the first zero of a title read from a file, which a
// save would not write (it writes the title up to its terminator).
void EndTitleAtItsTerminator(char16_t* title);

// ---- the document's globals, cleared by every new document -----------------

// The bits of ResultsFlags: which results the document holds.
enum ResultsFlag : int32_t {
  kResultsStatic = 1,   // static properties
  kResultsBending = 2,  // bending or domains
  kResultsShear = 4,    // shear check
};

char16_t* DocumentTitle();           // 128 units, zero-terminated
int32_t& ResultsFlags();             // ResultsFlag bits
int32_t& CleanFlag();                // 1 no unsaved changes
FileHeader& DocumentHeader();        // the header the next save writes
double& SectionDrawingScale();

// The store's other states register what a new document must clear besides
// the document's globals (the commands' state, store/command_state.h); at
// most 16 entries. A folder above registers none (tests/layers).
void RegisterDocumentReset(void (*reset)());

// The settings of a new document (also the settings after reading a document
// of an older format).
void SetNewDocumentSettings(DocumentSettings& settings);

// File mode of OpenFileState: 1 new, 2 document file, 3 exchange file, 0 refused.
enum : int32_t { kFileModeRefused = 0, kFileModeNew = 1, kFileModeDocument = 2, kFileModeExchange = 3 };

// Documents larger than this are refused as not valid.
inline constexpr int64_t kMaxDocumentBytes = 256 * 1024 * 1024;

// ---- framework entries ---------------------------------------------------------

void NewDocument(FileHandle& tempFile);
void NewDocumentDefaults();
void CloseDocument();
// mode 0 a new file, 1 open, 2 save over an existing file, 3 exchange-file
// import. A file whose header cannot be read (a read that fails) is refused
// in every mode but 0, with 18517 naming the path. The 24 bytes of the
// header of a document file it accepts are kept: the image that is loaded
// must begin with them.
void CheckDocFile(FileHandle handle, const char* path, int32_t mode, int32_t& refuse);
// error 1 when the file was refused; the document is then unchanged. The
// file, whose header the check read, is read whole once (ReadDocImage) and
// loaded from what was read (LoadDocImage).
void LoadDOC(FileHandle handle, FileHandle& tempFile, int32_t& error);
// The whole document file open at the handle, read once from its start.
// False, the user told naming the checked path, when a read of it fails
// (18517) or it is larger than kMaxDocumentBytes (18511); the document in
// memory is not touched.
[[nodiscard]] bool ReadDocImage(FileHandle handle, std::vector<std::byte>& file);
// LoadDOC on the image of the checked file (file mode 2, or 3 for an
// exchange file, refused with 14002), as ReadDocImage gave it: an open
// reads the file whole once, checks that image (CheckDocImage) and loads
// the image it checked, so that no read after the check can fail. An image
// that does not begin with the header CheckDocFile accepted is refused with
// 18511, the document unchanged.
void LoadDocImage(const std::vector<std::byte>& file, int32_t& error);
// Writes the document under the path (UTF-8, at most 259 bytes) once
// CheckDocFile has set the file mode of a new file or of a document file (any
// other is an internal error "SaveDOC"): the file image is formed in memory
// from a packed copy of the packets, then put under the name so that a file
// stays there at every moment, the old one or the new one whole
// (platform::FileSaveReplacing): the new file beside the old with the old
// one's permissions, flushed; the old one kept as "<name>.Backup"
// (replacing an earlier backup) without taking the name away; one rename
// over the name. A link at the path leads to the file that is written, and
// stays. What earlier saves of the file left behind unfinished is removed
// first. Then the clean flag is 1 and the translator recording is written
// (LanguageResource in mode 3). error 1 when the file could not be written
// (reported with 18516 naming the path, or the backup's name when the old
// file could not be kept under it): the file, its backup and the
// document in memory (unsaved) are as they were. A close or a flush that
// fails once the new file is under the name is reported the same way and
// leaves the document unsaved; the name then holds the new file, which may
// not be on the disk, where it replaced one, and no file where there was
// none. `written`, when given, receives the stamp of the new file once it is
// under the name (and is cleared when it is taken away again).
void SaveDOC(const char* path, int32_t& error, platform::FileStamp* written = nullptr);

// Whether LoadDocImage will take the image of the checked document file; a
// file that does not read as a document, or whose first 24 bytes are not the
// header CheckDocFile accepted (the file changed after its check), is
// refused with 18511 naming the checked path. Nothing of the document in
// memory changes.
bool CheckDocImage(const std::vector<std::byte>& file);

// The framework's save of the document under a path, in one routine:
// 1. a folder at the path refuses the save (18516);
// 2. a file there is checked as a save over it checks it (CheckDocFile in
//    mode 2): a foreign or newer file, or an older one the user chose not to
//    overwrite, is refused with nothing written. A file there that cannot be
//    read (its header unchecked) is replaced only after the question 29006,
//    as for a file another program changed, unless the caller has asked it
//    already (overwriteAgreed); No refuses the save. A file that cannot be
//    read only because another program holds it locked, but whose stamp is
//    `known` (the state in which the caller last read or wrote it: nothing
//    changed it since), is no such file: its header is checked without the
//    lock, and it is replaced with no question. When the caller asked
//    that question about the file there and the user agreed
//    (overwriteAgreed), the file is replaced whatever it holds, unchecked.
//    With no file there, or one to be replaced unread, the file mode is that
//    of a new file;
// 3. SaveDOC writes the document, its backup kept.
enum DocumentSaveResult : int32_t { kDocumentSaved = 0, kDocumentRefused = 1, kDocumentNotWritten = 2 };
DocumentSaveResult SaveDocumentFile(const char* path, platform::FileStamp* written = nullptr,
                                    bool overwriteAgreed = false, const platform::FileStamp* known = nullptr);

}  // namespace ek
