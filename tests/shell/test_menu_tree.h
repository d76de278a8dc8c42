// A small menu tree for the tests of the dynamic menus, through the shell's
// seams (test::Seams()): the top level holds item 1, a separator, submenu 2 and
// item 3; submenu 2 holds item 21, which has the text and the command id of
// item 1, and item 22. The texts of every id are "T<id>"; the states come
// from `states` (0 disabled, 1 enabled, 2 checked). Every other id has
// the string table's text.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "store/ucstring.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek::test {

struct TestMenuTree {
  struct Node {
    int32_t id, text, command, parent, submenu;
  };
  std::vector<Node> nodes = {{1, 1100, 11101, 0, 0},  {-1, 0, 0, 0, 0},      {2, 1200, 11201, 0, 1},
                             {3, 1300, 11301, 0, 0},  {21, 1100, 11101, 2, 0}, {22, 1220, 11221, 2, 0}};
  std::map<int32_t, int32_t> states = {{1, 1}, {2, 1}, {3, 0}, {21, 2}, {22, 1}};
  int32_t kind = kInputMenu;  // the one kind the tree answers

  void Install() {
    test::Seams().menuTreeNext = [this](MenuItem& item, int32_t asked) {
      EXPECT_EQ(asked, kind);
      bool found = item.itemId == 0;
      for (const Node& n : nodes) {
        if (n.parent != item.parentId) continue;
        if (found) {
          item.itemId = n.id;
          item.textId = n.text;
          item.commandId = n.command;
          item.submenu = n.submenu;
          return;
        }
        found = n.id == item.itemId;
      }
      item = MenuItem{};
    };
    test::Seams().menuItemState = [this](const MenuItem& item, int32_t& state, int32_t) {
      state = states.count(item.itemId) != 0 ? states[item.itemId] : 0;
    };
    test::Seams().captionText = [this](int32_t id, char16_t* text, int32_t capacity) {
      bool ours = false;
      for (const Node& n : nodes) ours = ours || (id > 0 && (id == n.text || id == n.command));
      if (!ours) {
        LoadUCString(id, text, capacity);
        return;
      }
      const std::string t = "T" + std::to_string(id);
      int32_t i = 0;
      for (; i < capacity - 1 && i < static_cast<int32_t>(t.size()); ++i) text[i] = static_cast<char16_t>(t[i]);
      text[i] = 0;
    };
  }
};

}  // namespace ek::test
