// The database commands of the input menu and the "LOAD DATI DA FILE" box of
// the element masks, on database files in a scratch folder.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "input/database_masks.h"
#include "input/dispatch.h"
#include "input/section_masks.h"
#include "input/working_elements.h"
#include "platform/file_dialog.h"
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
    path_ = dir_.File("travi.SEZ");
    platform::SetFileDialogPort([this](const platform::FileDialogRequest&, std::string& chosen) {
      chosen = path_;
      return true;
    });
  }
  void TearDown() override {
    platform::SetFileDialogPort({});
    MaskTest::TearDown();
  }

  // A database of geometries holding the elements, keys 1, 2, ...
  void WriteDatabase(std::initializer_list<GeometryElement> elements) const {
    KeyedStore store;
    KeyedStoreCreate(store);
    int32_t key = 1;
    for (const GeometryElement& g : elements) {
      MemBlock packed = 0;
      int32_t size = 0;
      ComprimiElem(&g, packed, size, kKindGeometry);
      KeyedStorePut(store, BlockData(packed), size, 0, key++);
      Deallocate(packed);
    }
    FileHandle file = 0;
    OpenFile(file, path_.c_str(), kCreateAlways, kReadWrite);
    FileHeader header;
    GetCodesDBE(kKindGeometry, header);
    KeyedStoreWrite(header, store, file);
    CloseFile(file, path_.c_str(), 0);
    KeyedStoreFree(store);
  }

  // The names and keys of the database, in entry order.
  std::vector<std::pair<std::u16string, int32_t>> Entries() const {
    std::vector<std::pair<std::u16string, int32_t>> out;
    KeyedStore store;
    KeyedStoreCreate(store);
    FileHandle file = 0;
    OpenFile(file, path_.c_str(), kOpenExisting, kRead);
    EXPECT_TRUE(KeyedStoreRead(store, file));
    for (int32_t i = 1; i <= store.count; ++i) {
      const KeyedEntry e = KeyedStoreEntry(store, i);
      MemBlock expanded = 0;
      EXPECT_TRUE(EspandiElem(expanded, KeyedStoreData(store, e), e.length, kKindGeometry));
      out.emplace_back(BlockAs<GeometryElement>(expanded)->head.name, e.key);
      Deallocate(expanded);
    }
    CloseFile(file, path_.c_str(), 0);
    KeyedStoreFree(store);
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

 private:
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

}  // namespace
}  // namespace ek::test
