// The program window's resources as the shell reads them: the main menu,
// the accelerators, the toolbar (resources/shell/*.txt, compiled into the
// program) and the document template string (string 128).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ek {

// One item of a menu: a command, a separator or a popup with its items.
// Texts are UTF-8, with "&" before the mnemonic letter and "\t" before the
// shortcut shown.
struct MenuNode {
  int32_t command = 0;
  std::string text;
  bool separator = false;
  bool popup = false;
  std::vector<MenuNode> items;
};

// The menu bar: its popups in order.
struct MenuTree {
  std::vector<MenuNode> popups;
};

struct Accelerator {
  std::string key;  // "Ctrl+N", "Shift+Del", "F6", ...
  int32_t command = 0;
};

struct ToolbarButton {
  int32_t command = 0;  // 0 for a separator
  int32_t image = -1;   // index of the button's image, -1 for a separator
};

// Parsers of the resource texts; false with a reason for a text that does
// not follow its format.
bool ParseMenuText(std::string_view text, MenuTree& menu, std::string& error);
bool ParseAcceleratorText(std::string_view text, std::vector<Accelerator>& table, std::string& error);
bool ParseToolbarText(std::string_view text, std::vector<ToolbarButton>& buttons, std::string& error);

// The program's own tables (a table that does not parse is the fatal
// internal error "Resource").
const MenuTree& MainMenuResource();
const std::vector<Accelerator>& AcceleratorResource();
const std::vector<ToolbarButton>& ToolbarResource();

// The seven fields of a document template string, separated by line breaks:
// window title, document name, new-file name, filter name, filter
// extension, file type id, file type name.
struct DocTemplateStrings {
  std::string windowTitle;
  std::string docName;
  std::string fileNewName;
  std::string filterName;
  std::string filterExt;
  std::string fileTypeId;
  std::string fileTypeName;
};
DocTemplateStrings ParseTemplateString(std::string_view text);

// The menu node of a command anywhere in the tree; nullptr when none.
const MenuNode* FindMenuCommand(const MenuTree& menu, int32_t command);

}  // namespace ek
