/*
 * Composes the shell's messages from texts loaded by string id, fills in a path or bounds where
 * needed, and shows them through ShowMessageBox or the MsgBox helpers. No reporting function
 * returns the box's answer.
 */
#include "shell/core/message_boxes.h"

#include <cstdint>

#include "bridge/bridge.h"
#include "platform/cp1252.h"
#include "resources/string_ids.h"
#include "shell/core/temp_names.h"
#include "store/caption_text.h"
#include "store/gv_block.h"
#include "store/messages.h"

namespace ek {

std::string FillPercentS(std::string_view templ, std::string_view text) {
  std::string out(templ);
  // A template without "%s" comes back unchanged. The inserted text is not searched again, so a
  // percent sign in a path stays as it is.
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, text);
  return out;
}

void ShowWarning(const std::string& text) {
  ShowMessageBox(0, text.c_str(), LoadText(kStrAppTitle).c_str(), kMbOk | kMbIconWarning);
}

void ReportTempFileNotCreated(std::string path) {
  if (path.empty()) path = MakeTempFileName(".TMP");
  // The box shows Windows-1252 text; the path is UTF-8.
  const std::string text = FillPercentS(LoadText(kStrCannotOpenFile), platform::Utf8ToCp1252(path));
  ShowMessageBox(GV().mainWindow, text.c_str(), LoadText(kStrAppTitle).c_str(), kMbOk | kMbIconWarning);
}

void ReportNotWritten(const std::string& path) {
  // The length passed counts the null that ends c_str(), hence one more than size().
  MsgBoxPath(kStrWriteError, kBoxError, path.c_str(), static_cast<int32_t>(path.size()) + 1);
}

void ShowEntryFault(const NumberEntry& entry, int32_t notANumberText) {
  switch (entry.fault) {
    case EntryFault::kNotANumber: ShowWarning(LoadText(notANumberText)); break;
    case EntryFault::kBeyondField: {
      const int32_t bounds[2] = {static_cast<int32_t>(entry.low), static_cast<int32_t>(entry.high)};
      MsgBoxInts(kStrWholeBetween, kBoxError, bounds, 2);
      break;
    }
    default: break;
  }
}

}  // namespace ek
