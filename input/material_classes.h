// The strength classes of the materials and their standard values, the
// confined-concrete strength, the class lists (10231-10234), the page of the
// homogenisation coefficients of the static-properties method (10026) and
// the check of the stress-strain law words.
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "store/material_record.h"
#include "store/messages.h"

namespace ek {

// List pages and their class counts, by material kind.
enum : int32_t {
  kConcreteClassCount = 17,
  kBarClassCount = 2,
  kTendonClassCount = 4,
  kSteelClassCount = 4,
};

// value = nint(value * 10^decimals) / 10^decimals, halves away from zero.
void RoundToDecimals(double& value, int32_t decimals);

// Fill the ultimate-limit-state block with the values of a class; class 0
// keeps the strength already in the block and derives the others from it.
// Concrete 0-17 (else fatal "InitMatCls"): Rck, fck = factor x Rck (settings
// offset 344), Ecm, safety coefficient 1.5 and the four strains (negative,
// 5 decimals; the formulas of the high classes only above fck 50 N/mm²).
void InitMatCls(SluMaterialBlock& block, int32_t cls);
// Bar steel 0-2, else fatal "InitMatArm".
void InitMatArm(SluMaterialBlock& block, int32_t cls);
// Structural steel 0-4, else fatal "InitMatAcc".
void InitMatAcc(SluMaterialBlock& block, int32_t cls);
// Prestressing steel 0-4, else fatal "InitMatCav".
void InitMatCav(SluMaterialBlock& block, int32_t cls);

// The confined values of the core's concrete block under the effective
// confining pressure of packet 2011: fck, Rck and the four strains; nothing
// changes when that pressure is not above zero.
void ConfinedConcreteProps(SluMaterialBlock& block);

// The class list of a material kind (200201-200204) shown on the kind's class
// index (the open page's concrete or bar class word, the settings indices of
// the tendons and the structural steel), which keeps the index chosen: OK the
// radio set (0 none), Cancel the index it had when valid, else 0. A result
// other than OK and Cancel is fatal "InputClassRes".
void InputClassRes(int32_t kind);
// The list page of a kind: one radio per class; another kind is fatal
// "InputClassRes_Mask".
void InputClassRes_Mask(MaskRecord& mask, int32_t kind);

// Page 10026: the six homogenisation coefficients of packet 5200; the field of
// the reference group (2, else 1) read-only, those of absent groups disabled.
// changed 1 after OK, 0 after Cancel (the coefficients from before). The
// reference group's m is 1 in the packet after every store. A result other
// than OK and Cancel is fatal "InputMatCOM".
void InputMatCOM(int32_t& changed);
void InputMatCOM_Mask(MaskRecord& mask);
// Mode 1 packet 5200 to the row (zeros when absent), mode 2 the row to the
// packet with the reference group's m set to 1.
void InputMatCOM_Memory(MaskRecord& mask, int32_t mode);
// The coefficients of packet 5200 (errors).
void InputMatCOM_Check(MessageList& list);

// The four law words (errors), whatever groups are present.
void InputCurMat_Check(MessageList& list);
// Page 10028: ten radios (steel 201, 202; concrete 101-103; bars 401, 402;
// tendons 501-503); mode 1 ticks the radio of each law word, mode 2 sets each
// word to its ticked radio (the last one wins; none ticked keeps the word).
void InputCurMat_Memory(MaskRecord& mask, int32_t mode);

}  // namespace ek
