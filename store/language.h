// Language tables and text recording: the hooks the text loader calls.
#pragma once

#include <cstdint>

namespace ek {

// 1 language tables are used, 0 not, -1 recording mode.
int32_t& LanguageSwitch();
// 0 normal, 2 translate through the loaded table, 1 record.
int32_t& TextLayerMode();

// The translation of a string id while the text layer translates; length 0
// when there is none.
void LanguageText(int32_t id, char16_t* text, int32_t capacity, int32_t& length);

// Recording: mode 1 starts, 2 records one text, 3 writes the translator file.
void LanguageResource(int32_t id, const char16_t* text, int32_t capacity, int32_t mode);

}  // namespace ek
