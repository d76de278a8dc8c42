/*
 * Gathers the program's basic services: memory blocks held by handle, files with 1-based
 * positions, path records and file dialogs. Misuse such as an unknown handle ends in FatalError,
 * while a refused write is kept in one process-wide failure record and marked on the file. Later
 * writes see the mark and do nothing, CloseFile uses it to remove a half-written file, and
 * EndFileFailures shows the message and clears the record. Path lengths throughout come from
 * LenCString, bounded by kPathRecordSize.
 */
#include "store/files.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/cp1252.h"
#include "platform/file_dialog.h"
#include "bridge/bridge.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "store/process_state.h"
#include "store/ucstring.h"

namespace ek {

// ---- memory blocks -------------------------------------------------------

namespace {

// Returns the size the platform reports, which may be more than was asked, so callers can use it
// as the capacity.
int32_t AllocateBlock(MemBlock& block, int32_t size, bool zero) {
  // A negative size is taken as 0, which must still yield a valid handle: a block of 0 is fatal
  // below.
  const size_t want = size > 0 ? static_cast<size_t>(size) : 0;
  block = zero ? platform::MemAllocate(want) : platform::MemAllocateUninitialised(want);
  if (block == 0 || platform::MemSize(block) < want) FatalError("Allocate");
  return static_cast<int32_t>(platform::MemSize(block));
}

}  // namespace

int32_t Allocate(MemBlock& block, int32_t size) { return AllocateBlock(block, size, true); }

// The contents are undefined until written; use Allocate where zeros are relied on.
int32_t AllocateUninitialised(MemBlock& block, int32_t size) { return AllocateBlock(block, size, false); }

void Deallocate(MemBlock& block) {
  // A zero handle is fatal, so releasing twice through the same variable is caught. Other copies
  // of the handle are not cleared and must not be used again.
  if (block == 0 || !platform::MemRelease(block)) FatalError("Deallocate");
  block = 0;
}

// The old contents are lost, and the new block starts zeroed; GrowBlock is the one that keeps
// them.
int32_t Reallocate(MemBlock& block, int32_t size) {
  Deallocate(block);
  return Allocate(block, size);
}

// Keeps the first `used` bytes. With capacity 100, needed 150 and used 80, a zeroed block of at
// least 150 bytes is made, 80 bytes are copied, and capacity becomes the size reported for it. The
// caller must keep `used` within the old block.
void GrowBlock(MemBlock& block, int32_t& capacity, int32_t needed, int32_t used) {
  if (needed <= capacity) return;
  MemBlock bigger = 0;
  const int32_t size = Allocate(bigger, needed);
  // The test also covers a first growth from handle 0, where there is no data to copy from.
  if (used > 0) std::memcpy(BlockData(bigger), BlockData(block), static_cast<size_t>(used));
  // Released only after the copy. Pointers taken earlier with BlockData are stale from here on, so
  // fetch them again after growing.
  if (block != 0) Deallocate(block);
  block = bigger;
  capacity = size;
}

std::byte* BlockData(MemBlock block) {
  // Handle 0 is an ordinary "no block" and gives null; a nonzero handle without data is fatal.
  if (block == 0) return nullptr;
  std::byte* p = platform::MemData(block);
  if (p == nullptr) FatalError("BlockData");
  return p;
}

int32_t BlockSize(MemBlock block) { return static_cast<int32_t>(platform::MemSize(block)); }

void SwapInt4(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapReal8(double& a, double& b) { std::swap(a, b); }

void SwapBytes(void* a, void* b, int32_t length) {
  // Swapping a range with itself would break swap_ranges, which needs ranges that do not overlap;
  // two different pointers must therefore lie at least `length` bytes apart.
  if (length <= 0 || a == b) return;
  std::swap_ranges(static_cast<std::byte*>(a), static_cast<std::byte*>(a) + length, static_cast<std::byte*>(b));
}

// ---- files ---------------------------------------------------------------

namespace {

// Moves to a 1-based position; 0 keeps the current one.
bool Position(FileHandle handle, int32_t position) {
  // A negative position also means "stay"; the call to FileTell only checks the handle.
  if (position <= 0) return platform::FileTell(handle) >= 0;
  // Widened before the subtraction; position 1 becomes offset 0.
  return platform::FileSeek(handle, static_cast<int64_t>(position) - 1);
}

// The first failed file since the last EndFileFailures.
struct FileFailureState {
  bool failed = false;
  bool reported = false;
  std::string path;
};

// The initialiser runs once, at the first use, and registers a reset that empties the record for
// the next process run.
FileFailureState& Failure() {
  static FileFailureState state = [] {
    RegisterProcessReset([] { Failure() = FileFailureState{}; });
    return FileFailureState{};
  }();
  return state;
}

constexpr int32_t kStrWriteError = 18516;  // "[§V]\nErrore in scrittura del file."

// The first failure since the last EndFileFailures names its file.
void NoteFailure(const std::string& path) {
  FileFailureState& f = Failure();
  // The first failure wins until the record is cleared, however many files fail after it.
  if (f.failed) return;
  f.failed = true;
  f.reported = false;
  f.path = path;
}

void NoteFileFailure(FileHandle handle) {
  // Marking comes first and does not depend on the record, so a second failing file is also
  // stopped although the message will not name it.
  platform::SetFileMark(handle, true);
  NoteFailure(platform::FilePathOf(handle));
}

}  // namespace

void OpenFile(FileHandle& handle, const char* path, int32_t disposition, int32_t access) {
  handle = 0;
  if (path == nullptr) return;
  const int32_t n = LenCString(path, kPathRecordSize);
  // Length 0 covers both an empty path and one with no terminator within kPathRecordSize.
  if (n == 0) return;
  handle = platform::FileOpen(std::string_view(path, static_cast<size_t>(n)), disposition, access);
}

void CloseFile(FileHandle handle, const char* path, int32_t mode) {
  if (mode != 0 && mode != 1) FatalError("CloseFile");
  if (!platform::FileIsOpen(handle)) FatalError("CloseFile");
  // These three answers are needed after the close, so they are taken while the handle is valid.
  const bool failed = platform::FileMark(handle);
  const bool fresh = platform::FileIsFresh(handle);
  const std::string opened = platform::FilePathOf(handle);
  // A close can be where a full disk shows (the last bytes go out then).
  const bool closed = platform::FileClose(handle);
  // The handle is gone by now, so the failure is noted by path and no mark is set.
  if (!closed) NoteFailure(opened);
  const int32_t n = path == nullptr ? 0 : LenCString(path, kPathRecordSize);
  const std::string_view named(path == nullptr ? "" : path, static_cast<size_t>(n));
  // A file that existed with contents before the open is never removed on this branch. In mode 0
  // the deletion's own result is ignored, since the failure has already been noted.
  if ((failed || !closed) && fresh && mode == 0) {
    platform::FileDelete(named.empty() ? std::string_view(opened) : named);
  } else if (mode == 1) {
    // In mode 1 the caller's path is required, and failing to delete it is fatal whether or not a
    // write had failed.
    if (n == 0 || !platform::FileDelete(named)) FatalError("CloseFile");
  }
}

void ReadFile(FileHandle handle, int32_t position, void* buffer, int32_t count) {
  if (count < 0 || !Position(handle, position)) FatalError("ReadFile");
  if (count == 0) return;
  const int64_t got = platform::FileRead(handle, buffer, static_cast<size_t>(count));
  // Fewer bytes than asked count as an error, so reading past the end of the file is fatal.
  if (got != count) FatalError("ReadFile");
}

void WriteFile(FileHandle handle, int32_t position, const void* data, int32_t count) {
  if (count < 0 || !platform::FileIsOpen(handle)) FatalError("WriteFile");
  // Once marked, a file accepts no more data, and its position is not moved either.
  if (platform::FileMark(handle)) return;
  // The move happens even for a count of 0, which makes such a call a plain seek.
  if (!Position(handle, position)) FatalError("WriteFile");
  if (count == 0) return;
  if (platform::FileWrite(handle, data, static_cast<size_t>(count))) return;
  // A file not open for writing is the program's fault, not the disk's.
  if (errno == EBADF) FatalError("WriteFile");
  // The handle stays open after a failure; the caller still has to close it.
  NoteFileFailure(handle);
}

void MoveFilePointer(FileHandle handle, int32_t distance) {
  if (!platform::FileSeekBy(handle, distance)) FatalError("MoveFilePointer");
}

void SetFilePointer(FileHandle handle, int32_t position) {
  // Position 0 is fatal here, whereas ReadFile, WriteFile and TruncateFile take it as the current
  // position.
  if (position < 1 || !platform::FileSeek(handle, static_cast<int64_t>(position) - 1)) FatalError("SetFilePointer");
}

void TruncateFile(FileHandle handle, int32_t position) {
  if (!platform::FileIsOpen(handle)) FatalError("TruncateFile");
  // A marked file is left at its present length.
  if (platform::FileMark(handle)) return;
  if (!Position(handle, position)) FatalError("TruncateFile");
  if (platform::FileTruncateHere(handle)) return;
  // These two codes point to a handle or position the program got wrong, so they do not become a
  // file failure.
  if (errno == EBADF || errno == EINVAL) FatalError("TruncateFile");
  NoteFileFailure(handle);
}

void GetFileSize(FileHandle handle, int32_t& size) {
  const int64_t n = platform::FileSize(handle);
  // Larger sizes are refused because the result, like the positions, is a 32-bit signed number.
  if (n < 0 || n > INT32_MAX) FatalError("GetFileSize");
  size = static_cast<int32_t>(n);
}

bool FileFailed(FileHandle handle) { return platform::FileMark(handle); }

// Clears only the mark on this handle; the record behind the message stays until EndFileFailures.
void ForgetFileFailure(FileHandle handle) { platform::SetFileMark(handle, false); }

bool ReportFileFailure() {
  FileFailureState& f = Failure();
  if (f.failed && !f.reported) {
    // Marked as reported before the box opens, so a nested call shows nothing more. The return
    // value stays true on later calls until the record is cleared.
    f.reported = true;
    MsgBoxText(kStrWriteError, kBoxError, f.path.c_str(), kPathRecordSize);
  }
  return f.failed;
}

bool EndFileFailures() {
  // The answer must be taken before the next line empties the record.
  const bool failed = ReportFileFailure();
  Failure() = FileFailureState{};
  return failed;
}

// ---- paths ---------------------------------------------------------------

int32_t PathRecord::Length() const { return LenCString(text, kPathRecordSize); }

bool PathRecord::Assign(const char* s, size_t n) {
  // The text is emptied before the copy, so `s` must not point into this record. It also leaves
  // the record empty when the new text is refused.
  std::fill(std::begin(text), std::end(text), '\0');
  // One byte is kept for the terminator: a text of exactly kPathRecordSize bytes is refused.
  if (n >= static_cast<size_t>(kPathRecordSize)) return false;
  std::copy(s, s + n, text);
  return true;
}

// Appends the piece chosen by `code` to the base path and returns the new length in bytes. An
// unknown code or a result too long for a record is fatal.
int32_t GetFileCName(PathRecord& out, const PathRecord& base, int32_t code) {
  std::string pieces;
  auto programName = [&pieces] {
    pieces += '/';
    pieces.append(GV().programName.text, static_cast<size_t>(GV().programName.Length()));
  };
  switch (code) {
    case kPieceProgramName: programName(); break;
    case kPieceSystem: pieces = "/System"; break;
    case kPieceEsempi: pieces = "/Esempi"; break;
    case kPieceCadFiles: pieces = "/CadFiles"; break;
    case kPieceDrafmont: pieces = "/Drafmont"; break;
    case kPieceVexData: pieces = "/Drafmont/VexData"; break;
    // With base "/home/u" and program name "EK", this gives "/home/u/EK/System".
    case kPieceProgramSystem: programName(); pieces += "/System"; break;
    case kPieceProgramEsempi: programName(); pieces += "/Esempi"; break;
    default: FatalError("GetFileCName");
  }
  // Built in a separate string before `out` is written, so `out` and `base` may be the same
  // record.
  std::string result(base.text, static_cast<size_t>(base.Length()));
  result += pieces;
  if (!out.Assign(result.data(), result.size())) FatalError("GetFileCName");
  return static_cast<int32_t>(result.size());
}

int32_t LenCString(const char* text, int32_t capacity) {
  if (text == nullptr) return 0;
  for (int32_t i = 0; i < capacity; ++i) {
    if (text[i] == '\0') return i;
  }
  // No terminator within the capacity gives 0, not the capacity: "abc" measures 3 with capacity 4
  // but 0 with capacity 3. Callers thus treat an unterminated text as empty.
  return 0;
}

// Counts 16-bit units, so a character stored as a surrogate pair counts as 2. A missing terminator
// gives 0, as in LenCString.
int32_t LenUCString(const char16_t* text, int32_t capacity) {
  if (text == nullptr) return 0;
  for (int32_t i = 0; i < capacity; ++i) {
    if (text[i] == 0) return i;
  }
  return 0;
}

// ---- file dialogs --------------------------------------------------------

namespace {

std::u16string Text(int32_t id) {
  char16_t buf[256];
  const int32_t n = LoadUCString(id, buf, 256);
  return std::u16string(buf, static_cast<size_t>(n));
}

int32_t RunDialog(bool save, int32_t typeNameId, int32_t patternId, int32_t titleId, char* path,
                  int32_t pathLength, bool overwritePrompt) {
  // Clearing first means that each return of 0 below leaves an empty path, and that the copied
  // text ends in a zero.
  if (path != nullptr && pathLength > 0) std::fill(path, path + pathLength, '\0');
  platform::FileDialogRequest request;
  request.save = save;
  request.title = Text(titleId);
  request.filters.emplace_back(Text(typeNameId), Text(patternId));
  request.filters.emplace_back(Text(17089), Text(17090));
  request.mustExist = !save;
  // The prompt is tied to saving, so an open request never carries it.
  request.overwritePrompt = save && overwritePrompt;
  std::string chosen;
  if (!platform::RunFileDialog(request, chosen)) return 0;
  // The path must be shorter than the buffer: with pathLength 100, 99 bytes are copied and the
  // last byte stays zero. A null path still shows the dialog but cannot report a choice.
  if (path == nullptr || chosen.empty() || chosen.size() >= static_cast<size_t>(pathLength)) return 0;
  std::copy(chosen.begin(), chosen.end(), path);
  return 1;
}

}  // namespace

int32_t OpenFileDialog(uint32_t, uint32_t, int32_t typeNameId, int32_t patternId, int32_t titleId, char* path,
                       int32_t pathLength) {
  return RunDialog(false, typeNameId, patternId, titleId, path, pathLength, false);
}

int32_t SaveFileDialog(uint32_t, uint32_t, int32_t typeNameId, int32_t patternId, int32_t titleId, char* path,
                       int32_t pathLength, int32_t flags) {
  // Bits other than the lowest have no effect.
  return RunDialog(true, typeNameId, patternId, titleId, path, pathLength, (flags & 1) != 0);
}

int32_t FileDialog(uint32_t owner, uint32_t resource, int32_t typeNameId, int32_t patternId, int32_t titleId,
                   char* path, int32_t pathLength, int32_t flags, int32_t mode) {
  if (mode == 1) return OpenFileDialog(owner, resource, typeNameId, patternId, titleId, path, pathLength);
  if (mode == 2) return SaveFileDialog(owner, resource, typeNameId, patternId, titleId, path, pathLength, flags);
  // Compare the result with 1 rather than testing for nonzero: a mode of 3 returns 3 with nothing
  // chosen and the path untouched.
  return mode;
}

}  // namespace ek
