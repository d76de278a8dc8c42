// The application's file routines over the platform's files. A failure of
// the operating system on a file is not fatal (store/file_failures.h): only
// what is impossible in the program itself is, such as an unknown handle or
// a negative count.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace ek {

using FileHandle = platform::FileHandle;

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
// position: 1-based, 0 = the current position. Reads exactly count bytes;
// a failed move, a failed read or fewer bytes than asked is the internal
// error "ReadFile". The program's own readers do not use it: they go
// through store/file_reads.h and take a read that fails as a refusal of the
// file, and so does any new reader.
void ReadFile(FileHandle handle, int32_t position, void* buffer, int32_t count);
// Writes count bytes; a failure is a file failure (store/file_failures.h),
// and nothing more is written to a file once a write to it has failed.
void WriteFile(FileHandle handle, int32_t position, const void* data, int32_t count);
void MoveFilePointer(FileHandle handle, int32_t distance);
void SetFilePointer(FileHandle handle, int32_t position);
// Moves to the position (1-based, 0 = the current position) and makes that
// the end of the file; a failure is a file failure, as for WriteFile.
void TruncateFile(FileHandle handle, int32_t position);
void GetFileSize(FileHandle handle, int32_t& size);

}  // namespace ek
