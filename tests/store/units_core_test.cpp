#include "bridge/bridge.h"
#include "store/units_core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/file.h"
#include "store/document.h"
#include "store/file_header.h"
#include "store/gv_block.h"
#include "store/units.h"
#include "tests/support/process_guard.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

void SetSymbol(UnitRecord& r, const std::u16string& symbol) {
  std::fill(std::begin(r.symbol), std::end(r.symbol), u'\0');
  std::copy(symbol.begin(), symbol.end(), r.symbol);
  r.symbolLength = static_cast<int8_t>(symbol.size());
}

class UnitsCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramIdentity();
    InitUnitRecords();
  }

  test::ProcessGuard guard;

  // Length in centimetres, force in kilonewtons.
  void CentimetresAndKilonewtons() {
    UnitRecord& length = *UnitGroupRecord(1100);
    length.factor = 0.01;
    length.choice = 2;
    SetSymbol(length, u"cm");
    UnitRecord& force = *UnitGroupRecord(1400);
    force.factor = 1000.0;
    force.choice = 2;
    SetSymbol(force, u"kN");
  }

  struct Conversion {
    double factor = -1.0;
    std::string symbol = "unchanged";
    std::string format = "unchanged";
  };
  Conversion Convert(int32_t code) {
    Conversion c;
    GetUnitConversion(code, c.factor, c.symbol, c.format);
    return c;
  }

  test::ScriptedBackend shell;
};

TEST_F(UnitsCoreTest, StressInKilonewtonsPerSquareCentimetre) {
  CentimetresAndKilonewtons();
  const Conversion c = Convert(-2142);
  EXPECT_DOUBLE_EQ(1e6 / c.factor, 0.1);
  EXPECT_EQ(test::Utf8(c.symbol), "kN/cm²");
  EXPECT_EQ(c.format, "%.1e");
  // The stress group defined from the base units gives the same unit, with
  // the record's own format.
  const Conversion s = Convert(1410);
  EXPECT_DOUBLE_EQ(1e6 / s.factor, 0.1);
  EXPECT_EQ(test::Utf8(s.symbol), "kN/cm²");
  EXPECT_EQ(s.format, "%.2f");
}

TEST_F(UnitsCoreTest, DerivedGroupsByTheirChoice) {
  CentimetresAndKilonewtons();
  UnitRecord& stress = *UnitGroupRecord(1410);
  stress.choice = 1;  // SI
  Conversion c = Convert(1410);
  EXPECT_EQ(c.factor, 1.0);
  EXPECT_EQ(test::Utf8(c.symbol), "N/m²");
  c = Convert(1102);
  EXPECT_DOUBLE_EQ(c.factor, 1e-4);
  EXPECT_EQ(test::Utf8(c.symbol), "cm²");

  stress.choice = 3;  // the user's own unit
  stress.factor = 1e6;
  stress.format = 2;
  stress.digits = 3;
  stress.flags = 1;
  SetSymbol(stress, u"MPa  ");
  c = Convert(1410);
  EXPECT_EQ(c.factor, 1e6);
  EXPECT_EQ(c.symbol, "MPa") << "trailing blanks removed";
  EXPECT_EQ(c.format, "%+.3e");

  double factor = 0.0;
  std::string symbol, format;
  GetDerivedUnitConversion(1410, factor, symbol, format);
  EXPECT_EQ(factor, 1e6);
  EXPECT_EQ(symbol, "MPa");
}

TEST_F(UnitsCoreTest, TechnicalForceSystem) {
  UnitRecord& force = *UnitGroupRecord(1400);
  force.choice = 11;  // technical system, kilogram-force
  force.factor = 1.0;
  force.second = 9.81;
  SetSymbol(force, u"kgf");
  double factor = 0.0;
  std::string symbol;
  ComputeDefinedUnit(1401, factor, symbol);
  EXPECT_DOUBLE_EQ(factor, 9.81);
  EXPECT_EQ(symbol, "kgf");
  EXPECT_DOUBLE_EQ(Convert(1401).factor, 9.81);
  EXPECT_DOUBLE_EQ(Convert(-1130).factor, 9.81);
  EXPECT_EQ(Convert(1400).factor, 1.0) << "the force group keeps its own factor";

  factor = 5.0;
  symbol = "x";
  ComputeDefinedUnit(1500, factor, symbol);
  EXPECT_EQ(factor, 5.0) << "a group it does not define is left as it was";
  EXPECT_EQ(symbol, "x");
}

TEST_F(UnitsCoreTest, CompositeAndSpecialCodes) {
  CentimetresAndKilonewtons();
  UnitRecord& angle = *UnitGroupRecord(1000);
  angle.factor = std::numbers::pi / 180.0;
  SetSymbol(angle, u"gradi");
  struct Case {
    int32_t code;
    double factor;
    const char* symbol;  // UTF-8
    const char* format;
  };
  const Case cases[] = {
      {-1200, 1.0, "unchanged", "%.2f"},  // a pure number
      {-1111, 0.01, "cm", "%.1f"},
      {-1212, 1e-4, "cm²", "%.2f"},
      {-3313, 1e-6, "cm³", "%.3g"},
      {-2014, 1e-8, "cm4", "%.0e"},
      {-1120, 1.0, "cm/cm", "%.1f"},
      {-1121, 100.0, "1/cm", "%.1f"},
      {-1122, 1e4, "1/cm²", "%.1f"},
      {-1130, 1000.0, "kN", "%.1f"},
      {-1131, 10.0, "kN·cm", "%.1f"},
      {-1132, 0.1, "kN·cm²", "%.1f"},
      {-1141, 1e5, "kN/cm", "%.1f"},
      {-1143, 1e9, "kN/cm³", "%.1f"},
      {-1150, std::numbers::pi / 180.0, "gradi", "%.1f"},
      {-1151, std::numbers::pi / 1.8, "gradi/cm", "%.1f"},
      {-1152, std::numbers::pi * 100.0 / 1.8, "gradi/cm²", "%.1f"},
      {-1199, 1.0, "unchanged", "%.1f"},  // a quantity no unit belongs to
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const Conversion v = Convert(c.code);
    EXPECT_NEAR(v.factor, c.factor, 1e-12 * c.factor);
    EXPECT_EQ(test::Utf8(v.symbol), c.symbol);
    EXPECT_EQ(v.format, c.format);
  }

  Conversion none = Convert(0);
  EXPECT_EQ(none.factor, 1.0);
  EXPECT_EQ(none.symbol, "unchanged");
  EXPECT_EQ(none.format, "%f");
  Conversion perCell = Convert(2001);
  EXPECT_EQ(perCell.factor, 1.0);
  EXPECT_EQ(perCell.symbol, "unchanged");
  EXPECT_EQ(perCell.format, "unchanged");

  // Angles are always fixed-point, whatever the record's format.
  angle.format = 2;
  angle.digits = 4;
  angle.flags = 1;
  Conversion a = Convert(1000);
  EXPECT_EQ(a.factor, std::numbers::pi / 180.0);
  EXPECT_EQ(a.symbol, "gradi");
  EXPECT_EQ(a.format, "%+.4f");
  UnitGroupRecord(1100)->format = 3;
  EXPECT_EQ(Convert(1100).format, "%.2g");
  EXPECT_EQ(Convert(1100).symbol, "cm");
}

TEST_F(UnitsCoreTest, BuildUnitFormatCases) {
  struct Case {
    int32_t plus, mode, digits;
    const char* format;
  };
  const Case cases[] = {{0, 1, 2, "%.2f"}, {1, 1, 2, "%+.2f"}, {0, 2, 3, "%.3e"}, {1, 2, 0, "%+.0e"},
                        {0, 3, 8, "%.8g"}, {0, 0, 5, "%.5g"}, {1, 7, 1, "%+.1g"}};
  for (const Case& c : cases) EXPECT_EQ(BuildUnitFormat(c.plus, c.mode, c.digits), c.format);
}

TEST_F(UnitsCoreTest, SymbolIdsAndCommands) {
  EXPECT_EQ(UnitSISymbolId(1410), 20316);
  EXPECT_EQ(UnitSISymbolId(1000), 20258);
  EXPECT_EQ(UnitSISymbolId(1106), 20301);
  EXPECT_EQ(UnitSISymbolId(1602), 20321);
  EXPECT_EQ(UnitSISymbolId(1999), 0);
  EXPECT_EQ(UnitSISymbolId(-2142), 0);
  EXPECT_EQ(UnitGroupCommand(1411), 21205);
  EXPECT_EQ(UnitGroupOfCommand(21129), 1410);
  EXPECT_EQ(UnitGroupOfCommand(21160), 0);
}

TEST_F(UnitsCoreTest, UnitsMenuOrder) {
  MenuModel menu;
  InitUnitsSubmenu(menu);
  BuildUnitsMenu(menu);
  struct Item {
    const char16_t* text;
    int32_t command;
  };
  const Item expected[] = {
      {u"&Carica Unità...", 21160}, {u"&Salva Unità...", 21161}, {nullptr, 0},
      {u"&Angolo", 21111}, {u"&Lunghezza", 21110}, {u"&Forza", 21112}, {nullptr, 0},
      {u"&Rotazioni", 21113}, {u"Linee", 21114}, {u"Superfici", 21115}, {u"&Volumi", 21116},
      {u"&Momenti statici", 21117}, {u"Momenti d'iner&zia", 21118}, {u"Forze c&oncentrate", 21120},
      {u"Momenti co&ncentrati", 21122}, {u"Mod&uli elastici", 21125}, {u"&Tensioni", 21129},
  };
  ASSERT_EQ(menu.items.size(), std::size(expected));
  for (size_t i = 0; i < menu.items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(menu.items[i].separator, expected[i].text == nullptr);
    if (expected[i].text == nullptr) continue;
    EXPECT_EQ(menu.items[i].text, expected[i].text);
    EXPECT_EQ(menu.items[i].command, expected[i].command);
  }
  const std::vector<int32_t> derived = {1001, 1101, 1102, 1103, 1104, 1105, 1401, 1403, 1406, 1410};
  EXPECT_EQ(DerivedUnitGroupList(), derived);
  MenuModel again;
  BuildUnitsMenu(again);
  EXPECT_EQ(DerivedUnitGroupList(), derived) << "rebuilt, not doubled";
}

TEST_F(UnitsCoreTest, LoadAndSaveUnitsFiles) {
  test::TempDir dir;
  std::string answer;
  std::vector<FileDialogRequest> requests;
  shell.fileDialog = [&](const FileDialogRequest& r, std::string& path) {
    requests.push_back(r);
    path = answer;
    return !answer.empty();
  };

  // Saved under the default extension.
  UnitGroupRecord(1100)->factor = 0.001;
  answer = dir.File("mie");
  LoadSaveUnitsFile(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_TRUE(requests[0].overwritePrompt);
  ASSERT_FALSE(requests[0].filters.empty());
  EXPECT_EQ(requests[0].filters[0].first, u"Unità di Misura (*.UdM) ");
  EXPECT_EQ(requests[0].filters[0].second, u"*.UDM");
  const std::string saved = dir.Read("mie.UDM");
  ASSERT_GE(saved.size(), 24u);
  FileHeader expected;
  UdMFileHeader(expected);
  EXPECT_EQ(std::memcmp(saved.data(), &expected, 24), 0);

  // Loaded back.
  UnitGroupRecord(1100)->factor = 1.0;
  answer = dir.File("mie.UDM");
  LoadSaveUnitsFile(0);
  EXPECT_FALSE(requests.back().save);
  EXPECT_EQ(UnitGroupRecord(1100)->factor, 0.001);

  // Cancelled: nothing.
  answer.clear();
  LoadSaveUnitsFile(0);
  LoadSaveUnitsFile(1);
  EXPECT_TRUE(shell.boxes.empty());

  // A file that cannot be opened, or whose read fails (EIO at each read in
  // turn), is reported, for loading and for saving: no file is made, a file
  // there keeps its bytes, and the units and the clean flag are as they
  // were.
  struct Case {
    int32_t mode;
    const char* name;
    int64_t failingRead;  // 0: none
  };
  // A load reads the units file once, whole; a save over one reads its header.
  const Case cases[] = {
      {0, "manca/unita.UDM", 0},  // in a folder that is not there
      {1, "manca/unita.UDM", 0},
      {0, "nessuna.UDM", 0},      // no file of the name in a folder that is there
      {0, "mie.UDM", 1},
      {1, "mie.UDM", 1},
  };
  const std::string kept = dir.Read("mie.UDM");
  UnitGroupRecord(1100)->factor = 0.01;
  CleanFlag() = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.name << ", failing read " << c.failingRead);
    answer = dir.File(c.name);
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    platform::InjectFileFault(platform::FileOperation::kRead, c.failingRead);
    LoadSaveUnitsFile(c.mode);
    EXPECT_EQ(platform::FileFaultStruck(), c.failingRead > 0);
    platform::ClearFileFaults();
    std::vector<std::string> told;
    for (const test::RecordedBox& box : shell.boxes) told.push_back(test::Utf8(box.text));
    EXPECT_EQ(told, std::vector<std::string>{answer + "\nImpossibile aprire il file."});
    EXPECT_EQ(test::FolderNames(dir.path()), std::vector<std::string>{"mie.UDM"}) << "no file made";
    EXPECT_EQ(dir.Read("mie.UDM"), kept);
    EXPECT_EQ(UnitGroupRecord(1100)->factor, 0.01);
    EXPECT_EQ(CleanFlag(), 1);
  }
  // The rows failed every read of a load.
  platform::InjectFileFault(platform::FileOperation::kRead, 0);
  answer = dir.File("mie.UDM");
  LoadSaveUnitsFile(0);
  EXPECT_EQ(platform::FileOperationCount(platform::FileOperation::kRead), 1);
  EXPECT_EQ(UnitGroupRecord(1100)->factor, 0.001);
}

// "Salva Unità" whose file cannot be written whole (a full disk; each write,
// mode change and flush, and each close and flush of the folder, failing in
// turn): the user is told, naming the file; under a name that had no file
// none is left, and a units file there before keeps its old bytes (but
// where only the flush of the folder failed once the new file was in
// place: it is then the new one, whole). Nothing is left beside it.
TEST_F(UnitsCoreTest, ASaveThatFailsLeavesNoNewUnitsFileAndAnOldOneWhole) {
  using platform::FileOperation;
  test::TempDir dir;
  std::string answer;
  shell.fileDialog = [&](const FileDialogRequest&, std::string& path) {
    path = answer;
    return true;
  };
  answer = dir.File("vecchie.UdM");
  LoadSaveUnitsFile(1);
  const std::string before = dir.Read("vecchie.UdM");
  UnitGroupRecord(1100)->factor = 0.001;
  answer = dir.File("nuove.UdM");
  LoadSaveUnitsFile(1);
  const std::string after = dir.Read("nuove.UdM");
  ASSERT_GE(before.size(), 24u);
  ASSERT_TRUE(after != before);
  ASSERT_TRUE(platform::FileDelete(answer));
  ASSERT_TRUE(shell.boxes.empty());
  shell.lenientBoxes = true;  // the boxes answered with OK, each looked at below

  struct Fault {
    FileOperation op;
    int64_t nth;  // 0: every write under the folder, as on a full disk
  };
  std::vector<Fault> faults = {{FileOperation::kWrite, 0}};
  for (const FileOperation op : {FileOperation::kWrite, FileOperation::kFinish}) {
    for (int64_t n = 1; n <= 4; ++n) faults.push_back({op, n});
  }
  for (const bool existing : {false, true}) {
    answer = dir.File(existing ? "vecchie.UdM" : "u.UdM");
    for (const Fault& f : faults) {
      SCOPED_TRACE(testing::Message() << (existing ? "over a units file" : "a new name") << ", operation "
                                      << static_cast<int>(f.op) << ", n = " << f.nth);
      if (f.nth == 0) {
        platform::InjectFullFolder(dir.path());
      } else {
        platform::InjectFileFault(f.op, f.nth, EIO);
      }
      shell.boxes.clear();
      LoadSaveUnitsFile(1);
      const bool struck = f.nth == 0 || platform::FileFaultStruck();
      platform::ClearFileFaults();
      if (!struck) {
        // Fewer operations of the kind than n: saved.
        EXPECT_TRUE(shell.boxes.empty());
        EXPECT_TRUE(dir.Read(existing ? "vecchie.UdM" : "u.UdM") == after);
        if (!existing) platform::FileDelete(answer);
        dir.Write("vecchie.UdM", before);
        continue;
      }
      EXPECT_EQ(test::FolderNames(dir.path()), (std::vector<std::string>{"vecchie.UdM"}))
          << "nothing left beside, no new file";
      ASSERT_EQ(shell.boxes.size(), 1u) << "the user is told";
      EXPECT_EQ(shell.boxes[0].text, answer + "\nErrore in scrittura del file.");
      const bool placed = existing && f.op == FileOperation::kFinish && f.nth == 2;
      EXPECT_TRUE(dir.Read("vecchie.UdM") == (placed ? after : before)) << "the old units file whole";
      dir.Write("vecchie.UdM", before);
    }
  }
}

// A units file named in Greek and Chinese is saved and read under that name,
// not as the file of as many '?' beside it; a name with no room left for
// its extension in a path record is refused with a message, and no file is
// written under it or a part of it.
TEST_F(UnitsCoreTest, AUnitsFileNamedOutsideWindows1252IsTheFileItNames) {
  test::TempDir dir;
  const std::string greek = "\xCE\xA3\xCE\xB5\xCE\xBE\xE6\x96\x87";  // "Σεξ文"
  dir.Write("????.UDM", "another file");
  std::string answer = dir.File(greek);
  shell.fileDialog = [&answer](const FileDialogRequest&, std::string& path) {
    path = answer;
    return true;
  };
  UnitGroupRecord(1100)->factor = 0.01;
  LoadSaveUnitsFile(1);
  EXPECT_GE(dir.Read(greek + ".UDM").size(), 24u);
  UnitGroupRecord(1100)->factor = 1.0;
  answer = dir.File(greek + ".UDM");
  LoadSaveUnitsFile(0);
  EXPECT_EQ(UnitGroupRecord(1100)->factor, 0.01);
  EXPECT_TRUE(shell.boxes.empty());

  // 256 bytes and ".UDM" are more than 259.
  answer = dir.File(std::string(256 - dir.path().size() - 1, 'u'));
  ASSERT_EQ(answer.size(), 256u);
  shell.AnswerBoxes({kIdOk});
  LoadSaveUnitsFile(1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, answer + ".UDM\nPercorso del file troppo lungo (al massimo 259 caratteri).");
  EXPECT_EQ(test::FolderNames(dir.path()), (std::vector<std::string>{"????.UDM", greek + ".UDM"}));
  EXPECT_EQ(dir.Read("????.UDM"), "another file");
}

}  // namespace
}  // namespace ek
