/*
 * Builds the record of an input mask and moves rows of data between the caller's arrays and the
 * record's rows block. Fields are added first, since they fix the row size from which the
 * allocation, the row capacity and the cell addresses are all computed. The block is then
 * allocated and filled, the mask is shown, and the rows are copied back. Copies and lookups are
 * bounded by what the block really holds, not by the row count alone.
 */
#include "commands/mask_record.h"

#include "store/process_state.h"

namespace ek {

void AddMaskField(MaskRecord& mask, const MaskField& field) {
  if (mask.fieldCount < 0 || mask.fieldCount >= kMaskSlots) FatalError("AddMaskField");
  const int32_t i = mask.fieldCount++;
  mask.labelIds[i] = field.label;
  mask.helpIds[i] = field.help;
  mask.widths[i] = field.width;
  mask.storage[i] = field.storage;
  mask.bytes[i] = field.bytes;
  mask.units[i] = field.unit;
  mask.styles[i] = field.style;
  // Fields are packed without padding: sizes 4, 8 and 2 put the third field at offset 12 and make
  // a row of 14 bytes.
  mask.rowSize += field.bytes;
}

void SetMaskHeader(MaskRecord& mask, std::initializer_list<int32_t> ids) {
  if (ids.size() > static_cast<size_t>(kMaskSlots)) FatalError("SetMaskHeader");
  int32_t n = 0;
  for (int32_t id : ids) mask.headerIds[n++] = id;
  mask.headerCount = n;
}

MaskRecord& MaskOf(MaskPointer mask) {
  if (mask == nullptr) FatalError("MaskOf");
  return *static_cast<MaskRecord*>(mask);
}

int32_t MaskFieldOffset(const MaskRecord& mask, int32_t field) {
  if (field < 1 || field > mask.fieldCount || field > kMaskSlots) return -1;
  int32_t offset = 0;
  for (int32_t i = 0; i < field - 1; ++i) offset += mask.bytes[i];
  return offset;
}

int32_t MaskRowCapacity(const MaskRecord& mask) {
  if (mask.rows == 0 || mask.rowSize <= 0) return 0;
  // The division drops a partial row: a 64-byte block holds 2 rows of 24 bytes, even when rowCount
  // is 1.
  return BlockSize(mask.rows) / mask.rowSize;
}

std::byte* MaskRow(const MaskRecord& mask, int32_t row) {
  if (row < 1 || row > MaskRowCapacity(mask)) return nullptr;
  return BlockData(mask.rows) + static_cast<size_t>(row - 1) * static_cast<size_t>(mask.rowSize);
}

std::byte* MaskCell(const MaskRecord& mask, int32_t row, int32_t field) {
  std::byte* start = MaskRow(mask, row);
  // A bad field gives -1, which must be tested before bytes is indexed with field - 1.
  const int32_t offset = MaskFieldOffset(mask, field);
  if (start == nullptr || offset < 0) return nullptr;
  const int32_t size = mask.bytes[field - 1];
  if (size < 0 || offset + size > mask.rowSize) return nullptr;
  return start + offset;
}

void AllocateMaskRows(MaskRecord& mask) {
  // The product is taken in 64 bits, so that a size beyond INT32_MAX is caught rather than
  // wrapped.
  const int64_t bytes = static_cast<int64_t>(mask.rowCount) * mask.rowSize;
  if (mask.rows != 0 || mask.rowCount < 0 || mask.rowSize < 0 || bytes > INT32_MAX) {
    FatalError("AllocateMaskRows");
  }
  Allocate(mask.rows, static_cast<int32_t>(bytes));
}

int32_t CopyRowsToMask(MaskRecord& mask, const void* rows, int32_t count) {
  const int32_t n = ClampCount(count, MaskRowCapacity(mask));
  if (n > 0) std::memcpy(BlockData(mask.rows), rows, static_cast<size_t>(n) * static_cast<size_t>(mask.rowSize));
  return n;
}

int32_t CopyRowsFromMask(const MaskRecord& mask, void* rows, int32_t capacity) {
  // The smallest of three limits counts: 10 rows in use, room for 8 in the caller's array and 12
  // in the block copy 8.
  const int32_t n = ClampCount(mask.rowCount, capacity < MaskRowCapacity(mask) ? capacity : MaskRowCapacity(mask));
  if (n > 0) std::memcpy(rows, BlockData(mask.rows), static_cast<size_t>(n) * static_cast<size_t>(mask.rowSize));
  return n;
}

void ListPageMemory(MaskRecord& mask, void* rows, int32_t rowBytes, int32_t& count, int32_t capacity,
                    const char* routine, int32_t mode) {
  // Both copies step by the mask's row size, so a different size in the caller's array would shift
  // every row after the first.
  if (mask.rowSize != rowBytes) FatalError(routine);
  if (mode == 1) {
    CopyRowsToMask(mask, rows, ClampCount(count, capacity));
  } else if (mode == 2) {
    count = CopyRowsFromMask(mask, rows, capacity);
  }
}

int32_t ShowMask(MaskRecord& mask, int32_t flags) {
  int32_t result = 0;
  if ((mask.options & kMaskGrid) != 0) {
    ShowMaskInput(&mask, flags, result);
  } else {
    ShowDlgInput(&mask, flags, result);
  }
  return result;
}

bool SameBytes(const void* a, const void* b, int32_t lengthA, int32_t lengthB) {
  if (lengthA != lengthB) return false;
  if (lengthA <= 0) return true;
  return std::memcmp(a, b, static_cast<size_t>(lengthA)) == 0;
}

int32_t& EditedField() {
  static int32_t field = [] {
    // Registered once, on the first call. The callback calls EditedField itself, so it must not
    // run before this initialisation has finished.
    RegisterProcessReset([] { EditedField() = 0; });
    return 0;
  }();
  return field;
}

}  // namespace ek
