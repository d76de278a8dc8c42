// The program's side of the shell's link seams: the application layer's
// routines themselves. The tests link their own definitions in place of
// this file's.
#include "shell/core/seams.h"

#include "input/dispatch.h"
#include "platform/file.h"

namespace ek::seam {

void Input(MenuItem& item, CommandResult& result) { ek::Input(item, result); }

void Analisi(MenuItem& item, CommandResult& result) { ek::Analisi(item, result); }

void MenuTreeNext(MenuItem& item, int32_t kind) { ek::MenuTreeNext(item, kind); }

void MenuItemState(const MenuItem& item, int32_t& state, int32_t kind) { ek::MenuItemState(item, state, kind); }

void PrintPartNext(int32_t& index, FileHandle file, int32_t& titleId, int32_t& captionId) {
  ek::PrintPartNext(index, file, titleId, captionId);
}

FileHandle CreateShellTempFile(std::string& path) {
  path.clear();
  return platform::TempFileCreate(path);
}

}  // namespace ek::seam
