// The units-of-measure dialogs without a toolkit: each edits one unit record
// loaded through the shared value store and stores it back on OK only; the
// length, angle and force dialogs then recompute the derived groups whose
// unit is defined from the base units. A preview line shows what one base
// unit is worth in the chosen unit. The windows (shell/qt) exchange their
// controls with these models through UnitControls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/unit_record.h"
#include "store/units_core.h"

namespace ek {

// A unit record by its group, through the shared value store (its copy out
// is store/units_core.h's LoadUnitRecord).
void StoreUnitRecord(const UnitRecord& record, int32_t group);

// Every derived group of the units menu whose choice is 2 (defined from the
// base units) gets the factor and the symbol the base units give it now.
void RecomputeDefinedUnits();

// Control ids of the unit dialogs.
enum : int32_t {
  kUnitOk = 1,
  kUnitCancel = 2,
  kUnitName = 1116,
  kUnitAbbreviation = 1117,
  kUnitFactor = 1121,
  kUnitPreview = 1122,
  kUnitKgfToNewton = 1127,
  kUnitPlusSign = 1342,
  kUnitFormatFixed = 1111,
  kUnitFormatExponent = 1113,
  kUnitFormatGeneral = 1114,
  kUnitSystemSI = 1007,
  kUnitSystemTechnical = 1008,
};
// The radio of 0-8 decimals: 1124, then 1136-1143.
int32_t DigitRadioId(int32_t digits);

// The edits and radio groups as the dialog's data exchange fills and reads
// them; edits as Windows-1252 texts.
struct UnitControls {
  std::string name;
  std::string abbreviation;
  std::string factor;
  std::string kgfToNewton;
  int32_t choice = 0;     // the choice radio group (force: the chosen system's group)
  int32_t format = 0;     // 0 fixed, 1 exponent, 2 general
  int32_t digits = 0;
  int32_t plus = 0;
  int32_t system = 0;     // force: 0 SI, 1 technical
};

// A real as the dialogs' edits read one: blanks around an optional sign,
// digits with an optional point and an optional exponent; false for
// anything else (the dialog then says "Immettere un numero.").
bool ParseDialogReal(std::string_view text, double& value);
// A real as an edit shows it: 15 significant digits, no trailing zeros.
std::string DialogRealText(double value);

// What OK came to: stored, or a message (and the edit that then gets the focus; 0 none).
struct UnitOkOutcome {
  bool stored = false;
  int32_t messageId = 0;
  int32_t focusId = 0;
};

// The common cycle of the length, force and derived-unit dialogs: a choice
// of built-in units and a user unit with its own name, abbreviation and
// factor, which survive switching to other choices while the dialog is open.
class UnitChoiceModel {
 public:
  explicit UnitChoiceModel(int32_t group) : group_(group) {}
  virtual ~UnitChoiceModel() = default;

  int32_t Group() const { return group_; }
  virtual std::string Caption() const = 0;
  // The radios of the choice group; the last one is the user's unit.
  virtual int32_t ChoiceCount() const = 0;
  bool UserChosen() const { return CurrentChoice() == ChoiceCount() - 1; }

  // Loads the record and sets every value from it.
  virtual void Open();
  // The values as the controls show them.
  virtual UnitControls Controls() const;
  // Takes the controls' values; false, with the edit's id, when a number
  // cannot be read (nothing is taken then).
  virtual bool Read(const UnitControls& controls, int32_t& failedId);
  // A radio of the choice group was clicked (after Read).
  void Choose(int32_t choice);
  // The preview line.
  virtual std::string Preview() const;
  // OK (after Read): checks, stores the record and reports.
  virtual UnitOkOutcome Ok();
  // Whether an edit can be typed into.
  virtual bool Writable(int32_t id) const;

  // The values the controls exchange, as the dialog keeps them.
  std::string abbreviation;
  double factor = 1.0;
  int32_t format = 0;
  std::string name;
  int32_t choice = 0;
  int32_t digits = 0;
  int32_t plus = 0;
  UnitRecord record{};
  std::string previewTemplate;
  std::string userName;
  std::string userAbbreviation;
  double userFactor = 1.0;

 protected:
  virtual int32_t CurrentChoice() const { return choice; }
  virtual void SetCurrentChoice(int32_t c) { choice = c; }
  // Factor, name and abbreviation of a built-in choice.
  virtual void ApplyBuiltIn(int32_t c) = 0;
  virtual std::string PreviewTemplateText() const = 0;
  // The factor one base unit is divided by in the preview.
  virtual double PreviewFactor() const { return factor; }
  virtual std::string PreviewFromNumbers(const std::string& one, const std::string& inverse) const = 0;
  // The "#" flag of the general notation.
  virtual bool KeepsTrailingZeros() const { return false; }
  virtual int32_t RecordChoice() const { return choice + 1; }
  // After the record is stored.
  virtual void AfterStore() {}
  // The record's choice taken into the radios (one outside them: the user unit).
  virtual void TakeChoice(int32_t recordChoice);
  void ApplyChoice();
  void SaveUserValues();

 private:
  int32_t group_;
};

// 20000: length (1100): metres, centimetres, millimetres, inches, user.
class LengthUnitModel final : public UnitChoiceModel {
 public:
  LengthUnitModel() : UnitChoiceModel(1100) {}
  std::string Caption() const override;
  int32_t ChoiceCount() const override { return 5; }

 protected:
  void ApplyBuiltIn(int32_t c) override;
  std::string PreviewTemplateText() const override;
  std::string PreviewFromNumbers(const std::string& one, const std::string& inverse) const override;
  void AfterStore() override;
};

// 20002: force (1400) in two systems, each with its own radio group and its
// own user unit; the technical system counts in kilograms-force of
// kgfToNewton newtons.
class ForceUnitModel final : public UnitChoiceModel {
 public:
  ForceUnitModel() : UnitChoiceModel(1400) {}
  std::string Caption() const override;
  int32_t ChoiceCount() const override { return 3; }
  void Open() override;
  UnitControls Controls() const override;
  bool Read(const UnitControls& controls, int32_t& failedId) override;
  // A radio of the systems was clicked (after Read).
  void ChooseSystem(int32_t newSystem);
  UnitOkOutcome Ok() override;
  bool Writable(int32_t id) const override;
  // Only the chosen system's radios are enabled.
  bool RadioEnabled(int32_t ofSystem) const { return ofSystem == system; }

  double kgfToNewton = 9.81;
  int32_t system = 0;
  int32_t technicalChoice = 0;

 protected:
  int32_t CurrentChoice() const override { return system == 1 ? technicalChoice : choice; }
  void SetCurrentChoice(int32_t c) override { (system == 1 ? technicalChoice : choice) = c; }
  void ApplyBuiltIn(int32_t c) override;
  std::string PreviewTemplateText() const override;
  double PreviewFactor() const override { return system == 1 ? factor * kgfToNewton : factor; }
  std::string PreviewFromNumbers(const std::string& one, const std::string& inverse) const override;
  int32_t RecordChoice() const override { return system * 10 + CurrentChoice() + 1; }
  void TakeChoice(int32_t recordChoice) override;
  void AfterStore() override;

 private:
  // The other system's user unit, while this one is shown.
  std::string otherUserName_;
  std::string otherUserAbbreviation_;
  double otherUserFactor_ = 1.0;
};

// 20003: a derived group of the units menu: the SI unit, the unit defined
// from the base units, or a user unit.
class DerivedUnitModel final : public UnitChoiceModel {
 public:
  explicit DerivedUnitModel(int32_t group) : UnitChoiceModel(group) {}
  // True for the derived groups the dialog serves.
  static bool Serves(int32_t group);
  std::string Caption() const override;
  int32_t ChoiceCount() const override { return 3; }
  UnitOkOutcome Ok() override;

 protected:
  void ApplyBuiltIn(int32_t c) override;
  std::string PreviewTemplateText() const override;
  std::string PreviewFromNumbers(const std::string& one, const std::string& inverse) const override;
  bool KeepsTrailingZeros() const override { return true; }
};

// 20001: angle (1000): radians, sexagesimal and centesimal degrees. The
// abbreviation typed for a unit stays in that unit's slot while the dialog is
// open; every opening starts from the default abbreviations.
class AngleUnitModel {
 public:
  static constexpr int32_t kChoices = 3;
  std::string Caption() const;
  void Open();
  UnitControls Controls() const;
  void Read(const UnitControls& controls);
  // A radio of the units, the decimals or the plus sign changed (after Read).
  void Choose(int32_t newChoice);
  void Changed();
  std::string Preview() const;
  void Ok();

  std::string abbreviation;
  int32_t choice = 0;
  int32_t digits = 0;
  int32_t plus = 0;
  UnitRecord record{};
  std::string previewTemplate;
  std::string abbreviationSlots[4] = {"rad", "GssD", "GcsD", "\xB0"};

 private:
  void ApplyChoice();
  void WriteRadios();
};

// The preview's number: "%[#][+].<digits>f", "e" or "g" (format 0, 1, 2).
std::string FormatPreviewNumber(double value, int32_t plus, int32_t format, int32_t digits, bool alternate);
// The preview's number of what one base unit is worth in the chosen unit:
// in fixed notation with no fewer significant digits than the decimals
// chosen (at least one), more decimals where those hide them
// (TypedRealText), so that a unit larger than the base one shows its worth:
// one N is "0.001" kN with 2 decimals, not "0.00"; the other notations as
// FormatPreviewNumber.
std::string PreviewConversionNumber(double value, int32_t plus, int32_t format, int32_t digits, bool alternate);

}  // namespace ek
