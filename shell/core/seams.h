// The places where the tests meet the application's commands: the link
// seams of shell/core.
//
// The shell calls the application layer directly, its one record of a menu
// item (MenuItem) and all: the dispatchers of "&Inserisci" and "&Analisi",
// the menu tree, the print parts, the creation of its temporary files, and
// the mask callbacks and units of the input form. Each goes through a
// routine here, at the point where a test puts a routine of its own in
// place of the application's (a small menu tree, a command that records
// what it was given, a file that cannot be created, a cell check that
// answers as the test wants).
// This library defines each as the program has it (seams.cpp), in a file of
// its own; every test binary links the tests' definitions of the same
// routines (tests/support/seams/, where what a test puts in place of each is
// set), which the linker takes in place of the program's.
#pragma once

#include <cstdint>
#include <string>

#include "commands/command_result.h"
#include "commands/mask_record.h"
#include "input/menu_tree.h"
#include "store/file_io.h"

namespace ek::seam {

// Input and Analisi (input/dispatch.h).
void Input(MenuItem& item, CommandResult& result);
void Analisi(MenuItem& item, CommandResult& result);
// MenuTreeNext and MenuItemState (input/menu_tree.h).
void MenuTreeNext(MenuItem& item, int32_t kind);
void MenuItemState(const MenuItem& item, int32_t& state, int32_t kind);
// PrintPartNext (input/menu_tree.h).
void PrintPartNext(int32_t& index, FileHandle file, int32_t& titleId, int32_t& captionId);
// A new temporary file of the shell (a command's output, a print part),
// named in path; 0 when none could be created: a new file of the temporary
// folder, never one that exists already (platform::TempFileCreate).
FileHandle CreateShellTempFile(std::string& path);

// The input form's calls while it is open (shell/core/form_model.h): its
// closing check, its cell check and its cells' colours (InputControl,
// InputCellCheck and InputCellColor, input/mask_callbacks.h) and the display
// conversion of its fields' units (GetUnitConversion). Each is given the
// application's routine, which the program's definition calls, and which
// the tests' calls unless a test put one of its own in its place.
using FormControlRoutine = void (*)(MaskRecord& mask, int32_t& keepOpen);
using FormCellCheckRoutine = void (*)(MaskRecord& mask, int32_t row, int32_t field, int32_t& code);
using FormCellColorRoutine = void (*)(MaskRecord& mask, int32_t row, int32_t field, uint32_t& text,
                                      uint32_t& background);
using FormUnitRoutine = void (*)(int32_t code, double& factor, std::string& symbol, std::string& format);
void FormControl(MaskRecord& mask, int32_t& keepOpen, FormControlRoutine application);
void FormCellCheck(MaskRecord& mask, int32_t row, int32_t field, int32_t& code, FormCellCheckRoutine application);
void FormCellColor(MaskRecord& mask, int32_t row, int32_t field, uint32_t& text, uint32_t& background,
                   FormCellColorRoutine application);
void FormUnitConversion(int32_t code, double& factor, std::string& symbol, std::string& format,
                        FormUnitRoutine application);

}  // namespace ek::seam
