// What the mask callbacks do for each mask id. Every group of masks adds its
// own rows from its own source file, with a MaskHandlerRow at namespace scope:
//
//   const MaskHandlerRow kMaterialPages{10031, 10037, {.memory = &InputMAT_Memory,
//                                                      .check = &CheckMaterialPage,
//                                                      .rebuild = &RebuildMaterialPage}};
//
// A mask id may have one row only: two rows for one id end the program at
// start with the fatal error "RegisterMaskHandler". The rows are registered
// while the program starts (ek_input is linked whole, so every row's file is
// part of the program even when nothing else in it is called).
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "store/messages.h"

namespace ek {

struct MaskHandler {
  // InputControl: takes the rows into the working data (the mask's memory
  // routine in mode kRowsToData). nullptr: nothing to take.
  void (*memory)(MaskRecord& mask, int32_t mode) = nullptr;
  // InputControl: appends the findings of the page to the list. nullptr: none.
  void (*check)(MessageList& list, const MaskRecord& mask) = nullptr;
  // InputCellCheck: the live rebuild after an accepted value; returns the
  // callback's out code (0, or 2 when the dialog must rebuild its layout).
  // nullptr: nothing.
  int32_t (*rebuild)(MaskRecord& mask, int32_t row, int32_t field) = nullptr;
  // MirrorMaskRows: writes the mirror images into the rows. nullptr: the mask
  // cannot be mirrored (message 18438).
  void (*mirror)(MaskRecord& mask, int32_t mode) = nullptr;
};

// Registers the handler of the mask ids first..last.
void RegisterMaskHandler(int32_t first, int32_t last, const MaskHandler& handler);
// The handler of a mask id; nullptr when no row names it.
const MaskHandler* FindMaskHandler(int32_t maskId);

// A row of the table, registered when the program starts.
struct MaskHandlerRow {
  MaskHandlerRow(int32_t first, int32_t last, const MaskHandler& handler) {
    RegisterMaskHandler(first, last, handler);
  }
};

// The usual live rebuild of a page: with EditedField set to editedField
// (0 for pages that do not read it) the rebuild runs (memory kRowsToData,
// the builder in kMaskRebuild, memory kRowsFromData); returns 2 when the
// record differs from before in any byte, else 0.
template <typename Rebuild>
int32_t RebuildCompared(MaskRecord& mask, int32_t editedField, Rebuild&& rebuild) {
  const MaskRecord before = mask;
  struct Reset {
    ~Reset() { EditedField() = 0; }
  } reset;
  EditedField() = editedField;
  rebuild();
  return SameBytes(&before, &mask, kMaskRecordSize, kMaskRecordSize) ? 0 : 2;
}

}  // namespace ek
