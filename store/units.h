// The unit-of-measure records the program keeps, their stored form, the units
// block of a document, units files (".UdM"), and the number formats of unit
// codes for report values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/byte_reader.h"
#include "store/file_io.h"
#include "store/unit_record.h"

namespace ek {

class ByteReader;

inline constexpr int32_t kUnitRecordCount = 13;

// The kept groups, in the order of their records and of every units block.
inline constexpr int32_t kKeptUnitGroups[kUnitRecordCount] = {1000, 1100, 1400, 1001, 1101, 1102, 1103,
                                                              1104, 1105, 1401, 1403, 1406, 1410};

// 0 gives the first kept group, each kept group the next, the last gives 0;
// any other value is left unchanged.
void UnitGroupNext(int32_t& group);
// The record of a kept group, nullptr for every other code.
UnitRecord* UnitGroupRecord(int32_t group);
// True for 1000, 1100 and 1400.
bool IsKeptBaseUnitGroup(int32_t group);

// The start-up defaults of one kept group, symbol and name from the string ids.
void InitUnitRecord(UnitRecord& record, int32_t group, int32_t symbolId, int32_t nameId);
// Sets every kept record to its start-up defaults.
void InitUnitRecords();

// ---- exchange and stored forms ------------------------------------------------

// The form the framework exchanges: 120 bytes for 1000 and 1400 (with the
// second value), 112 for every other group (without it). 0 for a code that
// has no record layout.
int32_t UnitExchangeSize(int32_t group);
void UnitRecordToExchange(const UnitRecord& record, int32_t group, void* out);
void UnitRecordFromExchange(UnitRecord& record, int32_t group, const void* in);

// On a record in the exchange form: mode -1 packs it in place into its stored
// form (head, the symbol's units in use, the name's units in use) and gives
// its size; mode +1 unpacks a stored record in place. The head is 24 bytes for
// 1000 and 1400 and 16 for the other groups; any other code is fatal "UdM".
void UdM(void* record, int32_t group, int32_t& storedSize, int32_t mode);

// A copy of all 13 records, for reading a block without touching the records
// in force until the whole block has been found valid.
struct UnitRecordSet {
  UnitRecord records[kUnitRecordCount];
};
void GetUnitRecords(UnitRecordSet& set);
void SetUnitRecords(const UnitRecordSet& set);

// The most decimal digits of a unit's number format.
inline constexpr int32_t kMaxUnitDigits = 8;

// Whether a record read from a file can be used: format 1-3 (the angle's,
// which is never used, also 0), digits 0-8, a finite factor other than 0 and,
// for the angle and force groups, a finite second value.
bool UnitRecordIsValid(const UnitRecord& record, int32_t group);

// Reads a units block into the set (records of groups it does not name keep
// their values; groups that are not kept are skipped). False when the block
// is damaged: truncated, a negative count or size, a stored record whose
// size does not match its lengths or its record, or a record that is not
// valid (UnitRecordIsValid).
bool ParseUdMBlock(ByteReader& reader, UnitRecordSet& set);
// The units block of the records in force: count 13, then per record its
// code, stored size and stored form. The records are not changed.
void AppendUdMBlock(std::vector<std::byte>& out);

// A units block at the current position of an open file: read into the
// records (false, records unchanged, when damaged, when the file's size
// cannot be got or its read fails, or when the block does not end within
// kMaxUnitsFileBytes), and written.
bool ReadUdMBlock(FileHandle handle);
void WriteUdMBlock(FileHandle handle);

// A units file holds a header and 13 records, some hundred bytes; one
// larger than this is damaged and refused unread.
inline constexpr int64_t kMaxUnitsFileBytes = int64_t{1} << 20;

// A units file: refused (18511, 18514, 18512; records unchanged) unless its
// header is a units file's of this version; a damaged block, or a file of
// more than kMaxUnitsFileBytes, is refused with 18511; a file whose read
// fails with 18517 (store/file_reads.h). Loading clears the clean flag.
// Returns true when loaded.
bool LoadUdMFile(FileHandle handle, const char* path);
// Checks a non-empty file's header in write mode first (18515 asks; a
// header whose read fails refuses the save with 18517); writes
// the header and the block and ends the file there, the file replaced whole
// (WriteWholeFile). With no handle (0) no file stands at the path: a new one
// is saved under it, and none is left there when the write fails. Returns
// true when written; a failed write is reported with 18516.
bool SaveUdMFile(FileHandle handle, const char* path);
// Loads the named units file from the program folder when it opens.
void AutoLoadUdM(const char* fileName);

// ---- report formats ---------------------------------------------------------

// Number format of a unit code for report values: a kept group, or a
// composite code -(M*1000 + D*100 + Q). Invalid codes are fatal "ParametriUdM".
void ParametriUdM(int32_t code, double& factor, int32_t& formatMode, int32_t& digits, int32_t& plusFlag);

// The symbol of a kept group (16 units, zero beyond its length) and its
// length; cleared and 0 for any other code.
void ValuesUdM(int32_t group, char16_t* symbol, int32_t& length);

}  // namespace ek
