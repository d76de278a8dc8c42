/*
 * Turns unit codes into what dialogs and reports need to show a value, namely a divisor, a symbol
 * and a printf format, and runs the units menu and the loading and saving of units files.
 * GetUnitConversion is the entry for conversions: it sends negative codes to CompositeConversion,
 * answers the base groups itself and passes other groups to GetDerivedUnitConversion. Both of
 * those paths can end in QuantityConversion, which builds factor and symbol from the length, angle
 * and force units. Records are fetched afresh for each conversion, so a changed unit counts from
 * the next call. The state kept here is the derived group list, which BuildUnitsMenu refills.
 */
#include "store/units_core.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "store/file_dialogs.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "store/paths.h"
#include "store/shared_values.h"
#include "store/typed_values.h"
#include "store/ucstring.h"
#include "store/unit_record.h"
#include "store/units.h"

namespace ek {
namespace {

// The resource ids tied to one unit group. The table below also has rows for groups that have no
// kept record, such as 1106 or 1200, so finding a row does not prove that a record can be loaded.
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

// The stored length is clamped to the 16 units of the symbol field, so a negative or too large
// length cannot make the conversion read past it.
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

// The force factor goes through EffectiveForceFactor, so each unit built from the force takes the
// record's second value into account.
BaseUnits LoadBaseUnits() {
  const UnitRecord length = LoadUnitRecord(1100);
  const UnitRecord angle = LoadUnitRecord(1000);
  const UnitRecord force = LoadUnitRecord(1400);
  return BaseUnits{length.factor, angle.factor, EffectiveForceFactor(force), SymbolOf(length), SymbolOf(angle),
                   SymbolOf(force)};
}

std::string FormatOf(const UnitRecord& r) { return BuildUnitFormat(r.flags & 1, r.format, r.digits); }

// The quantities of the composite codes' last two digits (Q). 20, a strain,
// is a length over a length and has a symbol of its own.
struct CompositeQuantity {
  int32_t q;
  UnitQuantity quantity;
};

// Kept out of the table below because its powers cancel to nothing; CompositeConversion tests for
// it before the lookup.
constexpr int32_t kStrainQuantity = 20;

constexpr CompositeQuantity kCompositeQuantities[] = {
    {11, {1, 0, 0}},  {12, {2, 0, 0}},  {13, {3, 0, 0}}, {14, {4, 0, 0}},  {21, {-1, 0, 0}},
    {22, {-2, 0, 0}}, {30, {0, 1, 0}},  {31, {1, 1, 0}}, {32, {2, 1, 0}},  {41, {-1, 1, 0}},
    {42, {-2, 1, 0}}, {43, {-3, 1, 0}}, {50, {0, 0, 1}}, {51, {-1, 0, 1}}, {52, {-2, 0, 1}},
};

// The composite quantity (Q) each unit group measures; the groups not listed
// are plain numbers.
struct GroupQuantity {
  int32_t group;
  int32_t q;
};

// Groups point to a Q instead of repeating the powers, so a group and a composite code of the same
// quantity convert alike. Group 1403 gives Q 31, which gives length 1 and force 1: force times
// length.
constexpr GroupQuantity kGroupQuantities[] = {
    {1000, 50}, {1001, 50}, {1100, 11}, {1101, 11}, {1102, 12}, {1103, 13}, {1104, 13},
    {1105, 14}, {1400, 30}, {1401, 30}, {1403, 31}, {1406, 42}, {1410, 42},
};

const UnitQuantity* CompositeQuantityOf(int32_t q) {
  for (const CompositeQuantity& c : kCompositeQuantities) {
    if (c.q == q) return &c.quantity;
  }
  return nullptr;
}

const UnitQuantity* GroupQuantityOf(int32_t group) {
  for (const GroupQuantity& g : kGroupQuantities) {
    if (g.group == group) return CompositeQuantityOf(g.q);
  }
  return nullptr;
}

// Power 1 has no suffix. The fourth power is a plain digit because Windows-1252 has no raised
// four.
const char* PowerSuffix(int32_t power) {
  switch (power) {
    case 2: return kSquared;
    case 3: return kCubed;
    case 4: return kFourth;
    default: return "";
  }
}

// Factor and symbol of a quantity in the base units: the force or the angle,
// times the length's power or over it (the product taken factor by factor).
void QuantityConversion(const UnitQuantity& q, const BaseUnits& u, double& factor, std::string& symbol) {
  // Expects a row of the quantity table: each has some power other than 0 and none has both force
  // and angle. The head enters once, whatever its power.
  const bool hasHead = q.force != 0 || q.angle != 0;
  const double head = q.force != 0 ? u.f : q.angle != 0 ? u.d : 1.0;
  // This is the angle's symbol even when there is no head, so the two length branches test hasHead
  // before using it. The last branch needs no test, since a row without length has a force or an
  // angle.
  const std::string& headSymbol = q.force != 0 ? u.sf : u.sd;
  const int32_t n = q.length < 0 ? -q.length : q.length;
  if (q.length > 0) {
    factor = head;
    for (int32_t k = 0; k < n; ++k) factor *= u.e;
    symbol = (hasHead ? headSymbol + kTimes : std::string()) + u.se + PowerSuffix(n);
  } else if (q.length < 0) {
    // With force factor 1000 and length factor 10, Q 42 gives 1000 / (10 * 10) = 10. Symbols "kN"
    // and "cm" give "kN/cm" and the raised two; without a head the text starts with "1/".
    double lengths = 1.0;
    for (int32_t k = 0; k < n; ++k) lengths *= u.e;
    factor = head / lengths;
    symbol = (hasHead ? headSymbol : std::string("1")) + "/" + u.se + PowerSuffix(n);
  } else {
    factor = head;
    symbol = headSymbol;
  }
}

// A composite code -(M * 1000 + D * 100 + Q).
void CompositeConversion(int32_t code, double& factor, std::string& symbol, std::string& format) {
  // Code -2331 gives b = 2331, m = 2, digits = 23 % 10 = 3 and q = 31: format "%.3e", factor force
  // times length. An unknown q leaves the factor at the 1 set by GetUnitConversion.
  const int32_t b = -code;
  const int32_t m = b / 1000;
  const int32_t digits = (b / 100) % 10;
  const int32_t q = b % 100;
  format = BuildUnitFormat(0, m, digits);
  const BaseUnits u = LoadBaseUnits();
  if (q == kStrainQuantity) {
    factor = 1.0;
    symbol = u.se + "/" + u.se;
  } else if (const UnitQuantity* quantity = CompositeQuantityOf(q)) {
    QuantityConversion(*quantity, u, factor, symbol);
  }  // 0 and unknown quantities: a pure number
}

// Appends ".UDM" to a chosen name that has no extension of its own; false,
// with a message, when the record cannot hold the name with it (the file is
// then not taken under another name).
bool WithDefaultExtension(char* path, int32_t capacity) {
  const int32_t n = LenCString(path, capacity);
  // Only the part after the last slash is searched, so a dot in a folder name does not count as an
  // extension. Any dot in the file name does: "frame.v2" is kept as it is.
  const char* name = std::strrchr(path, '/');
  name = name == nullptr ? path : name + 1;
  if (std::strchr(name, '.') != nullptr) return true;
  // Four characters and the closing zero must fit. With a capacity of 260, a length of 255 just
  // fits and 256 is refused, with the path left unchanged.
  if (n + 4 >= capacity) {
    const std::string whole = std::string(path, static_cast<size_t>(n)) + ".UDM";
    MsgBoxPath(kMsgPathTooLong, kBoxError, whole.c_str(), static_cast<int32_t>(whole.size()) + 1);
    return false;
  }
  std::memcpy(path + n, ".UDM", 5);
  return true;
}

}  // namespace

UnitRecord LoadUnitRecord(int32_t group) {
  // The store delivers the exchange form, which for most groups lacks the second value. Starting
  // from zeros keeps bytes the store does not write from holding leftovers. Changing the returned
  // copy does not change the record in force.
  alignas(8) unsigned char buffer[sizeof(UnitRecord)] = {};
  LoadValueGV(buffer, -group);
  UnitRecord record{};
  UnitRecordFromExchange(record, group, buffer);
  return record;
}

// Empties the menu, so it has to run before BuildUnitsMenu, which only appends. The command ids
// serve as string ids for the texts too.
void InitUnitsSubmenu(MenuModel& menu) {
  menu.items.clear();
  menu.AppendString(WideTextOf(kCmdLoadUnits), kCmdLoadUnits);
  menu.AppendString(WideTextOf(kCmdSaveUnits), kCmdSaveUnits);
  menu.AppendSeparator();
}

// One list for the whole program, empty until BuildUnitsMenu has run. A later call refills it, so
// iterators into it do not survive a rebuild.
std::vector<int32_t>& DerivedUnitGroupList() {
  static std::vector<int32_t> list;
  return list;
}

void BuildUnitsMenu(MenuModel& menu) {
  std::vector<int32_t>& derived = DerivedUnitGroupList();
  derived.clear();
  bool separated = false;
  int32_t group = 0;
  // UnitGroupNext leads from 0 through the kept groups and back to 0, which ends the loop.
  for (UnitGroupNext(group); group != 0; UnitGroupNext(group)) {
    const bool base = IsKeptBaseUnitGroup(group);
    // One separator is enough because the three base groups come first in the kept order. The
    // result is 3 items, a separator and 10 derived items.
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

// The reverse lookup is unambiguous because no command appears twice in the table; 21110 gives
// 1100. The load and save commands are not in it and give 0.
int32_t UnitGroupOfCommand(int32_t command) {
  for (const UnitGroupIds& ids : kGroupIds) {
    if (ids.command == command) return ids.group;
  }
  return 0;
}

// Plus flag 1, mode 2 and 4 digits give "%+.4e".
std::string BuildUnitFormat(int32_t plusFlag, int32_t mode, int32_t digits) {
  // The pattern "%%+.%d" or "%%.%d" and the letter, formatted with the digits.
  std::string format = plusFlag != 0 ? "%+." : "%.";
  format += std::to_string(digits);
  format += mode == 1 ? "f" : mode == 2 ? "e" : "g";
  return format;
}

void ComputeDefinedUnit(int32_t group, double& factor, std::string& symbol) {
  // The base groups are what the others are defined from.
  if (group == 1000 || group == 1100 || group == 1400) return;
  const UnitQuantity* quantity = GroupQuantityOf(group);
  if (quantity == nullptr) return;
  QuantityConversion(*quantity, LoadBaseUnits(), factor, symbol);
}

UnitQuantity QuantityOfUnit(int32_t code) {
  // The sign is removed before the remainder is taken, so -2331 gives 31. A null result becomes a
  // quantity with all powers 0.
  const UnitQuantity* quantity = code < 0 ? CompositeQuantityOf(-code % 100) : GroupQuantityOf(code);
  return quantity == nullptr ? UnitQuantity{} : *quantity;
}

void GetDerivedUnitConversion(int32_t group, double& factor, std::string& symbol, std::string& format) {
  factor = 1.0;
  const UnitRecord record = LoadUnitRecord(group);
  // Choice 1 shows the internal value undivided under the SI symbol. Digits, letter and plus flag
  // come from the group's own record whatever the choice.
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
  // Tested before the sign and the groups, so this code is not split as a composite one or looked
  // up as a record.
  if (code == kUnitPerCellCode) return;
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
  // The returned value is handed back right after the dialog, ahead of the test for a cancelled
  // choice, so that path restores the flag too.
  const int32_t modal = CDOCMainFrame::ModalFlag(1);
  const GVBlock& gv = GV();
  const int32_t chosen = FileDialog(gv.mainWindow, gv.resourceHandle, kStrUnitsFileType, kStrUnitsFilePattern, 0,
                                    path, kPathRecordSize, save ? 1 : 0, save ? 2 : 1);
  CDOCMainFrame::ModalFlag(modal);
  if (chosen != 1) return;
  // When loading, a file that exists under the exact name typed is taken as it is, and ".UDM" is
  // tried only if there is none. When saving, a name without a dot gets the extension in any case.
  if ((save || !platform::PathExists(path)) && !WithDefaultExtension(path, kPathRecordSize)) return;
  FileHandle handle = 0;
  // Saving also opens only an existing file, so this step cannot leave an empty one behind.
  OpenFile(handle, path, kOpenExisting, save ? kReadWrite : kRead);
  // Separates a new name in an existing folder, which can be saved without a handle, from a file
  // that exists but cannot be opened or a folder that is not there; those two get the message
  // below.
  if (handle == 0 && save && !platform::PathExists(path) && platform::IsDirectory(platform::FolderOfPath(path))) {
    // No file of the name yet: none is made there until the units file is
    // whole.
    SaveUdMFile(0, path);
    return;
  }
  if (handle == 0) {
    MsgBoxPath(kStrCannotOpen, kBoxError, path, kPathRecordSize);
    return;
  }
  if (save) {
    SaveUdMFile(handle, path);
  } else {
    LoadUdMFile(handle, path);
  }
  CloseFile(handle, path, 0);
}

// The group stays as the caller set it.
void InputCellUnit(MaskRecord&, int32_t, int32_t, int32_t&) {}

}  // namespace ek
