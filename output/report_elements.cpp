/*
 * Prints the elements of a section as report tables, and the areas of its groups. For an element,
 * the layout code in its head selects a mask, whose columns describe the bytes of one stored row,
 * and the mask and the rows then go together to the table writer. Column order and byte sizes must
 * therefore follow the record layouts. The areas take another path: they are computed from the
 * vertices, bars and tendons read again from the groups, not from the printed tables.
 */
#include "output/report_elements.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "bridge/bridge.h"
#include "commands/mask_record.h"
#include "engine/geometry.h"
#include "resources/string_ids.h"
#include "run/section_reader.h"
#include "store/scoped_block.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "engine/shapes.h"
#include "output/report_lines.h"
#include "store/box.h"
#include "store/document.h"
#include "store/groups.h"

namespace ek {
namespace {

constexpr int32_t kTableOptions = kMaskRowNumbers | kMaskGrid | kMaskReportLine;  // 0x15

// The layouts that stand for "no element" (kShapeNone for a geometry).
constexpr int32_t kNoBars = 2000;
// Like a type of 0, these codes make the element functions return before anything is written, even
// the blank line.
constexpr int32_t kNoTendons = 3000;

MaskField Column(int32_t head, int32_t width, int32_t storage, int32_t bytes, int32_t unit) {
  return MaskField{.label = head, .width = width, .storage = storage, .bytes = bytes, .unit = unit};
}

// Zero bytes: the column takes nothing from the row data, so the column after it starts at the
// first byte of the row.
MaskField RowNumberColumn() { return Column(kBlankLine, 4, 0, 0, kUnitNone); }
MaskField LengthColumn(int32_t head, int32_t width = 12) { return Column(head, width, kStorageReal8, 8, kUnitLengths); }

// The row number and the coordinates of a vertex, bar or tendon.
void AddPointColumns(MaskRecord& mask) {
  AddMaskField(mask, RowNumberColumn());
  AddMaskField(mask, LengthColumn(kStrHeadX));
  AddMaskField(mask, LengthColumn(kStrHeadY));
}

// Where a field of bars or tendons starts and how it runs.
void AddPlacementColumns(MaskRecord& mask) {
  for (int32_t head : {kStrHeadXo, kStrHeadYo, kStrHeadDx, kStrHeadDy}) AddMaskField(mask, LengthColumn(head));
}

// The heading id also serves as the mask id. The callers end their header list with kBlankLine,
// which kElementNoLastHeader relies on.
MaskRecord TableMask(int32_t heading, std::initializer_list<int32_t> header) {
  MaskRecord mask{};
  mask.maskId = heading;
  SetMaskHeader(mask, header);
  mask.options = kTableOptions;
  return mask;
}

// A count of the record, kept within what the record holds.
int32_t Clamped(int32_t count, int32_t capacity) { return std::clamp(count, 0, capacity); }

// The blank line before the table and the flags, then the table with its
// rows, the values as the user typed them.
void WriteElementTable(MaskRecord& mask, int32_t flags, const void* rows, int32_t rowCount) {
  if ((flags & kElementNoBlankLine) == 0) WriteReportResLine(kBlankLine);
  // The last header line is the blank one in every mask built here, so lowering the count drops
  // that blank and keeps the titles.
  if ((flags & kElementNoLastHeader) != 0 && mask.headerCount > 0) --mask.headerCount;
  // Clears one option bit only; row numbers and grid stay as the mask has them.
  if ((flags & kElementNoLineUnderHeads) != 0) mask.options &= ~kMaskReportLine;
  WriteMaskTableRows(mask, rows, rowCount, ReportReals::kTyped);
}

}  // namespace

int32_t WholeMillimetres(double metres) {
  // Rounded before the conversion, which would cut off the fraction: 0.0158 m is 15.8 mm and gives
  // 16, not 15.
  const double mm = std::round(metres * 1000.0);
  // NaN has to be caught first, since clamp would let it through and converting it to an integer
  // is undefined. Infinities are clamped to the integer limits.
  if (std::isnan(mm)) return 0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::clamp(mm, kMin, kMax));
}

void ReportGeometryElement(const ElementRecord& element, int32_t heading, int32_t flags) {
  const GeometryElement& g = element.geometry;
  const int32_t code = g.head.type;
  if (code == 0 || code == kShapeNone) return;
  if (code == kShapePolygon) {
    MaskRecord mask = TableMask(heading, {kStrPolygon, kStrPolygonVertices, kBlankLine});
    AddPointColumns(mask);
    // The stored count is clamped to the capacity of the array, so a damaged count cannot make the
    // table read past the record; a negative one gives no rows.
    WriteElementTable(mask, flags, g.vertices, Clamped(g.head.items, kMaxVertices));
    return;
  }
  const ShapeParameters* shape = ShapeParametersOf(code);
  // The shape is dereferenced below, so this relies on FatalError not returning.
  if (shape == nullptr) FatalError("*");
  // Built without TableMask, so the table options stay unset: a parametric shape is a single row
  // of parameters with no row number.
  MaskRecord mask{};
  mask.maskId = heading;
  SetMaskHeader(mask, {shape->nameId, kBlankLine});
  for (int32_t i = 0; i < shape->count; ++i) {
    const int32_t label = shape->labels[static_cast<size_t>(i)];
    // The vertex count is the one parameter read as a four-byte integer; the others are eight-byte
    // lengths. The columns run through params in label order.
    AddMaskField(mask, label == kLabelVertexCount ? Column(label, 4, kStorageInt4, 4, kUnitNone) : LengthColumn(label));
  }
  // The whole parameter block is passed as one row.
  WriteElementTable(mask, flags, g.params, 1);
}

void ReportBarElement(const ElementRecord& element, int32_t heading, int32_t flags) {
  const BarElement& b = element.bars;
  const int32_t code = b.head.type;
  if (code == 0 || code == kNoBars) return;
  if (code == kBarLayoutList) {
    MaskRecord mask = TableMask(heading, {kStrSingleBars, kBlankLine});
    AddPointColumns(mask);
    AddMaskField(mask, Column(kStrHeadBarArea, 12, kStorageReal8, 8, kUnitAreas));
    WriteElementTable(mask, flags, b.bars, Clamped(b.head.items, kMaxBars));
    return;
  }
  // Past the list and the empty layouts only the field layout is left; any other code is fatal.
  if (code != kBarLayoutFields) FatalError("*");
  // The field rows with each diameter as whole millimetres in the first four
  // bytes of its eight.
  const int32_t rows = Clamped(b.head.rows, kMaxBarFields);
  // The diameters are rewritten in a copy, so the element itself keeps its values in metres.
  ScopedBlock copy(static_cast<int64_t>(sizeof b.fields));
  auto* fields = copy.As<unsigned char>();
  std::memcpy(fields, b.fields, sizeof b.fields);
  for (int32_t i = 0; i < rows; ++i) {
    const BarFieldRow row = b.fields[i];
    const int32_t mm = WholeMillimetres(row.diameter);
    // Written through bytes at the diameter's offset, because an integer is being put where the
    // row type has a double. A diameter of 0.016 m becomes the integer 16.
    std::memcpy(fields + static_cast<size_t>(i) * sizeof(BarFieldRow) + offsetof(BarFieldRow, diameter), &mm,
                sizeof mm);
  }
  MaskRecord mask = TableMask(heading, {kStrBarFields, kStrBarFieldTypes, kBlankLine});
  AddMaskField(mask, RowNumberColumn());
  AddMaskField(mask, Column(kStrHeadFieldType, 8, kStorageInt4, 4, kUnitNone));
  AddMaskField(mask, Column(kStrHeadBarCount, 10, kStorageInt4, 4, kUnitNone));
  // Stored as a four-byte integer but given eight bytes, so the unused half of the old double is
  // skipped and the placement columns after it stay aligned with the row.
  AddMaskField(mask, Column(kStrHeadDiameter, 10, kStorageInt4, 8, kUnitNone));
  AddPlacementColumns(mask);
  WriteElementTable(mask, flags, fields, rows);
}

// Takes no flags, unlike the geometry and bar tables: the blank line, the full header and the line
// under the heads are written each time.
void ReportTendonElement(const ElementRecord& element, int32_t heading) {
  const TendonElement& t = element.tendons;
  const int32_t code = t.head.type;
  if (code == 0 || code == kNoTendons) return;
  if (code == kTendonLayoutList) {
    MaskRecord mask = TableMask(heading, {kStrSingleTendons, kBlankLine});
    AddPointColumns(mask);
    AddMaskField(mask, Column(kStrHeadTendonArea, 12, kStorageReal8, 8, kUnitAreas));
    AddMaskField(mask, Column(kStrHeadAlfa, 12, kStorageReal8, 8, kUnitAngleFixed4));
    AddMaskField(mask, Column(kStrHeadSigma, 12, kStorageReal8, 8, kUnitStresses));
    WriteElementTable(mask, 0, t.tendons, Clamped(t.head.items, kMaxTendons));
    return;
  }
  if (code != kTendonLayoutFields) FatalError("*");
  MaskRecord mask = TableMask(heading, {kStrTendonFields, kStrTendonFieldTypes, kBlankLine});
  AddMaskField(mask, RowNumberColumn());
  AddMaskField(mask, Column(kStrHeadFieldType, 8, kStorageInt4, 4, kUnitNone));
  AddMaskField(mask, Column(kStrHeadTendonCount, 8, kStorageInt4, 4, kUnitNone));
  // The fields hold the tendon area directly, so the rows can be passed as stored, without the
  // copy the bar fields need for their diameters.
  AddMaskField(mask, Column(kStrHeadTendonArea, 8, kStorageReal8, 8, kUnitAreas));
  AddMaskField(mask, Column(kStrHeadAlfa, 12, kStorageReal8, 8, kUnitAngleFixed4));
  AddMaskField(mask, Column(kStrHeadSigma, 12, kStorageReal8, 8, kUnitStresses));
  AddPlacementColumns(mask);
  WriteElementTable(mask, 0, t.fields, Clamped(t.head.rows, kMaxTendonFields));
}

// ---- areas and barycentre ------------------------------------------------------

namespace {

constexpr int32_t kAreaWidth = 10;

// The area of each group whose element is stored; 0 for the others.
void ComputeGroupAreas(double (&areas)[6]) {
  // The one block holds vertices, bars or tendons in turn. It is sized for the bars, so that size
  // must also cover kMaxVertices vertices and kMaxTendons tendons if a capacity or row type
  // changes.
  ScopedBlock block(static_cast<int64_t>(kMaxBars) * static_cast<int64_t>(sizeof(BarRow)));
  for (int32_t g = 1; g <= 6; ++g) {
    areas[g - 1] = 0.0;
    int32_t count = 0;
    AreaIntegrals p;
    if (g <= 3) {
      auto* vertices = block.As<Vertex>();
      GetGroupVertices(reinterpret_cast<double*>(vertices), count, 1000 + g, kMaxVertices);
      PolygonProps(p, vertices, count);
    } else if (g <= 5) {
      auto* bars = block.As<BarRow>();
      GetGroupBars(reinterpret_cast<double*>(bars), count, 1000 + g, kMaxBars);
      BarProps(p, bars, count);
    } else {
      // No inclination factor: every tendon counts with its whole area.
      auto* tendons = block.As<TendonRow>();
      GetGroupTendons(reinterpret_cast<double*>(tendons), count, kMaxTendons);
      // Changes only the rows in the scratch block, which the next call fills afresh.
      for (int32_t i = 0; i < count; ++i) tendons[i].alfa = 0.0;
      TendonProps(p, tendons, count);
    }
    areas[g - 1] = p.A;
  }
}

}  // namespace

void ReportGroupAreas() {
  ScopedBlock modelBlock(static_cast<int64_t>(sizeof(SectionModel)));
  SectionModel& model = *modelBlock.As<SectionModel>();
  // Only the barycentre needs the model. The areas are computed from the groups, so a refusal
  // drops the two coordinate rows and leaves the area rows in place.
  const int32_t refused = BuildSectionModel(model, 0);
  const DocumentSettings& settings = DocSettings();
  if (settings.calcMethod == kMethodStaticProperties) {
    WriteReportBlankLines(kStrAreas, 1, 1);
  } else {
    WriteReportBlankLines(kStrBarycentreAndAreas, 1, 1);
    const int32_t system = settings.referenceSystem;
    // Systems 1 and 3 share the mechanical title, while 2 has the geometric one. The title depends
    // on the system alone, so it appears even when the refused model leaves no coordinates below
    // it.
    if (system == 1 || system == 3) WriteReportResLine(kStrMechanicalBarycentre);
    if (system == 2) WriteReportResLine(kStrGeometricBarycentre);
    // A section the model refused, or a reference system the barycentre does
    // not know, has no barycentre to show.
    if (refused == 0 && system >= 1 && system <= 3) {
      double x = 0.0;
      double y = 0.0;
      // One the engine refuses to compute (a section beyond the size of
      // its sums) is no number: the overflow mark of its column.
      if (ComputeBarycentre(model, x, y, system) != 0) x = y = std::numeric_limits<double>::quiet_NaN();
      WriteRealRow(kStrBarycentreX, x, kAreaWidth, kUnitLengths);
      WriteRealRow(kStrBarycentreY, y, kAreaWidth, kUnitLengths);
    }
  }
  double areas[6];
  ComputeGroupAreas(areas);
  for (int32_t g = 1; g <= 6; ++g) {
    // Areas are computed for all six groups but shown for the present ones. The labels follow the
    // group order, so group 3 takes kStrFirstGroupArea + 2 and areas[2].
    if (IsGroupPresent(g)) WriteRealRow(kStrFirstGroupArea + g - 1, areas[g - 1], kAreaWidth, kUnitAreas);
  }
}

}  // namespace ek
