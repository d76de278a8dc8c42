// The program's side of the store's link seams: the routines themselves.
// The tests link their own definitions in place of this file's.
#include "store/seams.h"

#include "store/caption_text.h"
#include "store/language.h"

namespace ek::seam {

void CaptionText(int32_t id, char16_t* text, int32_t capacity) { ek::CaptionText(id, text, capacity); }

void LanguageLoad(int32_t languageId) { ek::LanguageLoad(languageId); }

}  // namespace ek::seam
