/*
 * Shows the open and save file choosers and hands the chosen path back in the caller's char
 * buffer. FileDialog picks an entry by mode; both entries meet in RunDialog, which loads the title
 * and filter texts by id, runs the dialog and copies the result. The buffer is emptied before the
 * dialog appears, so a cancelled or refused choice leaves no earlier path behind.
 */
#include "store/file_dialogs.h"

#include <algorithm>
#include <string>

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "store/messages.h"
#include "store/ucstring.h"

namespace ek {

namespace {

std::u16string Text(int32_t id) {
  char16_t buf[256];
  const int32_t n = LoadUCString(id, buf, 256);
  return std::u16string(buf, static_cast<size_t>(n));
}

int32_t RunDialog(bool save, int32_t typeNameId, int32_t patternId, int32_t titleId, char* path,
                  int32_t pathLength, bool overwritePrompt) {
  // Zeroing the whole buffer also provides the terminator, since the copy at the end writes none.
  if (path != nullptr && pathLength > 0) std::fill(path, path + pathLength, '\0');
  FileDialogRequest request;
  request.save = save;
  request.title = Text(titleId);
  request.filters.emplace_back(Text(typeNameId), Text(patternId));
  request.filters.emplace_back(Text(17089), Text(17090));
  // Opening needs a file that is there; saving may name a new one.
  request.mustExist = !save;
  request.overwritePrompt = save && overwritePrompt;
  std::string chosen;
  if (!RunFileDialog(request, chosen)) return 0;
  if (path == nullptr || chosen.empty()) return 0;
  // A name the buffer cannot hold whole is refused, never cut: a cut name
  // would be another file's.
  if (chosen.size() >= static_cast<size_t>(pathLength)) {
    // The + 1 counts the terminating zero as part of the length passed.
    MsgBoxPath(kMsgPathTooLong, kBoxError, chosen.c_str(), static_cast<int32_t>(chosen.size()) + 1);
    return 0;
  }
  // The size test above leaves at least one zero after the text: with pathLength 260, 259 bytes
  // fit and 260 are refused.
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
  // Only the lowest bit counts: flags 3 asks before overwriting, flags 2 does not.
  return RunDialog(true, typeNameId, patternId, titleId, path, pathLength, (flags & 1) != 0);
}

int32_t FileDialog(uint32_t owner, uint32_t resource, int32_t typeNameId, int32_t patternId, int32_t titleId,
                   char* path, int32_t pathLength, int32_t flags, int32_t mode) {
  if (mode == 1) return OpenFileDialog(owner, resource, typeNameId, patternId, titleId, path, pathLength);
  if (mode == 2) return SaveFileDialog(owner, resource, typeNameId, patternId, titleId, path, pathLength, flags);
  // The path buffer is not cleared here, and a mode such as 5 comes back as a nonzero result with
  // no file chosen.
  return mode;
}

}  // namespace ek
