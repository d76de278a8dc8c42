// The framework's side of the units: the units submenu, the display
// conversion of a unit code (factor, symbol, printf format) for the mask
// dialogs and report tables, the units defined from the base units, and the
// load and save commands of units files. The unit records are read only as
// copies through the shared value store. Symbols are 8-bit (Windows-1252)
// texts, converted from the records over their symbol lengths.
//
// A shown value is internal value / factor, printed with the format and
// followed by the symbol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/unit_record.h"

namespace ek {

struct MaskRecord;

// A menu without a toolkit: string items with their command ids, and
// separators (command 0).
struct MenuItemModel {
  std::u16string text;
  int32_t command = 0;
  bool separator = false;
};

struct MenuModel {
  std::vector<MenuItemModel> items;
  void AppendString(std::u16string text, int32_t command) { items.push_back({std::move(text), command, false}); }
  void AppendSeparator() { items.push_back({u"", 0, true}); }
};

// Commands of the submenu's fixed items.
enum : int32_t { kCmdLoadUnits = 21160, kCmdSaveUnits = 21161 };

// The submenu as the menu resource gives it: "&Carica Unità...", "&Salva
// Unità...", a separator.
void InitUnitsSubmenu(MenuModel& menu);
// Appends one item per kept unit group, in the order of the groups: the base
// groups one after another, a separator, then the derived groups, each of
// which also goes into DerivedUnitGroupList (which is rebuilt, not extended,
// by a second call).
void BuildUnitsMenu(MenuModel& menu);
// The derived groups in menu order, for the unit dialogs.
std::vector<int32_t>& DerivedUnitGroupList();

// Menu text id, command id and SI symbol id of a unit group (kept or not);
// 0 for codes that are not unit groups.
int32_t UnitGroupMenuTextId(int32_t group);
int32_t UnitGroupCommand(int32_t group);
int32_t UnitSISymbolId(int32_t group);
// The group a unit command addresses; 0 for other commands.
int32_t UnitGroupOfCommand(int32_t command);

// A copy of a group's unit record, through the shared value store.
UnitRecord LoadUnitRecord(int32_t group);

// The display conversion of a unit code: 0 none ("%f"), kUnitPerCellCode
// (each cell its own unit: nothing set), a composite code below 0, a base
// group, or a derived group (by its choice: 1 SI, 2 defined from the base
// units, 3 user). The factor starts as 1; symbol and format are left as they
// are where the code gives none.
void GetUnitConversion(int32_t code, double& factor, std::string& symbol, std::string& format);
// The derived-group branch of GetUnitConversion.
void GetDerivedUnitConversion(int32_t group, double& factor, std::string& symbol, std::string& format);
// Factor and symbol of a derived group from the base units (length, angle,
// force with its technical-system factor); other codes leave both unchanged.
void ComputeDefinedUnit(int32_t group, double& factor, std::string& symbol);

// A quantity as the powers of the base units it is built from: a length, a
// force and an angle. A plain number has none.
struct UnitQuantity {
  int32_t length = 0;
  int32_t force = 0;
  int32_t angle = 0;
};
// The quantity a unit code stands for: a composite code by its last two digits,
// a unit group (1000-1410) by the quantity it measures; 0, the strains (a
// length over a length) and any other code are plain numbers.
UnitQuantity QuantityOfUnit(int32_t code);

// "%.<digits>f" (mode 1), "e" (mode 2) or "g" (any other mode), with "%+."
// when the plus flag is set.
std::string BuildUnitFormat(int32_t plusFlag, int32_t mode, int32_t digits);

// Commands 21160 (mode 0, load) and 21161 (mode 1, save): the file dialog,
// then the units file is read or written. A file that cannot be opened is
// reported with 18517; the units file's own checks report the rest. A file
// saved under a name that has none yet is not made there until it is whole
// (SaveUdMFile without a handle): a failed save leaves no file of the name.
void LoadSaveUnitsFile(int32_t mode);

// The unit of a cell whose column has the unit code kUnitPerCellCode
// (store/typed_values.h): the application gives none, so such cells are
// shown unconverted.
void InputCellUnit(MaskRecord& mask, int32_t row, int32_t column, int32_t& group);

}  // namespace ek
