// Memory and file services of the application layer. A failure of the
// memory services is a fatal internal error named after the routine. A
// failure of the operating system on a file is not (see "file failures"
// below): only what is impossible in the program itself is, such as an
// unknown handle or a negative count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/file.h"
#include "platform/memory.h"

namespace ek {

using FileHandle = platform::FileHandle;
using MemBlock = platform::MemHandle;

// ---- memory blocks -------------------------------------------------------

// A zero-filled block of max(size, 64) bytes; returns its size.
int32_t Allocate(MemBlock& block, int32_t size);
// The same with the bytes left unset, for a caller that writes every byte
// it reads (platform/memory.h).
int32_t AllocateUninitialised(MemBlock& block, int32_t size);
// Frees the block and sets the handle to 0; 0 or an unknown handle is fatal.
void Deallocate(MemBlock& block);
// Deallocate, then Allocate; the old contents are not kept.
int32_t Reallocate(MemBlock& block, int32_t size);
// When needed is above capacity: a block of exactly needed bytes (at least
// 64) in place of the block (0 for none), holding its first `used` bytes;
// capacity becomes the new size. Otherwise nothing changes.
void GrowBlock(MemBlock& block, int32_t& capacity, int32_t needed, int32_t used);

// The bytes of a block (nullptr for 0); an unknown handle is fatal.
std::byte* BlockData(MemBlock block);
template <typename T>
T* BlockAs(MemBlock block) {
  return reinterpret_cast<T*>(BlockData(block));
}
int32_t BlockSize(MemBlock block);

void SwapInt4(int32_t& a, int32_t& b);
void SwapReal8(double& a, double& b);
void SwapBytes(void* a, void* b, int32_t length);

// ---- files ---------------------------------------------------------------

// Creation dispositions the callers pass (the operating system's codes).
inline constexpr int32_t kCreateAlways = platform::kCreateAlways;
inline constexpr int32_t kOpenExisting = platform::kOpenExisting;
inline constexpr int32_t kOpenAlways = platform::kOpenAlways;
// Access.
inline constexpr int32_t kRead = 1;
inline constexpr int32_t kWrite = 2;
inline constexpr int32_t kReadWrite = 3;

// Opens without sharing; handle 0 on failure.
void OpenFile(FileHandle& handle, const char* path, int32_t disposition, int32_t access);
// mode 0 closes; mode 1 closes, then deletes the file at the path. A file
// whose write failed and that its open created or emptied is deleted in
// either mode: what it was being written with is not left behind.
void CloseFile(FileHandle handle, const char* path, int32_t mode);
// position: 1-based, 0 = the current position. Reads exactly count bytes.
void ReadFile(FileHandle handle, int32_t position, void* buffer, int32_t count);
// Writes count bytes; a failure is a file failure (below), and nothing more
// is written to a file once a write to it has failed.
void WriteFile(FileHandle handle, int32_t position, const void* data, int32_t count);
void MoveFilePointer(FileHandle handle, int32_t distance);
void SetFilePointer(FileHandle handle, int32_t position);
// Moves like ReadFile and makes that the end of the file; a failure is a
// file failure, as for WriteFile.
void TruncateFile(FileHandle handle, int32_t position);
void GetFileSize(FileHandle handle, int32_t& size);

// ---- file failures ---------------------------------------------------------
//
// A write that the operating system refuses (a full disk, a file grown past
// the user's limit, an input or output error) stops only the command that
// was writing: the file is marked as failed, later writes and end changes
// of it do nothing, CloseFile removes it, and the first such file since the
// last EndFileFailures is kept for one message, 18516 "<path>\nErrore in
// scrittura del file.". The command runs on with its memory only; whoever
// ends it (the framework after a menu command, a print job, a new document)
// calls EndFileFailures and drops what the command would have shown. The
// document in memory is never touched by a failed write.

// Whether a write to the open file has failed.
bool FileFailed(FileHandle handle);
// The file is written anew from its start (the scratch file's next list):
// its failure is forgotten.
void ForgetFileFailure(FileHandle handle);
// Shows 18516 with the path of the first file that failed since the last
// EndFileFailures, once; true when a file failed since then.
bool ReportFileFailure();
// ReportFileFailure, then the failures are forgotten; true when one was.
bool EndFileFailures();

// ---- paths ---------------------------------------------------------------

inline constexpr int32_t kPathRecordSize = 260;

// A zero-terminated Windows-1252 path of at most 259 bytes.
struct PathRecord {
  char text[kPathRecordSize] = {};

  int32_t Length() const;
  // Copies a text in; false (record cleared) when it does not fit.
  bool Assign(const char* s, size_t n);
  bool Assign(const char* s) { return Assign(s, std::strlen(s)); }
};

// Path pieces of GetFileCName.
enum : int32_t {
  kPieceProgramName = 2,    // "/" + the program folder's own name
  kPieceSystem = 3,         // "/System"
  kPieceEsempi = 13,        // "/Esempi"
  kPieceCadFiles = 17,      // "/CadFiles"
  kPieceDrafmont = 21,      // "/Drafmont"
  kPieceVexData = 22,       // "/Drafmont/VexData"
  kPieceProgramSystem = 100,  // pieces 2 and 3
  kPieceProgramEsempi = 400,  // pieces 2 and 13
};

// The base followed by the code's pieces; returns the length. An unknown code,
// or a result that does not fit a path record, is fatal "GetFileCName".
int32_t GetFileCName(PathRecord& out, const PathRecord& base, int32_t code);

// Index of the first zero within the capacity; 0 when there is none.
int32_t LenCString(const char* text, int32_t capacity);
int32_t LenUCString(const char16_t* text, int32_t capacity);

// ---- file dialogs --------------------------------------------------------

// Filters from the type-name and pattern ids, then "all files". The chosen
// path goes into path (cleared first). Returns 1 when a file was chosen, 0
// when cancelled (or when the chosen path does not fit the buffer).
int32_t OpenFileDialog(uint32_t owner, uint32_t resource, int32_t typeNameId, int32_t patternId,
                       int32_t titleId, char* path, int32_t pathLength);
// flags bit 1: ask before overwriting.
int32_t SaveFileDialog(uint32_t owner, uint32_t resource, int32_t typeNameId, int32_t patternId,
                       int32_t titleId, char* path, int32_t pathLength, int32_t flags);
// mode 1 open, 2 save; any other mode shows nothing and returns the mode.
int32_t FileDialog(uint32_t owner, uint32_t resource, int32_t typeNameId, int32_t patternId,
                   int32_t titleId, char* path, int32_t pathLength, int32_t flags, int32_t mode);

}  // namespace ek
