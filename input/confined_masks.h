// The confined core of a rectangular or circular concrete section (packet
// 2011): mask 10094, the command that edits the core's geometry and stirrups,
// and page 10095 of the materials wizard, which adds the stirrup strength and
// the confinement coefficients an, as and the effective confining pressure S2,
// and can compute them (NTC 2018 § 4.1.2.1.2.1).
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "store/action_records.h"
#include "store/messages.h"

namespace ek {

// Mask 10094 shown as a single dialog: result 1 after OK (the materials must
// then be confirmed again), 0 after Cancel (packet 2011 as it was). A result
// other than OK and Cancel is fatal "InputGraSCC".
void InputGraSCC(int32_t& result);
// Mask 10094 for the shape of the concrete section (no fields for a shape
// other than the rectangle 1003 and the circle 1009).
void InputGraSCC_Mask(MaskRecord& mask);
// Mode 1 packet 2011 to the row, mode 2 the row into packet 2011.
void InputGraSCC_Memory(MaskRecord& mask, int32_t mode);
// The core of packet 2011 against the concrete section (errors).
void InputGraSCC_Check(MessageList& list);

// Page 10095 on the wizard's working confined record: mode 1 clears the
// record first, any other mode describes it again keeping its rows block.
void InputSCC_Mask(MaskRecord& mask, int32_t mode);
// Mode 1 working record to row; mode 2 row to working record, with the
// automatic values while "AUTO SET DATI" is ticked and the one-shot
// recomputation of S2 of "RICALCOLA S2".
void InputSCC_Memory(MaskRecord& mask, int32_t mode);
// The errors of a confined-concrete record: shape, bars, fyk,st, the core
// and the coefficients, in that order.
void InputSCC_Check(MessageList& list, const ConfinedConcreteData& data);

// The confinement coefficient an of a rectangular core bx x by with the bars
// (x, y) of the concrete section on its perimeter: 1 - Σ b_i² / (6 bx by),
// b_i the distances between bars next to each other around the centroid of
// the bars; 0 with fewer than two bars.
double ConfinementAlphaN(const double* barRows, int32_t barCount, double bx, double by);

}  // namespace ek
