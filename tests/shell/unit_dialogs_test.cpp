/*
 * Checks the models behind the unit dialogs without a window: the fixture sets the unit records to
 * their start-up state, and a test opens a model, moves its radios and controls, then looks at the
 * preview text and at what OK leaves in the records. Edits pass through a copy of the controls
 * that the model reads back, or go straight into its public members. Nothing reaches the store
 * until Ok, so a refused OK can be checked against the old record. Length, force and derived units
 * share that pattern; the angle model also updates its own record while the dialog is open.
 */
#include "resources/string_ids.h"
#include "shell/core/unit_dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/bridge.h"
#include "store/units.h"
#include "store/units_core.h"
#include "tests/shell/form_test_support.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

using test::Ansi;

// The unit records as start-up leaves them, and the units menu built (so
// the derived groups are listed).
class UnitDialogsTest : public ::testing::Test {
 protected:
  // Both members below are constructed before this body touches the records. The menu itself is
  // dropped; it is built for what the building leaves behind, and after the records have been set
  // up.
  UnitDialogsTest() {
    InitUnitRecords();
    MenuModel menu;
    BuildUnitsMenu(menu);
  }
  // Reads the model's own controls back, as the dialog does before a step.
  template <typename M>
  static void ReadBack(M& m, void (*change)(UnitControls&) = nullptr) {
    // The change is made on a copy, so the model takes it only through Read; without a change the
    // controls go back as they were shown. Lambdas passed here cannot capture, because the
    // parameter is a plain function pointer. A failed assertion leaves this helper but not the
    // test that called it.
    UnitControls c = m.Controls();
    if (change != nullptr) change(c);
    int32_t failed = 0;
    ASSERT_TRUE(m.Read(c, failed));
  }

  test::ProcessGuard guard;
  test::ScriptedBackend shell;
};

TEST_F(UnitDialogsTest, CentimetresWithThreeDecimalsAndTheDerivedUnitsDefinedFromThem) {
  LengthUnitModel m;
  m.Open();
  EXPECT_EQ(m.Caption(), Ansi("Unità di Misura Lineare"));
  EXPECT_EQ(m.choice, 0);
  EXPECT_EQ(m.digits, 2);
  EXPECT_EQ(m.Preview(), "1.00 metro = 1.00 m");
  m.Choose(1);
  m.digits = 3;
  EXPECT_FALSE(m.Writable(kUnitFactor)) << "a built-in unit's edits only show";
  EXPECT_EQ(m.Controls().factor, "0.01");
  EXPECT_EQ(m.Controls().name, "centimetri");
  // The factor is the size of the unit in the base unit, so the preview divides by it: 1 / 0.01 =
  // 100, with the three decimals on both sides.
  EXPECT_EQ(m.Preview(), "1.000 metro = 100.000 cm");
  ReadBack(m);
  EXPECT_TRUE(m.Ok().stored);

  const UnitRecord length = LoadUnitRecord(1100);
  EXPECT_EQ(length.factor, 0.01);
  // The record counts choices from 1 and the model from 0, so radio 1 is stored as 2.
  EXPECT_EQ(length.choice, 2);
  EXPECT_EQ(length.digits, 3);
  EXPECT_EQ(length.format, 1);
  EXPECT_EQ(test::RecordSymbol(length), "cm");
  EXPECT_EQ(test::RecordName(length), "centimetri");

  // The groups defined from the base units follow, factor and symbol.
  const UnitRecord area = LoadUnitRecord(1102);
  // The area factor follows from the length, 0.01 x 0.01 = 1e-4; the tolerance is relative because
  // the value is computed.
  EXPECT_NEAR(area.factor, 1e-4, 1e-4 * 1e-12);
  EXPECT_EQ(test::RecordSymbol(area), Ansi("cm²"));
  // The length counts UTF-16 units, not bytes: the superscript two is one unit.
  EXPECT_EQ(area.symbolLength, 3);
  const UnitRecord stress = LoadUnitRecord(1410);
  // One newton on 1e-4 square metres is 1e4 newtons per square metre.
  EXPECT_NEAR(stress.factor, 1e4, 1e4 * 1e-12);
  EXPECT_EQ(test::RecordSymbol(stress), Ansi("N/cm²"));
  // The reports read the record: the new factor goes with the new symbol.
  double factor = 0;
  int32_t mode = 0, digits = 0, plus = 0;
  ParametriUdM(1102, factor, mode, digits, plus);
  EXPECT_NEAR(factor, 1e-4, 1e-4 * 1e-12);
}

TEST_F(UnitDialogsTest, InchesAndAUserUnitThatSurvivesSwitching) {
  LengthUnitModel m;
  m.Open();
  m.Choose(3);
  m.digits = 4;
  // An inch is 0.0254 m, and 1 / 0.0254 = 39.37008, rounded to four decimals.
  EXPECT_EQ(m.Preview(), "1.0000 metro = 39.3701 '");

  m.Choose(4);
  EXPECT_TRUE(m.Writable(kUnitFactor));
  // The blanks around the number are accepted. The values typed here must come back after a visit
  // to the metre, whose own factor and symbol replace them on show meanwhile.
  ReadBack(m, [](UnitControls& c) {
    c.factor = " 0.5 ";
    c.name = "mezzi metri";
    c.abbreviation = "mm2";
  });
  EXPECT_EQ(m.factor, 0.5);
  m.Choose(0);
  EXPECT_EQ(m.factor, 1.0);
  EXPECT_EQ(m.abbreviation, "m");
  m.Choose(4);
  EXPECT_EQ(m.factor, 0.5);
  EXPECT_EQ(m.name, "mezzi metri");
  EXPECT_EQ(m.abbreviation, "mm2");
  EXPECT_EQ(m.Preview(), "1.0000 metro = 2.0000 mm2");

  // A factor of 0: the preview says so and OK refuses, the record untouched.
  ReadBack(m, [](UnitControls& c) { c.factor = "0"; });
  EXPECT_EQ(m.Preview(), "Fattore di scala errato!");
  const UnitOkOutcome ok = m.Ok();
  EXPECT_FALSE(ok.stored);
  EXPECT_EQ(ok.messageId, kStrBadScaleFactor);
  EXPECT_EQ(ok.focusId, 0) << "the length dialog leaves the focus where it is";
  EXPECT_EQ(LoadUnitRecord(1100).factor, 1.0);
  EXPECT_EQ(LoadUnitRecord(1100).choice, 1);
}

TEST_F(UnitDialogsTest, AForeignChoiceOpensAsTheUserUnitAndUnreadableNumbersAreRefused) {
  UnitRecord r = LoadUnitRecord(1100);
  // No radio stands for 9, so the model falls back to the user unit and keeps the record's factor
  // and symbol. Digits and format beyond their ranges are brought down to 8 and 2.
  r.choice = 9;
  r.factor = 0.5;
  r.digits = 200;
  r.format = 7;
  r.symbolLength = 2;
  r.symbol[0] = u'x';
  r.symbol[1] = u'y';
  r.nameLength = 40;  // beyond the name's field: read as its 32 units
  StoreUnitRecord(r, 1100);
  LengthUnitModel m;
  m.Open();
  EXPECT_EQ(m.choice, 4) << "\"&Utente\"";
  EXPECT_EQ(m.factor, 0.5);
  EXPECT_EQ(m.abbreviation, "xy");
  EXPECT_EQ(m.name, "metri");
  EXPECT_EQ(m.digits, 8);
  EXPECT_EQ(m.format, 2);

  UnitControls c = m.Controls();
  // A decimal comma makes the whole read fail: the failed control's id comes back and the model
  // keeps its old values.
  c.factor = "1,5";
  int32_t failed = 0;
  EXPECT_FALSE(m.Read(c, failed));
  EXPECT_EQ(failed, kUnitFactor);
  EXPECT_EQ(m.factor, 0.5) << "nothing taken";
  // The C library's strtod would take \"inf\", \"nan\" and \"0x10\", and the leading part of
  // \"1.5x\"; the dialog's parser must refuse them, as it must a number beyond a double.
  for (const char* bad : {"", " ", "abc", "1.5x", "inf", "nan", "0x10", "1e999"}) {
    double v = 0;
    EXPECT_FALSE(ParseDialogReal(bad, v)) << bad;
  }
  double v = 0;
  EXPECT_TRUE(ParseDialogReal("\t-2.5e-3 ", v));
  EXPECT_EQ(v, -2.5e-3);
  EXPECT_EQ(DialogRealText(0.0254), "0.0254");
  EXPECT_EQ(DialogRealText(1e-4), "0.0001");
}

TEST_F(UnitDialogsTest, AngleSlotsLastWhileTheDialogIsOpenAndStartAgainAtEachOpening) {
  AngleUnitModel m;
  m.Open();
  EXPECT_EQ(m.Caption(), Ansi("Unità di Misura Angolare"));
  EXPECT_EQ(m.abbreviation, "rad");
  m.Choose(1);
  EXPECT_EQ(m.record.choice, 2) << "written as soon as the radios change";
  UnitControls c = m.Controls();
  c.digits = 3;
  m.Read(c);
  // Read takes the controls into the model; the check on the record comes after Changed, so keep
  // the two calls in this order.
  m.Changed();
  EXPECT_EQ(m.record.digits, 3);
  c.digits = 4;
  m.Read(c);
  m.Changed();
  EXPECT_EQ(m.Preview(), "1 angolo giro = 360.0000 GssD");

  c = m.Controls();
  c.abbreviation = "deg";
  m.Read(c);
  m.Choose(0);
  EXPECT_EQ(m.abbreviation, "rad");
  m.Choose(1);
  EXPECT_EQ(m.abbreviation, "deg") << "the unit's slot keeps what was typed";
  m.Ok();
  const UnitRecord angle = LoadUnitRecord(1000);
  EXPECT_EQ(test::RecordSymbol(angle), "deg");
  EXPECT_EQ(test::RecordName(angle), "gradi sessadecimali");
  // Compared exactly: the stored constant must be this very double, not just one close to pi /
  // 180.
  EXPECT_EQ(angle.factor, 0.01745329251994329);
  EXPECT_EQ(angle.choice, 2);
  EXPECT_EQ(test::RecordSymbol(LoadUnitRecord(1001)), "deg") << "rotations are defined from the angle";

  AngleUnitModel again;
  again.Open();
  EXPECT_EQ(again.choice, 1);
  // The record still holds \"deg\" from the OK above, yet a new opening takes the radio from the
  // record and the abbreviation from the built-in unit.
  EXPECT_EQ(again.abbreviation, "GssD");

  UnitRecord foreign = LoadUnitRecord(1000);
  foreign.choice = 7;
  StoreUnitRecord(foreign, 1000);
  AngleUnitModel radians;
  radians.Open();
  EXPECT_EQ(radians.choice, 0);
  // Unlike the length dialog, an unknown choice here falls back to radians with factor 1, dropping
  // the factor of degrees that the record still holds.
  EXPECT_EQ(radians.record.factor, 1.0);
  c = radians.Controls();
  c.plus = 1;
  c.digits = 2;
  radians.Read(c);
  EXPECT_EQ(radians.Preview(), "1 angolo giro = +6.28 rad");
}

TEST_F(UnitDialogsTest, ForceInTheTechnicalSystem) {
  UnitRecord r = LoadUnitRecord(1400);
  // The stored choice joins system and radio: 12 is system 1, radio 1, and radio 2 of that system
  // is stored as 13 further down.
  r.choice = 12;
  StoreUnitRecord(r, 1400);
  ForceUnitModel m;
  m.Open();
  EXPECT_EQ(m.Caption(), Ansi("Unità di Misura Forza"));
  EXPECT_EQ(m.system, 1);
  EXPECT_EQ(m.technicalChoice, 1);
  EXPECT_EQ(m.choice, 1) << "both groups take the index";
  EXPECT_EQ(m.name, "tonnellata");
  EXPECT_FALSE(m.RadioEnabled(0));
  EXPECT_TRUE(m.RadioEnabled(1));
  EXPECT_TRUE(m.Writable(kUnitKgfToNewton));
  EXPECT_EQ(m.kgfToNewton, 9.81);

  m.Choose(0);
  m.digits = 3;
  EXPECT_EQ(m.abbreviation, "kgf");
  // One kgf is 9.81 N here, so one newton is 1 / 9.81 = 0.1019 kgf, shown as 0.102.
  EXPECT_EQ(m.Preview(), "1.000 N = 0.102 kgf");

  // A user unit of the technical system stays with that system.
  m.Choose(2);
  ReadBack(m, [](UnitControls& c) {
    c.factor = "2";
    c.abbreviation = "2kgf";
  });
  m.ChooseSystem(0);
  EXPECT_FALSE(m.Writable(kUnitKgfToNewton));
  // The SI group still has the index 1 it took at opening; the choices made since then moved the
  // technical group alone.
  EXPECT_EQ(m.choice, 1);
  EXPECT_EQ(m.abbreviation, "kN");
  m.Choose(2);
  EXPECT_EQ(m.factor, 1.0) << "the SI user unit starts as 1 with empty texts";
  EXPECT_EQ(m.abbreviation, "");
  m.ChooseSystem(1);
  EXPECT_EQ(m.abbreviation, "2kgf");
  EXPECT_EQ(m.factor, 2.0);

  ReadBack(m, [](UnitControls& c) { c.kgfToNewton = "0"; });
  UnitOkOutcome ok = m.Ok();
  EXPECT_FALSE(ok.stored);
  EXPECT_EQ(ok.messageId, kStrBadKgfToNewton);
  EXPECT_EQ(ok.focusId, kUnitKgfToNewton);
  // With a valid kgf value the check reaches the factor, and a negative one is refused just as
  // zero is.
  ReadBack(m, [](UnitControls& c) {
    c.kgfToNewton = "10";
    c.factor = "-1";
  });
  ok = m.Ok();
  EXPECT_EQ(ok.messageId, kStrBadScaleFactor);
  EXPECT_EQ(ok.focusId, kUnitFactor);
  ReadBack(m, [](UnitControls& c) { c.factor = "2"; });
  ASSERT_TRUE(m.Ok().stored);
  const UnitRecord force = LoadUnitRecord(1400);
  EXPECT_EQ(force.choice, 13);
  EXPECT_EQ(force.second, 10.0);
  EXPECT_EQ(test::RecordSymbol(force), "2kgf");
  // The effective force is the factor times the newtons in a kgf: 2 x 10 = 20. The record keeps
  // the two numbers apart, 2 as the factor and 10 as the second value.
  EXPECT_NEAR(LoadUnitRecord(1401).factor, 20.0, 1e-12) << "defined from the effective force";

  // A system no radio shows: the SI user unit with the record's values.
  UnitRecord foreign = LoadUnitRecord(1400);
  foreign.choice = 25;
  StoreUnitRecord(foreign, 1400);
  ForceUnitModel f;
  f.Open();
  EXPECT_EQ(f.system, 0);
  EXPECT_EQ(f.choice, 2);
  EXPECT_EQ(f.factor, 2.0);
  EXPECT_EQ(f.abbreviation, "2kgf");
}

// The preview line of a unit larger than the base one shows what one base
// unit is worth with no fewer significant digits than the decimals chosen
// (one at least): one N is 0.001 kN (not "0.00" with 2 decimals), 1/9810
// ton is 0.000102 with 3 decimals, 1/7000 of a user unit 0.00014 with 2; a
// number the decimals already show keeps the format's text (0.00100 kN with
// 5 decimals, 0.102 kgf with 3).
TEST_F(UnitDialogsTest, TheForcePreviewShowsTheDigitsOfAUnitLargerThanTheNewton) {
  struct Case {
    int32_t system;
    int32_t choice;  // 2: a user unit of factor 7000, "u"
    int32_t digits;
    int32_t plus;
    const char* preview;
  };
  const Case cases[] = {
      {0, 1, 2, 0, "1.00 N = 0.001 kN"},       {0, 1, 0, 0, "1 N = 0.001 kN"},
      {0, 1, 5, 0, "1.00000 N = 0.00100 kN"},  {0, 1, 2, 1, "+1.00 N = +0.001 kN"},
      {1, 1, 3, 0, "1.000 N = 0.000102 ton"},  {1, 0, 3, 0, "1.000 N = 0.102 kgf"},
      {1, 0, 0, 0, "1 N = 0.1 kgf"},           {0, 2, 2, 0, "1.00 N = 0.00014 u"},
      {0, 0, 2, 0, "1.00 N = 1.00 N"},
  };
  for (const Case& c : cases) {
    ForceUnitModel m;
    m.Open();
    // The system comes first, because Choose acts on the group of the current system. Each row
    // starts from the same record, since OK is not pressed.
    m.ChooseSystem(c.system);
    m.Choose(c.choice);
    if (c.choice == 2) {
      ReadBack(m, [](UnitControls& u) {
        u.factor = "7000";
        u.abbreviation = "u";
      });
    }
    m.digits = c.digits;
    m.plus = c.plus;
    EXPECT_EQ(m.Preview(), c.preview);
  }
}

TEST_F(UnitDialogsTest, DerivedGroupsShowTheirSIUnitTheDefinedUnitOrTheUsers) {
  test::UseCentimetres();

  DerivedUnitModel m(1102);
  EXPECT_TRUE(DerivedUnitModel::Serves(1102));
  EXPECT_FALSE(DerivedUnitModel::Serves(1106));
  m.Open();
  EXPECT_EQ(m.Caption(), Ansi("Unità di Misura Aree"));
  EXPECT_EQ(m.choice, 1) << "\"&Definite\"";
  EXPECT_EQ(m.name, "Aree");
  EXPECT_EQ(m.Preview(), Ansi("1.00 m² = 10000.00 cm²"));
  m.format = 2;
  m.digits = 3;
  // Three digits are significant digits in this notation, not decimals: 10000 needs an exponent
  // and becomes 1.00e+04, while 1 becomes 1.00.
  EXPECT_EQ(m.Preview(), Ansi("1.00 m² = 1.00e+04 cm²")) << "general notation keeps its zeros";
  m.Choose(0);
  EXPECT_EQ(m.factor, 1.0);
  EXPECT_EQ(m.abbreviation, Ansi("m²"));
  m.Choose(2);
  ReadBack(m, [](UnitControls& c) { c.factor = "0"; });
  const UnitOkOutcome ok = m.Ok();
  EXPECT_EQ(ok.messageId, kStrBadScaleFactor);
  EXPECT_EQ(ok.focusId, kUnitFactor);
  ReadBack(m, [](UnitControls& c) {
    c.factor = "1e-6";
    c.abbreviation = "mm2";
    c.name = "Aree piccole";
  });
  ASSERT_TRUE(m.Ok().stored);
  const UnitRecord area = LoadUnitRecord(1102);
  EXPECT_EQ(area.choice, 3);
  EXPECT_EQ(area.factor, 1e-6);
  // The format is counted from 1 in the record as the choice is, so the 2 set earlier is stored as
  // 3; changing the radio did not reset it.
  EXPECT_EQ(area.format, 3);
  EXPECT_EQ(test::RecordSymbol(area), "mm2");
  EXPECT_EQ(test::RecordName(area), "Aree piccole");
}

TEST_F(UnitDialogsTest, LongTextsAreCutToWhatTheRecordKeeps) {
  LengthUnitModel m;
  m.Open();
  m.Choose(4);
  ReadBack(m, [](UnitControls& c) {
    c.abbreviation = std::string(20, 'a');
    c.name = std::string(40, 'n');
  });
  ASSERT_TRUE(m.Ok().stored);
  const UnitRecord r = LoadUnitRecord(1100);
  // One unit of each field is kept for the terminating zero: 20 letters are cut to 15 and 40 to
  // 31, with the zero right after them.
  EXPECT_EQ(r.symbolLength, 15);
  EXPECT_EQ(r.nameLength, 31);
  EXPECT_EQ(r.symbol[15], u'\0');
  EXPECT_EQ(r.name[31], u'\0');
}

}  // namespace
}  // namespace ek
