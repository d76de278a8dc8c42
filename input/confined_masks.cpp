/*
 * Edits and checks the confined core of a rectangular or circular concrete section, and computes
 * its confinement coefficients and pressure. The shape read from the concrete group picks a table
 * of core fields, and that table drives the layout of the form, the copying between row and
 * record, and the expected row size. Mask 10094 reads and stores packet 2011 directly, while page
 * 10095 works in place on the wizard's working record and two box states. In both, the mask must
 * be built for the current shape before its memory routine runs, and edits must be taken back with
 * mode 2 before a check can see them.
 */
#include "input/confined_masks.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/materials.h"
#include "engine/section_model.h"
#include "engine/shapes.h"
#include "input/form_helpers.h"
#include "input/mask_table.h"
#include "input/material_state.h"
#include "resources/string_ids.h"
#include "run/section_reader.h"
#include "store/box.h"
#include "store/element_record.h"
#include "store/groups.h"

namespace ek {
namespace {

enum : int32_t {
  kPacketConfined = 2011,
  kSlot = 8,  // every field of both masks takes 8 bytes of the row
};

// The concrete section as the confined core sees it: its shape, the limits
// of the core (B and H of the rectangle, the diameter of the circle) and its
// bars as (x, y, area).
struct ConcreteSection {
  int32_t shape = 0;
  double b = 0.0;
  double h = 0.0;
  double d = 0.0;
  std::vector<double> bars;
  int32_t barCount = 0;
  bool Rectangle() const { return shape == kShapeRectangleXY; }
  bool Circle() const { return shape == kShapeCircle; }
};

// Without bars the list stays empty and barCount stays 0, so a caller that needs the bar
// arrangement or the bar count must pass true. Dimensions are filled for the two supported shapes
// and stay 0 for others.
ConcreteSection ReadConcreteSection(bool withBars) {
  ConcreteSection c;
  std::vector<ElementRecord> record(1);
  GetGroupElement(kGroupConcrete, record[0]);
  const GeometryElement& g = record[0].geometry;
  c.shape = g.head.type;
  if (c.Rectangle()) {
    c.b = g.params[2];
    c.h = g.params[3];
  } else if (c.Circle()) {
    c.d = g.params[2];
  }
  if (withBars) {
    // Room for kMaxBars rows of three doubles; bar i starts at index 3 * i.
    c.bars.assign(3 * static_cast<size_t>(kMaxBars), 0.0);
    GetGroupBars(c.bars.data(), c.barCount, 1000 + kGroupBars);
  }
  return c;
}

// A field of the core as it lies in the record; tipo is a 32-bit integer in
// an 8-byte slot of the rows.
struct CoreField {
  int32_t label;
  int32_t help;
  int32_t unit;
  size_t offset;  // in ConfinedConcreteData
  bool integer;
};

// The order of the entries is the order of the slots in the row: bx at byte 0, by at 8, astX at
// 16, astY at 24 and s at 32, 40 bytes in all.
constexpr CoreField kRectangleCore[] = {
    {13506, kBlankLine, kUnitLength, offsetof(ConfinedConcreteData, bx), false},
    {13507, kBlankLine, kUnitLength, offsetof(ConfinedConcreteData, by), false},
    {13504, 13524, kUnitArea, offsetof(ConfinedConcreteData, astX), false},
    {13505, 13525, kUnitArea, offsetof(ConfinedConcreteData, astY), false},
    {13511, kBlankLine, kUnitLength, offsetof(ConfinedConcreteData, s), false}};
// Four slots, 32 bytes; tipo sits at byte 16 and fills half of its slot.
constexpr CoreField kCircleCore[] = {
    {13509, kBlankLine, kUnitLength, offsetof(ConfinedConcreteData, d0), false},
    {13508, kBlankLine, kUnitArea, offsetof(ConfinedConcreteData, astC), false},
    {13510, kBlankLine, 0, offsetof(ConfinedConcreteData, tipo), true},
    {13511, kBlankLine, kUnitLength, offsetof(ConfinedConcreteData, s), false}};

// The core fields of a shape; none for a shape without a confined core.
const CoreField* CoreFieldsOf(int32_t shape, int32_t& count) {
  // The counts must match the lengths of the two tables, since the loops over the fields and the
  // row size checks rely on them.
  if (shape == kShapeRectangleXY) {
    count = 5;
    return kRectangleCore;
  }
  if (shape == kShapeCircle) {
    count = 4;
    return kCircleCore;
  }
  count = 0;
  return nullptr;
}

// A cleared one-row form of the mask id on the rows block given, headed by
// the shape of the concrete section; returns the shape's core fields, none
// (and no header) for a shape without a confined core.
const CoreField* StartCoreMask(MaskRecord& mask, int32_t maskId, MemBlock rows, int32_t& shape, int32_t& count) {
  // The reset also wipes the rows block held by the mask, so a caller that wants to keep it passes
  // it in as rows.
  mask = MaskRecord{};
  mask.rows = rows;
  mask.maskId = maskId;
  mask.rowCount = 1;
  shape = ReadConcreteSection(false).shape;
  const CoreField* fields = CoreFieldsOf(shape, count);
  if (fields != nullptr) SetMaskHeader(mask, {shape == kShapeRectangleXY ? kStrRectangularCore : kStrCircularCore});
  return fields;
}

void AddCoreField(MaskRecord& mask, const CoreField& f, int32_t style) {
  AddMaskField(mask, {f.label, f.help, 12, f.integer ? kStorageInt4 : kStorageReal8, kSlot, f.unit, style});
}

void FieldToRow(std::byte* cell, const ConfinedConcreteData& d, size_t offset, bool integer) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&d) + offset;
  // Clearing the whole slot first leaves no stale bytes in the upper half when just the four bytes
  // of tipo are copied.
  std::memset(cell, 0, kSlot);
  std::memcpy(cell, bytes, integer ? 4 : 8);
}

void FieldToRecord(const std::byte* cell, ConfinedConcreteData& d, size_t offset, bool integer) {
  std::memcpy(reinterpret_cast<unsigned char*>(&d) + offset, cell, integer ? 4 : 8);
}

// The core's checks of both masks.
void CheckCore(MessageList& list, const ConfinedConcreteData& d, const ConcreteSection& c) {
  if (c.Rectangle()) {
    // Written as !(x > 0) so that a NaN is refused along with zero and negative values. A core as
    // wide as the section passes: with b = 300, bx = 300 is accepted and bx = 301 gives 14306. One
    // message covers both sides.
    if (!(d.bx > 0.0) || d.bx > c.b || !(d.by > 0.0) || d.by > c.h) MsgListAddId(list, 14306, kSeverityError);
    if (!(d.astX > 0.0) || !(d.astY > 0.0)) MsgListAddId(list, 14305, kSeverityError);
  }
  if (c.Circle()) {
    if (!(d.d0 > 0.0) || d.d0 > c.d) MsgListAddId(list, 14306, kSeverityError);
    if (!(d.astC > 0.0)) MsgListAddId(list, 14305, kSeverityError);
    // tipo is the exponent of the spacing factor in ApplyAutomaticValues, hence the two accepted
    // values.
    if (d.tipo != 1 && d.tipo != 2) MsgListAddId(list, 14307, kSeverityError);
  }
}

// Page 10095: the two boxes, fyk,st, the core read-only, an, as and S2.
constexpr int32_t kRowAutoSet = 0;
constexpr int32_t kRowRecalculate = 8;
constexpr int32_t kRowFykSt = 16;
// The core starts after three slots and the coefficients follow it, at byte 24 + 8 * 5 = 64 for
// the rectangle and 24 + 8 * 4 = 56 for the circle.
constexpr int32_t kRowCore = 24;

struct Coefficient {
  int32_t label;
  int32_t help;
  int32_t unit;
  size_t offset;
};
constexpr Coefficient kCoefficients[3] = {{13512, 13542, kUnitRatio2, offsetof(ConfinedConcreteData, alphaN)},
                                          {13513, kBlankLine, kUnitRatio2, offsetof(ConfinedConcreteData, alphaS)},
                                          {13514, kBlankLine, kUnitStress, offsetof(ConfinedConcreteData, sigma2)}};

// The confining stress of the stirrups; a zero bx, by, s or Do counts as 1.
double StirrupStress(const ConfinedConcreteData& d, const ConcreteSection& c) {
  auto one = [](double v) { return v == 0.0 ? 1.0 : v; };
  const double s = one(d.s);
  if (c.Rectangle()) {
    const double bx = one(d.bx), by = one(d.by);
    // Geometric mean of the stresses in the two directions. With fykSt = 450, s = 100, astX = astY
    // = 100, by = 200 and bx = 450 they are 2.25 and 1, so the result is 1.5.
    return std::sqrt((d.astX * d.fykSt / (by * s)) * (d.astY * d.fykSt / (s * bx)));
  }
  // With astC = 50, fykSt = 450, d0 = 300 and s = 100 this is 45000 / 30000 = 1.5.
  if (c.Circle()) return 2.0 * d.astC * d.fykSt / (one(d.d0) * s);
  return 0.0;
}

// Overwrites fykSt, alphaN, alphaS and sigma2. The section must have been read with its bars,
// otherwise alphaN of a rectangle comes out 0. The strength is set first because StirrupStress
// uses it for sigma2 at the end.
void ApplyAutomaticValues(ConfinedConcreteData& d, const ConcreteSection& c) {
  SteelDesignValues bars{};
  GetMatArmSLU(bars, 5200 + kGroupBars);
  d.fykSt = bars.fyk;
  auto one = [](double v) { return v == 0.0 ? 1.0 : v; };
  const double s = one(d.s);
  if (c.Rectangle()) {
    const double bx = one(d.bx), by = one(d.by);
    d.alphaN = ConfinementAlphaN(c.bars.data(), c.barCount, bx, by);
    // With s = 100, bx = 500 and by = 250 this is 0.9 * 0.8 = 0.72; the wider the spacing against
    // the core, the lower the factor.
    d.alphaS = (1.0 - s / (2.0 * bx)) * (1.0 - s / (2.0 * by));
  } else if (c.Circle()) {
    d.alphaN = 1.0;
    // With s = 100 and d0 = 500 the base is 0.9, giving 0.9 for tipo 1 and 0.81 for tipo 2.
    d.alphaS = std::pow(1.0 - s / (2.0 * one(d.d0)), d.tipo);
  }
  d.sigma2 = d.alphaN * d.alphaS * StirrupStress(d, c);
}

const MaskHandlerRow kConfinedGeometry{
    kMaskConfinedGeometry, kMaskConfinedGeometry,
    {.memory = &InputGraSCC_Memory, .check = [](MessageList& list, const MaskRecord&) { InputGraSCC_Check(list); }}};

// The check runs on the working record, so it judges what the page holds now and not the stored
// packet.
const MaskHandlerRow kConfinedQuantities{
    kPageConfinedQuantities, kPageConfinedQuantities,
    {.memory = &InputSCC_Memory,
     .check = [](MessageList& list, const MaskRecord&) { InputSCC_Check(list, WorkingConfinedData()); },
     // The layout changes with the AUTO SET box (the computed values turn
     // read-only); every other edit only refreshes the values.
     .rebuild = [](MaskRecord& mask, int32_t, int32_t) -> int32_t {
       // The state is saved before mode 2 overwrites it from the row. The mask is then rebuilt
       // with the new state, and mode 1 comes last to write the computed values and the cleared
       // recalculation box into the row.
       const int32_t before = AutoSetState();
       InputSCC_Memory(mask, 2);
       InputSCC_Mask(mask, 0);
       InputSCC_Memory(mask, 1);
       return AutoSetState() != before ? 2 : 0;
     }}};

}  // namespace

double ConfinementAlphaN(const double* barRows, int32_t barCount, double bx, double by) {
  // The 0 returned here makes InputSCC_Check report 14309.
  if (barCount < 2 || barRows == nullptr) return 0.0;
  const size_t n = static_cast<size_t>(barCount);
  double cx = 0.0, cy = 0.0;
  for (size_t i = 0; i < n; ++i) {
    // A plain mean of the positions; the area in the third column carries no weight.
    cx += barRows[3 * i];
    cy += barRows[3 * i + 1];
  }
  cx /= static_cast<double>(n);
  cy /= static_cast<double>(n);
  // The bars in their order around the centroid: an exchange sort by the
  // polar angle that swaps only on a strictly greater angle.
  struct Bar {
    double x, y, angle;
  };
  std::vector<Bar> bars(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = barRows[3 * i], y = barRows[3 * i + 1];
    bars[i] = {x, y, std::atan2(y - cy, x - cx)};
  }
  // Sorting makes consecutive entries neighbours around the core. Bars stored in another order
  // would otherwise add diagonals to the sum and lower the coefficient.
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (bars[i].angle > bars[j].angle) std::swap(bars[i], bars[j]);
    }
  }
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const Bar& a = bars[i];
    // The modulo closes the ring from the last bar to the first; with two bars their distance is
    // counted twice.
    const Bar& b = bars[(i + 1) % n];
    sum += (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
  }
  // Four bars at the corners of a 300 x 300 core give 1 - 360000 / 540000 = 0.33; four more at
  // mid-side halve the gaps and give 1 - 180000 / 540000 = 0.67. Both sides must be nonzero, which
  // ApplyAutomaticValues ensures by replacing a zero with 1.
  return 1.0 - sum / (6.0 * bx * by);
}

// ---- mask 10094 --------------------------------------------------------------------

void InputGraSCC_Mask(MaskRecord& mask) {
  int32_t shape = 0, count = 0;
  const CoreField* fields = StartCoreMask(mask, kMaskConfinedGeometry, 0, shape, count);
  if (fields == nullptr) return;
  for (int32_t i = 0; i < count; ++i) AddCoreField(mask, fields[i], kStylePositive);
}

void InputGraSCC_Memory(MaskRecord& mask, int32_t mode) {
  int32_t count = 0;
  const CoreField* fields = CoreFieldsOf(ReadConcreteSection(false).shape, count);
  if (fields == nullptr) return;
  std::byte* row = MaskRow(mask, 1);
  // The rectangle needs 40 bytes and the circle 32, so a row laid out for the other shape stops
  // here instead of being read with the wrong fields.
  if (row == nullptr || mask.rowSize != kSlot * count) FatalError("InputGraSCC_Memory");
  ConfinedConcreteData d{};
  // The record is loaded in mode 2 as well, because the whole of it is stored again and the fields
  // this mask does not show must keep their values.
  GetConfinedData(d);
  if (mode == 1) {
    for (int32_t i = 0; i < count; ++i) FieldToRow(row + kSlot * i, d, fields[i].offset, fields[i].integer);
  } else if (mode == 2) {
    for (int32_t i = 0; i < count; ++i) FieldToRecord(row + kSlot * i, d, fields[i].offset, fields[i].integer);
    BoxPacketPut(&d, static_cast<int32_t>(sizeof d), 1, kPacketConfined, 0);
  }
}

void InputGraSCC_Check(MessageList& list) {
  ConfinedConcreteData d{};
  GetConfinedData(d);
  CheckCore(list, d, ReadConcreteSection(false));
  if (!(d.s > 0.0)) MsgListAddId(list, 14308, kSeverityError);
}

void InputGraSCC(int32_t& result) {
  result = 0;
  ShowFormKeepingCopy(result, "InputGraSCC", kShowSingleDialog, &InputGraSCC_Mask, &InputGraSCC_Memory);
  if (result == 1) MaterialsConfirmed() = 0;
}

// ---- page 10095 ---------------------------------------------------------------------

void InputSCC_Mask(MaskRecord& mask, int32_t mode) {
  int32_t shape = 0, count = 0;
  const CoreField* fields = StartCoreMask(mask, kPageConfinedQuantities, mode == 1 ? 0 : mask.rows, shape, count);
  if (fields == nullptr) return;
  // While automatic values are on, the strength and the three coefficients are read-only, since
  // mode 2 of the memory routine would overwrite anything typed there.
  const int32_t computed = AutoSetState() != 0 ? kStyleReadOnlyZero : kStylePositive;
  // The fields must be added in the order of the kRow offsets, because InputSCC_Memory addresses
  // the slots by those positions.
  AddMaskField(mask, {17095, 13541, 0, kStorageLogical4, kSlot, 0, kStyleCheckBox});
  AddMaskField(mask, {12001, kBlankLine, 0, kStorageLogical4, kSlot, 0, kStyleCheckBox});
  AddMaskField(mask, {13503, kBlankLine, 12, kStorageReal8, kSlot, kUnitStress, computed});
  for (int32_t i = 0; i < count; ++i) AddCoreField(mask, fields[i], kStyleReadOnlyZero);
  for (const Coefficient& c : kCoefficients) {
    const int32_t help = shape == kShapeRectangleXY ? c.help : kBlankLine;
    AddMaskField(mask, {c.label, help, 12, kStorageReal8, kSlot, c.unit, computed});
  }
}

void InputSCC_Memory(MaskRecord& mask, int32_t mode) {
  // Bars are needed just for alphaN, which is computed in mode 2.
  const ConcreteSection section = ReadConcreteSection(mode == 2);
  int32_t count = 0;
  const CoreField* fields = CoreFieldsOf(section.shape, count);
  if (fields == nullptr) return;
  std::byte* row = MaskRow(mask, 1);
  // Six slots besides the core: two boxes, the strength and three coefficients. That makes 88
  // bytes for the rectangle and 72 for the circle.
  if (row == nullptr || mask.rowSize != kSlot * (count + 6)) FatalError("InputSCC_Memory");
  ConfinedConcreteData& d = WorkingConfinedData();
  std::byte* coefficients = row + kRowCore + kSlot * count;
  if (mode == 1) {
    // The box states are 32-bit values in 8-byte slots, so both slots are cleared before they are
    // written.
    std::memset(row, 0, 2 * kSlot);
    WriteBytes(row + kRowAutoSet, AutoSetState());
    WriteBytes(row + kRowRecalculate, RecalculateS2State());
    FieldToRow(row + kRowFykSt, d, offsetof(ConfinedConcreteData, fykSt), false);
    for (int32_t i = 0; i < count; ++i) FieldToRow(row + kRowCore + kSlot * i, d, fields[i].offset, fields[i].integer);
    for (int32_t i = 0; i < 3; ++i) FieldToRow(coefficients + kSlot * i, d, kCoefficients[i].offset, false);
    return;
  }
  if (mode != 2) return;
  AutoSetState() = ReadBytes<int32_t>(row + kRowAutoSet);
  RecalculateS2State() = ReadBytes<int32_t>(row + kRowRecalculate);
  FieldToRecord(row + kRowFykSt, d, offsetof(ConfinedConcreteData, fykSt), false);
  for (int32_t i = 0; i < count; ++i) FieldToRecord(row + kRowCore + kSlot * i, d, fields[i].offset, fields[i].integer);
  for (int32_t i = 0; i < 3; ++i) FieldToRecord(coefficients + kSlot * i, d, kCoefficients[i].offset, false);
  // Runs after the row has been copied, so the computed values replace those just read.
  if (AutoSetState() == 1) ApplyAutomaticValues(d, section);
  if (RecalculateS2State() == 1) {
    // Clearing the state makes the request work once. The pressure then follows from the
    // coefficients now in the record, including typed ones when automatic values are off.
    RecalculateS2State() = 0;
    d.sigma2 = d.alphaN * d.alphaS * StirrupStress(d, section);
  }
}

void InputSCC_Check(MessageList& list, const ConfinedConcreteData& d) {
  const ConcreteSection section = ReadConcreteSection(true);
  // For an unsupported shape CheckCore adds nothing, but the remaining checks still run, so one
  // pass can list several errors.
  if (!section.Rectangle() && !section.Circle()) MsgListAddId(list, 14303, kSeverityError);
  if (section.barCount == 0) MsgListAddId(list, 14302, kSeverityError);
  if (!(d.fykSt > 0.0)) MsgListAddId(list, 14304, kSeverityError);
  CheckCore(list, d, section);
  if (!(d.s > 0.0)) MsgListAddId(list, 14308, kSeverityError);
  if (!(d.alphaN > 0.0)) MsgListAddId(list, 14309, kSeverityError);
  if (!(d.alphaS > 0.0)) MsgListAddId(list, 14310, kSeverityError);
  if (!(d.sigma2 > 0.0)) MsgListAddId(list, 14311, kSeverityError);
}

}  // namespace ek
