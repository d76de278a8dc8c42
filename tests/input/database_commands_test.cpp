// The database commands of the input menu and the "LOAD DATI DA FILE" box of
// the element masks, on database files in a scratch folder.
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "input/database_masks.h"
#include "input/dispatch.h"
#include "input/section_masks.h"
#include "input/working_elements.h"
#include "resources/string_ids.h"
#include "store/command_state.h"
#include "store/database.h"
#include "tests/input/mask_fixture.h"
#include "tests/input/section_fixture.h"

namespace ek::test {
namespace {

constexpr int32_t kShowForm = 3;

class DatabaseCommandsTest : public MaskTest {
 protected:
  void SetUp() override {
    MaskTest::SetUp();
    UseFile("travi.SEZ");
    shell.fileDialog = [this](const FileDialogRequest& r, std::string& chosen) {
      patterns.push_back(r.filters.empty() ? u"" : r.filters[0].second);
      chosen = path_;
      return true;
    };
  }
  void TearDown() override {
    shell.fileDialog = nullptr;
    MaskTest::TearDown();
  }

  // The file of the scratch folder that the open-file dialog picks from now on.
  void UseFile(const std::string& name) {
    name_ = name;
    path_ = dir_.File(name);
  }
  std::string FileBytes() const { return dir_.Read(name_); }

  template <typename Element>
  static std::string Packed(const Element& e, int32_t kind) {
    MemBlock block = 0;
    int32_t size = 0;
    ComprimiElem(&e, block, size, kind);
    std::string bytes(reinterpret_cast<const char*>(BlockData(block)), static_cast<size_t>(size));
    Deallocate(block);
    return bytes;
  }

  // A database of the kind holding the packed records, keys 1, 2, ...
  void WriteRecords(int32_t kind, const std::vector<std::string>& records) const {
    KeyedStore store;
    KeyedStoreCreate(store);
    int32_t key = 1;
    for (const std::string& r : records) KeyedStorePut(store, r.data(), static_cast<int32_t>(r.size()), 0, key++);
    FileHandle file = 0;
    OpenFile(file, path_.c_str(), kCreateAlways, kReadWrite);
    FileHeader header;
    GetCodesDBE(kind, header);
    KeyedStoreWrite(header, store, file);
    CloseFile(file, path_.c_str(), 0);
    KeyedStoreFree(store);
  }
  // A database of geometries holding the elements, keys 1, 2, ...
  void WriteDatabase(std::initializer_list<GeometryElement> elements) const {
    std::vector<std::string> records;
    for (const GeometryElement& g : elements) records.push_back(Packed(g, kKindGeometry));
    WriteRecords(kKindGeometry, records);
  }

  // The elements of the database with their keys, in entry order.
  template <typename Element>
  std::vector<std::pair<Element, int32_t>> Elements(int32_t kind) const {
    std::vector<std::pair<Element, int32_t>> out;
    KeyedStore store;
    KeyedStoreCreate(store);
    FileHandle file = 0;
    OpenFile(file, path_.c_str(), kOpenExisting, kRead);
    EXPECT_TRUE(KeyedStoreRead(store, file));
    for (int32_t i = 1; i <= store.count; ++i) {
      const KeyedEntry e = KeyedStoreEntry(store, i);
      MemBlock expanded = 0;
      EXPECT_TRUE(EspandiElem(expanded, KeyedStoreData(store, e), e.length, kind));
      out.emplace_back(*BlockAs<Element>(expanded), e.key);
      Deallocate(expanded);
    }
    CloseFile(file, path_.c_str(), 0);
    KeyedStoreFree(store);
    return out;
  }
  // The names and keys of a database of geometries, in entry order.
  std::vector<std::pair<std::u16string, int32_t>> Entries() const {
    std::vector<std::pair<std::u16string, int32_t>> out;
    for (const auto& [g, key] : Elements<GeometryElement>(kKindGeometry)) out.emplace_back(g.head.name, key);
    return out;
  }

  static GeometryElement Circle(const std::u16string& name, double d) {
    GeometryElement g{};
    std::memcpy(g.head.name, name.data(), name.size() * 2);
    std::memcpy(g.head.description, u"pilastro", 16);
    g.head.type = 1009;
    g.head.rows = 3;
    g.params[2] = d;
    return g;
  }

  static void Run(int32_t id) {
    MenuItem item;
    item.itemId = id;
    CommandResult result;
    Input(item, result);
  }

  // The first filter pattern of each open-file dialog.
  std::vector<std::u16string> patterns;

 private:
  std::string name_;
  std::string path_;
};

TEST_F(DatabaseCommandsTest, TheDatabaseCommandAddsTheConcreteSectionUnderTheNameGiven) {
  WriteDatabase({Circle(u"tondo", 0.4)});
  PutRectangleSection(0.3, 0.5);
  ResultsFlags() = 3;
  shell.AnswerLists({1});
  dialog.Expect(10020, 0, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(TextCell(m, 1, 1), u"tondo") << "the picked name is proposed"; })
      .Set(1, 1, u" trave 30x50 ")
      .Click(2)
      .Press(kDlgOk);
  Run(10020);
  using Entry = std::pair<std::u16string, int32_t>;
  EXPECT_EQ(Entries(), (std::vector<Entry>{{u"tondo", 1}, {u"trave 30x50", 2}}));
  EXPECT_EQ(std::u16string(DatabaseElementName()), u"trave 30x50");
  EXPECT_EQ(ResultsFlags(), 3);
  EXPECT_EQ(CleanFlag(), 1) << "the document is not changed";
  EXPECT_EQ(LastViewPair().first, kViewNone);
}

TEST_F(DatabaseCommandsTest, TickingTheLoadBoxTakesTheElementFromTheDatabase) {
  WriteDatabase({Circle(u"tondo", 0.4), Circle(u"grande", 0.8)});
  shell.AnswerLists({0, 2});  // sorted: grande, tondo
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm)
      .Set(1, 2, u"mio")
      .Click(1)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(IntCell(m, 1, 1), 0) << "the box unticks";
        EXPECT_EQ(TextCell(m, 1, 2), u"mio") << "a cancelled choice changes nothing";
      })
      .Click(1)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(IntCell(m, 1, 1), 0);
        EXPECT_EQ(TextCell(m, 1, 2), u"tondo");
        EXPECT_EQ(TextCell(m, 1, 3), u"pilastro");
        EXPECT_EQ(IntCell(m, 1, 13), 1) << "the circle's radio";
      })
      .Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1009, kShowLastPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(RealCell(m, 1, 3), 0.4); })
      .Press(kDlgFinish);
  int32_t finished = -1;
  InputSezGeoCmd(10002, finished);
  EXPECT_EQ(finished, 1);
  ASSERT_EQ(shell.lists.size(), 2u);
  EXPECT_EQ(shell.lists[0].captionId, 10020);
  const GeometryElement stored = Stored<GeometryElement>(1002);
  EXPECT_EQ(std::u16string(stored.head.name), u"tondo");
  EXPECT_EQ(stored.head.type, 1009);
}

// A layout of one bar at x, stored as the element of group 4 or 5.
BarElement OneBar(double x) {
  BarElement e;
  std::memset(&e, 0, sizeof e);
  e.head.type = kBarLayoutList;
  e.head.items = 1;
  e.bars[0] = BarRow{x, 0.0, 2e-4};
  return e;
}

// The bars' command stores the bars of the concrete section (1004), not those
// of the second casting (1005); the tendons' command stores 1006. Each under
// the name of the form, in a file of its own kind.
TEST_F(DatabaseCommandsTest, TheBarAndTendonCommandsStoreTheirOwnLayout) {
  auto bars = std::make_unique<BarElement>(OneBar(0.1));
  BoxPacketPut(bars.get(), kBarRecordSize, 1, 1004, 1);
  *bars = OneBar(0.9);
  BoxPacketPut(bars.get(), kBarRecordSize, 1, 1005, 1);
  auto tendons = std::make_unique<TendonElement>();
  std::memset(tendons.get(), 0, sizeof *tendons);
  tendons->head.type = kTendonLayoutList;
  tendons->head.items = 1;
  tendons->tendons[0] = TendonRow{0.0, 0.2, 1e-4, 0.0, 1e9};
  BoxPacketPut(tendons.get(), kTendonRecordSize, 1, 1006, 1);
  struct Case {
    int32_t command, kind;
    const char* file;
    const char16_t* pattern;
  };
  for (const Case& c : {Case{10021, kKindBarLayout, "barre.ARM", u"*.ARM"}, Case{10022, kKindTendonLayout, "cavi.CAV", u"*.CAV"}}) {
    SCOPED_TRACE(c.command);
    UseFile(c.file);
    WriteRecords(c.kind, {});
    patterns.clear();
    shell.AnswerLists({0});
    dialog.Expect(c.command, 0, kShowForm, Dialog::kForm).Set(1, 1, u"nuovo").Click(2).Press(kDlgOk);
    Run(c.command);
    EXPECT_EQ(patterns, std::vector<std::u16string>{c.pattern});
  }
  UseFile("barre.ARM");
  const auto storedBars = Elements<BarElement>(kKindBarLayout);
  ASSERT_EQ(storedBars.size(), 1u);
  EXPECT_EQ(std::u16string(storedBars[0].first.head.name), u"nuovo");
  EXPECT_EQ(storedBars[0].first.bars[0].Get().x, 0.1) << "the bars of the concrete section";
  UseFile("cavi.CAV");
  const auto storedTendons = Elements<TendonElement>(kKindTendonLayout);
  ASSERT_EQ(storedTendons.size(), 1u);
  EXPECT_EQ(std::u16string(storedTendons[0].first.head.name), u"nuovo");
  EXPECT_EQ(storedTendons[0].first.tendons[0].Get().sigma, 1e9);
}

// An empty layout is a warning of its own kind and the file stays as it was.
TEST_F(DatabaseCommandsTest, AnEmptyLayoutIsWarnedAndTheFileStaysAsItWas) {
  struct Case {
    int32_t command, kind;
    const char* file;
    const char* warning;
  };
  for (const Case& c : {Case{10021, kKindBarLayout, "barre.ARM", "Armature assenti"},
                        Case{10022, kKindTendonLayout, "cavi.CAV", "Cavi assenti"}}) {
    SCOPED_TRACE(c.command);
    UseFile(c.file);
    WriteRecords(c.kind, {});
    const std::string before = FileBytes();
    shell.boxes.clear();
    shell.AnswerLists({0});
    shell.AnswerBoxes({kIdOk});
    dialog.Expect(c.command, 0, kShowForm, Dialog::kForm).Set(1, 1, u"nuovo").Click(2).Press(kDlgOk);
    Run(c.command);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.warning});
    EXPECT_EQ(FileBytes(), before);
  }
}

// Replacing or deleting a name the file does not hold: 18523, the form comes
// back with the name given, and after Cancel the file is the same byte for byte.
TEST_F(DatabaseCommandsTest, ReplaceOrDeleteOfAMissingNameBringsTheFormBack) {
  WriteDatabase({Circle(u"alfa", 0.4)});
  const std::string before = FileBytes();
  PutRectangleSection(0.3, 0.5);
  for (const int32_t radio : {3, 4}) {  // "Sostituisce", "Cancella"
    SCOPED_TRACE(radio);
    shell.boxes.clear();
    shell.AnswerLists({0});
    shell.AnswerBoxes({kIdOk});
    dialog.Expect(10020, 0, kShowForm, Dialog::kForm).Set(1, 1, u"beta").Click(radio).Press(kDlgOk);
    dialog.Expect(10020, 0, kShowForm, Dialog::kForm)
        .Inspect([](MaskRecord& m) { EXPECT_EQ(TextCell(m, 1, 1), u"beta"); })
        .Press(kDlgCancel);
    Run(10020);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Nome non trovato (oggetto non esistente)"});
    EXPECT_EQ(FileBytes(), before);
  }
}

// A stored name of 64 units without a terminator lists as its first 63
// units, and that is the name the form proposes.
TEST_F(DatabaseCommandsTest, ANameOfSixtyFourUnitsListsAsSixtyThree) {
  GeometryElement named = Circle(std::u16string(63, u'x'), 0.4);
  const std::string packed = Packed(named, kKindGeometry);
  // The counted name: 128 bytes in place of 126, the rest of the record as packed.
  std::string full;
  const int32_t bytes = 128;
  full.append(reinterpret_cast<const char*>(&bytes), 4);
  const std::u16string sixtyFour(64, u'x');
  full.append(reinterpret_cast<const char*>(sixtyFour.data()), 128);
  full += packed.substr(4 + 126);
  WriteRecords(kKindGeometry, {Packed(Circle(u"alfa", 0.3), kKindGeometry), full});
  shell.AnswerLists({2});
  dialog.Expect(10020, 0, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(TextCell(m, 1, 1), std::u16string(63, u'x')); })
      .Press(kDlgCancel);
  Run(10020);
  ASSERT_EQ(shell.lists.size(), 1u);
  EXPECT_EQ(shell.lists[0].entries, (std::vector<std::string>{"alfa", std::string(63, 'x')}));
}

}  // namespace
}  // namespace ek::test
