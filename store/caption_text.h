// The text of a menu item, prompt or caption id with its live number filled
// in: the analysis type and load condition of 10065, the load condition of
// 15004, the graph number of 19000, the number of 19001-19060.
#pragma once

#include <cstdint>
#include <string>

namespace ek {

// The sign of the id is ignored; at most capacity - 1 units, terminated; an
// id without a text gives an empty text.
void CaptionText(int32_t id, char16_t* text, int32_t capacity);

// The text of a string id as the shell and the report tables show it: its
// caption text (with its live number) in Windows-1252, at most 254
// characters, trailing white space removed; empty for an id without a text.
std::string LoadText(int32_t id);

}  // namespace ek
