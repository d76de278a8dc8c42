// The application's command entries as the shell calls them: the
// dispatchers of the "&Inserisci" and "&Analisi" menus, the menu tree, the
// caption texts, and the dialogs and windows that other parts of the shell
// supply (unit dialogs, the report text window). Each entry is empty until
// the program (or a test) fills it; an empty entry does nothing and gives
// nothing, so the frame runs before those parts exist.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "store/command_state.h"

namespace ek {

// The cursor of the menu tree: item id (in the previous item, 0 to start;
// out the next, 0 at the end, negative for a separator), text id, command id
// (also the id of its status-bar prompt), parent id, has-submenu flag.
struct ShellMenuItem {
  int32_t itemId = 0;
  int32_t textId = 0;
  int32_t commandId = 0;
  int32_t parentId = 0;
  int32_t hasSubmenu = 0;
};
static_assert(sizeof(ShellMenuItem) == 20);

// Menu kinds of the dynamic menus.
enum : int32_t { kMenuKindInput = 1, kMenuKindAnalysis = 2 };
// Items of the analysis dispatcher that the shell itself asks for.
inline constexpr int32_t kAnalysisRedrawViews = 10;

struct ShellCommandTable {
  // The dispatchers of "&Inserisci" and "&Analisi".
  std::function<void(ShellMenuItem& item, CommandResult& result)> input;
  std::function<void(ShellMenuItem& item, CommandResult& result)> analisi;
  // The menu tree: the next child of item.parentId; the state of an item
  // (0 disabled, 1 enabled, 2 enabled and checked).
  std::function<void(ShellMenuItem& item, int32_t kind)> menuTreeNext;
  std::function<void(const ShellMenuItem& item, int32_t& state, int32_t kind)> menuItemState;
  // The text of a string id with its live number, at most capacity - 1 units
  // and a zero. Empty: the string table's text.
  std::function<void(int32_t id, char16_t* text, int32_t capacity)> captionText;
  // The unit dialog of a units command (21110-21129); returns when it closed.
  std::function<void(int32_t command)> unitsDialog;
  // The read-only text window on a report file, captioned by the id.
  std::function<void(const std::string& path, int32_t captionId)> showTextWindow;
  // The parts of a printed report: index 0 shows the print selection (1 when
  // confirmed, else 0); each further call writes the next chosen part into
  // the file, with its title and caption ids, and gives the index after it,
  // or 0 when no part was written.
  std::function<void(int32_t& index, uint32_t file, int32_t& titleId, int32_t& captionId)> printPartNext;
  // Creates a new temporary file of the shell (a command's output, a print
  // part) and names it; 0 when none could be created. Empty: a new file of
  // the temporary folder, never one that exists already.
  std::function<uint32_t(std::string& path)> createTempFile;
};

// The table the shell calls; its entries are cleared with the process state.
ShellCommandTable& ShellCommands();

// A new temporary file of the shell through the table's createTempFile.
uint32_t CreateShellTempFile(std::string& path);

}  // namespace ek
