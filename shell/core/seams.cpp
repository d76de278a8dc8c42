// The program's side of the shell's link seams: the application layer's
// routines themselves. The tests link their own definitions in place of
// this file's.
#include "shell/core/seams.h"

#include "input/dispatch.h"
#include "platform/file.h"

namespace ek::seam {

// The ek:: prefix picks the application layer's routine. A bare name here would find the seam's
// own routine of that name too, and so would the forwards below it.
void Input(MenuItem& item, CommandResult& result) { ek::Input(item, result); }

void Analisi(MenuItem& item, CommandResult& result) { ek::Analisi(item, result); }

void MenuTreeNext(MenuItem& item, int32_t kind) { ek::MenuTreeNext(item, kind); }

void MenuItemState(const MenuItem& item, int32_t& state, int32_t kind) { ek::MenuItemState(item, state, kind); }

void PrintPartNext(int32_t& index, FileHandle file, int32_t& titleId, int32_t& captionId) {
  ek::PrintPartNext(index, file, titleId, captionId);
}

FileHandle CreateShellTempFile(std::string& path) {
  // Emptied first, so that a name the caller still holds from an earlier file does not go into the
  // creation.
  path.clear();
  return platform::TempFileCreate(path);
}

// The application's routine is called without a test for null, so the caller has to pass one. The
// same holds for the three form routines that follow.
void FormControl(MaskRecord& mask, int32_t& keepOpen, FormControlRoutine application) { application(mask, keepOpen); }

void FormCellCheck(MaskRecord& mask, int32_t row, int32_t field, int32_t& code, FormCellCheckRoutine application) {
  application(mask, row, field, code);
}

void FormCellColor(MaskRecord& mask, int32_t row, int32_t field, uint32_t& text, uint32_t& background,
                   FormCellColorRoutine application) {
  application(mask, row, field, text, background);
}

void FormUnitConversion(int32_t code, double& factor, std::string& symbol, std::string& format,
                        FormUnitRoutine application) {
  application(code, factor, symbol, format);
}

}  // namespace ek::seam
