#include "store/units.h"

#include <algorithm>
#include <iterator>

#include "shell/core/bridge/bridge.h"
#include "store/ucstring.h"

namespace ek {
namespace {

struct UnitDefault {
  int32_t group;
  int32_t symbolId;
  int32_t nameId;
  double second;
  uint8_t choice;
  uint8_t format;
  uint8_t digits;
};

// The records as program start sets them.
constexpr UnitDefault kDefaults[13] = {
    {1000, 20258, 20254, 0.0, 1, 0, 4},  {1100, 20233, 20229, 0.0, 1, 1, 2},
    {1400, 20242, 20238, 9.81, 1, 1, 2}, {1001, 20300, 20270, 0.0, 2, 1, 2},
    {1101, 20302, 20272, 0.0, 2, 1, 2},  {1102, 20303, 20273, 0.0, 2, 1, 2},
    {1103, 20304, 20274, 0.0, 2, 1, 2},  {1104, 20305, 20275, 0.0, 2, 1, 2},
    {1105, 20306, 20276, 0.0, 2, 1, 2},  {1401, 20307, 20277, 0.0, 2, 1, 2},
    {1403, 20309, 20279, 0.0, 2, 1, 2},  {1406, 20312, 20282, 0.0, 2, 1, 2},
    {1410, 20316, 20286, 0.0, 2, 1, 2},
};

UnitRecord g_records[13];

int32_t IndexOf(int32_t group) {
  const auto* it = std::find(std::begin(kKeptUnitGroups), std::end(kKeptUnitGroups), group);
  return it == std::end(kKeptUnitGroups) ? -1 : static_cast<int32_t>(it - std::begin(kKeptUnitGroups));
}

}  // namespace

UnitRecord* UnitGroupRecord(int32_t group) {
  const int32_t i = IndexOf(group);
  return i < 0 ? nullptr : &g_records[i];
}

void InitUnitRecords() {
  for (const UnitDefault& d : kDefaults) {
    UnitRecord& r = g_records[IndexOf(d.group)];
    r = UnitRecord{};
    r.factor = 1.0;
    r.second = d.second;
    r.choice = d.choice;
    r.format = d.format;
    r.digits = d.digits;
    r.symbolLength = static_cast<int8_t>(LoadUCString(d.symbolId, r.symbol, 16));
    r.nameLength = static_cast<int8_t>(LoadUCString(d.nameId, r.name, 32));
  }
}

void ParametriUdM(int32_t code, double& factor, int32_t& formatMode, int32_t& digits, int32_t& plusFlag) {
  if (code > 0) {
    const UnitRecord* r = UnitGroupRecord(code);
    if (r == nullptr) FatalError("ParametriUdM");
    factor = r->factor;
    formatMode = code == 1000 ? 1 : r->format;
    digits = r->digits;
    plusFlag = r->flags & 1;
    return;
  }
  if (code == 0) FatalError("ParametriUdM");
  const int32_t c = -code;
  const int32_t m = c / 1000;
  const int32_t d = (c / 100) % 10;
  const int32_t q = c % 100;
  if (m < 1 || m > 3) FatalError("ParametriUdM");
  const UnitRecord* len = UnitGroupRecord(1100);
  const UnitRecord* force = UnitGroupRecord(1400);
  const UnitRecord* angle = UnitGroupRecord(1000);
  if (len == nullptr || force == nullptr || angle == nullptr) FatalError("ParametriUdM");
  const double e = len->factor;
  const double f = force->factor;
  const double a = angle->factor;
  switch (q) {
    case 0: case 20: factor = 1.0; break;
    case 11: factor = e; break;
    case 12: factor = e * e; break;
    case 13: factor = e * e * e; break;
    case 14: factor = e * e * e * e; break;
    case 21: factor = 1.0 / e; break;
    case 22: factor = 1.0 / (e * e); break;
    case 30: factor = f; break;
    case 31: factor = f * e; break;
    case 32: factor = f * e * e; break;
    case 41: factor = f / e; break;
    case 42: factor = f / (e * e); break;
    case 43: factor = f / (e * e * e); break;
    case 50: factor = a; break;
    case 51: factor = a / e; break;
    case 52: factor = a / (e * e); break;
    default: FatalError("ParametriUdM");
  }
  formatMode = m;
  digits = d;
  plusFlag = 0;
}

void ValuesUdM(int32_t group, char16_t* symbol, int32_t& length) {
  std::fill(symbol, symbol + 16, u'\0');
  length = 0;
  const UnitRecord* r = UnitGroupRecord(group);
  if (r == nullptr) return;
  length = std::clamp<int32_t>(r->symbolLength, 0, 16);
  std::copy(r->symbol, r->symbol + length, symbol);
}

}  // namespace ek
