/*
 * Shows an engine note as a message box or a list entry, choosing the call by how many numbers it
 * carries.
 */
#include "run/engine_notes.h"

namespace ek {

void ShowNote(const Note& note, int32_t kind) {
  if (note.id == 0) return;
  if (note.count == 0) {
    MsgBox(note.id, kind);
  } else {
    MsgBoxInts(note.id, kind, note.numbers, note.count);
  }
}

void AddNote(MessageList& list, const Note& note, int32_t severity) {
  switch (note.count) {
    case 0: MsgListAddId(list, note.id, severity); break;
    case 1: MsgListAddIdInt(list, note.id, note.numbers[0], severity); break;
    // Only the first two numbers go into the entry.
    default: MsgListAddIdInt2(list, note.id, note.numbers[0], note.numbers[1], severity); break;
  }
}

}  // namespace ek
