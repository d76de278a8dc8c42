#include "shell/core/dynamic_menus.h"

#include "platform/file.h"
#include "shell/core/app.h"
#include "shell/core/main_frame_core.h"
#include "shell/core/message_boxes.h"
#include "shell/core/memory_short.h"
#include "shell/core/seams.h"
#include "store/caption_text.h"

namespace ek {

int32_t DynamicMenuKind(int topPosition) {
  if (topPosition == kInputMenuPosition) return kInputMenu;
  if (topPosition == kAnalysisMenuPosition) return kCalculationMenu;
  return 0;
}

namespace {

int32_t ItemState(const MenuItem& item, int32_t kind) {
  int32_t state = 0;
  seam::MenuItemState(item, state, kind);
  return state;
}

}  // namespace

std::vector<DynamicMenuEntry> DynamicMenuEntries(int32_t kind, int32_t parentId) {
  std::vector<DynamicMenuEntry> entries;
  MenuItem cursor;
  cursor.parentId = parentId;
  while (entries.size() < kMaxDynamicEntries) {
    seam::MenuTreeNext(cursor, kind);
    if (cursor.itemId == 0) break;
    cursor.parentId = parentId;
    DynamicMenuEntry entry;
    entry.item = cursor;
    if (cursor.itemId < 0) {
      entry.kind = DynamicEntryKind::kSeparator;
    } else {
      entry.kind = cursor.submenu != 0 ? DynamicEntryKind::kSubmenu : DynamicEntryKind::kCommand;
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

bool LocateDynamicItem(int32_t kind, int32_t parentId, int32_t itemId, MenuItem& found) {
  if (itemId <= 0) return false;
  MenuItem cursor;
  cursor.parentId = parentId;
  for (size_t step = 0; step < kMaxDynamicEntries; ++step) {
    seam::MenuTreeNext(cursor, kind);
    if (cursor.itemId == 0) return false;
    cursor.parentId = parentId;
    if (cursor.itemId == itemId) {
      found = cursor;
      return true;
    }
  }
  return false;
}

void DispatchDynamicCommand(MainFrameCore& frame, ShellHost* host, const MenuItem& chosen, int32_t kind) {
  if (kind != kInputMenu && kind != kCalculationMenu) return;
  MenuItem item;
  if (!LocateDynamicItem(kind, chosen.parentId, chosen.itemId, item)) return;
  if (host != nullptr) host->BeginWaitCursor();
  std::string path;
  // Only a file this command created is handed on and deleted afterwards.
  const uint32_t file = seam::CreateShellTempFile(path);
  if (file == 0) {
    // No output file, no command: said, not passed over in silence.
    ReportTempFileNotCreated(path);
  } else {
    CommandResult result;
    result.fileHandle = static_cast<int32_t>(file);
    const bool ended = RunEndingOnMemoryShort([&] {
      if (kind == kInputMenu) {
        seam::Input(item, result);
      } else {
        seam::Analisi(item, result);
      }
    });
    // A command that memory cut short shows neither its report nor its
    // drawings, which it may not have finished.
    if (!ended) {
      result.captionId = 0;
      result.drawingsFlag = 0;
    }
    platform::FileClose(file);
    frame.ShowCommandErrors(path, result);
    platform::FileDelete(path);
  }
  if (host != nullptr) host->EndWaitCursor();
}

}  // namespace ek
