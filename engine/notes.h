// What a calculation has to tell its user, given back to its caller as the
// ids of the messages with the numbers they name: the engine holds no text
// of them. The caller makes the texts (the string table's, each number in
// the place its text keeps for a whole number) and shows them as boxes or
// lists, when and as it chooses (run/: the run's own, at the moments the
// program shows them).
#pragma once

#include <cstdint>
#include <vector>

namespace ek {

// One message: the id of its text and the whole numbers it names, in the
// order of the text's places for them (a row, an angle and its level, the
// number of an action, a count).
struct Note {
  int32_t id = 0;  // 0: no message
  int32_t count = 0;  // numbers in use, 0-2
  int32_t numbers[2] = {0, 0};
};

inline Note NoteOf(int32_t id) { return {id, 0, {0, 0}}; }
inline Note NoteOf(int32_t id, int32_t number) { return {id, 1, {number, 0}}; }
inline Note NoteOf(int32_t id, int32_t first, int32_t second) { return {id, 2, {first, second}}; }

// Messages in the order met.
using NoteList = std::vector<Note>;

}  // namespace ek
