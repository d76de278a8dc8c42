#include "input/mask_callbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "input/mask_table.h"
#include "input/value_ranges.h"
#include "resources/string_ids.h"
#include "store/document_settings.h"
#include "store/element_record.h"
#include "store/messages.h"
#include "store/process_state.h"
#include "store/typed_values.h"
#include "store/units_core.h"

namespace ek {
namespace {

// A message list that is freed on every way out.
struct ScopedMessageList {
  ScopedMessageList() { MsgListInit(list); }
  ~ScopedMessageList() { MsgListFree(list); }
  ScopedMessageList(const ScopedMessageList&) = delete;
  ScopedMessageList& operator=(const ScopedMessageList&) = delete;
  MessageList list;
};

// The masks that close without taking or checking anything.
const MaskHandlerRow kNothingToCheck[] = {
    {kMaskDomainActionsMta, kMaskDomainActionsSlu, {}}, {kMaskLoadConditions, kMaskFirstPhase, {}},
    {kMaskEccentricityFlag, kMaskEccentricityFlag, {}}, {kMaskMaterialPriority, kMaskReferenceForce, {}},
    {kListConcreteClasses, kListSteelClasses, {}},      {kMaskDomainDisplay, kMaskBarDisplay, {}},
    {kMaskDocumentName, kMaskDocumentName, {}},         {kMaskPrintSelection, kMaskPrintSelection, {}},
};

// The value of a numeric cell; false for a text or unknown storage.
bool CellNumber(const std::byte* cell, int32_t storage, double& value) {
  switch (storage) {
    case kStorageInt1: value = ReadBytes<int8_t>(cell); return true;
    case kStorageInt2: value = ReadBytes<int16_t>(cell); return true;
    case kStorageInt4: value = ReadBytes<int32_t>(cell); return true;
    case kStorageLogical1: value = ReadBytes<uint8_t>(cell); return true;
    case kStorageLogical2: value = ReadBytes<uint16_t>(cell); return true;
    case kStorageLogical4: value = ReadBytes<int32_t>(cell); return true;
    case kStorageReal4: value = ReadBytes<float>(cell); return true;
    case kStorageReal8: value = ReadBytes<double>(cell); return true;
    default: return false;
  }
}

bool IsWhole(double v) { return std::isfinite(v) && v == std::floor(v); }

int32_t Refuse(int32_t id) {
  MsgBox(id, kBoxError);
  return 1;
}
int32_t RefuseWith(int32_t id, int32_t a) {
  MsgBoxInt(id, kBoxError, a);
  return 1;
}
int32_t RefuseWith(int32_t id, int32_t a, int32_t b) {
  const int32_t values[2] = {a, b};
  MsgBoxInts(id, kBoxError, values, 2);
  return 1;
}

// The counts of the field lists: the 4-byte integer at byte 4 of every row.
int64_t CountsOfAllRows(const MaskRecord& mask) {
  if (mask.rowSize < 8) return 0;
  const int32_t rows = std::min(mask.rowCount, MaskRowCapacity(mask));
  int64_t total = 0;
  for (int32_t r = 1; r <= rows; ++r) total += ReadBytes<int32_t>(MaskRow(mask, r) + 4);
  return total;
}

// The kind of the field list a count belongs to: the integer of the field
// before it in the row (0 when there is none).
double KindBefore(const MaskRecord& mask, int32_t row, int32_t field) {
  double kind = 0.0;
  if (field > 1) {
    const std::byte* cell = MaskCell(mask, row, field - 1);
    const int32_t storage = mask.storage[field - 2];
    if (cell == nullptr || mask.bytes[field - 2] < MaskStorageBytes(storage) || !CellNumber(cell, storage, kind)) {
      kind = 0.0;
    }
  }
  return kind;
}

int32_t CheckCount(const MaskRecord& mask, int32_t row, int32_t field, double v, int32_t negativeId,
                   int32_t totalId, int32_t limit) {
  if (!(v >= 0.0)) return Refuse(negativeId);
  const int64_t total = CountsOfAllRows(mask);
  if (total < 1 || total > limit) return RefuseWith(totalId, limit);
  if (limit == kMaxBars && KindBefore(mask, row, field) == 2.0 && std::fmod(v, 4.0) != 0.0) {
    return Refuse(kStrBarCountNotFour);
  }
  return 0;
}

// The check of the style class; 0 accepted, 1 refused (the message shown).
int32_t CheckByStyle(const MaskRecord& mask, int32_t row, int32_t field, const std::byte* cell) {
  const int32_t style = mask.styles[field - 1];
  const int32_t storage = mask.storage[field - 1];
  if (style == kStylePlain || (style >= kStyleEveryKeystroke && style <= 599)) return 0;
  double v = 0.0;
  if (style >= kStyleNonZero && style <= kStyleNegative) {
    // The sign classes look at 4-byte integers and 8-byte reals only.
    if (storage != kStorageInt4 && storage != kStorageReal8) return 0;
    CellNumber(cell, storage, v);
    switch (style) {
      case kStyleNonZero: return v != 0.0 ? 0 : Refuse(kStrNotZero);
      case kStyleNonNegative: return v >= 0.0 ? 0 : Refuse(kStrNotNegative);
      case kStylePositive: return v > 0.0 ? 0 : Refuse(kStrPositive);
      case kStyleNonPositive: return v <= 0.0 ? 0 : Refuse(kStrNotPositive);
      default: return v < 0.0 ? 0 : Refuse(kStrNegative);
    }
  }
  const bool known = style == kStyleVertexCount || style == kStyleBarFieldType || style == kStyleBarCount ||
                     style == kStyleTendonFieldType || style == kStyleTendonCount || style == kStyleInclination;
  if (!known) return Refuse(kStrUnknownStyle);
  if (!CellNumber(cell, storage, v)) return 0;  // a text field is not a number to check
  switch (style) {
    case kStyleVertexCount:
      return IsWhole(v) && v >= 3.0 && v <= kMaxVertices ? 0 : RefuseWith(kStrWholeBetween, 3, kMaxVertices);
    case kStyleBarFieldType:
      return IsWhole(v) && v >= 1.0 && v <= 4.0 ? 0 : RefuseWith(kStrBarFieldCode, 1, 4);
    case kStyleBarCount:
      return CheckCount(mask, row, field, IsWhole(v) ? v : -1.0, kStrBarCountNegative, kStrTooManyBars, kMaxBars);
    case kStyleTendonFieldType:
      return v == 1.0 ? 0 : RefuseWith(kStrTendonFieldCode, 1, 1);
    case kStyleTendonCount:
      return CheckCount(mask, row, field, IsWhole(v) ? v : -1.0, kStrTendonCountNegative, kStrTooManyTendons,
                        kMaskMaxTendons);
    default:  // inclination of a tendon
      return std::fabs(v) <= 0.8 ? 0 : Refuse(kStrTendonTooSteep);
  }
}

// ---- the ranges of the values -------------------------------------------------------

// A field the user types into: an edit (not read-only, disabled, a box or a
// radio button).
bool IsTypedField(int32_t style) { return style >= kStylePlain && style < kStyleReadOnlyZero; }

// A bound in the field's display unit, followed by the unit's symbol.
std::u16string BoundText(double value, int32_t unitCode) {
  double factor = 1.0;
  std::string symbol, format;
  GetUnitConversion(unitCode, factor, symbol, format);
  char16_t field[20];
  Real8ToUString(factor != 0.0 ? value / factor : value, field, 20, 3, 2);
  std::u16string text(field, field + 20);
  text.erase(0, text.find_first_not_of(u' '));
  if (!symbol.empty()) {
    char16_t units[64] = {};
    const int32_t n = AnsiToUCString(symbol.data(), units, static_cast<int32_t>(std::min<size_t>(symbol.size(), 64)));
    text += u' ';
    text.append(units, units + n);
  }
  return text;
}

// Whether the cell holds a real of a typed field outside the range of its
// quantity (the cell holds the field's storage whole).
bool OutOfRange(const MaskRecord& mask, int32_t field, const std::byte* cell) {
  const int32_t style = mask.styles[field - 1];
  const int32_t storage = mask.storage[field - 1];
  if (!IsRealKind(storage) || !IsTypedField(style)) return false;
  double v = 0.0;
  CellNumber(cell, storage, v);
  // A value that is not zero keeps away from it by the least magnitude of
  // its quantity, in every field that is typed into, whatever its sign class.
  return !WithinRange(v, RangeOfUnit(mask.units[field - 1]), true);
}

// The cell's value against the range of its quantity, after its sign class
// accepted it; refused with the bounds in the user's units.
int32_t CheckRange(const MaskRecord& mask, int32_t field, const std::byte* cell) {
  if (!OutOfRange(mask, field, cell)) return 0;
  const ValueRange range = RangeOfUnit(mask.units[field - 1]);
  double low = 0.0, high = 0.0;
  BoundsOfStyle(range, mask.styles[field - 1], low, high);
  // Too near to 0: the bounds of its sign, which its sign class left it.
  double v = 0.0;
  CellNumber(cell, mask.storage[field - 1], v);
  if (std::isfinite(v) && std::fabs(v) < range.smallestPositive) {
    low = v > 0.0 ? range.smallestPositive : -range.largest;
    high = v > 0.0 ? range.largest : -range.smallestPositive;
  }
  constexpr int32_t kCapacity = 256;
  char16_t text[kCapacity];
  LoadUCString(kStrOutsideBounds, text, kCapacity);
  for (double bound : {low, high}) {
    const std::u16string b = BoundText(bound, mask.units[field - 1]);
    InsertUCStringToUCString(text, kCapacity, b.c_str(), static_cast<int32_t>(b.size()) + 1);
  }
  ScopedMessageList box;
  MsgListAddText(box.list, text, LenUCString(text, kCapacity), kSeverityError);
  MsgListShow(box.list, kCaptionDataCheck, 0);
  return 1;
}

// Every typed real of every row against the range of its quantity, whatever
// put it there (typing, a paste, a series, a refused value left in its cell);
// each value outside is an error of its line (forms) or cell (grids). The
// first such cell is the one the dialog goes back to.
void CheckRangesOfRows(MessageList& list, const MaskRecord& mask) {
  const bool grid = (mask.options & kMaskGrid) != 0;
  const int32_t rows = std::min(mask.rowCount, MaskRowCapacity(mask));
  const int32_t fields = std::clamp(mask.fieldCount, 0, kMaskSlots);
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t f = 1; f <= fields; ++f) {
      if (mask.bytes[f - 1] < MaskStorageBytes(mask.storage[f - 1])) continue;
      const std::byte* cell = MaskCell(mask, r, f);
      if (cell == nullptr || !OutOfRange(mask, f, cell)) continue;
      NoteControlFault(r, f);
      if (grid) {
        MsgListAddIdInt2(list, kStrCellOutOfRange, r, f, kSeverityError);
      } else {
        MsgListAddIdInt(list, kStrValueOutOfRange, f, kSeverityError);
      }
    }
  }
}

// Red marks a shear resistance below the design shear on the results page of
// the shear wizard (rows of reals: N, M, VEd, then the results).
bool ShearShortfall(const MaskRecord& mask, int32_t row, int32_t field) {
  auto value = [&](int32_t f, double& v) {
    const std::byte* cell = MaskCell(mask, row, f);
    if (cell == nullptr || mask.storage[f - 1] != kStorageReal8 || mask.bytes[f - 1] < 8) return false;
    v = ReadBytes<double>(cell);
    return true;
  };
  double ved = 0.0, v = 0.0;
  if (!value(3, ved) || !value(field, v)) return false;
  const double x = 0.9999 * ved;
  if (DocSettings().shearElementKind == 1) {
    if (field == 4 || field == 5) return x > v;
    return field == 6 && v < 1.0;
  }
  if (DocSettings().shearElementKind == 2 || DocSettings().shearElementKind == 3) {
    if (field == 4) return x > v;
    return field == 5 && v < 1.0;
  }
  return false;
}

}  // namespace

ControlFaultCell& ControlFault() {
  static ControlFaultCell cell = [] {
    RegisterProcessReset([] { ControlFault() = {}; });
    return ControlFaultCell{};
  }();
  return cell;
}

void NoteControlFault(int32_t row, int32_t field) {
  if (ControlFault().field == 0) ControlFault() = {row, field};
}

void InputControl(MaskRecord& mask, int32_t& keepOpen) {
  keepOpen = 0;
  ControlFault() = {};
  const MaskHandler* handler = FindMaskHandler(mask.maskId);
  if (handler == nullptr) FatalError("InputControl");
  ScopedMessageList findings;
  // Values the engine cannot integrate never reach the working data: the
  // mask's own routines run only on rows within the ranges.
  CheckRangesOfRows(findings.list, mask);
  if (findings.list.errors == 0) {
    if (handler->memory != nullptr) handler->memory(mask, 2);
    if (handler->check != nullptr) handler->check(findings.list, mask);
  }
  // An error keeps the page open, whatever the mask: nothing its check
  // refused reaches the document. Warnings alone let it close.
  keepOpen = MsgListShow(findings.list, kCaptionDataCheck, 1) != 0 ? 1 : 0;
}

void InputCellCheck(MaskRecord& mask, int32_t row, int32_t field, int32_t& code) {
  code = 0;
  if (row < 1 || row > mask.rowCount) FatalError("InputCellCheck");
  const std::byte* cell = MaskCell(mask, row, field);
  if (cell == nullptr || mask.bytes[field - 1] < MaskStorageBytes(mask.storage[field - 1])) {
    FatalError("InputCellCheck");
  }
  code = CheckByStyle(mask, row, field, cell);
  if (code == 0) code = CheckRange(mask, field, cell);
  if (code != 0) return;
  const MaskHandler* handler = FindMaskHandler(mask.maskId);
  if (handler != nullptr && handler->rebuild != nullptr) code = handler->rebuild(mask, row, field);
}

void InputSelection(MaskRecord&, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void InputCellColor(MaskRecord& mask, int32_t row, int32_t field, uint32_t& text, uint32_t& background) {
  background = kColourWhite;
  text = kColourBlack;
  if (field < 1 || field > mask.fieldCount || field > kMaskSlots) return;
  if ((mask.options & kMaskGrid) == 0) {
    const bool materialPage = mask.page >= kPageStructuralSteel && mask.page <= kPageTendons;
    if ((field == 5 || field == 6) && materialPage && DocSettings().calcMethod == kMethodMta) {
      text = kColourOrange;
    }
    return;
  }
  const int32_t style = mask.styles[field - 1];
  if (style >= 200 && style <= 299) text = kColourBlue;
  if (mask.page == kShearPageActions && ShearShortfall(mask, row, field)) text = kColourRed;
}

void InputInitialize(MaskRecord& mask, int32_t row, int32_t mode) {
  std::byte* start = MaskRow(mask, row);
  if (start == nullptr) FatalError("InputInitialize");
  if (mode == 2) std::memset(start, 0, static_cast<size_t>(mask.rowSize));
  for (int32_t f = 1; f <= mask.fieldCount && f <= kMaskSlots; ++f) {
    const int32_t style = mask.styles[f - 1];
    if (style < kStyleReadOnlyZero || style > kStyleReadOnlyTwo) continue;
    const int32_t value = style - kStyleReadOnlyZero;
    std::byte* cell = MaskCell(mask, row, f);
    const int32_t size = mask.bytes[f - 1];
    if (cell == nullptr || size < MaskStorageBytes(mask.storage[f - 1])) FatalError("InputInitialize");
    switch (mask.storage[f - 1]) {
      case kStorageInt1:
      case kStorageLogical1: WriteBytes(cell, static_cast<int8_t>(value)); break;
      case kStorageInt2:
      case kStorageLogical2: WriteBytes(cell, static_cast<int16_t>(value)); break;
      case kStorageInt4:
      case kStorageLogical4: WriteBytes(cell, value); break;
      case kStorageReal8: WriteBytes(cell, static_cast<double>(value)); break;
      case kStorageAnsi:
      case kStorageUtf16: std::memset(cell, 0, static_cast<size_t>(size)); break;
      default: FatalError("InputInitialize");
    }
  }
}

void MirrorMaskRows(MaskRecord& mask, int32_t mode) {
  const MaskHandler* handler = FindMaskHandler(mask.maskId);
  if (handler == nullptr || handler->mirror == nullptr) {
    MsgBox(kStrNoSymmetry, kBoxError);
    return;
  }
  handler->mirror(mask, mode);
}

}  // namespace ek
