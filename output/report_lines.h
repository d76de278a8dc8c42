// The report text and the writers every report section uses.
//
// A report is plain Windows-1252 text written line by line at the current
// position of the current output file (GV().openFile.outputFile): each line
// a UTF-16 text converted to the code page and ended by CR LF, no header, no
// byte-order mark. An empty line is CR LF alone; a blank line is the string
// kBlankLine (one blank). A chapter ends by cutting the file at its current position, so
// that nothing of an older, longer content survives behind it.
//
// While a chapter is written the text layer (TextLayerMode) translates the
// texts it loads through the print language's table, or records them in the
// hidden recording mode; outside a chapter it is always 0.
#pragma once

#include <cstdint>

#include "commands/mask_record.h"

namespace ek {

// Unit codes of the report values: plain unit groups, and the composite
// codes -(notation * 1000 + decimals * 100 + quantity).
enum : int32_t {
  kUnitNone = 0,
  kUnitLengths = 1101,
  kUnitAreas = 1102,
  kUnitModuli = 1406,
  kUnitStresses = 1410,
  kUnitFixed2 = -1200,           // fixed, 2 decimals, no unit
  kUnitFixed3 = -1300,           // fixed, 3 decimals, no unit
  kUnitAngleFixed4 = -1450,      // fixed, 4 decimals, the angle unit
  kUnitStrainExp4 = -2420,       // exponent, 4 decimals, length over length
  kUnitCurvatureExp4 = -2451,    // exponent, 4 decimals, angle over length
};

// Alignment modes of a value: right-aligned in its width, or blanks of the
// width in place of the value (a quantity the analysis does not use).
enum : int32_t { kValueRight = 0, kValueBlank = 3 };

// ---- lines ---------------------------------------------------------------------

// The first length units of the text (no terminator looked for) as one line;
// length 0 writes CR LF alone.
void WriteReportLine(const char16_t* text, int32_t length);
// The text of the string id as one line (an id without text: an empty line).
void WriteReportResLine(int32_t id);
// before blank lines, the line of the id when the id is above 0, after blank lines.
void WriteReportBlankLines(int32_t id, int32_t before, int32_t after);
// The same with the caption text of the id (its live number filled in).
void WriteReportCaptionLine(int32_t id, int32_t before, int32_t after);
// The text of the id with the integers in its placeholders.
void WriteReportIntsLine(int32_t id, const int32_t* values, int32_t count);
// The integers first, then the reals (fixed, 2 decimals).
void WriteReportIntsRealsLine(int32_t id, const int32_t* ints, int32_t intCount, const double* reals,
                              int32_t realCount);
// The reals first (fixed, 2 decimals), then the integers.
void WriteReportRealsIntsLine(int32_t id, const int32_t* ints, int32_t intCount, const double* reals,
                              int32_t realCount);
// The text of the id with the given text in place of its first "[§V]".
void WriteReportTextLine(int32_t id, const char16_t* text, int32_t capacity);
// The text of the first id with the text of the second in place of its first "[§V]".
void WriteReportTwoIdsLine(int32_t first, int32_t second);

// ---- tables and value lines (the shell's writers) ---------------------------
//
// Every real is shown in its unit's display format, fitted to its column: a
// text too wide for it is written in exponent notation with the decimals
// that fit (ColumnRealText, store/typed_values.h), a zero without a sign; only
// a value that fits in no notation, and one that is not a number, show as
// the column's overflow mark.

// How the reals of a table are shown: computed values in their unit's
// format; values as the user typed them with their lengths and areas in the
// digits they were typed with, where the format would hide some (as the
// masks show them).
enum class ReportReals { kComputed, kTyped };

// The mask as a table (tabular) or one line per field (form).
void WriteMaskTable(MaskRecord& mask, ReportReals reals = ReportReals::kComputed);
// The mask with its rows copied from rows (rowCount rows of the record's row
// size) into a block of its own, which is freed after the table is written.
void WriteMaskTableRows(MaskRecord& mask, const void* rows, int32_t rowCount,
                        ReportReals reals = ReportReals::kComputed);
// One line from a template id with count values: the k-th "[§UdM]" gets the
// symbol of the k-th unit code, the k-th "[§V]" the k-th value.
void WriteValueRow(int32_t templateId, const void* values, const int32_t* widths, const int32_t* kinds,
                   const int32_t* sizes, const int32_t* units, const int32_t* modes, int32_t count);
void WriteSingleValueRow(int32_t templateId, const void* value, int32_t width, int32_t kind, int32_t size,
                         int32_t unit, int32_t mode);
// One 64-bit real in a template.
void WriteRealRow(int32_t templateId, double value, int32_t width, int32_t unit, int32_t mode = kValueRight);

// ---- chapters ----------------------------------------------------------------

// The text layer of a chapter: from its construction the texts loaded are
// recorded (LanguageSwitch -1) or translated (LanguageSwitch 1); End() cuts
// the output file at its current position and puts the layer back to 0,
// which the destructor also does on every other way out.
class ReportChapterScope {
 public:
  ReportChapterScope();
  ~ReportChapterScope();
  ReportChapterScope(const ReportChapterScope&) = delete;
  ReportChapterScope& operator=(const ReportChapterScope&) = delete;

  void End();
};

// ---- sections of the data chapter built from these writers -----------------

// Under the ultimate-limit-state method with an analysis type: the heading
// and, for each present material class, its title and its law.
void ReportMaterialLaws();
// With the confined-concrete mode on and a concrete rectangle (1003) or
// circle (1009): a blank line and the form of the confinement quantities.
void ReportConfinedData();

}  // namespace ek
