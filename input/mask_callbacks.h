// The routines the shell's form and grid dialogs call while a mask is open.
// What they do for a particular mask comes from the mask table
// (input/mask_table.h).
#pragma once

#include <cstdint>

#include "commands/mask_record.h"

namespace ek {

// Before the dialog closes with OK, Back, Next, Finish or update: every
// value the user types is checked against the range of its quantity
// (input/value_ranges.h); when all are within, the mask's rows go into the
// working data and its check adds its findings. The list is shown (caption
// 18111 with the error count); keepOpen is 1 when it holds an error, and the
// dialog stays open. An unknown mask id is fatal "InputControl".
void InputControl(MaskRecord& mask, int32_t& keepOpen);

// The 1-based row and field of the first value the last InputControl found
// at fault, where the dialog puts the cursor back; 0, 0 when it named none.
struct ControlFaultCell {
  int32_t row = 0;
  int32_t field = 0;
};
ControlFaultCell& ControlFault();
// A check names the cell of its error: kept when it is the first named.
void NoteControlFault(int32_t row, int32_t field);

// After a value has been stored into a cell (1-based row and field): checks
// it by the field's style, with the style's message in an error box, and a
// real of a typed field against the range of its quantity, whatever its
// style: no larger than the largest and, unless 0, no nearer to 0 than the
// least (message 18541 with the bounds in the user's units: the style's, or
// for a value too near to 0 those of its sign), then runs the mask's live
// rebuild. code: 0 accepted, 1 refused, 2 accepted and the dialog must
// rebuild its layout from the record. A cell outside the rows is fatal
// "InputCellCheck".
void InputCellCheck(MaskRecord& mask, int32_t row, int32_t field, int32_t& code);

// When a grid closes with OK. Does nothing.
void InputSelection(MaskRecord& mask, int32_t firstRow, int32_t lastRow, int32_t firstField, int32_t lastField,
                    int32_t mode);

// Colours as Windows RGB words (red in the low byte).
inline constexpr uint32_t RgbWord(uint32_t red, uint32_t green, uint32_t blue) {
  return red | (green << 8) | (blue << 16);
}
inline constexpr uint32_t kColourBlack = RgbWord(0, 0, 0);
inline constexpr uint32_t kColourWhite = RgbWord(255, 255, 255);
inline constexpr uint32_t kColourBlue = RgbWord(0, 0, 255);
inline constexpr uint32_t kColourRed = RgbWord(255, 0, 0);
inline constexpr uint32_t kColourOrange = RgbWord(255, 100, 0);

// The text and background colour of a cell (1-based row and field).
void InputCellColor(MaskRecord& mask, int32_t row, int32_t field, uint32_t& text, uint32_t& background);

// The initial values of a new grid row (1-based; the grid calls it before it
// raises the row count, so the row need only lie in the block): mode 2 zeroes
// the row first; fields of style 200, 201, 202 get 0, 1, 2. Such a field of a
// storage without a value of that kind (a 4-byte real among them) is fatal
// "InputInitialize", and so is a row outside the block.
void InputInitialize(MaskRecord& mask, int32_t row, int32_t mode);

// The grid's symmetry commands (mode 1 about the x axis, 2 the y axis, 3
// both): the mirror images of the first rows fill the others; a mask that
// cannot be mirrored gets message 18438 and no change.
void MirrorMaskRows(MaskRecord& mask, int32_t mode);

}  // namespace ek
