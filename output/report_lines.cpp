#include "output/report_lines.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "output/report_writers.h"
#include "resources/string_ids.h"
#include "store/scoped_block.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/caption_text.h"
#include "store/document.h"
#include "store/groups.h"
#include "store/gv_block.h"
#include "store/language.h"
#include "store/typed_values.h"
#include "store/ucstring.h"

namespace ek {
namespace {

// The line buffers: a string text, or a text that takes another text.
constexpr int32_t kLineUnits = 260;
constexpr int32_t kInsertUnits = 512;

FileHandle OutputFile() { return GV().openFile.outputFile; }

}  // namespace

// ---- lines ---------------------------------------------------------------------

void WriteReportLine(const char16_t* text, int32_t length) {
  const size_t units = text == nullptr || length <= 0 ? 0 : static_cast<size_t>(length);
  std::string bytes(2 * units + 2, '\0');
  const int32_t n = units == 0 ? 0 : UCStringToAnsi(text, bytes.data(), static_cast<int32_t>(units));
  bytes[static_cast<size_t>(n)] = '\r';
  bytes[static_cast<size_t>(n) + 1] = '\n';
  WriteFile(OutputFile(), 0, bytes.data(), n + 2);
}

void WriteReportResLine(int32_t id) {
  char16_t text[kLineUnits];
  const int32_t n = LoadUCString(id, text, kLineUnits);
  WriteReportLine(text, n);
}

void WriteReportBlankLines(int32_t id, int32_t before, int32_t after) {
  for (int32_t i = 0; i < before; ++i) WriteReportResLine(kBlankLine);
  if (id > 0) WriteReportResLine(id);
  for (int32_t i = 0; i < after; ++i) WriteReportResLine(kBlankLine);
}

void WriteReportCaptionLine(int32_t id, int32_t before, int32_t after) {
  for (int32_t i = 0; i < before; ++i) WriteReportResLine(kBlankLine);
  if (id > 0) {
    char16_t text[kLineUnits] = {};
    CaptionText(id, text, kLineUnits);
    WriteReportLine(text, LenUCString(text, kLineUnits));
  }
  for (int32_t i = 0; i < after; ++i) WriteReportResLine(kBlankLine);
}

void WriteReportIntsLine(int32_t id, const int32_t* values, int32_t count) {
  char16_t text[kLineUnits];
  LoadUCString(id, text, kLineUnits);
  WriteReportLine(text, InsertIValuesToUCString(text, kLineUnits, values, count));
}

void WriteReportIntsRealsLine(int32_t id, const int32_t* ints, int32_t intCount, const double* reals,
                              int32_t realCount) {
  char16_t text[kLineUnits];
  LoadUCString(id, text, kLineUnits);
  InsertIValuesToUCString(text, kLineUnits, ints, intCount);
  WriteReportLine(text, InsertRValuesToUCString(text, kLineUnits, reals, realCount, 1, 2));
}

void WriteReportRealsIntsLine(int32_t id, const int32_t* ints, int32_t intCount, const double* reals,
                              int32_t realCount) {
  char16_t text[kLineUnits];
  LoadUCString(id, text, kLineUnits);
  InsertRValuesToUCString(text, kLineUnits, reals, realCount, 1, 2);
  WriteReportLine(text, InsertIValuesToUCString(text, kLineUnits, ints, intCount));
}

void WriteReportTextLine(int32_t id, const char16_t* inserted, int32_t capacity) {
  char16_t text[kInsertUnits];
  LoadUCString(id, text, kInsertUnits);
  WriteReportLine(text, InsertUCStringToUCString(text, kInsertUnits, inserted, capacity));
}

void WriteReportTwoIdsLine(int32_t first, int32_t second) {
  char16_t inserted[kInsertUnits];
  LoadUCString(second, inserted, kInsertUnits);
  WriteReportTextLine(first, inserted, kInsertUnits);
}

// ---- tables and value lines ----------------------------------------------------
//
// The writers (report_writers.h) lay out the report's tables and value lines; the texts
// of their reals are written here, each fitted to its column
// (ColumnRealText): a real value reaches the writers as the text it is shown
// as, in a text cell of the unit code it had, which still gives the symbol
// of its column head or of its "[§UdM]".

namespace {

// Room for the text of a real: a column is narrower than 80 characters, and
// a text that is longer still shows as the column's overflow mark.
constexpr int32_t kRealTextBytes = 96;
constexpr int32_t kLengthUnit = 1101;
constexpr int32_t kAreaUnit = 1102;

// How the reals of one column or value are shown: the unit's conversion,
// the column's width and the digits that count for a typed value (0: the
// format's text).
class RealColumn {
 public:
  RealColumn(int32_t kind, int32_t unitCode, int32_t width, ReportReals reals)
      : kind_(kind), unit_(DisplayUnitOf(unitCode)), conversion_(ConversionOf(unitCode, unit_.factor)), width_(width) {
    // The lengths and areas the user typed show the digits they were typed with.
    if (reals == ReportReals::kTyped && (unitCode == kLengthUnit || unitCode == kAreaUnit)) {
      digits_ = TypedRealDigits(kind);
    }
  }

  // The text of the stored real at the bytes, into a text cell of
  // kRealTextBytes bytes.
  void Put(const std::byte* stored, std::byte* cell) const {
    const double value = conversion_.ToShown(StoredReal(stored, kind_));
    const std::string text = ColumnRealText(value, unit_.format, width_, digits_);
    std::memcpy(cell, text.data(), std::min(text.size(), static_cast<size_t>(kRealTextBytes - 1)));
  }

 private:
  int32_t kind_;
  DisplayUnit unit_;
  FieldConversion conversion_;
  int32_t width_;
  int32_t digits_ = 0;
};

// The mask with a text cell in place of each real field, and its rows with
// the texts of their reals; nothing changes for a mask without reals.
class TextTable {
 public:
  TextTable(const MaskRecord& mask, ReportReals reals) : mask_(mask) {
    const int32_t fields = std::clamp(mask.fieldCount, 0, kMaskSlots);
    bool any = false;
    for (int32_t f = 0; f < fields; ++f) any = any || IsRealKind(mask.storage[f]);
    if (!any) return;
    mask_.rows = 0;
    mask_.rowSize = 0;
    for (int32_t f = 0; f < fields; ++f) {
      if (IsRealKind(mask.storage[f])) {
        mask_.storage[f] = kStorageAnsi;
        mask_.bytes[f] = kRealTextBytes;
      }
      mask_.rowSize += mask_.bytes[f];
    }
    if (mask.rows == 0) return;
    std::vector<RealColumn> columns;
    for (int32_t f = 0; f < fields; ++f) columns.emplace_back(mask.storage[f], mask.units[f], mask.widths[f], reals);
    const int32_t rows = std::max(mask.rowCount, 0);
    const int64_t bytes = int64_t{rows} * mask_.rowSize;
    if (bytes > std::numeric_limits<int32_t>::max()) FatalError("WriteMaskTable");
    rows_.MadeBy([bytes](MemBlock& block) { Allocate(block, static_cast<int32_t>(std::max<int64_t>(bytes, 1))); });
    mask_.rows = rows_.Handle();
    for (int32_t r = 1; r <= rows; ++r) {
      for (int32_t f = 1; f <= fields; ++f) {
        // A cell the rows do not hold whole stays empty, as the writers show it.
        const std::byte* from = MaskCell(mask, r, f);
        std::byte* to = MaskCell(mask_, r, f);
        if (from == nullptr || to == nullptr) continue;
        if (IsRealKind(mask.storage[f - 1])) {
          columns[static_cast<size_t>(f - 1)].Put(from, to);
        } else {
          std::memcpy(to, from, static_cast<size_t>(std::max(mask.bytes[f - 1], 0)));
        }
      }
    }
  }

  MaskRecord& Mask() { return mask_; }

 private:
  MaskRecord mask_;
  ScopedBlock rows_;
};

}  // namespace

void WriteMaskTable(MaskRecord& mask, ReportReals reals) {
  TextTable table(mask, reals);
  WriteMaskTableToFile(&table.Mask(), OutputFile());
}

void WriteMaskTableRows(MaskRecord& mask, const void* rows, int32_t rowCount, ReportReals reals) {
  mask.rowCount = rowCount > 0 ? rowCount : 0;
  MaskRowsGuard block(mask);
  if (rows != nullptr && mask.rowCount > 0 && mask.rowSize > 0) {
    std::memcpy(BlockData(mask.rows), rows, static_cast<size_t>(mask.rowCount) * static_cast<size_t>(mask.rowSize));
  }
  WriteMaskTable(mask, reals);
}

void WriteValueRow(int32_t templateId, const void* values, const int32_t* widths, const int32_t* kinds,
                   const int32_t* sizes, const int32_t* units, const int32_t* modes, int32_t count) {
  if (values == nullptr || widths == nullptr || kinds == nullptr || sizes == nullptr || units == nullptr ||
      modes == nullptr || count <= 0) {
    WriteValueRowToFile(OutputFile(), templateId, values, widths, kinds, sizes, units, modes, count);
    return;
  }
  // Each real as its text in a text cell, the other values as they are.
  std::vector<std::byte> texts;
  std::vector<int32_t> textKinds(kinds, kinds + count);
  std::vector<int32_t> textSizes(sizes, sizes + count);
  const auto* value = static_cast<const std::byte*>(values);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t size = std::max(sizes[i], 0);
    const size_t at = texts.size();
    if (IsRealKind(kinds[i]) && size >= MaskStorageBytes(kinds[i])) {
      texts.resize(at + kRealTextBytes);
      RealColumn(kinds[i], units[i], widths[i], ReportReals::kComputed).Put(value, texts.data() + at);
      textKinds[static_cast<size_t>(i)] = kStorageAnsi;
      textSizes[static_cast<size_t>(i)] = kRealTextBytes;
    } else {
      texts.insert(texts.end(), value, value + size);
      textSizes[static_cast<size_t>(i)] = size;
    }
    value += size;
  }
  WriteValueRowToFile(OutputFile(), templateId, texts.data(), widths, textKinds.data(), textSizes.data(), units,
                      modes, count);
}

void WriteSingleValueRow(int32_t templateId, const void* value, int32_t width, int32_t kind, int32_t size,
                         int32_t unit, int32_t mode) {
  WriteValueRow(templateId, value, &width, &kind, &size, &unit, &mode, 1);
}

void WriteRealRow(int32_t templateId, double value, int32_t width, int32_t unit, int32_t mode) {
  WriteSingleValueRow(templateId, &value, width, kStorageReal8, 8, unit, mode);
}

// ---- chapters ----------------------------------------------------------------

ReportChapterScope::ReportChapterScope() {
  if (LanguageSwitch() == -1) TextLayerMode() = 1;
  if (LanguageSwitch() == 1) TextLayerMode() = 2;
}

ReportChapterScope::~ReportChapterScope() { TextLayerMode() = 0; }

void ReportChapterScope::End() {
  TruncateFile(OutputFile(), 0);
  TextLayerMode() = 0;
}

// ---- material laws -------------------------------------------------------------

namespace {

struct LawLine {
  int32_t law;
  int32_t textId;
};

struct MaterialClass {
  int32_t titleId;  // "[§V]Curva di resistenza materiale ..."
  int32_t firstGroup;
  int32_t secondGroup;
  int32_t lawWord;
  LawLine laws[3];
};

constexpr MaterialClass kMaterialClasses[] = {
    {17350, 1, 1, kWordSteelLaw, {{201, 17351}, {202, 17352}, {0, 0}}},
    {17354, 2, 3, kWordConcreteLaw, {{101, 17355}, {102, 17356}, {103, 17357}}},
    {17358, 4, 5, kWordBarLaw, {{401, 17359}, {402, 17360}, {0, 0}}},
    {17362, 6, 6, kWordTendonLaw, {{501, 17363}, {502, 17364}, {503, 17365}}},
};

}  // namespace

void ReportMaterialLaws() {
  const DocumentSettings& settings = DocSettings();
  if (settings.calcMethod != kMethodSlu || settings.analysisType == kAnalysisNone) return;
  WriteReportBlankLines(kPageLaws, 1, 0);
  for (const MaterialClass& c : kMaterialClasses) {
    if (!IsGroupPresent(c.firstGroup) && !IsGroupPresent(c.secondGroup)) continue;
    // The title without the placeholder it begins with; a title of four
    // units or fewer (a translation without it) gives an empty line.
    char16_t title[kLineUnits];
    const int32_t n = LoadUCString(c.titleId, title, kLineUnits);
    if (n > 4) {
      WriteReportLine(title + 4, n - 4);
    } else {
      WriteReportLine(title, 0);
    }
    // A law that is not one of the class's writes no line.
    const int32_t law = settings.words[c.lawWord];
    for (const LawLine& l : c.laws) {
      if (l.textId != 0 && l.law == law) WriteReportResLine(l.textId);
    }
  }
}

// ---- confined concrete -------------------------------------------------------

namespace {

struct ConfinedField {
  int32_t label;
  int32_t word;  // of the twelve 8-byte words of the data
  int32_t width;
  int32_t unit;
  int32_t storage;
};

constexpr ConfinedField kRectangularFields[] = {
    {13503, 0, 8, kUnitStresses, kStorageReal8},  {13506, 1, 12, kUnitLengths, kStorageReal8},
    {13507, 2, 12, kUnitLengths, kStorageReal8},  {13504, 3, 9, kUnitAreas, kStorageReal8},
    {13505, 4, 9, kUnitAreas, kStorageReal8},     {13511, 8, 13, kUnitLengths, kStorageReal8},
    {13512, 9, 12, kUnitFixed2, kStorageReal8},   {13513, 10, 12, kUnitFixed2, kStorageReal8},
    {13514, 11, 12, kUnitStresses, kStorageReal8},
};

// The stirrup type is an integer in the first four bytes of its word.
constexpr ConfinedField kCircularFields[] = {
    {13503, 0, 8, kUnitStresses, kStorageReal8}, {13509, 5, 12, kUnitLengths, kStorageReal8},
    {13508, 6, 9, kUnitAreas, kStorageReal8},    {13510, 7, 10, kUnitNone, kStorageInt4},
    {13511, 8, 13, kUnitLengths, kStorageReal8}, {13512, 9, 12, kUnitFixed2, kStorageReal8},
    {13513, 10, 12, kUnitFixed2, kStorageReal8}, {13514, 11, 12, kUnitStresses, kStorageReal8},
};

template <size_t N>
void WriteConfinedForm(int32_t header, const ConfinedField (&fields)[N], const ConfinedConcreteData& data) {
  unsigned char words[sizeof data];
  std::memcpy(words, &data, sizeof data);
  MaskRecord mask{};
  mask.maskId = kStrConfinedTitle;
  SetMaskHeader(mask, {header});
  unsigned char row[N * 8] = {};
  for (size_t i = 0; i < N; ++i) {
    const ConfinedField& f = fields[i];
    AddMaskField(mask, MaskField{.label = f.label, .width = f.width, .storage = f.storage, .bytes = 8, .unit = f.unit});
    std::memcpy(row + 8 * i, words + 8 * f.word, 8);
  }
  WriteReportResLine(kBlankLine);
  WriteMaskTableRows(mask, row, 1, ReportReals::kTyped);
}

}  // namespace

void ReportConfinedData() {
  if (DocSettings().confinedMode == 0) return;
  ScopedBlock block(static_cast<int64_t>(sizeof(ElementRecord)));
  ElementRecord& concrete = *block.As<ElementRecord>();
  GetGroupElement(2, concrete);
  ConfinedConcreteData data;
  GetConfinedData(data);
  if (concrete.head.type == kShapeRectangleXY) {
    WriteConfinedForm(kStrRectangularCore, kRectangularFields, data);
  } else if (concrete.head.type == kShapeCircle) {
    WriteConfinedForm(kStrCircularCore, kCircularFields, data);
  }
}

}  // namespace ek
