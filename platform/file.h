// Files by handle. Handles are non-zero 32-bit ids; 0 means "not open".
// Paths are the file system's own bytes (UTF-8), with '/' as separator, at
// most kMaxPath bytes; they reach the file system as they are, never through
// a code page, so that a name the user chose opens that file and no other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Opens a file. With exclusive set the file is locked (advisory): an open
// for writing so that no second open of it, in this process or another,
// succeeds until it is closed; an open for reading only as a reader, so that
// others may read the file at the same time but none may write it. A read
// waits a moment (kReadLockWaitSteps short pauses) for a writer that holds
// the file, and fails if it still does. Returns 0 on any failure (including
// a path that is too long or a file locked by someone else); a file that is
// to be emptied is emptied only once the lock is held.
FileHandle FileOpen(std::string_view path, int32_t disposition, int32_t access, bool exclusive = true);

// Opens an existing file for reading, locked as a reader (above), without
// following a link in its last component and without waiting on a FIFO or a
// device: anything but a regular file (a link, a FIFO, a device, a folder)
// is refused. For files in folders that others might reach, such as the
// start-up import file.
FileHandle FileOpenNoFollow(std::string_view path);
// Opens an existing regular file for reading by its name, for the program's
// own files under the user's folders (the profile), whose names need not
// fit a path record. It does not wait on whatever stands there and takes
// no lock. 0 when it
// cannot; missing then tells whether nothing stands at the name.
FileHandle FileOpenNativeForReading(const std::string& native, bool& missing);

// Closes the handle; false for an unknown handle or a failed close.
bool FileClose(FileHandle handle);

// Whether the handle is one of an open file.
bool FileIsOpen(FileHandle handle);
// The path the file was opened by (empty for an unknown handle).
std::string FilePathOf(FileHandle handle);
// Whether the open created the file or emptied it: what is in it was written
// through this handle.
bool FileIsFresh(FileHandle handle);
// A mark the caller keeps with the open file (the application layer marks a
// file whose write failed); it goes with the handle.
void SetFileMark(FileHandle handle, bool mark);
bool FileMark(FileHandle handle);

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

// What tells one state of a file from another: which file it is on the disk,
// its size and the time of its last change. A file replaced by a rename, or
// written since, has another stamp.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;  // -1: no stamp
  int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the open file; false (stamp cleared) on failure.
bool FileStampOf(FileHandle handle, FileStamp& stamp);
// The stamp of the file at the path, a link followed; false (stamp cleared)
// when there is none.
bool FileStampAt(std::string_view path, FileStamp& stamp);

// A file is replaced so that a file stays under its name at every moment,
// the old one or the new one whole: the new bytes go into a new file beside
// the old one, in its folder, which takes the old file's permissions and
// group and is flushed to the disk; one rename puts it in place and the
// folder is flushed. FileReplace and FileSaveReplacing below both replace a
// file so; they differ in what they take and leave.
//
// The new files that replace a file are written beside it, in its folder,
// under a name of their own that the folder can hold: the file's name, ".~"
// and six hexadecimal digits, or, for a name too long for that, as much of
// its start as leaves room for "~", eight hexadecimal digits that stand for
// the whole name, ".~" and the six digits. A backup is named the same way:
// the file's name and its suffix, or the shortened name and the suffix.

// Replaces the whole content of the open file at `path` by the bytes, as
// above; the handle then refers to the new file (locked again, positioned at
// its end). The new file is closed before the rename, so that the handle can
// lock it again. When the handle is not the file at that path (or the path
// is a link), the bytes are written in place from the start and the file
// ends after them. False on any failure; the new file beside is then removed
// and the old file is as it was, except after a failed flush of the folder
// once the new file is in place: the new file is then the file, but may not
// be on the disk yet.
bool FileReplace(FileHandle handle, std::string_view path, const void* data, size_t count);

// Saves the bytes under the path, as above, a new file when there is none
// (with the user's default permissions); when a backup suffix is given and a
// file is replaced, the old file is kept under its backup name (a hard link,
// or a copy where the file system has none), replacing an earlier backup,
// before the rename. A symbolic link at the path is followed: the file it
// leads to is replaced (its backup beside it) and the link stays. A folder,
// a file that is not a regular one and a file this user may not write are
// not replaced. New files of earlier saves of the same file that did not
// finish are removed first (see RemoveUnfinishedSaves). False on any failure
// (errno tells why); the old file, its backup and the folder are then as
// they were, except when only the close of the new file or the flush of the
// folder failed once it was in place: a file replaced is then the new one,
// which may not be on the disk; a new file, where none stood before, is
// taken away again, so that no file is left under a name that had none.
// `written`, when given, receives the stamp of the new file once it is under
// the name (so also in the first case; cleared when it is taken away).
// `unwritten`, when given, receives on a failure the name that could not be
// written: the backup's when the old file could not be kept under it (its
// name blocked by a folder, a backup this user may not replace), else the
// path.
bool FileSaveReplacing(std::string_view path, const void* data, size_t count, std::string_view backupSuffix,
                       FileStamp* written = nullptr, std::string* unwritten = nullptr);

// Removes what saves of the file at the path (a link followed) left beside it
// when they did not finish: regular files of this user under the names the
// saves of that file give their new files that no one holds open locked.
// Nothing else is touched.
void RemoveUnfinishedSaves(std::string_view path);

// Deletes a file (not a folder); false when it cannot be deleted.
bool FileDelete(std::string_view path);
// Renames, replacing an existing target.
bool FileRename(std::string_view from, std::string_view to);
bool PathExists(std::string_view path);
bool IsDirectory(std::string_view path);
// A regular file stands at the path (a link followed).
bool IsRegularFile(std::string_view path);
// A regular file stands at the path (a link followed) and no one holds it
// open locked, to read or to write it: it can go without being taken from
// a reader or a writer.
bool FileUnused(std::string_view path);
bool MakeDirectory(std::string_view path);

// The folder of a path: all before its last '/', "/" for a name at the
// root, "." for a name without a folder.
std::string FolderOfPath(std::string_view path);

// The path as the file system takes it: the same bytes, or empty when the
// path is empty, too long or holds a zero byte.
std::string NativePath(std::string_view path);

// The temporary folder: $TMPDIR when set and a folder this user can make
// files in, else /tmp.
std::string TempFolder();

// Creates a new temporary file "~$" + six hex digits + ".TMP" in the
// temporary folder with O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600, opened for
// reading and writing and locked. Returns 0 when no file could be created.
// The files of one run of a program share their first three digits, its
// run's tag, and the run holds the lock of the tag's file "~$" + the three
// digits + ".LCK" in the folder for as long as it runs, so that what a run
// ended by a kill left behind can be told from the files of the runs that
// go on (RemoveScratchFilesOfEndedRuns), whether these are open or not.
FileHandle TempFileCreate(std::string& pathOut);

// Removes from the temporary folder the temporary files of this user that
// runs which no longer hold their tag's lock left behind, and those runs'
// lock files; the files of running programs and every other name stay. For
// the start of the program.
void RemoveScratchFilesOfEndedRuns();
// This run's end: its temporary files that no one holds open go, and its
// tag's lock file with them once none of its files is left. A later
// temporary file takes a tag anew.
void EndScratchRun();

// Number of open handles (for leak checks in tests).
size_t OpenFileCount();

// The pauses a read waits at most for a writer to let its file go.
inline constexpr int kReadLockWaitSteps = 20;

}  // namespace ek::platform
