/*
 * Wraps the platform's file calls in the program's rules: positions count from 1, misuse ends in
 * FatalError, and a write the system refuses is noted as a file failure. A failed write marks the
 * handle; WriteFile and TruncateFile then return without acting, and CloseFile reads the mark to
 * decide whether the file is removed. The failure itself goes to store/file_failures.h, where the
 * message waits.
 */
#include "store/file_io.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/bridge.h"
#include "store/file_failures.h"
#include "store/paths.h"

namespace ek {
namespace {

// Moves to a 1-based position; 0 keeps the current one.
bool Position(FileHandle handle, int32_t position) {
  // Negative positions are treated like 0. Nothing moves; FileTell only shows whether the handle
  // has a usable position.
  if (position <= 0) return platform::FileTell(handle) >= 0;
  // Position 1 is byte offset 0, and 25 is offset 24, just past a 24-byte header.
  return platform::FileSeek(handle, static_cast<int64_t>(position) - 1);
}

}  // namespace

void OpenFile(FileHandle& handle, const char* path, int32_t disposition, int32_t access) {
  // Set before the checks, so a null or empty path also ends with handle 0.
  handle = 0;
  if (path == nullptr) return;
  const int32_t n = LenCString(path, kPathRecordSize);
  // LenCString also gives 0 when no terminator lies within kPathRecordSize, so an overlong path is
  // not opened in a cut form.
  if (n == 0) return;
  handle = platform::FileOpen(std::string_view(path, static_cast<size_t>(n)), disposition, access);
}

void CloseFile(FileHandle handle, const char* path, int32_t mode) {
  if (mode != 0 && mode != 1) FatalError("CloseFile");
  if (!platform::FileIsOpen(handle)) FatalError("CloseFile");
  // Mark, freshness and path are asked for while the file is still open, because the decisions on
  // them come after FileClose.
  const bool failed = platform::FileMark(handle);
  const bool fresh = platform::FileIsFresh(handle);
  const std::string opened = platform::FilePathOf(handle);
  // A close can be where a full disk shows (the last bytes go out then).
  const bool closed = platform::FileClose(handle);
  if (!closed) NoteFileFailure(opened);
  const int32_t n = path == nullptr ? 0 : LenCString(path, kPathRecordSize);
  const std::string_view named(path == nullptr ? "" : path, static_cast<size_t>(n));
  // Only a file that this open created or emptied is removed; one opened with its contents stays,
  // even after a failed write. The caller's path is preferred, with the path used at opening as
  // the fallback.
  if ((failed || !closed) && fresh && mode == 0) {
    platform::FileDelete(named.empty() ? std::string_view(opened) : named);
  } else if (mode == 1) {
    // Mode 1 needs a path to delete: a missing one, or a deletion that fails, is fatal.
    if (n == 0 || !platform::FileDelete(named)) FatalError("CloseFile");
  }
}

void ReadFile(FileHandle handle, int32_t position, void* buffer, int32_t count) {
  if (count < 0 || !Position(handle, position)) FatalError("ReadFile");
  if (count == 0) return;
  const int64_t got = platform::FileRead(handle, buffer, static_cast<size_t>(count));
  // An error and a short read both end here: 10 bytes got where 24 were asked is fatal.
  if (got != count) FatalError("ReadFile");
}

void WriteFile(FileHandle handle, int32_t position, const void* data, int32_t count) {
  if (count < 0 || !platform::FileIsOpen(handle)) FatalError("WriteFile");
  // Tested before the move, so a write to a failed file leaves its position alone.
  if (platform::FileMark(handle)) return;
  if (!Position(handle, position)) FatalError("WriteFile");
  // A count of 0 writes nothing but has already moved the position.
  if (count == 0) return;
  // No other call may come between this and the errno test below, or the error code could be
  // overwritten.
  if (platform::FileWrite(handle, data, static_cast<size_t>(count))) return;
  // A file not open for writing is the program's fault, not the disk's.
  if (errno == EBADF) FatalError("WriteFile");
  NoteFileFailure(handle);
}

void MoveFilePointer(FileHandle handle, int32_t distance) {
  if (!platform::FileSeekBy(handle, distance)) FatalError("MoveFilePointer");
}

void SetFilePointer(FileHandle handle, int32_t position) {
  // Unlike the position arguments of the reads and writes, 0 is not accepted here as "stay".
  if (position < 1 || !platform::FileSeek(handle, static_cast<int64_t>(position) - 1)) FatalError("SetFilePointer");
}

void TruncateFile(FileHandle handle, int32_t position) {
  if (!platform::FileIsOpen(handle)) FatalError("TruncateFile");
  if (platform::FileMark(handle)) return;
  if (!Position(handle, position)) FatalError("TruncateFile");
  if (platform::FileTruncateHere(handle)) return;
  // A bad handle or an invalid argument is a program error; other causes are noted as file
  // failures.
  if (errno == EBADF || errno == EINVAL) FatalError("TruncateFile");
  NoteFileFailure(handle);
}

void GetFileSize(FileHandle handle, int32_t& size) {
  const int64_t n = platform::FileSize(handle);
  // A size above 2147483647 does not fit the result and is fatal rather than wrapped.
  if (n < 0 || n > INT32_MAX) FatalError("GetFileSize");
  size = static_cast<int32_t>(n);
}

}  // namespace ek
