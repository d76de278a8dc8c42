/*
 * Writes two report sections from stored packets: the homogenised static quantities, and the shear
 * check with its input data, section quantities, least ratio and one row per action. Both copy
 * their packet into a zeroed record first, so an absent packet prints as zeros instead of stopping
 * the report. Single-row forms all pass through one helper that pairs a list of fields with a
 * parallel array of reals, while the shear action table builds its columns and rows by hand
 * because it mixes integers, reals and text. The shear element kind, 1 to 3, decides which
 * quantities, columns and row template are used, and these choices must agree with each other.
 */
#include <cstring>

#include "engine/section_props.h"
#include "engine/shear.h"
#include "output/report_lines.h"
#include "output/report_results.h"
#include "resources/string_ids.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document.h"
#include "store/document_settings.h"

namespace ek {
namespace {

enum : int32_t {
  kUnitAngles = 1001,
  kUnitStaticMoments = 1104,
  kUnitSecondMoments = 1105,
  kUnitForces = 1401,
  kUnitMoments = 1403,
};

constexpr int32_t kStaticWidth = 16;
constexpr int32_t kShearWidth = 12;
// Both the start value of the search for the least ratio and the figure printed when no action has
// a ratio below it.
constexpr double kNoRatio = 100.0;

struct Field {
  int32_t label;
  int32_t unit;
};

// One form table of 8-byte reals: the values in the order of the fields.
void WriteRealsForm(int32_t maskId, std::initializer_list<int32_t> headers, const Field* fields, const double* values,
                    int32_t count, int32_t width) {
  // An empty header list leaves the mask without a header, as the section quantities need. The
  // table has a single row, so values must hold at least count reals in field order.
  MaskRecord mask{};
  mask.maskId = maskId;
  if (headers.size() > 0) SetMaskHeader(mask, headers);
  for (int32_t i = 0; i < count; ++i) {
    AddMaskField(mask, MaskField{.label = fields[i].label, .width = width, .storage = kStorageReal8, .bytes = 8,
                                 .unit = fields[i].unit});
  }
  WriteMaskTableRows(mask, values, 1);
}

// The three tables of the static quantities: header line, first real, fields.
struct StaticTable {
  int32_t header;
  // Index into the record seen as 18 reals. The tables take reals 0-5, 7-11 and 14-16; reals 6,
  // 12, 13 and 17 are not printed, so a change in the record's field order shifts what these
  // tables show.
  int32_t first;  // counted from 0
  int32_t count;
  Field fields[6];
};

constexpr StaticTable kStaticTables[3] = {
    {18131,
     0,
     6,
     {{12202, kUnitAreas},
      {12203, kUnitStaticMoments},
      {12204, kUnitStaticMoments},
      {12205, kUnitSecondMoments},
      {12206, kUnitSecondMoments},
      {12207, kUnitSecondMoments}}},
    {18132,
     7,
     5,
     {{12208, kUnitLengths},
      {12209, kUnitLengths},
      {12205, kUnitSecondMoments},
      {12206, kUnitSecondMoments},
      {12207, kUnitSecondMoments}}},
    {18133, 14, 3, {{12210, kUnitAngleFixed4}, {12205, kUnitSecondMoments}, {12207, kUnitSecondMoments}}},
};

// The labels of the shear data and section quantities.
constexpr Field kFck{12321, kUnitStresses}, kFcd{12322, kUnitStresses}, kFskw{12326, kUnitStresses},
    kFsdw{12327, kUnitStresses}, kV1{12328, kUnitFixed2}, kWebAngle{12329, kUnitAngles}, kCs{12051, kUnitFixed2},
    kFctd{12320, kUnitStresses}, kAc{12340, kUnitAreas}, kH{12341, kUnitLengths}, kBw{12342, kUnitLengths},
    kDMinus{12343, kUnitLengths}, kDPlus{12344, kUnitLengths}, kZMinus{12345, kUnitLengths},
    kZPlus{12346, kUnitLengths}, kAst{12351, kUnitAreas}, kAls{12347, kUnitAreas}, kAli{12348, kUnitAreas},
    kAps{12349, kUnitAreas}, kApi{12350, kUnitAreas}, kFzp{12352, kUnitForces};

// A list of fields with their values, as the tables take them.
struct FieldList {
  // Add does not check the capacity. The fullest list is that of the section quantities for kind 2
  // with tendons: 7 common values, 4 areas and the tendon force, exactly 12. One more field there
  // needs larger arrays.
  Field fields[12];
  double values[12];
  int32_t count = 0;
  void Add(const Field& f, double v) {
    fields[count] = f;
    values[count] = v;
    ++count;
  }
};

void WriteShearData(const ShearData& d, int32_t kind) {
  FieldList list;
  list.Add(kFck, d.fck);
  list.Add(kFcd, d.fcd);
  if (kind == 1) {
    list.Add(kFskw, d.fskw);
    list.Add(kFsdw, d.fsdw);
    list.Add(kV1, d.nu);
  }
  if (kind == 2) list.Add(kCs, d.cs);
  if (kind == 3) list.Add(kFctd, d.fctd);
  // The web angle comes from the document settings, not from the shear packet like the values
  // before it.
  list.Add(kWebAngle, DocSettings().webAngle);
  WriteReportResLine(kBlankLine);
  // The three titles are taken as consecutive string ids, so kind 3 uses the first id plus 2. This
  // relies on kind having been checked to lie within 1-3.
  WriteRealsForm(kMaskShear, {kStrFirstShearKindTitle + kind - 1, kBlankLine}, list.fields, list.values,
                 list.count, kShearWidth);
}

void WriteSectionQuantities(const ShearData& d, int32_t kind) {
  const bool tendons = IsGroupPresent(kGroupTendons);
  FieldList list;
  list.Add(kAc, d.ac);
  list.Add(kH, d.h);
  list.Add(kBw, d.bw);
  list.Add(kDMinus, d.dMinus);
  list.Add(kDPlus, d.dPlus);
  list.Add(kZMinus, d.zMinus);
  list.Add(kZPlus, d.zPlus);
  if (kind == 1) list.Add(kAst, d.ast);
  if (kind == 2) {
    list.Add(kAls, d.als);
    list.Add(kAli, d.ali);
    if (tendons) {
      list.Add(kAps, d.aps);
      list.Add(kApi, d.api);
    }
  }
  if (tendons) list.Add(kFzp, d.fzp);
  WriteReportResLine(kBlankLine);
  WriteRealsForm(0, {}, list.fields, list.values, list.count, kShearWidth);
}

struct ShearColumn {
  int32_t heading;
  int32_t width;
  int32_t storage;
  int32_t unit;
};

}  // namespace

void ReportStaticQuantities() {
  // A packet shorter than its record counts as absent: zeros.
  StaticPropertiesRecord record{};
  int32_t records = 0;
  if (const void* p = ReportPacket(kPkStaticProperties, sizeof record, records)) std::memcpy(&record, p, sizeof record);
  double reals[18];
  static_assert(sizeof reals == sizeof record);
  // The copy lets the tables address the record by index; the assertion above stops the build if
  // the record no longer has the size of 18 reals.
  std::memcpy(reals, &record, sizeof reals);
  for (const StaticTable& t : kStaticTables) {
    WriteReportResLine(kBlankLine);
    WriteRealsForm(kStrStaticQuantities, {t.header, kBlankLine}, t.fields, reals + t.first, t.count,
                   kStaticWidth);
    // An empty section has no barycentre and no principal axes.
    if (reals[0] == 0.0) break;
  }
}

void ReportShearCheck() {
  if ((ResultsFlags() & kResultsShear) == 0) return;
  const int32_t kind = DocSettings().shearElementKind;
  // Any other kind would select a title outside the three and has no column layout, so nothing is
  // written.
  if (kind < 1 || kind > 3) return;
  ShearData data{};
  int32_t records = 0;
  if (const void* p = ReportPacket(kPkShearData, sizeof data, records)) std::memcpy(&data, p, sizeof data);
  WriteShearData(data, kind);
  WriteSectionQuantities(data, kind);

  // The actions that have a result row; the others are left out.
  int32_t actionCount = 0, resultCount = 0;
  // The action rows are bounded by the packet's item count as well as its bytes, the result rows
  // by bytes alone. With 5 actions and 3 results, 3 rows are written; if either packet is absent,
  // the headings still appear but no rows follow.
  const auto* actions =
      static_cast<const ShearActionRow*>(ReportPacketRows(kPkShearActions, sizeof(ShearActionRow), actionCount));
  const auto* results =
      static_cast<const ShearResultRow*>(ReportPacket(kPkShearResults, sizeof(ShearResultRow), resultCount));
  const int32_t count = actions == nullptr || results == nullptr ? 0 : std::min(actionCount, resultCount);

  double least = kNoRatio;
  int32_t leastAction = 0;
  for (int32_t i = 0; i < count; ++i) {
    // The strict comparison keeps the first of equal ratios: 1.8, 1.2, 1.2 gives action 2 with
    // 1.2. If no ratio is below 100, the line shows action 0 and 100.
    if (results[i].ratio < least) {
      least = results[i].ratio;
      leastAction = i + 1;
    }
  }
  WriteReportResLine(kBlankLine);
  WriteReportRealsIntsLine(kStrLeastRatio, &leastAction, 1, &least, 1);

  const int32_t lever = DocSettings().words[kWordLeverArm];
  // The setting changes only this heading and the letter in the text column; the number printed
  // below it is taken from the shear data in both cases.
  const int32_t leverHeading = lever == 2 ? kStrLeverDepth : kStrLeverComputed;
  // The column order must match the order in which the row values are filled further down: number,
  // N, M and VEd first, then the 8 values of kind 1 or the 5 of the other kinds.
  const ShearColumn kind1[12] = {
      {kBlankLine, 4, kStorageInt4, kUnitNone}, {12331, 12, kStorageReal8, kUnitForces},
      {12332, 12, kStorageReal8, kUnitMoments},    {12333, 12, kStorageReal8, kUnitForces},
      {12358, 12, kStorageReal8, kUnitForces},     {12359, 12, kStorageReal8, kUnitForces},
      {12355, 10, kStorageReal8, kUnitFixed2},     {leverHeading, 10, kStorageReal8, kUnitLengths},
      {kBlankLine, 5, kStorageUtf16, kUnitNone}, {12363, 10, kStorageReal8, kUnitStresses},
      {12364, 10, kStorageReal8, kUnitFixed3},     {12366, 8, kStorageReal8, kUnitFixed3},
  };
  const ShearColumn kinds23[9] = {
      {kBlankLine, 4, kStorageInt4, kUnitNone}, {12331, 12, kStorageReal8, kUnitForces},
      {12332, 12, kStorageReal8, kUnitMoments},    {12333, 12, kStorageReal8, kUnitForces},
      {12358, 12, kStorageReal8, kUnitForces},     {12355, 12, kStorageReal8, kUnitFixed2},
      {leverHeading, 12, kStorageReal8, kUnitLengths}, {kBlankLine, 5, kStorageUtf16, kUnitNone},
      {12363, 10, kStorageReal8, kUnitStresses},
  };
  const ShearColumn* columns = kind == 1 ? kind1 : kinds23;
  const int32_t columnCount = kind == 1 ? 12 : 9;

  MaskRecord heads{};
  heads.options = kMaskGrid | kMaskReportLine | kMaskRowNumbers;
  int32_t widths[12], kinds[12], sizes[12], units[12], modes[12] = {};
  for (int32_t c = 0; c < columnCount; ++c) {
    widths[c] = columns[c].width;
    kinds[c] = columns[c].storage;
    // Each column occupies one 8-byte slot of the row, even the 4-byte action number.
    sizes[c] = 8;
    units[c] = columns[c].unit;
    AddMaskField(heads, MaskField{.label = columns[c].heading, .width = columns[c].width,
                                  .storage = columns[c].storage, .bytes = 8, .unit = columns[c].unit});
  }
  WriteReportResLine(kBlankLine);
  WriteMaskTable(heads);

  for (int32_t i = 0; i < count; ++i) {
    const ShearActionRow& a = actions[i];
    const ShearResultRow& r = results[i];
    // A zero moment counts as positive and takes the plus sign and zPlus.
    const bool negative = a.m < 0.0;
    // "(", z or d by the lever arm, the sign of the moment, ")".
    const char16_t side[4] = {u'(', lever == 2 ? u'd' : u'z', negative ? u'-' : u'+', u')'};
    double text;
    // Four UTF-16 units fill exactly 8 bytes, so the text travels in a real's slot; its column is
    // declared as UTF-16, and the value must never be used as a number.
    std::memcpy(&text, side, sizeof text);
    const double z = negative ? data.zMinus : data.zPlus;
    // Zeroing also defines the upper half of the first slot, where only 4 bytes are copied.
    double values[12] = {};
    const int32_t number = i + 1;
    std::memcpy(&values[0], &number, 4);
    values[1] = a.n;
    values[2] = a.m;
    values[3] = a.ved;
    if (kind == 1) {
      const double rest[8] = {r.vrcd, r.vrsd, r.ratio, z, text, r.sigmaCp, r.cotTheta, r.alphaC};
      std::memcpy(&values[4], rest, sizeof rest);
    } else {
      const double rest[5] = {r.vrd, r.ratio, z, text, r.sigmaCp};
      std::memcpy(&values[4], rest, sizeof rest);
    }
    WriteValueRow(kind == 1 ? kTemplateKind1 : kTemplateKinds23, values, widths, kinds, sizes, units, modes,
                  columnCount);
  }

  // Under kind 3, the actions that crack the section in bending, whose VRd
  // is that of [4.1.23]: a blank line, then one line each.
  if (kind != 3) return;
  bool first = true;
  for (int32_t i = 0; i < count; ++i) {
    // Here alphaC serves as a marker compared for exact equality; the rows of kind 3 do not print
    // it.
    if (results[i].alphaC != kShearExpression4123) continue;
    // The blank line waits for the first match, so a check without such actions adds nothing.
    if (first) WriteReportResLine(kBlankLine);
    first = false;
    const int32_t number = i + 1;
    WriteReportIntsLine(kStrCrackedAction, &number, 1);
  }
}

}  // namespace ek
