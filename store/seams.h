// The places where the tests meet the store's calls: the link seams of store.
//
// Each routine here is called at one point of the store where a test puts a
// routine of its own in place of the one the program calls: the texts of
// its own ids, a load of a language table it watches. This library defines
// each as the program has it (seams.cpp), in a file of its own; every test
// binary links the tests' definitions of the same routines
// (tests/support/seams/, with what the tests call to set them), which the
// linker takes in place of the program's.
#pragma once

#include <cstdint>

namespace ek::seam {

// The caption text LoadText shows: CaptionText.
void CaptionText(int32_t id, char16_t* text, int32_t capacity);

// The table of the print language just stored (shared value 21): LanguageLoad.
void LanguageLoad(int32_t languageId);

}  // namespace ek::seam
