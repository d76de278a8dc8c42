/*
 * Writes the results chapter of the report: static quantities, stresses of the load conditions,
 * actions checked against the domain, resisting domains and the shear check, as the method, the
 * analysis type and the result flags ask. ReportResultsChapter opens the chapter scope, calls the
 * sections in report order and ends the scope, which cuts the output file. The sections take their
 * data from store packets or have the engine compute it, and shift moments only in local copies.
 * Tables are described by columns whose byte sizes must add up to the record they are laid over.
 * Box codes returned by the engine are gathered and handed back to the caller.
 */
#include "output/report_results.h"

#include <algorithm>
#include <cstring>

#include "engine/ductility.h"
#include "engine/geometry.h"
#include "resources/string_ids.h"
#include "run/run_driver.h"
#include "store/scoped_block.h"
#include "engine/verification.h"
#include "output/report_lines.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/groups.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "store/ucstring.h"

namespace ek {
namespace {

enum : int32_t {
  kUnitForces = 1401,
  kUnitMoments = 1403,
  kUnitStrainExp3 = -2300,       // exponent, 3 decimals, no unit
  // Built as 2 * 1000 + 4 * 100 + 21, negated: notation 2, 4 decimals, quantity 21.
  kUnitPerLengthExp4 = -2421,    // exponent, 4 decimals, one over the length unit
};

// The titles of the N-M sections: [type 4 / type 5][MTA / SLU].
constexpr int32_t kNMTitles[2][2] = {{10050, 10052}, {10051, 10053}};

// The lines of the reference-axial-force resistances of type 4 (Mx, cx)
// and type 5 (My, cy): Nz, M+, ez+, c+, M-, ez-, c-.
constexpr int32_t kResistanceLines[2][7] = {{11203, 11205, 11232, 11234, 11204, 11231, 11233},
                                            {11203, 11207, 11232, 11236, 11206, 11231, 11235}};

constexpr int32_t kResistanceWidth = 12;
constexpr int32_t kReferenceWidth = 10;  // transport point and eccentricities
constexpr int32_t kLevelWidth = 12;
constexpr int32_t kPointBytes = static_cast<int32_t>(sizeof(DomainPoint));
// Start value in the search for the least ductility factors. Only a factor below it is taken as a
// minimum, and a column still at this value afterwards gets no closing line.
constexpr double kNoMinimum = 100.0;

// The description slot of the value lines: 128 bytes, at most 64 units.
constexpr int32_t kDescriptionBytes = 2 * kRowDescriptionUnits;

const DocumentSettings& Settings() { return DocSettings(); }

bool Slu() { return Settings().calcMethod == kMethodSlu; }

// The verification actions have ductility factors at the ultimate limit
// state with the 3D domain.
bool ActionsHaveDuctility() { return Slu() && Settings().analysisType == kAnalysisDomainNMxMy3D; }

void Append(ReportBoxes& boxes, const ReportBoxes& more) { boxes.insert(boxes.end(), more.begin(), more.end()); }

// The line of the reference system; another system is the fatal error named.
void WriteReferenceSystemLine(const char* fatal, int32_t before) {
  const int32_t system = Settings().referenceSystem;
  // The check must come before the id is formed, as the line ids are consecutive from system 1 to
  // system 3. The caller passes the text of the fatal error.
  if (system < 1 || system > 3) FatalError(fatal);
  WriteReportBlankLines(kStrFirstReferenceLine + system - 1, before, 0);
}

// xBar and yBar, about which the moments are shown, under systems 2 and 3.
void WriteTransportPointLines() {
  const int32_t system = Settings().referenceSystem;
  if (system != 2 && system != 3) return;
  const TransportPoint& t = CurrentTransportPoint();
  WriteRealRow(kStrBarycentreX, t.xb, kReferenceWidth, kUnitLengths);
  WriteRealRow(kStrBarycentreY, t.yb, kReferenceWidth, kUnitLengths);
}

// The transport point by which the domain points are shown: (0, 0) about the
// input axes.
TransportPoint ShownTransportPoint() {
  const int32_t system = Settings().referenceSystem;
  // Under system 1 the zero point makes the later subtraction of N times xb or yb leave the
  // moments as they are, so the callers need no case of their own.
  return system == 2 || system == 3 ? CurrentTransportPoint() : TransportPoint{};
}

// The description as a zero-filled slot of at most its first 64 units.
void CopyDescription(unsigned char* slot, const char16_t* description) {
  // The zeros end a description shorter than the slot; one of 64 units or more fills all 128 bytes
  // and has no terminator, so readers must go by the slot size.
  std::memset(slot, 0, kDescriptionBytes);
  const int32_t n = LenUCString(description, kRowDescriptionUnits);
  std::memcpy(slot, description, static_cast<size_t>(n) * sizeof(char16_t));
}

// One column of a table that the writers take as a mask record.
struct Column {
  int32_t heading;
  int32_t width;
  int32_t storage;
  int32_t bytes;
  int32_t unit;
  int32_t alignment;
};

// The order of the columns is the order of the bytes in a row: a field starts where the sizes
// before it end.
void AddColumns(MaskRecord& mask, const Column* columns, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const Column& c = columns[i];
    AddMaskField(mask, MaskField{.label = c.heading, .width = c.width, .storage = c.storage, .bytes = c.bytes,
                                 .unit = c.unit, .style = c.alignment});
  }
}

// Options of the tables: tabular with an empty line after the headings
// (and the row numbers of the grid).
constexpr int32_t kTableOptions = kMaskGrid | kMaskReportLine | kMaskRowNumbers;  // 21
constexpr int32_t kLevelTableOptions = kMaskGrid | kMaskReportLine;               // 20

// The first-phase block of a domain calculation with a second casting.
void ReportFirstPhase() {
  // Written only with a second casting and without imposed deformations, and only if at least one
  // whole result set is stored.
  if (!IsGroupPresent(kGroupSecondCasting)) return;
  int32_t imposed = 0;
  HasImposedDeformations(imposed);
  if (imposed != 0) return;
  int32_t sets = 0;
  const auto* results = static_cast<const MtaGroupResult*>(ReportPacket(kPkMtaResults1, kMtaResultSetBytes, sets));
  if (results == nullptr) return;
  double actions[3] = {};
  GetFirstPhaseActions(actions[0], actions[1], actions[2]);
  const TransportPoint& t = CurrentTransportPoint();
  // Moves the moments to the transport point in the local array, which is then what the stress
  // section shows.
  TransportMoments(actions[0], actions[1], actions[2], -t.xb, -t.yb);
  WriteReportResLine(kBlankLine);
  // There is a single phase here, so the same actions and the same results are passed for both.
  ReportLoadConditionStressesMTA(actions, actions, results, results, kStressModeFirstPhase);
}

}  // namespace

// Reads a packet as an array of fixed-size records and counts the whole ones: 100 bytes with
// records of 48 give 2, and the last 4 bytes are ignored. A missing packet or one shorter than a
// record gives null together with a count of 0, so a caller may test either.
const void* ReportPacket(int32_t code, int32_t recordBytes, int32_t& records) {
  records = 0;
  int32_t size = 0, items = 0, state = 0;
  const void* data = BoxPacketGet(size, items, code, state);
  if (data == nullptr || recordBytes <= 0 || size < recordBytes) return nullptr;
  records = size / recordBytes;
  return data;
}

const void* ReportPacketRows(int32_t code, int32_t recordBytes, int32_t& rows) {
  const void* data = BoxPacketRows(code, recordBytes, rows);
  // Null whenever there are no rows, so a non-null result has at least one.
  return rows > 0 ? data : nullptr;
}

// Tells, without writing anything, whether the chapter would reach the action table with its
// ductility columns. It repeats the print gate and the bending flag of ReportResultsChapter and
// the packet that ReportActionsVsDomain reads, so a change to those conditions must be made here
// too.
bool ResultsChapterHasDuctility(int32_t forced) {
  if (forced + GV().printSelection[1] == 0 || !ActionsHaveDuctility() || (ResultsFlags() & kResultsBending) == 0) {
    return false;
  }
  int32_t rows = 0;
  return ReportPacketRows(kPkDomainActionsSlu, sizeof(DomainActionRow), rows) != nullptr;
}

// The print gate comes before the chapter scope, so a chapter that is not asked for leaves the
// file uncut. From there on the scope sets the text layer for everything loaded, and its
// destructor resets it should a section leave early.
ReportBoxes ReportResultsChapter(int32_t forced, bool ductilityAdmitted) {
  ReportBoxes boxes;
  if (forced + GV().printSelection[1] == 0) return boxes;
  ReportChapterScope chapter;
  const DocumentSettings& s = Settings();
  const int32_t flags = ResultsFlags();
  const int32_t type = s.analysisType;
  const bool domainNM = type == kAnalysisDomainNMx || type == kAnalysisDomainNMy;
  const bool domainNMxMy = type == kAnalysisDomainNMxMy2D || type == kAnalysisDomainNMxMy3D;
  switch (s.calcMethod) {
    case kMethodStaticProperties:
      if ((flags & kResultsStatic) != 0) ReportStaticQuantities();
      break;
    case kMethodMta:
      // Under this method everything hangs on the bending results; under the ultimate limit state
      // the shear check below has its own flag and is written even without them.
      if ((flags & kResultsBending) == 0) break;
      if (type >= kAnalysisBendingXz && type <= kAnalysisBendingBiaxial) ReportLoadConditions();
      if (domainNM || domainNMxMy) ReportFirstPhase();
      // Boxes are appended in the order the sections run, which is the order the caller gets them
      // in.
      if (domainNM || domainNMxMy) Append(boxes, ReportActionsVsDomain(ductilityAdmitted));
      if (domainNM) {
        Append(boxes, WriteRi_NRif());
        ReportDomainNM();
      }
      if (domainNMxMy) ReportDomainNMxMy();
      break;
    case kMethodSlu:
      if ((flags & kResultsBending) != 0) {
        if (domainNM || domainNMxMy) Append(boxes, ReportActionsVsDomain(ductilityAdmitted));
        if (domainNM) {
          Append(boxes, WriteRi_NRif());
          ReportDomainNM();
        }
        if (domainNMxMy) ReportDomainNMxMy();
      }
      if ((flags & kResultsShear) != 0 && s.shearElementKind >= 1 && s.shearElementKind <= 3) ReportShearCheck();
      break;
    default: break;
  }
  // Must follow the last section, since it cuts the file at the current position.
  chapter.End();
  return boxes;
}

void ReportLoadConditions() {
  int32_t firstSets = 0, finalSets = 0;
  const auto* first = static_cast<const MtaGroupResult*>(ReportPacket(kPkMtaResults1, kMtaResultSetBytes, firstSets));
  const auto* final = static_cast<const MtaGroupResult*>(ReportPacket(kPkMtaResults2, kMtaResultSetBytes, finalSets));
  ScopedBlock block(static_cast<int64_t>(kMaxLoadConditions) * static_cast<int64_t>(sizeof(LoadConditionRow)));
  LoadConditionRow* rows = block.As<LoadConditionRow>();
  int32_t count = 0;
  // An error from the reader counts as no conditions at all.
  if (GetLoadConditions(rows, count) != 0) count = 0;
  // A condition whose result sets the packets do not hold is left out.
  count = std::min({count, firstSets, finalSets});

  // Imposed deformations take precedence over a second casting when both hold.
  int32_t imposed = 0;
  HasImposedDeformations(imposed);
  const int32_t mode = imposed == 1                              ? kStressModeImposed
                       : IsGroupPresent(kGroupSecondCasting) ? kStressModeSecondCasting
                                                                 : kStressModePlain;
  const TransportPoint& t = CurrentTransportPoint();
  const int32_t type = Settings().analysisType;
  for (int32_t i = 0; i < count; ++i) {
    LoadConditionRow& row = rows[i];
    // The second phase has its own forces in the row (n2, mx2, my2); both sets are moved to the
    // transport point separately.
    double phase1[3] = {row.n, row.mx, row.my};
    double phase2[3] = {row.n2, row.mx2, row.my2};
    TransportMoments(phase1[0], phase1[1], phase1[2], -t.xb, -t.yb);
    TransportMoments(phase2[0], phase2[1], phase2[2], -t.xb, -t.yb);

    WriteReportResLine(kBlankLine);
    // Packed without gaps: the number in bytes 0 to 3, the description from byte 4. The sizes
    // array below must repeat this layout, as the values are found by adding up the sizes.
    unsigned char values[4 + kDescriptionBytes];
    const int32_t number = i + 1;
    std::memcpy(values, &number, 4);
    CopyDescription(values + 4, row.description);
    const int32_t widths[2] = {3, kRowDescriptionUnits};
    const int32_t kinds[2] = {kStorageInt4, kStorageUtf16};
    const int32_t sizes[2] = {4, kDescriptionBytes};
    const int32_t units[2] = {kUnitNone, kUnitNone};
    const int32_t modes[2] = {kValueRight, 1};
    WriteValueRow(kStrLoadCondition, values, widths, kinds, sizes, units, modes, 2);
    if (type >= kAnalysisBendingXz && type <= kAnalysisBendingBiaxial) {
      WriteReportResLine(kStrFirstAnalysisType + type - 1);
    }
    WriteReportResLine(kBlankLine);
    // A set holds six group results, so the third condition (i = 2) starts at element 12 in both
    // packets. The cut of count above keeps this within them.
    const size_t set = static_cast<size_t>(i) * 6;
    ReportLoadConditionStressesMTA(phase1, phase2, first + set, final + set, mode);
  }
}

// Writes the eccentricities added at the ultimate limit state: which 1 takes those of the domain,
// 2 those of the actions, and another value writes nothing. The single-plane types show their own
// component, if it is not zero. The biaxial types show both, for the actions only, as soon as one
// is not zero: (0, 0.02) gives a line for ex as well.
void ReportAdditionalEccentricity(int32_t which) {
  const DocumentSettings& s = Settings();
  if (s.words[kWordAddEccentricity] != 1 || s.calcMethod != kMethodSlu) return;
  const int32_t type = s.analysisType;
  const double* e = which == 1 ? s.domainEccentricity : which == 2 ? s.actionEccentricity : nullptr;
  if (e == nullptr) return;
  if (type == kAnalysisDomainNMx && e[0] != 0.0) WriteRealRow(kStrEx, e[0], kReferenceWidth, kUnitLengths);
  if (type == kAnalysisDomainNMy && e[1] != 0.0) WriteRealRow(kStrEy, e[1], kReferenceWidth, kUnitLengths);
  if (which == 2 && (type == kAnalysisDomainNMxMy2D || type == kAnalysisDomainNMxMy3D) &&
      (e[0] != 0.0 || e[1] != 0.0)) {
    WriteRealRow(kStrEx, e[0], kReferenceWidth, kUnitLengths);
    WriteRealRow(kStrEy, e[1], kReferenceWidth, kUnitLengths);
  }
}

// Writes the table of the verification actions with their coefficients, then the least coefficient
// and the least ductility factors. The headings go out as a table without rows and every action as
// a value row of its own, because the storage kind of a factor cell can change from one action to
// the next.
ReportBoxes ReportActionsVsDomain(bool ductilityAdmitted) {
  const DocumentSettings& s = Settings();
  const int32_t type = s.analysisType;
  int32_t rows = 0;
  const auto* stored = static_cast<const DomainActionRow*>(ReportPacketRows(
      s.calcMethod == kMethodMta ? kPkDomainActionsMta : kPkDomainActionsSlu, sizeof(DomainActionRow), rows));
  // The coefficients array below has this fixed length, so the rows must be cut to it first.
  rows = std::min(rows, kMaxDomainActions);
  if (stored == nullptr || rows == 0) return {};

  double coefficients[kMaxDomainActions] = {};
  int32_t computed = 0;
  ComputeVectorCoefficients(coefficients, computed, kMaxDomainActions);
  // Only actions with a computed coefficient are listed. This holds for type 6 too, although its
  // table does not show the coefficient. Nothing has been written yet, so returning here leaves no
  // heading behind.
  rows = std::min(rows, computed);
  if (rows <= 0) return {};

  WriteReportBlankLines(kStrVerificationActions, 1, 0);
  WriteReferenceSystemLine("*", 1);
  WriteTransportPointLines();
  ReportAdditionalEccentricity(2);

  const bool ductility = ActionsHaveDuctility();

  // The columns; the coefficient is left out for type 6, whose My takes its
  // slot as well.
  Column columns[10];
  int32_t count = 0;
  columns[count++] = {kBlankLine, 4, kStorageInt4, 8, kUnitNone, 0};
  columns[count++] = {kStrHeadN, 12, kStorageReal8, 8, kUnitForces, 0};
  columns[count++] = {kStrHeadMx, 12, kStorageReal8, 8, kUnitMoments, 0};
  // For type 6 the 16 bytes cover My and the coefficient behind it, so the description still
  // starts at byte 40 while only My is shown.
  columns[count++] = {kStrHeadMy, 12, kStorageReal8, type == kAnalysisDomainNMxMy2D ? 16 : 8, kUnitMoments, 0};
  if (type != kAnalysisDomainNMxMy2D) columns[count++] = {kStrHeadCoefficient, 12, kStorageReal8, 8, kUnitFixed2, 0};
  // Remembered because the kinds of the factor cells are changed by index in the row loop.
  const int32_t firstFactor = count;
  if (ductility) {
    for (int32_t k = 0; k < 3; ++k) columns[count++] = {kStrHeadDuctility + k, 12, kStorageReal8, 8, kUnitFixed2, 0};
  }
  // A spacer of two characters that takes no bytes of the value block.
  columns[count++] = {kBlankLine, 2, kStorageAnsi, 0, kUnitNone, 0};
  columns[count++] = {kStrHeadDescription, kRowDescriptionUnits, kStorageUtf16, kDescriptionBytes, kUnitNone, 1};
  // The template must have as many placeholders as there are columns: 4 + 2 = 6 for type 6, 7 with
  // the coefficient, and 10 when the three factors are added, which also fills the columns array.
  const int32_t templateId = count == 6 ? 18906 : count == 10 ? 18910 : 18907;

  MaskRecord heads{};
  heads.maskId = kBlankLine;
  heads.options = kTableOptions;
  AddColumns(heads, columns, count);
  // The record holds no rows, so only the headings are written.
  WriteMaskTable(heads);

  int32_t widths[10], kinds[10], sizes[10], units[10], modes[10];
  for (int32_t c = 0; c < count; ++c) {
    widths[c] = columns[c].width;
    sizes[c] = columns[c].bytes;
    units[c] = columns[c].unit;
    modes[c] = columns[c].alignment;
  }
  ReportBoxes boxes;
  double least[3] = {kNoMinimum, kNoMinimum, kNoMinimum};
  int32_t leastAction[3] = {0, 0, 0};
  for (int32_t i = 0; i < rows; ++i) {
    const DomainActionRow& a = stored[i];
    double factors[3] = {};
    // When the factors are not admitted the columns stay, and the zeros left here turn into the
    // "==" marker below.
    if (ductility && ductilityAdmitted) {
      int32_t error = 0, box = 0;
      ComputeDuctilityFactors(a.n, a.mx, a.my, i + 1, factors[0], factors[1], factors[2], error, box);
      if (box != 0) boxes.push_back(box);
    }
    // The value block: the number in an 8-byte slot, N, Mx, My, the
    // coefficient, the factors, the description.
    unsigned char block[64 + kDescriptionBytes] = {};
    const int32_t number = i + 1;
    std::memcpy(block, &number, 4);
    const double n = a.n;
    // The moment outside the plane of a single-plane domain is shown as zero, whatever the stored
    // action holds.
    const double mx = type == kAnalysisDomainNMy ? 0.0 : a.mx;
    const double my = type == kAnalysisDomainNMx ? 0.0 : a.my;
    std::memcpy(block + 8, &n, 8);
    std::memcpy(block + 16, &mx, 8);
    std::memcpy(block + 24, &my, 8);
    std::memcpy(block + 32, &coefficients[i], 8);
    // Set again for every action, since a marker in the previous one may have left a factor cell
    // as UTF-16.
    for (int32_t c = 0; c < count; ++c) kinds[c] = columns[c].storage;
    // The number, N, Mx, My and the coefficient take 5 * 8 = 40 bytes. Three factors move the
    // description to 64, where its 128 bytes end exactly with the block; without them it starts at
    // 40.
    int32_t at = 40;
    if (ductility) {
      for (int32_t k = 0; k < 3; ++k, at += 8) {
        if (factors[k] == 0.0) {
          // Not computed: "==" right-aligned in its column.
          const char16_t marker[4] = {u' ', u' ', u'=', u'='};
          // Four UTF-16 units are 8 bytes, the size of the real they replace, so the offsets
          // behind them do not move.
          std::memcpy(block + at, marker, 8);
          kinds[firstFactor + k] = kStorageUtf16;
        } else {
          std::memcpy(block + at, &factors[k], 8);
          // The strict comparison keeps the first action when two have the same factor. Cells with
          // a marker never get here, so a zero cannot become the minimum.
          if (factors[k] < least[k]) {
            least[k] = factors[k];
            leastAction[k] = i + 1;
          }
        }
      }
    }
    CopyDescription(block + at, a.description);
    WriteValueRow(templateId, block, widths, kinds, sizes, units, modes, count);
  }

  if (type != kAnalysisDomainNMxMy2D) {
    double min = 0.0, max = 0.0;
    int32_t indexMin = 0, indexMax = 0;
    MinMaxWithIndex(coefficients, rows, min, max, indexMin, indexMax, 8);
    WriteReportResLine(kBlankLine);
    WriteReportRealsIntsLine(kStrLeastCoefficient, &indexMin, 1, &min, 1);
  }
  if (ductility) {
    WriteReportResLine(kBlankLine);
    for (int32_t k = 0; k < 3; ++k) {
      // The exact comparison is sound because the start value is only ever replaced by a smaller
      // one.
      if (least[k] != kNoMinimum) WriteReportRealsIntsLine(kStrLeastDuctility + k, &leastAction[k], 1, &least[k], 1);
    }
  }
  return boxes;
}

// Writes the resistances at the reference axial force for the N-Mx or N-My domain: one axial
// force, then moment, strain and curvature on the positive side and the same on the negative side.
ReportBoxes WriteRi_NRif() {
  const DocumentSettings& s = Settings();
  const int32_t type = s.analysisType;
  // Must come first: type - 4 indexes the two-row tables of titles and lines. Type 5 at the
  // ultimate limit state gives kNMTitles[1][1], 10053.
  if (type != kAnalysisDomainNMx && type != kAnalysisDomainNMy) FatalError("WriteRi_NRif");
  WriteReportBlankLines(kNMTitles[type - 4][Slu() ? 1 : 0], 2, 1);
  WriteReferenceSystemLine("WriteRi_NRif", 0);
  WriteReportResLine(kStrStrainsInputAxes);
  WriteReportResLine(type == kAnalysisDomainNMx ? kStrStrainsEzCx : kStrStrainsEzCy);
  WriteTransportPointLines();
  ReportAdditionalEccentricity(1);

  DomainPoint p1, p2;
  int32_t outside = 0, box = 0;
  ValoriNRif(p1, p2, outside, box);
  ReportBoxes boxes;
  // The box is kept before the next test, so it reaches the caller even when no resistances are
  // written.
  if (box != 0) boxes.push_back(box);
  if (outside != 0) return boxes;
  WriteReportResLine(kBlankLine);
  const double m1 = type == kAnalysisDomainNMx ? p1.mx : p1.my;
  const double m2 = type == kAnalysisDomainNMx ? p2.mx : p2.my;
  const double c1 = type == kAnalysisDomainNMx ? p1.cx : p1.cy;
  const double c2 = type == kAnalysisDomainNMx ? p2.cx : p2.cy;
  // The order must match kResistanceLines: the second point fills the lines marked +, the first
  // those marked -, and N is taken from the first.
  const double values[7] = {p1.n, m2, p2.ez, c2, m1, p1.ez, c1};
  const int32_t units[7] = {kUnitForces,  kUnitMoments,    kUnitStrainExp3, kUnitStrainExp3,
                            kUnitMoments, kUnitStrainExp3, kUnitStrainExp3};
  for (int32_t k = 0; k < 7; ++k) WriteRealRow(kResistanceLines[type - 4][k], values[k], kResistanceWidth, units[k]);
  return boxes;
}

void ReportDomainNM() {
  const DocumentSettings& s = Settings();
  if (s.hideNMDomains != 0) return;
  const int32_t type = s.analysisType;
  if (type != kAnalysisDomainNMx && type != kAnalysisDomainNMy) return;
  WriteReportBlankLines(kNMTitles[type - 4][Slu() ? 1 : 0], 2, 0);
  WriteReportBlankLines(kStrResistingDomain, 1, 1);
  WriteReferenceSystemLine("*", 0);
  WriteReportResLine(kStrStrainsInputAxes);
  WriteReportResLine(type == kAnalysisDomainNMx ? kStrStrainsEzCx : kStrStrainsEzCy);
  WriteTransportPointLines();
  ReportAdditionalEccentricity(1);

  int32_t count = 0;
  const auto* stored = static_cast<const DomainPoint*>(ReportPacketRows(kPkDomain2D, kPointBytes, count));
  // The lower bound of 64 bytes gives a valid block even without points; the table then has its
  // headings only.
  ScopedBlock block(std::max<int64_t>(int64_t{count} * kPointBytes, 64));
  DomainPoint* points = block.As<DomainPoint>();
  // The points are copied because their moments are changed below, while the packet is read only.
  // The test also avoids a copy from null when the packet is empty.
  if (count > 0) std::memcpy(points, stored, static_cast<size_t>(count) * sizeof(DomainPoint));
  const TransportPoint t = ShownTransportPoint();
  for (int32_t i = 0; i < count; ++i) {
    // With n = -1000, xb = 0.5 and mx = 100 the moment shown is 100 + 500 = 600. Only the moment
    // of the analysed plane is moved, as the other one is not shown.
    if (type == kAnalysisDomainNMx) points[i].mx -= points[i].n * t.xb;
    if (type == kAnalysisDomainNMy) points[i].my -= points[i].n * t.yb;
  }

  WriteReportResLine(kBlankLine);
  const bool x = type == kAnalysisDomainNMx;
  // A point is six reals of 8 bytes: n, mx, my, ez, cx, cy. A size of 16 shows the first real and
  // skips the next: N-Mx passes over my and cy, N-My over mx and cx. Both sets add up to 48 bytes,
  // so the next row starts at the next point.
  const Column columns[5] = {
      {kBlankLine, 4, 0, 0, kUnitNone, 0},
      {kStrHeadN, 14, kStorageReal8, x ? 8 : 16, kUnitForces, 0},
      {x ? kStrHeadMx : kStrHeadMy, 14, kStorageReal8, x ? 16 : 8, kUnitMoments, 0},
      {kStrHeadEz, 14, kStorageReal8, x ? 8 : 16, kUnitStrainExp4, 0},
      {x ? kStrHeadCx : kStrHeadCy, 14, kStorageReal8, x ? 16 : 8, kUnitPerLengthExp4, 0},
  };
  MaskRecord table{};
  table.options = kTableOptions;
  AddColumns(table, columns, 5);
  WriteMaskTableRows(table, points, count);
}

void ReportDomainNMxMy() {
  const DocumentSettings& s = Settings();
  const int32_t type = s.analysisType;
  if (type != kAnalysisDomainNMxMy2D && type != kAnalysisDomainNMxMy3D) return;
  if ((type == kAnalysisDomainNMxMy2D && s.hide2DDomains != 0) ||
      (type == kAnalysisDomainNMxMy3D && s.hide3DDomain != 0)) {
    return;
  }

  int32_t size = 0, items = 0, state = 0;
  const auto* curves = static_cast<const unsigned char*>(BoxPacketGet(size, items, kPkDomainCurves, state));
  if (curves == nullptr || items <= 0 || size <= 0) return;
  // The items are the levels, which all have the same number of points: 8640 bytes in 5 levels
  // give 8640 / (5 * 48) = 36. The product is formed in 64 bits so that it cannot overflow.
  const int32_t perLevel = static_cast<int32_t>(static_cast<int64_t>(size) / (int64_t{items} * kPointBytes));
  if (perLevel <= 0) return;

  // The axial force (and, for type 6, the description) of each level; the
  // levels are those the curves and the forces both hold.
  int32_t forces = 0;
  const AxialForceRow* described = nullptr;
  const double* reals = nullptr;
  // Type 6 has rows with a force and a description, the 3D domain plain reals. Only the pointer of
  // the current type is set, and the loop must read it under the same test.
  if (type == kAnalysisDomainNMxMy2D) {
    described = static_cast<const AxialForceRow*>(ReportPacketRows(
        s.calcMethod == kMethodMta ? kPkAxialLevelsMta : kPkAxialLevelsSlu, sizeof(AxialForceRow), forces));
  } else {
    reals = static_cast<const double*>(ReportPacket(kPkDomainLevels, 8, forces));
  }
  // A missing force packet gives a count of 0 and so no levels, which keeps the null pointers from
  // being read.
  const int32_t levels = std::min(items, forces);

  ScopedBlock block(int64_t{perLevel} * kPointBytes);
  DomainPoint* points = block.As<DomainPoint>();
  const TransportPoint t = ShownTransportPoint();
  const Column columns[6] = {
      {kBlankLine, 4, 0, 8, kUnitNone, 0},
      {kStrHeadMx, 14, kStorageReal8, 8, kUnitMoments, 0},
      {kStrHeadMy, 14, kStorageReal8, 8, kUnitMoments, 0},
      {kStrHeadEz, 14, kStorageReal8, 8, kUnitStrainExp4, 0},
      {kStrHeadCx, 14, kStorageReal8, 8, kUnitPerLengthExp4, 0},
      {kStrHeadCy, 14, kStorageReal8, 8, kUnitPerLengthExp4, 0},
  };
  for (int32_t k = 0; k < levels; ++k) {
    const double nk = type == kAnalysisDomainNMxMy2D ? described[k].nz : reals[k];
    // The block holds one level and is filled afresh each time, as the previous moments were moved
    // in place. The offset is formed in size_t, not in 32 bits.
    std::memcpy(points, curves + static_cast<size_t>(k) * static_cast<size_t>(perLevel) * kPointBytes,
                static_cast<size_t>(perLevel) * kPointBytes);
    for (int32_t i = 0; i < perLevel; ++i) {
      // The force of the level serves for all its points, in place of the n stored in them.
      points[i].mx -= nk * t.xb;
      points[i].my -= nk * t.yb;
    }
    WriteReportBlankLines(kBlankLine, 1, 0);
    WriteRealRow(Slu() ? kStrLevelSlu : kStrLevelMta, nk, kLevelWidth, kUnitForces);
    if (type == kAnalysisDomainNMxMy2D) {
      const int32_t n = LenUCString(described[k].description, kRowDescriptionUnits);
      if (n > 0) WriteReportLine(described[k].description, n);
    }
    WriteReferenceSystemLine("*", 1);
    WriteReportResLine(kStrStrainsInputAxes);
    WriteReportResLine(kStrStrainsEzCxCy);
    WriteTransportPointLines();

    // Built anew for each level: AddMaskField adds to the fields already there, and
    // WriteMaskTableRows changes the row count of the record it is given.
    MaskRecord table{};
    table.maskId = kBlankLine;
    table.options = kLevelTableOptions;
    AddColumns(table, columns, 6);
    // The point number takes the 8 bytes of N.
    WriteMaskTableRows(table, points, perLevel);
  }
}

}  // namespace ek
