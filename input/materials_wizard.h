// The materials wizard: one page per material of the section, in a fixed
// order (the concrete section before the structural steel, so that the first
// page holds the reference material of the homogenisation), and with confined
// concrete the confined quantities and the core's concrete. Every page is
// stored into its packet when it is left; Cancel puts back the packets as
// they were when the wizard started (a packet the wizard created stays as a
// zero record of its size).
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "store/action_records.h"
#include "store/material_record.h"

namespace ek {

enum : int32_t {
  kPacketConfined = 2011,
  kWizardMaxPages = 8,
};

// finished 1 after Finish (the materials are then confirmed); 0 after Cancel,
// when no page applies, or when the confined-concrete preconditions fail. A
// dialog result other than Cancel, Back, Next and Finish is fatal "InputMAT",
// a page position beyond the list fatal "*".
void InputMAT(int32_t& finished);

// Builds the page of the id (10031-10037, 10095); another id is fatal
// "InputMAT_Mask".
void InputMAT_Mask(MaskRecord& mask, int32_t pageId);

// Mode 1: the page's packet into the working record (zero-filled first), then
// the page's transfer to the row. Mode 2: the transfer to the record, then the
// record stored as the packet (532 bytes, or 96 for 2011; one item, state 0).
// A mask id without a packet is fatal "InputMAT_Mem1", one without a
// transfer "InputMAT_Mem2".
void InputMAT_Memory(MaskRecord& mask, int32_t mode);

// The save area of the wizard: one record per packet of the list.
struct WizardSave {
  MaterialRecord materials[kWizardMaxPages];
  ConfinedConcreteData confined;
};

// packets: the wizard's packets, 0-terminated, at most 8. Mode 1 saves each
// packet (zeros when absent) into its slot; mode 2 puts each slot back as its
// packet when the packet exists with one item. A code other than 5201-5207
// and 2011 is fatal "InputMAT_DataSR".
void InputMAT_DataSR(const int32_t* packets, WizardSave& save, int32_t mode);

}  // namespace ek
