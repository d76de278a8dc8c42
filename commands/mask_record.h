// The record that describes one input mask to the shell's form and grid
// dialogs: captions, labels and help texts by string id, the layout and
// storage of up to 20 fields, and the rows block the driver owns. The shell
// edits the rows in place and calls back into the mask callbacks
// (input/mask_callbacks.h) while the dialog is open.
//
// Drivers follow one convention: X_Mask builds the record, the rows are
// allocated (MaskRowsGuard), X_Memory in mode kRowsFromData fills them from
// the working data, ShowMask shows the record, X_Memory in mode kRowsToData
// takes the rows back, the rows are freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "bridge/bridge.h"
#include "store/memory_blocks.h"
#include "store/typed_values.h"
#include "store/ucstring.h"

namespace ek {

inline constexpr int32_t kMaskSlots = 20;        // fields and header lines
inline constexpr int32_t kMaskButtonSlots = 6;   // grid button captions
inline constexpr int32_t kMaskRecordSize = 708;

// The modes of a mask's memory routine (X_Memory): the rows filled from the
// working data, or the working data taken back from the rows.
enum : int32_t { kRowsFromData = 1, kRowsToData = 2 };
// The modes of a mask's builder (X_Mask): kMaskRebuild builds the record
// again in place, keeping its rows block and row count (a page rebuilt while
// it is shown); kMaskFresh, or any other mode, starts from a cleared record.
enum : int32_t { kMaskRebuild = 0, kMaskFresh = 1 };

struct MaskRecord {
  int32_t maskId;                      // caption string id; selects every callback's behaviour
  int32_t headerIds[kMaskSlots];       // text lines above the fields (kBlankLine: an empty line)
  int32_t labelIds[kMaskSlots];        // per field: label (form) or column heading (grid)
  int32_t helpIds[kMaskSlots];         // per field: help line
  int32_t headerCount;                 // header lines used
  int32_t fixedFont;                   // non-zero: "Courier New"
  int32_t page;                        // the page a multi-page driver shows; read only by the callbacks
  int32_t options;                     // MaskOption bits; 0 = a form
  MemBlock rows;                       // rowCount x rowSize bytes; the grid may replace the block
  int32_t rowCount;                    // rows in use
  int32_t maxRows;                     // 0 = no limit
  int32_t rowSize;                     // bytes per row
  int32_t fieldCount;                  // 1-20
  int32_t widths[kMaskSlots];          // characters; 0 = shown but not editable
  int32_t storage[kMaskSlots];         // StorageKind (store/typed_values.h)
  int32_t bytes[kMaskSlots];           // bytes in the row; fields are packed in order
  int32_t units[kMaskSlots];           // UnitGroup or composite unit code; 0 none
  int32_t styles[kMaskSlots];          // MaskStyle: control kind and check class
  int32_t buttonIds[kMaskButtonSlots]; // grid button captions; 0 keeps the dialog's own
  int32_t exitCode;                    // written by the grid before InputControl
};
static_assert(sizeof(MaskRecord) == kMaskRecordSize);
static_assert(sizeof(MemBlock) == 4);
static_assert(offsetof(MaskRecord, headerIds) == 4);
static_assert(offsetof(MaskRecord, labelIds) == 84);
static_assert(offsetof(MaskRecord, helpIds) == 164);
static_assert(offsetof(MaskRecord, headerCount) == 244);
static_assert(offsetof(MaskRecord, page) == 252);
static_assert(offsetof(MaskRecord, options) == 256);
static_assert(offsetof(MaskRecord, rows) == 260);
static_assert(offsetof(MaskRecord, rowCount) == 264);
static_assert(offsetof(MaskRecord, rowSize) == 272);
static_assert(offsetof(MaskRecord, fieldCount) == 276);
static_assert(offsetof(MaskRecord, widths) == 280);
static_assert(offsetof(MaskRecord, storage) == 360);
static_assert(offsetof(MaskRecord, bytes) == 440);
static_assert(offsetof(MaskRecord, units) == 520);
static_assert(offsetof(MaskRecord, styles) == 600);
static_assert(offsetof(MaskRecord, buttonIds) == 680);
static_assert(offsetof(MaskRecord, exitCode) == 704);

enum MaskOption : int32_t {
  kMaskRowNumbers = 0x01,
  kMaskRowsFixed = 0x02,
  kMaskGrid = 0x04,
  kMaskSymmetry = 0x08,
  kMaskReportLine = 0x10,
  kMaskSeries = 0x20,
  kMaskInsertRows = 0x40,
  kMaskDeleteRows = 0x80,
  kMaskGridAll = 237,           // everything a list of coordinates offers
  kMaskGridNoSymmetry = 229,    // the same without the symmetry commands
};

// Control kinds and check classes.
enum MaskStyle : int32_t {
  kStylePlain = 0,
  kStyleNonZero = 100,
  kStyleNonNegative = 101,
  kStylePositive = 102,
  kStyleNonPositive = 103,
  kStyleNegative = 104,
  kStyleVertexCount = 111,     // integer 3-162
  kStyleBarFieldType = 112,    // 1-4
  kStyleBarCount = 113,        // bars of a field; all fields together 1-1000
  kStyleTendonFieldType = 114, // 1
  kStyleTendonCount = 115,     // tendons of a field; all fields together 1-80
  kStyleInclination = 117,     // |alfa| <= 0.8
  kStyleEveryKeystroke = 199,  // unchecked; the form checks at every change of the text
  kStyleReadOnlyZero = 200,    // 200-299 read-only, shown in blue; a new grid row gets 0, 1 or 2
  kStyleReadOnlyOne = 201,
  kStyleReadOnlyTwo = 202,
  kStyleDisabledFirst = 300,   // 300-399 disabled
  kStyleCheckBox = 501,
  kStyleThreeState = 502,
  kStyleRadioFirst = 511,      // first radio button of a group
  kStyleRadioNext = 512,       // further radio button of the group
};

// Show flags of ShowDlgInput / ShowMaskInput.
enum MaskShowFlag : int32_t {
  kShowSingle = 0x01,   // a single dialog with OK and Cancel; clear = a wizard page
  kShowBack = 0x04,
  kShowNext = 0x08,
  kShowFinish = 0x10,
  kShowPrinter = 0x20,
  kShowUpdate = 0x40,
  kShowSingleDialog = 3,  // the value the single masks pass
  kShowFirstPage = 10,  // Next
  kShowLastPage = 22,   // Back and Finish
};

// One field of a mask, as the builders list them.
struct MaskField {
  int32_t label = 0;
  int32_t help = 0;
  int32_t width = 0;
  int32_t storage = 0;
  int32_t bytes = 0;
  int32_t unit = 0;
  int32_t style = 0;
};

// Appends a field at the end of the row: the row size grows by its bytes. A
// 21st field is fatal "AddMaskField".
void AddMaskField(MaskRecord& mask, const MaskField& field);
// The header lines, in order; more than 20 is fatal "SetMaskHeader".
void SetMaskHeader(MaskRecord& mask, std::initializer_list<int32_t> ids);

// The record behind the shell's opaque pointer; a null pointer is fatal "MaskOf".
MaskRecord& MaskOf(MaskPointer mask);

// Byte offset of a 1-based field in the row; -1 outside 1..fieldCount.
int32_t MaskFieldOffset(const MaskRecord& mask, int32_t field);
// The whole rows the block holds (0 without a block or a row size).
int32_t MaskRowCapacity(const MaskRecord& mask);
// The start of a 1-based row, nullptr when the block does not hold it.
std::byte* MaskRow(const MaskRecord& mask, int32_t row);
// The cell of a 1-based row and field, nullptr when the block does not hold
// all of its bytes.
std::byte* MaskCell(const MaskRecord& mask, int32_t row, int32_t field);

template <typename T>
T ReadBytes(const std::byte* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void WriteBytes(std::byte* p, const T& v) {
  std::memcpy(p, &v, sizeof v);
}

// Allocates the rows block for rowCount rows (at least 64 bytes, zeroed). A
// record that already holds a block, or a negative size, is fatal
// "AllocateMaskRows".
void AllocateMaskRows(MaskRecord& mask);

// The rows block of one showing: allocated on construction, freed on every
// way out (the grid may have replaced it in between).
class MaskRowsGuard {
 public:
  explicit MaskRowsGuard(MaskRecord& mask) : mask_(mask) { AllocateMaskRows(mask); }
  ~MaskRowsGuard() {
    if (mask_.rows != 0) Deallocate(mask_.rows);
  }
  MaskRowsGuard(const MaskRowsGuard&) = delete;
  MaskRowsGuard& operator=(const MaskRowsGuard&) = delete;

 private:
  MaskRecord& mask_;
};

// The list pages: copies the first `count` rows (at most what the block
// holds) of rowSize bytes from rows into the block; returns the rows copied.
int32_t CopyRowsToMask(MaskRecord& mask, const void* rows, int32_t count);
// Copies the record's rows (rowCount, at most capacity and what the block
// holds) into rows; returns that count, which the page then stores.
int32_t CopyRowsFromMask(const MaskRecord& mask, void* rows, int32_t capacity);
// The memory routine of a list page: mode 1 copies the first `count` rows
// (at most capacity) into the block, mode 2 copies the grid's rows back and
// sets count to their number. rows holds capacity rows of rowBytes; a page of
// another row size is fatal with the routine's name.
void ListPageMemory(MaskRecord& mask, void* rows, int32_t rowBytes, int32_t& count, int32_t capacity,
                    const char* routine, int32_t mode);
// count limited to 0..capacity.
inline int32_t ClampCount(int32_t count, int32_t capacity) {
  return count < 0 ? 0 : count > capacity ? capacity : count;
}

// Shows the record with the form (option 4 clear) or the grid and returns the
// dialog's result.
int32_t ShowMask(MaskRecord& mask, int32_t flags);

// True when the lengths are equal and so are the bytes.
bool SameBytes(const void* a, const void* b, int32_t lengthA, int32_t lengthB);

// The 1-based field whose edit a page rebuild follows; 0 outside a rebuild.
int32_t& EditedField();

}  // namespace ek
