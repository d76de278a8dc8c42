// What a test puts in place of the routines the shell and the store call
// through their link seams (shell/core/seams.h, store/seams.h); every test
// binary links these definitions in place of the program's. An empty entry
// does what a test found before it set one: the commands, the menu tree and
// the print parts do nothing and give nothing (the application's own are
// put in by InstallApplicationCommands, tests/shell/shell_fixture.h), the
// caption texts are the string table's, a temporary file is a new file of
// the temporary folder, the print language loads its table, and the input
// form calls the application's mask callbacks and units. The process
// reset empties every entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "commands/command_result.h"
#include "commands/mask_record.h"
#include "input/menu_tree.h"

namespace ek::test {

struct SeamDoubles {
  std::function<void(MenuItem& item, CommandResult& result)> input;
  std::function<void(MenuItem& item, CommandResult& result)> analisi;
  std::function<void(MenuItem& item, int32_t kind)> menuTreeNext;
  std::function<void(const MenuItem& item, int32_t& state, int32_t kind)> menuItemState;
  std::function<void(int32_t& index, uint32_t file, int32_t& titleId, int32_t& captionId)> printPartNext;
  // The path is empty when it is called.
  std::function<uint32_t(std::string& path)> createTempFile;
  // The text of a string id with its live number, at most capacity - 1
  // units and a zero.
  std::function<void(int32_t id, char16_t* text, int32_t capacity)> captionText;
  std::function<void(int32_t languageId)> loadLanguage;
  // The input form's closing check, cell check, cells' colours and units'
  // display conversion; empty, the application's.
  std::function<void(MaskRecord& mask, int32_t& keepOpen)> formControl;
  std::function<void(MaskRecord& mask, int32_t row, int32_t field, int32_t& code)> formCellCheck;
  std::function<void(MaskRecord& mask, int32_t row, int32_t field, uint32_t& text, uint32_t& background)>
      formCellColor;
  std::function<void(int32_t code, double& factor, std::string& symbol, std::string& format)> formUnitConversion;
};

SeamDoubles& Seams();

}  // namespace ek::test
