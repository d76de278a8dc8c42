#include "store/units_core.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bridge/bridge.h"
#include "store/file_dialogs.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "store/paths.h"
#include "store/shared_values.h"
#include "store/ucstring.h"
#include "store/unit_record.h"
#include "store/units.h"

namespace ek {
namespace {

struct UnitGroupIds {
  int32_t group;
  int32_t textId;
  int32_t command;
  int32_t siSymbolId;
};

constexpr UnitGroupIds kGroupIds[] = {
    {1000, 20402, 21111, 20258}, {1100, 20400, 21110, 20233}, {1400, 20401, 21112, 20242},
    {1001, 20404, 21113, 20300}, {1101, 20405, 21114, 20302}, {1102, 20406, 21115, 20303},
    {1103, 20407, 21116, 20304}, {1104, 20408, 21117, 20305}, {1105, 20409, 21118, 20306},
    {1106, 20410, 21119, 20301}, {1200, 20403, 21131, 20262}, {1300, 20421, 21130, 20267},
    {1401, 20411, 21120, 20307}, {1402, 20412, 21121, 20308}, {1403, 20413, 21122, 20309},
    {1404, 20414, 21123, 20310}, {1405, 20415, 21124, 20311}, {1406, 20416, 21125, 20312},
    {1407, 20417, 21126, 20313}, {1408, 20418, 21127, 20314}, {1409, 20419, 21128, 20315},
    {1410, 20420, 21129, 20316}, {1411, 20425, 21205, 20322}, {1500, 20422, 21132, 20318},
    {1601, 20423, 21133, 20320}, {1602, 20424, 21134, 20321},
};

const UnitGroupIds* IdsOf(int32_t group) {
  for (const UnitGroupIds& ids : kGroupIds) {
    if (ids.group == group) return &ids;
  }
  return nullptr;
}

// Windows-1252 parts of the built symbols.
constexpr const char* kSquared = "\xB2";
constexpr const char* kCubed = "\xB3";
constexpr const char* kFourth = "4";
constexpr const char* kTimes = "\xB7";

constexpr int32_t kUnitCodePerCell = 2001;
constexpr int32_t kStrCannotOpen = 18517;
constexpr int32_t kStrUnitsFileType = 18157;
constexpr int32_t kStrUnitsFilePattern = 18158;

std::string SymbolOf(const UnitRecord& record) {
  std::string out;
  WideToAnsiTrimmed(record.symbol, out, std::clamp<int32_t>(record.symbolLength, 0, 16));
  return out;
}

std::string TextOf(int32_t id) {
  char16_t text[64];
  const int32_t n = LoadUCString(id, text, 64);
  std::string out;
  WideToAnsiTrimmed(text, out, n);
  return out;
}

std::u16string WideTextOf(int32_t id) {
  char16_t text[128];
  const int32_t n = LoadUCString(id, text, 128);
  return std::u16string(text, static_cast<size_t>(n));
}

// The base units in force: factors and symbols of length, angle and force
// (the force factor with the technical system's second value).
struct BaseUnits {
  double e, d, f;
  std::string se, sd, sf;
};

BaseUnits LoadBaseUnits() {
  const UnitRecord length = LoadUnitRecord(1100);
  const UnitRecord angle = LoadUnitRecord(1000);
  const UnitRecord force = LoadUnitRecord(1400);
  return BaseUnits{length.factor, angle.factor, EffectiveForceFactor(force), SymbolOf(length), SymbolOf(angle),
                   SymbolOf(force)};
}

std::string FormatOf(const UnitRecord& r) { return BuildUnitFormat(r.flags & 1, r.format, r.digits); }

// A composite code -(M * 1000 + D * 100 + Q).
void CompositeConversion(int32_t code, double& factor, std::string& symbol, std::string& format) {
  const int32_t b = -code;
  const int32_t m = b / 1000;
  const int32_t digits = (b / 100) % 10;
  const int32_t q = b % 100;
  format = BuildUnitFormat(0, m, digits);
  const BaseUnits u = LoadBaseUnits();
  switch (q) {
    case 11: factor = u.e; symbol = u.se; break;
    case 12: factor = u.e * u.e; symbol = u.se + kSquared; break;
    case 13: factor = u.e * u.e * u.e; symbol = u.se + kCubed; break;
    case 14: factor = u.e * u.e * u.e * u.e; symbol = u.se + kFourth; break;
    case 20: factor = 1.0; symbol = u.se + "/" + u.se; break;
    case 21: factor = 1.0 / u.e; symbol = "1/" + u.se; break;
    case 22: factor = 1.0 / (u.e * u.e); symbol = "1/" + u.se + kSquared; break;
    case 30: factor = u.f; symbol = u.sf; break;
    case 31: factor = u.f * u.e; symbol = u.sf + kTimes + u.se; break;
    case 32: factor = u.f * u.e * u.e; symbol = u.sf + kTimes + u.se + kSquared; break;
    case 41: factor = u.f / u.e; symbol = u.sf + "/" + u.se; break;
    case 42: factor = u.f / (u.e * u.e); symbol = u.sf + "/" + u.se + kSquared; break;
    case 43: factor = u.f / (u.e * u.e * u.e); symbol = u.sf + "/" + u.se + kCubed; break;
    case 50: factor = u.d; symbol = u.sd; break;
    case 51: factor = u.d / u.e; symbol = u.sd + "/" + u.se; break;
    case 52: factor = u.d / (u.e * u.e); symbol = u.sd + "/" + u.se + kSquared; break;
    default: break;  // 0 and unknown quantities: a pure number
  }
}

// Appends ".UDM" to a chosen name that has no extension of its own.
void WithDefaultExtension(char* path, int32_t capacity) {
  const int32_t n = LenCString(path, capacity);
  const char* name = std::strrchr(path, '/');
  name = name == nullptr ? path : name + 1;
  if (std::strchr(name, '.') != nullptr || n + 4 >= capacity) return;
  std::memcpy(path + n, ".UDM", 5);
}

}  // namespace

UnitRecord LoadUnitRecord(int32_t group) {
  alignas(8) unsigned char buffer[sizeof(UnitRecord)] = {};
  LoadValueGV(buffer, -group);
  UnitRecord record{};
  UnitRecordFromExchange(record, group, buffer);
  return record;
}

void InitUnitsSubmenu(MenuModel& menu) {
  menu.items.clear();
  menu.AppendString(WideTextOf(kCmdLoadUnits), kCmdLoadUnits);
  menu.AppendString(WideTextOf(kCmdSaveUnits), kCmdSaveUnits);
  menu.AppendSeparator();
}

std::vector<int32_t>& DerivedUnitGroupList() {
  static std::vector<int32_t> list;
  return list;
}

void BuildUnitsMenu(MenuModel& menu) {
  std::vector<int32_t>& derived = DerivedUnitGroupList();
  derived.clear();
  bool separated = false;
  int32_t group = 0;
  for (UnitGroupNext(group); group != 0; UnitGroupNext(group)) {
    const bool base = IsKeptBaseUnitGroup(group);
    if (!base && !separated) {
      menu.AppendSeparator();
      separated = true;
    }
    menu.AppendString(WideTextOf(UnitGroupMenuTextId(group)), UnitGroupCommand(group));
    if (!base) derived.push_back(group);
  }
}

int32_t UnitGroupMenuTextId(int32_t group) {
  const UnitGroupIds* ids = IdsOf(group);
  return ids == nullptr ? 0 : ids->textId;
}

int32_t UnitGroupCommand(int32_t group) {
  const UnitGroupIds* ids = IdsOf(group);
  return ids == nullptr ? 0 : ids->command;
}

int32_t UnitSISymbolId(int32_t group) {
  const UnitGroupIds* ids = IdsOf(group);
  return ids == nullptr ? 0 : ids->siSymbolId;
}

int32_t UnitGroupOfCommand(int32_t command) {
  for (const UnitGroupIds& ids : kGroupIds) {
    if (ids.command == command) return ids.group;
  }
  return 0;
}

std::string BuildUnitFormat(int32_t plusFlag, int32_t mode, int32_t digits) {
  // The pattern "%%+.%d" or "%%.%d" and the letter, formatted with the digits.
  std::string format = plusFlag != 0 ? "%+." : "%.";
  format += std::to_string(digits);
  format += mode == 1 ? "f" : mode == 2 ? "e" : "g";
  return format;
}

void ComputeDefinedUnit(int32_t group, double& factor, std::string& symbol) {
  switch (group) {
    case 1001: case 1101: case 1102: case 1103: case 1104: case 1105:
    case 1401: case 1403: case 1406: case 1410: break;
    default: return;
  }
  const BaseUnits u = LoadBaseUnits();
  switch (group) {
    case 1001: factor = u.d; symbol = u.sd; break;
    case 1101: factor = u.e; symbol = u.se; break;
    case 1102: factor = u.e * u.e; symbol = u.se + kSquared; break;
    case 1103: case 1104: factor = u.e * u.e * u.e; symbol = u.se + kCubed; break;
    case 1105: factor = u.e * u.e * u.e * u.e; symbol = u.se + kFourth; break;
    case 1401: factor = u.f; symbol = u.sf; break;
    case 1403: factor = u.f * u.e; symbol = u.sf + kTimes + u.se; break;
    default: factor = u.f / (u.e * u.e); symbol = u.sf + "/" + u.se + kSquared; break;  // 1406, 1410
  }
}

void GetDerivedUnitConversion(int32_t group, double& factor, std::string& symbol, std::string& format) {
  factor = 1.0;
  const UnitRecord record = LoadUnitRecord(group);
  switch (record.choice) {
    case 1:
      factor = 1.0;
      symbol = TextOf(UnitSISymbolId(group));
      break;
    case 2: ComputeDefinedUnit(group, factor, symbol); break;
    case 3:
      factor = record.factor;
      symbol = SymbolOf(record);
      break;
    default: break;  // no choice made: shown unconverted
  }
  format = FormatOf(record);
}

void GetUnitConversion(int32_t code, double& factor, std::string& symbol, std::string& format) {
  factor = 1.0;
  if (code == 0) {
    format = "%f";
    return;
  }
  if (code == kUnitCodePerCell) return;
  if (code < 0) {
    CompositeConversion(code, factor, symbol, format);
    return;
  }
  if (code == 1000) {
    const UnitRecord angle = LoadUnitRecord(1000);
    factor = angle.factor;
    symbol = SymbolOf(angle);
    format = BuildUnitFormat(angle.flags & 1, 1, angle.digits);  // angles are always fixed-point
    return;
  }
  if (code == 1100 || code == 1400) {
    const UnitRecord base = LoadUnitRecord(code);
    factor = base.factor;
    symbol = SymbolOf(base);
    format = FormatOf(base);
    return;
  }
  GetDerivedUnitConversion(code, factor, symbol, format);
}

void LoadSaveUnitsFile(int32_t mode) {
  if (mode != 0 && mode != 1) return;
  const bool save = mode == 1;
  char path[kPathRecordSize] = {};
  const int32_t modal = CDOCMainFrame::ModalFlag(1);
  const GVBlock& gv = GV();
  const int32_t chosen = FileDialog(gv.mainWindow, gv.resourceHandle, kStrUnitsFileType, kStrUnitsFilePattern, 0,
                                    path, kPathRecordSize, save ? 1 : 0, save ? 2 : 1);
  CDOCMainFrame::ModalFlag(modal);
  if (chosen != 1) return;
  if (save || !platform::PathExists(path)) WithDefaultExtension(path, kPathRecordSize);
  FileHandle handle = 0;
  OpenFile(handle, path, save ? kOpenAlways : kOpenExisting, save ? kReadWrite : kRead);
  if (handle == 0) {
    MsgBoxText(kStrCannotOpen, kBoxError, path, kPathRecordSize);
    return;
  }
  if (save) {
    SaveUdMFile(handle, path);
  } else {
    LoadUdMFile(handle, path);
  }
  CloseFile(handle, path, 0);
}

void InputCellUnit(MaskRecord&, int32_t, int32_t, int32_t&) {}

}  // namespace ek
