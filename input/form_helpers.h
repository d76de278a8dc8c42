// Small pieces the builders and drivers of the settings, action and shear
// masks share: starting a record (cleared, or rebuilt in place keeping its
// rows), the fields that recur (text lines, check boxes, radios, reals), the
// 32-bit words of a form row, and the driver that shows one copy of a form
// while another keeps the values at opening.
#pragma once

#include <cstdint>
#include <cstring>

#include "commands/mask_record.h"
#include "resources/string_ids.h"

namespace ek {

// Unit codes of the fields: unit groups, and composite codes (negative) of a
// fixed or exponential format.
inline constexpr int32_t kUnitAngle = 1001;
inline constexpr int32_t kUnitLength = 1101;
inline constexpr int32_t kUnitArea = 1102;
inline constexpr int32_t kUnitForce = 1401;
inline constexpr int32_t kUnitMoment = 1403;
inline constexpr int32_t kUnitStress = 1410;
inline constexpr int32_t kUnitRatio2 = -1200;     // dimensionless, fixed, two decimals
inline constexpr int32_t kUnitRatio3 = -1300;     // dimensionless, fixed, three decimals
inline constexpr int32_t kUnitStrain = -2420;     // pure number, exponential, four decimals
inline constexpr int32_t kUnitCurvature = -2451;  // angle per length, exponential, four decimals

// kMaskRebuild rebuilds the record in place: the rows block and the row count
// stay. Any other mode clears the whole record. Either way the fields are
// added anew.
inline void StartMask(MaskRecord& mask, int32_t maskId, int32_t mode) {
  const MemBlock rows = mode == kMaskRebuild ? mask.rows : 0;
  const int32_t rowCount = mode == kMaskRebuild ? mask.rowCount : 1;
  mask = MaskRecord{};
  mask.maskId = maskId;
  mask.rows = rows;
  mask.rowCount = rowCount;
}

// A line of text among the fields; it takes no room in the row.
inline void AddTextField(MaskRecord& mask, int32_t label) {
  AddMaskField(mask, {label, kBlankLine, 0, kStorageUtf16, 0, 0, kStylePlain});
}
// A check box, radio or three-state box on a 4-byte logical.
inline void AddChoiceField(MaskRecord& mask, int32_t label, int32_t help, int32_t style) {
  AddMaskField(mask, {label, help, 0, kStorageLogical4, 4, 0, style});
}
inline void AddRealField(MaskRecord& mask, int32_t label, int32_t help, int32_t width, int32_t unit,
                         int32_t style) {
  AddMaskField(mask, {label, help, width, kStorageReal8, 8, unit, style});
}

// The row of a one-row form of the size the routine expects; any other is
// fatal with the routine's name.
inline std::byte* FormRow(const MaskRecord& mask, int32_t rowBytes, const char* routine) {
  std::byte* row = MaskRow(mask, 1);
  if (row == nullptr || mask.rowSize != rowBytes) FatalError(routine);
  return row;
}

// The show flags of page index (0-based) of a wizard of count pages: Next on
// the first, Back and Next in between, Back and Finish on the last, Finish
// alone on a single page.
inline int32_t WizardPageFlags(int32_t index, int32_t count) {
  constexpr int32_t kMiddlePage = 14, kSinglePage = 18;
  if (count == 1) return kSinglePage;
  if (index == 0) return kShowFirstPage;
  return index == count - 1 ? kShowLastPage : kMiddlePage;
}

// The 1-based 32-bit word of a row.
inline int32_t RowWord(const std::byte* row, int32_t word) { return ReadBytes<int32_t>(row + 4 * (word - 1)); }
inline void SetRowWord(std::byte* row, int32_t word, int32_t value) { WriteBytes(row + 4 * (word - 1), value); }
inline bool RowWordSet(const std::byte* row, int32_t word) { return RowWord(row, word) != 0; }

// The first of the words first..last that is set, counted from 1; 0 when none.
inline int32_t FirstSetWord(const std::byte* row, int32_t first, int32_t last) {
  for (int32_t w = first; w <= last; ++w) {
    if (RowWordSet(row, w)) return w - first + 1;
  }
  return 0;
}

// The driver of a one-row form: one copy keeps the row at opening, the other
// is shown. OK (out 1) takes the shown row back; Cancel (out 0) hands the kept
// copy to `cancel`; any other result is fatal with the driver's name. The
// builder must leave the rows block empty: each copy gets its own.
template <typename Build, typename Memory, typename Cancel>
void ShowFormKeepingCopy(int32_t& out, const char* driver, int32_t flags, Build&& build, Memory&& memory,
                         Cancel&& cancel) {
  MaskRecord kept{};
  build(kept);
  MaskRowsGuard keptRows(kept);
  memory(kept, 1);
  MaskRecord shown{};
  build(shown);
  MaskRowsGuard shownRows(shown);
  memory(shown, 1);
  switch (ShowMask(shown, flags)) {
    case kDlgOk:
      out = 1;
      memory(shown, 2);
      break;
    case kDlgCancel:
      out = 0;
      cancel(kept);
      break;
    default:
      FatalError(driver);
  }
}

// The same where Cancel writes the kept row back with the memory routine.
template <typename Build, typename Memory>
void ShowFormKeepingCopy(int32_t& out, const char* driver, int32_t flags, Build&& build, Memory&& memory) {
  ShowFormKeepingCopy(out, driver, flags, build, memory, [&](MaskRecord& kept) { memory(kept, 2); });
}

}  // namespace ek
