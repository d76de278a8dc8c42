/*
 * Reads a data file's header or its whole contents, keeping a read that fails apart from a file
 * that is merely short or too large. ReadHeaderBytes leaves telling the user to its caller, while
 * ReadWholeDataFile shows the message itself.
 */
#include "store/file_reads.h"

#include <cstring>

#include "platform/whole_read.h"
#include "resources/string_ids.h"
#include "store/messages.h"
#include "store/paths.h"

namespace ek {

bool ReadHeaderBytes(platform::FileHandle handle, std::byte (&first)[24], int64_t& size) {
  std::memset(first, 0, sizeof first);
  size = platform::FileSize(handle);
  if (size < 0) return false;
  // A short file is a success with zero bytes: 23 bytes give true and an empty header, 24 are
  // read.
  if (size < static_cast<int64_t>(sizeof first)) return true;
  if (platform::FileSeek(handle, 0) && platform::FileRead(handle, first, sizeof first) == sizeof first) return true;
  // A read that broke off may have filled part of the array, so it is cleared again.
  std::memset(first, 0, sizeof first);
  return false;
}

bool ReadWholeDataFile(platform::FileHandle handle, const char* path, int64_t limit, std::vector<std::byte>& bytes) {
  bytes.clear();
  // A failed size is negative and passes this test for a limit of 0 or more; the read below then
  // has to settle it.
  if (platform::FileSize(handle) > limit) {
    MsgBoxPath(kStrIncompatible, kBoxError, path, kPathRecordSize);
    return false;
  }
  if (platform::ReadWholeOpenFile(handle, bytes, limit).Whole()) return true;
  ReportUnreadableFile(path);
  return false;
}

void ReportUnreadableFile(const char* path) { MsgBoxPath(kStrCannotOpen, kBoxError, path, kPathRecordSize); }

}  // namespace ek
