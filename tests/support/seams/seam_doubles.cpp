// The tests' definitions of the shell's and the store's link seams.
#include "tests/support/seams/seam_doubles.h"

#include "platform/file.h"
#include "shell/core/seams.h"
#include "store/language.h"
#include "store/process_state.h"
#include "store/seams.h"
#include "store/ucstring.h"

namespace ek {
namespace test {

SeamDoubles& Seams() {
  static SeamDoubles doubles = [] {
    // The reset reaches the entries through Seams() again, so it may run only after this
    // initialiser has returned: entering a static's initialiser a second time from within itself
    // is undefined.
    RegisterProcessReset([] { Seams() = SeamDoubles{}; });
    return SeamDoubles{};
  }();
  return doubles;
}

}  // namespace test

namespace seam {

void Input(MenuItem& item, CommandResult& result) {
  if (test::Seams().input) test::Seams().input(item, result);
}

void Analisi(MenuItem& item, CommandResult& result) {
  if (test::Seams().analisi) test::Seams().analisi(item, result);
}

void MenuTreeNext(MenuItem& item, int32_t kind) {
  if (test::Seams().menuTreeNext) test::Seams().menuTreeNext(item, kind);
}

void MenuItemState(const MenuItem& item, int32_t& state, int32_t kind) {
  // With no entry, state keeps the value the caller passed in.
  if (test::Seams().menuItemState) test::Seams().menuItemState(item, state, kind);
}

void PrintPartNext(int32_t& index, FileHandle file, int32_t& titleId, int32_t& captionId) {
  // With no entry, the index and both ids stay as the caller set them.
  if (test::Seams().printPartNext) test::Seams().printPartNext(index, file, titleId, captionId);
}

FileHandle CreateShellTempFile(std::string& path) {
  // Cleared before the choice, so a double that sets no path gives back an empty one, not the
  // caller's old text.
  path.clear();
  if (test::Seams().createTempFile) return test::Seams().createTempFile(path);
  return platform::TempFileCreate(path);
}

void CaptionText(int32_t id, char16_t* text, int32_t capacity) {
  if (test::Seams().captionText) {
    test::Seams().captionText(id, text, capacity);
  } else {
    LoadUCString(id, text, capacity);
  }
}

void LanguageLoad(int32_t languageId) {
  if (test::Seams().loadLanguage) {
    test::Seams().loadLanguage(languageId);
  } else {
    // The ek:: is needed: inside seam the bare name finds this function first, which would then
    // call itself without end.
    ek::LanguageLoad(languageId);
  }
}

void FormControl(MaskRecord& mask, int32_t& keepOpen, FormControlRoutine application) {
  if (test::Seams().formControl) {
    test::Seams().formControl(mask, keepOpen);
  } else {
    // The caller hands in the application's routine, so this code need not name it. A double
    // replaces it rather than wrapping it: with an entry set, application is not called.
    application(mask, keepOpen);
  }
}

void FormCellCheck(MaskRecord& mask, int32_t row, int32_t field, int32_t& code, FormCellCheckRoutine application) {
  if (test::Seams().formCellCheck) {
    // The double answers through code; if it leaves it alone, the caller's value stands.
    test::Seams().formCellCheck(mask, row, field, code);
  } else {
    application(mask, row, field, code);
  }
}

void FormCellColor(MaskRecord& mask, int32_t row, int32_t field, uint32_t& text, uint32_t& background,
                   FormCellColorRoutine application) {
  if (test::Seams().formCellColor) {
    test::Seams().formCellColor(mask, row, field, text, background);
  } else {
    application(mask, row, field, text, background);
  }
}

void FormUnitConversion(int32_t code, double& factor, std::string& symbol, std::string& format,
                        FormUnitRoutine application) {
  if (test::Seams().formUnitConversion) {
    // A double has to fill in factor, symbol and format itself, since nothing here gives them
    // defaults.
    test::Seams().formUnitConversion(code, factor, symbol, format);
  } else {
    application(code, factor, symbol, format);
  }
}

}  // namespace seam
}  // namespace ek
