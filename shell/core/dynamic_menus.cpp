#include "shell/core/dynamic_menus.h"

#include "platform/file.h"
#include "shell/core/app.h"
#include "shell/core/main_frame_core.h"
#include "shell/core/text_helpers.h"

namespace ek {

int32_t DynamicMenuKind(int topPosition) {
  if (topPosition == kInputMenuPosition) return kMenuKindInput;
  if (topPosition == kAnalysisMenuPosition) return kMenuKindAnalysis;
  return 0;
}

namespace {

int32_t ItemState(const ShellMenuItem& item, int32_t kind) {
  int32_t state = 0;
  if (ShellCommands().menuItemState) ShellCommands().menuItemState(item, state, kind);
  return state;
}

}  // namespace

std::vector<DynamicMenuEntry> DynamicMenuEntries(int32_t kind, int32_t parentId) {
  std::vector<DynamicMenuEntry> entries;
  if (!ShellCommands().menuTreeNext) return entries;
  ShellMenuItem cursor;
  cursor.parentId = parentId;
  while (entries.size() < kMaxDynamicEntries) {
    ShellCommands().menuTreeNext(cursor, kind);
    if (cursor.itemId == 0) break;
    cursor.parentId = parentId;
    DynamicMenuEntry entry;
    entry.item = cursor;
    if (cursor.itemId < 0) {
      entry.kind = DynamicEntryKind::kSeparator;
    } else {
      entry.kind = cursor.hasSubmenu != 0 ? DynamicEntryKind::kSubmenu : DynamicEntryKind::kCommand;
      // The texts right after the step: an item's text may carry a number
      // that the walk has just set.
      entry.text = LoadText(cursor.textId);
      if (entry.kind == DynamicEntryKind::kCommand) entry.prompt = LoadText(cursor.commandId);
      entry.state = ItemState(cursor, kind);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool LocateDynamicItem(int32_t kind, int32_t parentId, int32_t itemId, ShellMenuItem& found) {
  if (!ShellCommands().menuTreeNext || itemId <= 0) return false;
  ShellMenuItem cursor;
  cursor.parentId = parentId;
  for (size_t step = 0; step < kMaxDynamicEntries; ++step) {
    ShellCommands().menuTreeNext(cursor, kind);
    if (cursor.itemId == 0) return false;
    cursor.parentId = parentId;
    if (cursor.itemId == itemId) {
      found = cursor;
      return true;
    }
  }
  return false;
}

void DispatchDynamicCommand(MainFrameCore& frame, ShellHost* host, const ShellMenuItem& chosen, int32_t kind) {
  if (kind != kMenuKindInput && kind != kMenuKindAnalysis) return;
  ShellMenuItem item;
  if (!LocateDynamicItem(kind, chosen.parentId, chosen.itemId, item)) return;
  if (host != nullptr) host->BeginWaitCursor();
  std::string path;
  // Only a file this command created is handed on and deleted afterwards.
  const uint32_t file = CreateShellTempFile(path);
  if (file == 0) {
    // No output file, no command: said, not passed over in silence.
    ReportTempFileNotCreated(path);
  } else {
    CommandResult result;
    result.fileHandle = static_cast<int32_t>(file);
    const ShellCommandTable& table = ShellCommands();
    if (kind == kMenuKindInput) {
      if (table.input) table.input(item, result);
    } else if (table.analisi) {
      table.analisi(item, result);
    }
    platform::FileClose(file);
    frame.ShowCommandErrors(path, result);
    platform::FileDelete(path);
  }
  if (host != nullptr) host->EndWaitCursor();
}

}  // namespace ek
