// The masks of what loads the section: the imposed elastic strains of the
// element groups (command 10012, packets 4101-4105), the verification actions
// of the domains (commands 10014, 10015; packets 4013, 4014), and the masks
// the bending calculation shows before it runs: the load conditions of the
// allowable-stress check (10045, packet 4002), the first-phase actions
// (10048, packet 4001) and the axial forces of the N-Mx-My domains (10046,
// 10047; packets 4003, 4004). The rows are taken as typed.
//
// Every mask closes its packet: OK stores the rows shown, Cancel the rows the
// packet had before it opened, so that afterwards the packet is present
// either way (with no rows when it was absent).
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "store/messages.h"

namespace ek {

// The action masks the method and the analysis type need before a bending
// calculation; out is left as it is when none is shown, else the result of
// the last mask that decides (1 confirmed, 0 cancelled): a cancelled
// first-phase form or axial-force grid stops there. Under the ultimate limit
// state the allowable-stress types 1-3 show nothing: the data check refuses
// them. Any other type under method 2 or 3 is fatal "InputAZIONI".
void InputAZIONI(int32_t& out);

// The load conditions; the phase II columns are shown only when the section
// needs first-phase actions, and kept in the rows when they are not shown.
void InputSVFMTA(int32_t& out);
void InputSIDMTA(int32_t& out);
// mask id 10046 or 10047; any other is fatal "InputNZDOMI".
void InputNZDOMI(int32_t maskId, int32_t& out);
// command 10014 or 10015; any other is fatal "InputSVDOMI".
void InputSVDOMI(int32_t command, int32_t& out);

// The imposed strains: one wizard page per present group 1-5, the concrete
// page before the steel page; Cancel puts back the strains of every page.
// With no group present, out is unchanged.
void InputCOAZ(int32_t& out);
// The page of mask id 10039-10041, 10043 or 10044 (any other is fatal "*");
// a curvature the analysis type does not use is disabled.
void InputCOAZ_Mask(MaskRecord& mask, int32_t maskId);
// Mode 1 fills the row from the group's strain plane (zeros when absent),
// mode 2 stores it as the packet.
void InputCOAZ_Memory(MaskRecord& mask, int32_t mode);
// No message; an unknown mask id is fatal "*".
void InputCOAZ_Check(MessageList& list, int32_t maskId);

}  // namespace ek
