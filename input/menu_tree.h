// The two dynamic menus "&Inserisci" (input) and "&Analisi" (calculation):
// the fixed tree the frame walks to build them, the state of each item for
// the document in memory, and the parts of a printed report one by one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/file_io.h"

namespace ek {

// The cursor of the menu tree.
struct MenuItem {
  int32_t itemId = 0;     // in: the previous item of the level, 0 to start; out: the next, 0 at the end, < 0 a separator
  int32_t textId = 0;     // the item's text (0 for separators and at the end)
  int32_t commandId = 0;  // the menu command and status-bar prompt: text id + 1
  int32_t parentId = 0;   // in: 0 for the top level, else the submenu being walked
  int32_t submenu = 0;    // out: 1 when the item opens a submenu
};
static_assert(sizeof(MenuItem) == 20);
static_assert(offsetof(MenuItem, parentId) == 12);

// The menu kinds.
enum : int32_t { kInputMenu = 1, kCalculationMenu = 2 };

// Item states: disabled (greyed), enabled, enabled and checked.
enum : int32_t { kItemDisabled = 0, kItemEnabled = 1, kItemChecked = 2 };

// The submenu of the load-condition views and the most items it lists.
inline constexpr int32_t kLoadConditionMenu = 103;
inline constexpr int32_t kMaxLoadConditionItems = 60;

// The next item of the level named by the parent id after the given item,
// with its text id, command id and submenu flag; an item the level does not
// hold ends it (0). Walking submenu 103 stores the load condition of the
// item in MenuGraphNumber. Returns the item id.
int32_t MenuTreeNext(MenuItem& item, int32_t kind);

// The state of the item named by the record; any kind other than 1 or 2
// leaves the state untouched.
void MenuItemState(const MenuItem& item, int32_t& state, int32_t kind);

// The print parts: index 0 shows the print selection (1 when confirmed);
// then each call writes the next selected part into the file (1 data: title
// and caption 15001; 2 results: 15002) and returns the index after it (2 or
// 3); a call that writes nothing returns 0.
void PrintPartNext(int32_t& index, FileHandle file, int32_t& titleId, int32_t& captionId);

}  // namespace ek
