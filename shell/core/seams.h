// The places where the tests meet the application's commands: the link
// seams of shell/core.
//
// The shell calls the application layer directly, its one record of a menu
// item (MenuItem) and all: the dispatchers of "&Inserisci" and "&Analisi",
// the menu tree, the print parts, and the creation of its temporary files.
// Each goes through a routine here, at the point where a test puts a
// routine of its own in place of the application's (a small menu tree, a
// command that records what it was given, a file that cannot be created).
// This library defines each as the program has it (seams.cpp), in a file of
// its own; every test binary links the tests' definitions of the same
// routines (tests/support/seams/, where what a test puts in place of each is
// set), which the linker takes in place of the program's.
#pragma once

#include <cstdint>
#include <string>

#include "input/menu_tree.h"
#include "store/command_state.h"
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

}  // namespace ek::seam
