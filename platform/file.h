// Files by handle. Handles are non-zero 32-bit ids; 0 means "not open".
// Paths are Windows-1252 text as the application layer holds them, with '/'
// as separator, at most kMaxPath bytes; they are converted to UTF-8 for the
// file system here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ek::platform {

using FileHandle = uint32_t;

// A path record holds 260 bytes with its terminator.
inline constexpr size_t kMaxPath = 259;

// Creation dispositions, with the codes the application layer passes.
enum FileDisposition : int32_t {
  kCreateNew = 1,         // fails when the file exists
  kCreateAlways = 2,      // creates or empties
  kOpenExisting = 3,      // fails when the file is missing
  kOpenAlways = 4,        // opens or creates
  kTruncateExisting = 5,  // opens and empties; fails when missing
};

enum FileAccess : int32_t { kAccessRead = 1, kAccessWrite = 2, kAccessReadWrite = 3 };

// Opens a file. With exclusive set the file is locked (advisory, exclusive)
// so that no second open of it, in this process or another, succeeds until it
// is closed. Returns 0 on any failure (including a path that is too long or a
// file locked by someone else); a file that is to be emptied is emptied only
// once the lock is held.
FileHandle FileOpen(std::string_view path, int32_t disposition, int32_t access, bool exclusive = true);

// Opens an existing file for reading, locked, without following a link in its
// last component and without waiting on it: anything but a regular file
// (a link, a FIFO, a device, a folder) is refused. For files in folders that
// others might reach, such as the start-up import file.
FileHandle FileOpenNoFollow(std::string_view path);

// Closes the handle; false for an unknown handle or a failed close.
bool FileClose(FileHandle handle);

// Absolute 0-based byte offset; false on failure.
bool FileSeek(FileHandle handle, int64_t offset);
// Relative move; false on failure (including a move before the start).
bool FileSeekBy(FileHandle handle, int64_t delta);
// Current 0-based offset, -1 on failure.
int64_t FileTell(FileHandle handle);

// Reads up to count bytes, looping over short reads; returns the bytes read
// (less than count only at the end of the file) or -1 on failure.
int64_t FileRead(FileHandle handle, void* buffer, size_t count);
// Writes all count bytes; false on failure.
bool FileWrite(FileHandle handle, const void* data, size_t count);
// Makes the current position the end of the file.
bool FileTruncateHere(FileHandle handle);
// Size in bytes, -1 on failure.
int64_t FileSize(FileHandle handle);

// Replaces the whole content of the open file at `path` by the bytes so that
// the file is always either the old one or the new one whole: the bytes go
// into a new file beside it, which is flushed to the disk and renamed over
// the old one; the handle then refers to the new file (locked again,
// positioned at its end). When the handle is not the file at that path (or
// the path is a link), the bytes are written in place from the start and the
// file ends after them. False on any failure; the new file beside is then
// removed and the old file is as it was.
bool FileReplace(FileHandle handle, std::string_view path, const void* data, size_t count);

// Deletes a file (not a folder); false when it cannot be deleted.
bool FileDelete(std::string_view path);
// Renames, replacing an existing target.
bool FileRename(std::string_view from, std::string_view to);
bool PathExists(std::string_view path);
bool IsDirectory(std::string_view path);
bool MakeDirectory(std::string_view path);

// The file-system form of an application path (UTF-8), or empty when the
// path is too long.
std::string NativePath(std::string_view path);

// The temporary folder: $TMPDIR when set and a folder, else /tmp.
std::string TempFolder();

// Creates a new temporary file "~$" + six hex digits + ".TMP" in the
// temporary folder with O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600, opened for
// reading and writing and locked. Returns 0 when no file could be created.
FileHandle TempFileCreate(std::string& pathOut);

// Number of open handles (for leak checks in tests).
size_t OpenFileCount();

// ---- fault injection, for the tests of every path that meets the disk ----

// The operations counted: every open or create of a file; every write of
// bytes, every change of a file's end and every flush to the disk; every
// rename.
enum class FileOperation { kOpen, kWrite, kRename };

// Makes the n-th operation of the kind from now fail (1 the next one; 0
// disarms). A failing write writes half of its bytes first, as a full disk
// does. The counts of every kind start again from 0.
void InjectFileFault(FileOperation operation, int64_t nth);
// Operations of the kind since the last InjectFileFault or ClearFileFaults.
int64_t FileOperationCount(FileOperation operation);
// True once the armed fault has struck.
bool FileFaultStruck();
// Disarms every fault and clears the counts.
void ClearFileFaults();

}  // namespace ek::platform
