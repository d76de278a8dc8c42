// The material pages of the materials wizard: one form per material kind,
// in two variants by the calculation method. Under MTA (method 2) a page edits
// the allowable-stress block and keeps E and the homogenisation coefficient m
// tied through the wizard's reference modulus; under SLU (every other method)
// it edits the ultimate-limit-state block, the stress-strain law of its
// family, and may fill the block from a strength class or from the typed
// strength ("AUTO SET DATI").
//
//   structural steel   MatAcc   page 10031
//   concrete           MatCls   pages 10032, 10033, 10037 (confined core)
//   bar steel          MatArm   pages 10034, 10035
//   prestressing steel MatCav   page 10036
#pragma once

#include <cstdint>

#include "commands/mask_record.h"

namespace ek {

// Builders: a non-zero page id clears the record and describes that page; 0
// describes again the page the record holds, keeping its rows block.
void MatAcc_Mask(MaskRecord& mask, int32_t pageId);
void MatCls_Mask(MaskRecord& mask, int32_t pageId);
void MatArm_Mask(MaskRecord& mask, int32_t pageId);
void MatCav_Mask(MaskRecord& mask, int32_t pageId);

// Transfers between the page's row and the working material record: mode 1
// record to row, mode 2 row to record (with the automatic values, the class
// list and the homogenisation). They never touch the packets. A row of
// another size is fatal with the routine's name.
void MatAcc_Memory(MaskRecord& mask, int32_t mode);
void MatCls_Memory(MaskRecord& mask, int32_t mode);
void MatArm_Memory(MaskRecord& mask, int32_t mode);
void MatCav_Memory(MaskRecord& mask, int32_t mode);

// The live rebuild of a material page (10031-10037) after an accepted edit of
// a field: transfer mode 2 with EditedField set, builder, transfer mode 1;
// 2 when the record changed (the form redraws its layout), else 0.
int32_t RebuildMaterialPage(MaskRecord& mask, int32_t row, int32_t field);

}  // namespace ek
