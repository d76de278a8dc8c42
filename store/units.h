// The unit-of-measure records the program keeps and the number formats of
// unit codes for report values.
#pragma once

#include <cstdint>

#include "store/unit_record.h"

namespace ek {

// The kept groups, in the order of their records.
inline constexpr int32_t kKeptUnitGroups[13] = {1000, 1100, 1400, 1001, 1101, 1102, 1103,
                                                1104, 1105, 1401, 1403, 1406, 1410};

// The record of a kept group, nullptr for every other code.
UnitRecord* UnitGroupRecord(int32_t group);

// Sets every kept record to its start-up defaults.
void InitUnitRecords();

// Number format of a unit code for report values: a kept group, or a
// composite code -(M*1000 + D*100 + Q). Invalid codes are fatal "ParametriUdM".
void ParametriUdM(int32_t code, double& factor, int32_t& formatMode, int32_t& digits, int32_t& plusFlag);

// The symbol of a kept group (16 units, zero beyond its length) and its
// length; cleared and 0 for any other code.
void ValuesUdM(int32_t group, char16_t* symbol, int32_t& length);

}  // namespace ek
