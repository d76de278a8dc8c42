// The engine's notes (engine/notes.h) made into the texts the program shows:
// each note's string with its numbers in the places of its text, as a box or
// as an entry of a message list.
#pragma once

#include <cstdint>

#include "engine/notes.h"
#include "store/messages.h"

namespace ek {

// The note as a box of the kind (store/messages.h); nothing for no note.
void ShowNote(const Note& note, int32_t kind);

// The note as an entry of the list, of the severity.
void AddNote(MessageList& list, const Note& note, int32_t severity);

}  // namespace ek
