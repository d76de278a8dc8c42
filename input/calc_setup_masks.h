// The masks that choose what the program computes and how: the section
// components (10000), the calculation setup (10017), the reference system
// (10009), the points of the domains (10063), the lever-arm mode (10064), the
// additional eccentricity (10069, 10070), the priority of E or m under the
// allowable stresses (10071), the reference axial force (10072), the display
// options (10241, 10242), the document name (17511) and the print selection
// (17514). Each is a one-row form.
//
// Every driver builds its mask twice: one copy keeps the values at opening,
// the other is shown (flags 3; 17514 adds the printer button). OK takes the
// shown row into the document (out 1); Cancel puts back the values at
// opening, which the callbacks may have changed while the form was open
// (out 0). Any other result is fatal with the driver's name.
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "store/messages.h"

namespace ek {

// ---- drivers --------------------------------------------------------------------

// The element groups of the section; the load-from-file box of the element
// masks is cleared first.
void InputESEZ(int32_t& out);
// Method, analysis type, shear element kind and the options of the method.
// Cancel restores the method, the type, the shear kind, both tension words
// and the confined-concrete mode as they were at opening.
void InputICALC(int32_t& out);
void InputXYRIF(int32_t& out);
void InputNpDomi(int32_t& out);
void InputNormRIF(int32_t& out);
void InputEccAggFlag(int32_t& out);
// Nothing (out unchanged) while the additional eccentricity is off.
void InputEccAggVal(int32_t& out);
void InputFmtaEorM(int32_t& out);
// Packet 4010 is stored on Cancel too (with the value at opening).
void InputNRIF(int32_t& out);
// command 10241 or 10242; any other is fatal "InputOPZ_Mask".
void InputOPZ(int32_t command, int32_t& out);
void InputNDOC(int32_t& out);
void InputStampa(int32_t& out);

// The six words that the calculation setup edits (method, analysis type,
// shear element kind, the two tension words, the confined-concrete mode),
// read from the document settings and put back on Cancel.
struct CalcSetupWords {
  int32_t method, type, shearKind, concreteTension, castingTension, confined;
  bool operator==(const CalcSetupWords&) const = default;
};
CalcSetupWords CurrentSetupWords();
void RestoreSetupWords(const CalcSetupWords& words);

// ---- page routines --------------------------------------------------------------
// A builder's mode 1 clears the record first; mode 0 rebuilds it in place and
// keeps its rows block. Memory mode 1 fills the row from the document, mode 2
// takes it back; a record of another row size is fatal with the routine's name.

void InputESEZ_Mask(MaskRecord& mask, int32_t mode);
// Mode 2 writes the group-present state word of every element packet
// 1001-1006, creating an empty packet for a group that has none.
void InputESEZ_Memory(MaskRecord& mask, int32_t mode);
void InputESEZ_Check(MessageList& list);

// The twenty fields are styled and labelled by the method in force.
void InputICALC_Mask(MaskRecord& mask, int32_t mode);
// Mode 2 reads the option rows by the method held before it, then sets the
// method, the type and the shear kind from the radios; the confined-concrete
// mode is cleared whenever the method is not the ultimate limit state.
void InputICALC_Memory(MaskRecord& mask, int32_t mode);
void InputICALC_Check(MessageList& list);

void InputXYRIF_Mask(MaskRecord& mask, int32_t mode);
void InputXYRIF_Memory(MaskRecord& mask, int32_t mode);
void InputXYRIF_Check(MessageList& list);

void InputNpDomi_Mask(MaskRecord& mask, int32_t mode);
void InputNpDomi_Memory(MaskRecord& mask, int32_t mode);
void InputNpDomi_Check(MessageList& list);

void InputNormRIF_Mask(MaskRecord& mask, int32_t mode);
void InputNormRIF_Memory(MaskRecord& mask, int32_t mode);
void InputNormRIF_Check(MessageList& list);

// The ex and ey fields open by the analysis type.
void InputEccAggVal_Mask(MaskRecord& mask, int32_t mode);
void InputEccAggVal_Memory(MaskRecord& mask, int32_t mode);
// Only while the additional eccentricity is on.
void InputEccAggVal_Check(MessageList& list);

// 10241 or 10242, kept in the page word; any other id is fatal "InputOPZ_Mask".
void InputOPZ_Mask(MaskRecord& mask, int32_t maskId);
void InputOPZ_Memory(MaskRecord& mask, int32_t mode);

}  // namespace ek
