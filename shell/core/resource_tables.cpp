/*
 * Turns line-based resource texts into the menu tree, the accelerator table and the toolbar
 * buttons. One splitter drops comments and empty lines and measures indentation; each parser then
 * checks its lines and stops at the first bad one with a numbered message. The program's own
 * tables are parsed on first use and kept for the rest of the run. Template strings take a
 * separate path, because there an empty line is an empty field.
 */
#include "shell/core/resource_tables.h"

#include "bridge/bridge.h"

namespace ek {
namespace resources {
// A const array at namespace scope has internal linkage by default; extern makes these names refer
// to definitions in another translation unit.
extern const char kMenuText[];
extern const char kAcceleratorText[];
extern const char kToolbarText[];
}  // namespace resources

namespace {

// The lines of a resource text without comments and empty lines, each with
// its number for messages.
struct Line {
  int number = 0;
  int indent = 0;  // leading blanks
  std::string_view text;
};

// The returned lines are views into the text, so the text must outlive them.
std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    ++number;
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only blanks count as indentation; a leading tab stays in the text and leaves the part before
    // the tab empty, which the menu and accelerator parsers refuse.
    size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    line.remove_prefix(indent);
    if (line.empty() || line.front() == '#') continue;
    lines.push_back({number, static_cast<int>(indent), line});
    if (end == text.size()) break;
  }
  return lines;
}

bool ParseCommand(std::string_view text, int32_t& command) {
  // Nine digits reach at most 999999999, which fits int32_t, so the sum below cannot overflow.
  if (text.empty() || text.size() > 9) return false;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  command = v;
  // Zero is refused, though command has then already been set to it.
  return v > 0;
}

// "\t" in a menu text stands for the tab before the shortcut shown.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only this pair is replaced; any other backslash, also one at the end, is copied as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 't') {
      out += '\t';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Where(const Line& line) { return "line " + std::to_string(line.number) + ": "; }

// Searches depth first and returns the first match in menu order. The pointer leads into the tree
// itself and holds only while the tree is unchanged.
const MenuNode* FindIn(const std::vector<MenuNode>& items, int32_t command) {
  for (const MenuNode& node : items) {
    if (!node.popup && !node.separator && node.command == command) return &node;
    if (node.popup) {
      if (const MenuNode* found = FindIn(node.items, command)) return found;
    }
  }
  return nullptr;
}

}  // namespace

bool ParseMenuText(std::string_view text, MenuTree& menu, std::string& error) {
  // Emptied first; after a failure the menu holds the items read before the bad line.
  menu = MenuTree{};
  // The open popups, outermost first; level 0 is the menu bar.
  std::vector<std::vector<MenuNode>*> open{&menu.popups};
  for (const Line& line : Lines(text)) {
    if (line.indent % 2 != 0) {
      error = Where(line) + "odd indentation";
      return false;
    }
    const size_t level = static_cast<size_t>(line.indent / 2);
    // A level exists only directly under an open popup: after a top-level POPUP, open has two
    // levels, so indent 2 (level 1) is accepted and indent 4 (level 2) is refused.
    if (level >= open.size()) {
      error = Where(line) + "an item deeper than its popup";
      return false;
    }
    // Closes the popups deeper than this line. It must come before the push_back below, which may
    // move the nodes of this level and leave pointers to their item lists dangling.
    open.resize(level + 1);
    MenuNode node;
    const size_t tab = line.text.find('\t');
    const std::string_view head = line.text.substr(0, tab);
    const std::string_view rest = tab == std::string_view::npos ? std::string_view() : line.text.substr(tab + 1);
    if (head == "SEPARATOR" && tab == std::string_view::npos) {
      node.separator = true;
    } else if (head == "POPUP" && !rest.empty()) {
      node.popup = true;
      node.text = Unescape(rest);
    } else if (ParseCommand(head, node.command) && !rest.empty()) {
      node.text = Unescape(rest);
    } else {
      error = Where(line) + "expected POPUP, SEPARATOR or a command, a tab and a text";
      return false;
    }
    if (level == 0 && !node.popup) {
      error = Where(line) + "the menu bar holds only popups";
      return false;
    }
    std::vector<MenuNode>& into = *open[level];
    into.push_back(std::move(node));
    // The pointer is taken from the stored node, since the local one has been moved from.
    if (into.back().popup) open.push_back(&into.back().items);
  }
  return true;
}

bool ParseAcceleratorText(std::string_view text, std::vector<Accelerator>& table, std::string& error) {
  table.clear();
  for (const Line& line : Lines(text)) {
    const size_t tab = line.text.find('\t');
    Accelerator a;
    // The command is everything after the first tab, so a second tab or a trailing blank makes the
    // line fail.
    if (tab == std::string_view::npos || tab == 0 || !ParseCommand(line.text.substr(tab + 1), a.command)) {
      error = Where(line) + "expected a key, a tab and a command";
      return false;
    }
    a.key = std::string(line.text.substr(0, tab));
    table.push_back(std::move(a));
  }
  return true;
}

bool ParseToolbarText(std::string_view text, std::vector<ToolbarButton>& buttons, std::string& error) {
  buttons.clear();
  int32_t image = 0;
  for (const Line& line : Lines(text)) {
    ToolbarButton b;
    if (line.text == "SEPARATOR") {
      buttons.push_back(b);
      continue;
    }
    if (!ParseCommand(line.text, b.command)) {
      error = Where(line) + "expected a command or SEPARATOR";
      return false;
    }
    // Separators use up no image: command, SEPARATOR, command gives images 0 and 1. Moving or
    // inserting a command line therefore shifts the images of those after it.
    b.image = image++;
    buttons.push_back(b);
  }
  return true;
}

namespace {

// A table of the program's own, parsed once.
template <typename Table>
Table ParsedResource(const char* text, bool (*parse)(std::string_view, Table&, std::string&)) {
  Table table;
  std::string error;
  if (!parse(text, table, error)) FatalError("Resource");
  return table;
}

}  // namespace

const MenuTree& MainMenuResource() {
  // A function-local static is initialised once, at the first call, even when several threads
  // arrive together.
  static const MenuTree menu = ParsedResource(resources::kMenuText, &ParseMenuText);
  return menu;
}

const std::vector<Accelerator>& AcceleratorResource() {
  static const std::vector<Accelerator> table = ParsedResource(resources::kAcceleratorText, &ParseAcceleratorText);
  return table;
}

const std::vector<ToolbarButton>& ToolbarResource() {
  static const std::vector<ToolbarButton> buttons = ParsedResource(resources::kToolbarText, &ParseToolbarText);
  return buttons;
}

DocTemplateStrings ParseTemplateString(std::string_view text) {
  std::string fields[7];
  size_t from = 0;
  for (std::string& field : fields) {
    // Fields the text does not reach stay empty, and lines after the seventh are ignored: "a\n\nc"
    // gives "a", "", "c" and four empty fields.
    if (from > text.size()) break;
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    field = std::string(text.substr(from, end - from));
    from = end + 1;
  }
  return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

const MenuNode* FindMenuCommand(const MenuTree& menu, int32_t command) { return FindIn(menu.popups, command); }

}  // namespace ek
