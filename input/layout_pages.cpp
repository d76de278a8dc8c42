/*
 * Builds, fills and checks the pages on which bars and tendons are listed singly or generated from
 * fields. The layout word in the element head picks the page. The Mask routines write that page
 * into the mask record, and the Memory routines branch on it, so a mask has to be built before
 * rows are moved. On leaving a fields page, Memory stores the rows, generates the single items
 * from them and sets the item count. The Check routines then read the element and add messages
 * without changing it.
 */
#include "input/layout_pages.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "engine/shapes.h"
#include "input/value_ranges.h"
#include "input/working_elements.h"
#include "resources/string_ids.h"
#include "store/element_record.h"

namespace ek {
namespace {

// Each code serves twice: as the unit of a column and as the key to RangeOfUnit in the checks.
// Giving a column another code without changing its check would show one quantity and test
// another.
enum : int32_t {
  kUnitLength = 1101,
  kUnitArea = 1102,
  kUnitStress = 1410,
  kUnitAngle = -1450,  // an angle shown fixed with 4 decimals
  kBarFieldTypes = 4,
};

constexpr int32_t kBarFieldBytes = static_cast<int32_t>(sizeof(BarFieldRow));
constexpr int32_t kTendonFieldBytes = static_cast<int32_t>(sizeof(TendonFieldRow));

// The diameter slot of a bar field: metres as an f64 in the element, whole
// millimetres as an i32 in its first 4 bytes while the fields page is open.
constexpr size_t kDiameterOffset = offsetof(BarFieldRow, diameter);

// Expects metres in every slot. A slot already converted would be read as a tiny double and become
// 0, so each call is paired with DiametersToMetres before the next. 0.016 becomes the integer 16.
void DiametersToMillimetres(BarElement& e, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    unsigned char* slot = e.fields[i].bytes + kDiameterOffset;
    double metres;
    std::memcpy(&metres, slot, sizeof metres);
    const int32_t mm = DiameterMillimetres(metres);
    // The integer fills only half of the slot; clearing all eight bytes first leaves no remains of
    // the double behind it.
    std::memset(slot, 0, sizeof metres);
    std::memcpy(slot, &mm, sizeof mm);
  }
}

// Whole millimetres are all that comes back: 0.0124 m is shown as 12 and returns as 0.012 m.
void DiametersToMetres(BarElement& e, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    unsigned char* slot = e.fields[i].bytes + kDiameterOffset;
    int32_t mm;
    std::memcpy(&mm, slot, sizeof mm);
    const double metres = mm / 1000.0;
    std::memcpy(slot, &metres, sizeof metres);
  }
}

// Field rows are copied as whole structures, so a mask whose columns do not add up to the
// structure's size stops here before any bytes move.
void RequireRowSize(const MaskRecord& mask, int32_t bytes, const char* routine) {
  if (mask.rowSize != bytes) FatalError(routine);
}

MaskField Coordinate(int32_t label, int32_t help) { return {label, help, 12, kStorageReal8, 8, kUnitLength, 0}; }
MaskField FieldColumn(int32_t label, int32_t help, int32_t width, int32_t storage, int32_t bytes, int32_t unit,
                      int32_t style) {
  return {label, help, width, storage, bytes, unit, style};
}

// The last columns of both field lists: Xo, Yo, dX, dY.
void AddFieldPlacement(MaskRecord& mask) {
  // Relies on the four heading ids being consecutive, in the order of the placement members, and
  // on each help id lying 100 above its heading.
  for (int32_t label = kStrHeadXo; label <= kStrHeadDy; ++label) {
    AddMaskField(mask, FieldColumn(label, label + 100, 10, kStorageReal8, 8, kUnitLength, 0));
  }
}

// Clears the whole record first, so it has to precede SetMaskHeader and AddMaskField, whose
// entries it would otherwise wipe out.
void StartListPage(MaskRecord& mask, int32_t maskId, int32_t page, int32_t options, int32_t maxRows,
                   int32_t rowCount) {
  mask = MaskRecord{};
  mask.maskId = maskId;
  mask.page = page;
  mask.options = options;
  mask.maxRows = maxRows;
  mask.rowCount = rowCount;
}

void AddError(MessageList& list, int32_t id, int32_t row) { MsgListAddIdInt(list, id, row, kSeverityError); }

// Written so that a value that is not a number fails.
bool Negative(double v) { return !(v >= 0.0); }
// The limit holds for both directions: -0.8 passes, -0.81 does not. The cell check of the
// inclination style uses the same 0.8.
bool TooSteep(double alfa) { return !(std::fabs(alfa) <= 0.8); }

// Whether every value is within the range of the unit's quantity.
bool InRangeOf(int32_t unit, std::initializer_list<double> values) {
  const ValueRange range = RangeOfUnit(unit);
  for (double v : values) {
    // Stops at the first value outside, so the callers report a row once however many of its
    // values are out of range.
    if (!WithinRange(v, range, false)) return false;
  }
  return true;
}

// A row holding a value the engine cannot integrate.
void CheckRowInRange(MessageList& list, bool inRange, int32_t row) {
  if (!inRange) AddError(list, kStrValueOutOfRange, row);
}

// Shared by the list and the fields. The tests are independent, so one row can give three messages
// here besides its range message.
void CheckTendonValues(MessageList& list, double area, double alfa, double sigma, int32_t row) {
  if (Negative(area)) AddError(list, kStrTendonAreaNegative, row);
  if (TooSteep(alfa)) AddError(list, kStrRowTendonTooSteep, row);
  if (Negative(sigma)) AddError(list, kStrTendonStressNegative, row);
}

}  // namespace

int32_t DiameterMillimetres(double metres) {
  const double mm = metres * 1000.0;
  // NaN has to be caught first: it fails both limit tests below and would reach the integer cast,
  // which is undefined for it.
  if (std::isnan(mm)) return 0;
  // The cast drops the fraction, so half a unit is added away from zero beforehand: 12.4 gives
  // 12.9 and then 12, -0.6 gives -1.1 and then -1.
  const double rounded = mm >= 0.0 ? mm + 0.5 : mm - 0.5;
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

// Places the bars by type, then gives all of them one area. The caller provides room for count
// rows; no limit is tested here.
void GenerateBarField(const BarFieldRow& field, BarRow* rows) {
  const int32_t n = field.count;
  if (n < 1) return;
  const double xo = field.xo, yo = field.yo, dx = field.dx, dy = field.dy;
  switch (field.type) {
    case 1: {
      // Five bars have four gaps, hence n - 1. The minimum of 1 avoids dividing by zero for a
      // single bar, which lands on (Xo, Yo).
      const int32_t m = n - 1 > 1 ? n - 1 : 1;
      for (int32_t k = 0; k < n; ++k) {
        rows[k].x = xo + k * dx / m;
        rows[k].y = yo + k * dy / m;
      }
      break;
    }
    case 2: {
      // Each side owns its starting corner and stops one step before the next, so no corner is
      // doubled. Eight bars on a 0.4 x 0.4 square at the origin give f = 2 and steps of 0.2: the
      // top gets (0.2, 0.2) and (0, 0.2), the left side starts at (-0.2, 0.2). Below four bars f
      // is 0 and no coordinates are written.
      const int32_t f = n / 4;
      const double sx = dx / (f > 1 ? f : 1), sy = dy / (f > 1 ? f : 1);
      const double right = xo + dx / 2, left = xo - dx / 2, top = yo + dy / 2, bottom = yo - dy / 2;
      for (int32_t j = 0; j < f; ++j) {
        rows[j] = {right - j * sx, top, 0.0};
        rows[f + j] = {left, top - j * sy, 0.0};
        rows[2 * f + j] = {left + j * sx, bottom, 0.0};
        rows[3 * f + j] = {right, bottom + j * sy, 0.0};
      }
      break;
    }
    case 3:
    case 4: {
      // Half axes. A circle takes both from dX and ignores dY.
      const double a = dx / 2, b = field.type == 3 ? dx / 2 : dy / 2;
      // A bar a whole number of quarter turns round lies on an axis exactly:
      // the cosine and sine of the double nearest to pi/2 or pi are not 0
      // but 6e-17 and 1e-16, a coordinate no one can type or see.
      constexpr double kQuarterCos[] = {1.0, 0.0, -1.0, 0.0};
      constexpr double kQuarterSin[] = {0.0, 1.0, 0.0, -1.0};
      for (int32_t k = 0; k < n; ++k) {
        // Bar k stands 4k/n quarter turns round. With n = 8, k = 2 gives 8 % 8 = 0 and quarter 1,
        // exactly the top; k = 1 leaves a remainder and goes through cosine and sine. The 64-bit
        // product cannot overflow for any count.
        const int64_t quarters = 4 * static_cast<int64_t>(k);
        double c = 0.0, sn = 0.0;
        if (quarters % n == 0) {
          c = kQuarterCos[(quarters / n) % 4];
          sn = kQuarterSin[(quarters / n) % 4];
        } else {
          const double t = k * 2.0 * std::numbers::pi / n;
          c = std::cos(t);
          sn = std::sin(t);
        }
        rows[k].x = xo + a * c;
        rows[k].y = yo + b * sn;
      }
      break;
    }
    default:
      break;
  }
  // Needs the diameter in metres: 0.016 gives about 0.000201 square metres. It overwrites the zero
  // areas set by the rectangle case.
  const double area = std::numbers::pi / 4.0 * field.diameter * field.diameter;
  for (int32_t k = 0; k < n; ++k) rows[k].area = area;
}

// The leading rows are the source and the trailing ones are overwritten in reverse order, so an
// outline continues from the mirror axis: with 4 rows, 0 goes to 3 and 1 to 2. With an odd count
// the middle row stays as it is.
void TransformBarRows(BarRow* rows, int32_t count, int32_t mode) {
  const int32_t h = count / 2, q = count / 4;
  auto mirror = [&](int32_t from, int32_t to, double sx, double sy) {
    rows[to] = {sx * rows[from].x, sy * rows[from].y, rows[from].area};
  };
  switch (mode) {
    case 1:
      for (int32_t k = 0; k < h; ++k) mirror(k, count - 1 - k, 1.0, -1.0);
      break;
    case 2:
      for (int32_t k = 0; k < h; ++k) mirror(k, count - 1 - k, -1.0, 1.0);
      break;
    case 3:
      // The first pass must complete the first half before the second copies it. With 8 rows, 0
      // and 1 go to 3 and 2, then 0 to 3 go to 7 to 4.
      for (int32_t k = 0; k < q; ++k) mirror(k, h - 1 - k, -1.0, 1.0);
      for (int32_t k = 0; k < h; ++k) mirror(k, count - 1 - k, 1.0, -1.0);
      break;
    default:
      break;
  }
}

// ---- bars ----------------------------------------------------------------------

void BarLayoutPage_Mask(MaskRecord& mask, int32_t command) {
  const BarElement& e = WorkingBars();
  switch (e.head.type) {
    case kBarLayoutList:
      StartListPage(mask, kMaskBars, kBarLayoutList, kMaskGridAll, kMaxBars, ClampCount(e.head.items, kMaxBars));
      SetMaskHeader(mask, {command, kStrSingleBars});
      // The columns follow the members of BarRow: x, y, area.
      AddMaskField(mask, Coordinate(18251, 18351));
      AddMaskField(mask, Coordinate(18252, 18352));
      AddMaskField(mask, {18236, 18336, 12, kStorageReal8, 8, kUnitArea, kStyleNonNegative});
      break;
    case kBarLayoutFields:
      StartListPage(mask, kMaskBars, kBarLayoutFields, kMaskGridNoSymmetry, kMaxBarFields,
                    ClampCount(e.head.rows, kMaxBarFields));
      SetMaskHeader(mask, {command, kStrBarFields, kStrBarFieldTypes});
      AddMaskField(mask, FieldColumn(18237, 18337, 6, kStorageInt4, 4, 0, kStyleBarFieldType));
      // The count must stay the second column, after a 4-byte type: the cell check sums the counts
      // from byte 4 of every row and reads the type from the column before.
      AddMaskField(mask, FieldColumn(18238, 18338, 8, kStorageInt4, 4, 0, kStyleBarCount));
      // A 4-byte integer in an 8-byte column, matching the slot DiametersToMillimetres prepares.
      // Unit 0 because the number is already in millimetres.
      AddMaskField(mask, FieldColumn(18239, 18339, 10, kStorageInt4, 8, 0, kStyleNonNegative));
      AddFieldPlacement(mask);
      break;
    default:
      FatalError("InputSezArm_Mask");
  }
}

void BarLayoutPage_Memory(MaskRecord& mask, int32_t mode) {
  BarElement& e = WorkingBars();
  // The page recorded in the mask decides here, not the layout word of the element.
  if (mask.page == kBarLayoutList) {
    ListPageMemory(mask, e.bars, static_cast<int32_t>(sizeof(BarRow)), e.head.items, kMaxBars, "InputSezArm_Memory",
                   mode);
    return;
  }
  if (mask.page != kBarLayoutFields) FatalError("InputSezArm_Memory");
  RequireRowSize(mask, kBarFieldBytes, "InputSezArm_Memory");
  if (mode == 1) {
    const int32_t fields = ClampCount(e.head.rows, kMaxBarFields);
    // Converts the working element itself, not a copy, so its fields hold millimetres until mode 2
    // turns them back.
    DiametersToMillimetres(e, fields);
    CopyRowsToMask(mask, e.fields, fields);
  } else if (mode == 2) {
    const int32_t fields = CopyRowsFromMask(mask, e.fields, kMaxBarFields);
    e.head.rows = fields;
    // Must precede the generation, which computes areas from metres.
    DiametersToMetres(e, fields);
    // Each field that keeps the total within the limit writes its bars after
    // those of the fields before it; a field of no bars, or one that would
    // pass the limit, writes nothing.
    std::vector<BarRow> bars(static_cast<size_t>(kMaxBars));
    // Starting from the present bars keeps the rows past the new total unchanged when the whole
    // array is written back.
    for (int32_t i = 0; i < kMaxBars; ++i) bars[static_cast<size_t>(i)] = e.bars[i];
    int32_t total = 0;
    for (int32_t i = 0; i < fields; ++i) {
      const BarFieldRow field = e.fields[i];
      // Comparing with the room left avoids overflow in the sum. A skipped field does not end the
      // loop, so a smaller one after it may still fit.
      if (field.count < 1 || field.count > kMaxBars - total) continue;
      GenerateBarField(field, bars.data() + total);
      total += field.count;
    }
    for (int32_t i = 0; i < kMaxBars; ++i) e.bars[i] = bars[static_cast<size_t>(i)];
    // Counts only the bars written. Skipped fields stay in the element, and the check, which adds
    // up all field counts, reports the excess.
    e.head.items = total;
  }
}

void BarLayoutPage_Check(MessageList& list, const BarElement& e) {
  if (e.head.type == kBarLayoutList) {
    // The clamp bounds the loop only; the count as stored is compared with the limit after it.
    const int32_t bars = ClampCount(e.head.items, kMaxBars);
    for (int32_t i = 0; i < bars; ++i) {
      const BarRow b = e.bars[i];
      if (Negative(b.area)) AddError(list, kStrBarAreaNegative, i + 1);
      CheckRowInRange(list, InRangeOf(kUnitLength, {b.x, b.y}) && InRangeOf(kUnitArea, {b.area}), i + 1);
    }
    if (e.head.items > kMaxBars) MsgListAddIdInt(list, kStrTooManyBars, kMaxBars, kSeverityError);
    return;
  }
  if (e.head.type != kBarLayoutFields) {
    MsgListAddId(list, kStrUnknownBarLayout, kSeverityError);
    return;
  }
  const int32_t fields = ClampCount(e.head.rows, kMaxBarFields);
  // 64 bits, so that large counts add up without wrapping before the limit is tested.
  int64_t total = 0;
  for (int32_t i = 0; i < fields; ++i) {
    const BarFieldRow f = e.fields[i];
    if (f.type < 1 || f.type > kBarFieldTypes) AddError(list, kStrFieldTypeRefused, i + 1);
    if (f.type == 2 && f.count % 4 != 0) AddError(list, kStrFieldCountNotFour, i + 1);
    if (f.count < 0) AddError(list, kStrRowBarCountNegative, i + 1);
    // Tested after rounding, as the user sees it: -0.0004 m rounds to 0 and passes, -0.0006 m
    // rounds to -1 and is reported.
    if (DiameterMillimetres(f.diameter) < 0) AddError(list, kStrBarDiameterNegative, i + 1);
    CheckRowInRange(list, InRangeOf(kUnitLength, {f.diameter, f.xo, f.yo, f.dx, f.dy}), i + 1);
    total += f.count;
  }
  // A total of 0 is accepted here, whereas the check of a typed count cell refuses it.
  if (total < 0 || total > kMaxBars) MsgListAddIdInt(list, kStrTooManyBars, kMaxBars, kSeverityError);
}

// ---- tendons -------------------------------------------------------------------

void TendonLayoutPage_Mask(MaskRecord& mask, int32_t command) {
  const TendonElement& e = WorkingTendons();
  switch (e.head.type) {
    case kTendonLayoutList:
      // The rows of an element that holds more tendons than the mask admits
      // are all shown, so that the check can report them.
      StartListPage(mask, kMaskTendons, kTendonLayoutList, kMaskGridAll, kMaskMaxTendons,
                    ClampCount(e.head.items, kMaxTendons));
      SetMaskHeader(mask, {command, kStrSingleTendons});
      AddMaskField(mask, Coordinate(18251, 18351));
      AddMaskField(mask, Coordinate(18252, 18352));
      AddMaskField(mask, {18244, 18344, 12, kStorageReal8, 8, kUnitArea, kStyleNonNegative});
      AddMaskField(mask, {18245, 18345, 12, kStorageReal8, 8, kUnitAngle, kStyleInclination});
      AddMaskField(mask, {18246, 18346, 12, kStorageReal8, 8, kUnitStress, kStyleNonNegative});
      break;
    case kTendonLayoutFields:
      StartListPage(mask, kMaskTendons, kTendonLayoutFields, kMaskGridNoSymmetry, kMaxTendonFields,
                    ClampCount(e.head.rows, kMaxTendonFields));
      SetMaskHeader(mask, {command, kStrTendonFields, kStrTendonFieldTypes});
      // The type is not typed in: InputInitialize writes the value of a read-only style into the
      // row.
      AddMaskField(mask, FieldColumn(18237, 18347, 6, kStorageInt4, 4, 0, kStyleReadOnlyOne));
      // Second column for the same reason as in the bar fields: the counts are summed from byte 4
      // of each row.
      AddMaskField(mask, FieldColumn(18247, 18348, 6, kStorageInt4, 4, 0, kStyleTendonCount));
      AddMaskField(mask, FieldColumn(18244, 18344, 10, kStorageReal8, 8, kUnitArea, kStyleNonNegative));
      AddMaskField(mask, FieldColumn(18245, 18345, 10, kStorageReal8, 8, kUnitAngle, kStyleInclination));
      AddMaskField(mask, FieldColumn(18246, 18346, 10, kStorageReal8, 8, kUnitStress, kStyleNonNegative));
      AddFieldPlacement(mask);
      break;
    default:
      FatalError("InputSezCav_Mask");
  }
}

void TendonLayoutPage_Memory(MaskRecord& mask, int32_t mode) {
  TendonElement& e = WorkingTendons();
  if (mask.page == kTendonLayoutList) {
    // Takes the capacity of the element, not the lower limit of the mask, to agree with the rows
    // the list page shows.
    ListPageMemory(mask, e.tendons, static_cast<int32_t>(sizeof(TendonRow)), e.head.items, kMaxTendons,
                   "InputSezCav_Memory", mode);
    return;
  }
  if (mask.page != kTendonLayoutFields) FatalError("InputSezCav_Memory");
  RequireRowSize(mask, kTendonFieldBytes, "InputSezCav_Memory");
  if (mode == 1) {
    // Tendon fields are shown in their stored form, so nothing in the element changes while the
    // page is open.
    CopyRowsToMask(mask, e.fields, ClampCount(e.head.rows, kMaxTendonFields));
  } else if (mode == 2) {
    const int32_t fields = CopyRowsFromMask(mask, e.fields, kMaxTendonFields);
    e.head.rows = fields;
    // Sized by the mask's limit, since generation never goes beyond it; tendons the element holds
    // past that are not touched.
    TendonRow tendons[kMaskMaxTendons];
    for (int32_t i = 0; i < kMaskMaxTendons; ++i) tendons[i] = e.tendons[i];
    int32_t total = 0;
    for (int32_t i = 0; i < fields; ++i) {
      // Each field gets the next free row and the room left. The result moves both on for the next
      // field, so it must not exceed the room passed.
      total += GenerateTendonField(e.fields[i], tendons + total, kMaskMaxTendons - total);
    }
    for (int32_t i = 0; i < kMaskMaxTendons; ++i) e.tendons[i] = tendons[i];
    e.head.items = total;
  }
}

void TendonLayoutPage_Check(MessageList& list, const TendonElement& e) {
  if (e.head.type == kTendonLayoutList) {
    const int32_t tendons = ClampCount(e.head.items, kMaxTendons);
    for (int32_t i = 0; i < tendons; ++i) {
      const TendonRow t = e.tendons[i];
      CheckTendonValues(list, t.area, t.alfa, t.sigma, i + 1);
      // Each quantity is tested against its own range, yet the row gives a single message.
      CheckRowInRange(list, InRangeOf(kUnitLength, {t.x, t.y}) && InRangeOf(kUnitArea, {t.area}) &&
                                InRangeOf(kUnitAngle, {t.alfa}) && InRangeOf(kUnitStress, {t.sigma}),
                      i + 1);
    }
    // Rows up to the element's capacity are checked above, but more than the mask's limit is an
    // error even if each row is in order.
    if (e.head.items > kMaskMaxTendons) MsgListAddIdInt(list, kStrTooManyTendons, kMaskMaxTendons, kSeverityError);
    return;
  }
  if (e.head.type != kTendonLayoutFields) {
    MsgListAddId(list, kStrUnknownTendonLayout, kSeverityError);
    return;
  }
  const int32_t fields = ClampCount(e.head.rows, kMaxTendonFields);
  int64_t total = 0;
  for (int32_t i = 0; i < fields; ++i) {
    const TendonFieldRow f = e.fields[i];
    if (f.type != 1) AddError(list, kStrFieldTypeRefused, i + 1);
    if (f.count < 0) AddError(list, kStrRowTendonCountNegative, i + 1);
    CheckTendonValues(list, f.area, f.alfa, f.sigma, i + 1);
    CheckRowInRange(list, InRangeOf(kUnitLength, {f.xo, f.yo, f.dx, f.dy}) && InRangeOf(kUnitArea, {f.area}) &&
                              InRangeOf(kUnitAngle, {f.alfa}) && InRangeOf(kUnitStress, {f.sigma}),
                    i + 1);
    total += f.count;
  }
  // The sum covers every field as entered, including any for which generation had no room, so an
  // excess shows here although the stored item count is within the limit.
  if (total < 0 || total > kMaskMaxTendons) MsgListAddIdInt(list, kStrTooManyTendons, kMaskMaxTendons, kSeverityError);
}

}  // namespace ek
