// The two menus of the main window whose items the application owns:
// "&Inserisci" (the input tree) and "&Analisi" (the calculation tree). Each
// popup is rebuilt from the tree every time it opens; each command keeps the
// tree item it was built from, with its parent, so that the item reached is
// the one chosen, not one of the same text or command id elsewhere. A chosen
// command reaches `Input` or `Analisi` with a new temporary output file;
// the frame's reaction to the result follows, and the file is deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/menu_tree.h"

namespace ek {

class MainFrameCore;
class ShellHost;

// The command ids of the dynamic menus.
inline constexpr int32_t kDynamicCommandFirst = 10000;
inline constexpr int32_t kDynamicCommandLast = 19999;
// The positions of the two menus in the menu bar.
inline constexpr int kInputMenuPosition = 2;
inline constexpr int kAnalysisMenuPosition = 3;

// The tree kind of a top-level menu position: 2 the input tree
// (kInputMenu), 3 the calculation tree (kCalculationMenu); 0 for any other
// position.
int32_t DynamicMenuKind(int topPosition);

enum class DynamicEntryKind { kSeparator, kSubmenu, kCommand };

// One item of a rebuilt popup.
struct DynamicMenuEntry {
  DynamicEntryKind kind = DynamicEntryKind::kSeparator;
  MenuItem item;  // as the tree gave it, with the parent it was walked under
  std::string text;    // the text of its text id (submenus and commands)
  std::string prompt;  // the status-bar text of its command id (commands)
  int32_t state = 0;   // 0 disabled, 1 enabled, 2 enabled and checked
};

// The children of the parent item (0: the top level) in the tree of the
// kind, in the tree's order, with their texts and states for the document
// as it is now. A tree that does not end is cut after kMaxDynamicEntries.
inline constexpr size_t kMaxDynamicEntries = 1000;
std::vector<DynamicMenuEntry> DynamicMenuEntries(int32_t kind, int32_t parentId);

// Walks the children of the parent until the item of that id: true with the
// tree's item (its parent set) when the level still holds it.
bool LocateDynamicItem(int32_t kind, int32_t parentId, int32_t itemId, MenuItem& found);

// A chosen command: the item is walked to again under its parent, a new
// temporary file is created, `Input` (kind 1) or `Analisi` (kind 2) runs
// with the item and a result whose output file is that file, the file is
// closed, the frame shows the result (drawings, text window) and the file
// is deleted. When no file could be created nothing is dispatched, shown or
// deleted.
void DispatchDynamicCommand(MainFrameCore& frame, ShellHost* host, const MenuItem& chosen, int32_t kind);

}  // namespace ek
