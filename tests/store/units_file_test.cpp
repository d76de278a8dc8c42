/*
 * Checks the units file and the block of unit records inside it: packing a record, saving,
 * loading, refusing what does not fit, and the automatic load by a new document. The unit records
 * and the clean flag are global state, so the round-trip tests change a record, save, reset with
 * InitUnitRecords and then load, which shows that the values came from the file. Stored and
 * UnitsFile build file images by hand, so that a test can spoil one byte, size or version at a
 * time. Records takes raw bytes for comparison before and after.
 */
#include "store/units.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "store/byte_appender.h"
#include "store/file_io.h"
#include "tests/store/document_fixture.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

using test::SetText;

class UnitsFileTest : public test::DocumentFixture {
 protected:
  // The handle is closed whether or not the load succeeds, so a refused file can be rewritten by
  // the next case. The open is checked with EXPECT because a gtest ASSERT cannot be used in a
  // function that returns a value.
  bool Load(const std::string& name) {
    FileHandle h = 0;
    OpenFile(h, dir.File(name).c_str(), kOpenExisting, kRead);
    EXPECT_NE(h, 0u);
    const bool ok = LoadUdMFile(h, dir.File(name).c_str());
    CloseFile(h, dir.File(name).c_str(), 0);
    return ok;
  }
  // kOpenAlways leaves the bytes of an existing file in place, so SaveUdMFile can still read the
  // old header and ask before replacing it.
  bool Save(const std::string& name) {
    FileHandle h = 0;
    OpenFile(h, dir.File(name).c_str(), kOpenAlways, kReadWrite);
    EXPECT_NE(h, 0u);
    const bool ok = SaveUdMFile(h, dir.File(name).c_str());
    CloseFile(h, dir.File(name).c_str(), 0);
    return ok;
  }
  // The last box shown holds the text.
  void ExpectBox(const std::string& text) {
    ASSERT_FALSE(shell.boxes.empty());
    EXPECT_NE(test::Utf8(shell.boxes.back().text).find(text), std::string::npos) << test::Utf8(shell.boxes.back().text);
  }
  // The two lengths must match the texts, 2 for "cm" and 10 for "centimetri", because the packed
  // form keeps just that many characters of each.
  static void SetCentimetres() {
    UnitRecord& r = *UnitGroupRecord(1100);
    r.factor = 0.01;
    SetText(r.symbol, 16, "cm");
    SetText(r.name, 32, "centimetri");
    r.symbolLength = 2;
    r.nameLength = 10;
  }
  // A units file from a header and block entries (code, stored record).
  static std::string UnitsFile(int32_t version, const std::vector<std::pair<int32_t, std::vector<std::byte>>>& entries) {
    std::vector<std::byte> b;
    // Six 4-byte words make a header of 24 bytes. The entry count follows, then for each entry its
    // code, its byte size and its record, so a file with one 40-byte record has 24 + 4 + 8 + 40 =
    // 76 bytes.
    const int32_t header[6] = {0x06050403, 0x20204B45, 0x4D645515, version, 0, 0};
    AppendBytes(b, header, sizeof header);
    AppendInt(b, static_cast<int32_t>(entries.size()));
    for (const auto& [code, stored] : entries) {
      AppendInt(b, code);
      AppendInt(b, static_cast<int32_t>(stored.size()));
      AppendBytes(b, stored.data(), stored.size());
    }
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
  // Packing takes two steps: the record is first laid out at full width, then UdM with -1 closes
  // it up in the same buffer and sets size to the bytes in use.
  static std::vector<std::byte> Stored(const UnitRecord& r, int32_t group) {
    std::byte buffer[120] = {};
    UnitRecordToExchange(r, group, buffer);
    int32_t size = 0;
    UdM(buffer, group, size, -1);
    return {buffer, buffer + size};
  }
  // Raw bytes of the whole set, so that a change to any field of any record shows in one
  // comparison.
  static std::vector<std::byte> Records() {
    UnitRecordSet set;
    GetUnitRecords(set);
    const auto* p = reinterpret_cast<const std::byte*>(&set);
    return {p, p + sizeof set};
  }

  test::TempDir dir;
};

TEST_F(UnitsFileTest, GroupsWalkInOrder) {
  std::vector<int32_t> walked;
  int32_t g = 0;
  // Zero both starts the walk and ends it. The limit of 20 stops the loop if the walk never comes
  // back to zero.
  do {
    UnitGroupNext(g);
    if (g != 0) walked.push_back(g);
  } while (g != 0 && walked.size() < 20);
  EXPECT_EQ(walked, std::vector<int32_t>(std::begin(kKeptUnitGroups), std::end(kKeptUnitGroups)));
  // A group outside the kept list has no successor and is left as it was.
  g = 1106;
  UnitGroupNext(g);
  EXPECT_EQ(g, 1106);
  EXPECT_TRUE(IsKeptBaseUnitGroup(1400));
  EXPECT_FALSE(IsKeptBaseUnitGroup(1401));
  EXPECT_EQ(UnitExchangeSize(1000), 120);
  EXPECT_EQ(UnitExchangeSize(1106), 112);
  EXPECT_EQ(UnitExchangeSize(1700), 0);
}

TEST_F(UnitsFileTest, StoredFormKeepsOnlyTheUnitsInUse) {
  SetCentimetres();
  const auto stored = Stored(*UnitGroupRecord(1100), 1100);
  // Sixteen fixed bytes, then two bytes per character: 16 + 2 * (2 + 10) = 40. The name starts
  // right after the two symbol characters, at 16 + 4 = 20.
  EXPECT_EQ(stored.size(), 16u + 2 * (2 + 10));
  char16_t name[10];
  std::memcpy(name, stored.data() + 16 + 4, sizeof name);
  EXPECT_EQ(std::u16string(name, 10), u"centimetri");
  std::byte buffer[120] = {};
  std::memcpy(buffer, stored.data(), stored.size());
  int32_t size = 0;
  // The direction 1 spreads the packed bytes back to full width. It works from the lengths inside
  // the record, as size is still 0 here.
  UdM(buffer, 1100, size, 1);
  UnitRecord back = *UnitGroupRecord(1100);
  UnitRecordFromExchange(back, 1100, buffer);
  EXPECT_EQ(std::memcmp(&back, UnitGroupRecord(1100), sizeof back), 0);
  EXPECT_THROW(UdM(buffer, 1700, size, -1), test::FatalErrorException);
}

TEST_F(UnitsFileTest, FileSurvivesSaveAndLoad) {
  SetCentimetres();
  UnitGroupRecord(1400)->factor = 1000.0;
  const auto saved = Records();
  ASSERT_TRUE(Save("u.UdM"));
  InitUnitRecords();
  CleanFlag() = 1;
  ASSERT_TRUE(Load("u.UdM"));
  EXPECT_EQ(Records(), saved);
  EXPECT_EQ(CleanFlag(), 0) << "loading units marks the document changed";
}

TEST_F(UnitsFileTest, BlockSkipsGroupsNotKeptAndKeepsThoseNotNamed) {
  UnitRecord other{};
  other.factor = 5.0;
  other.symbolLength = 1;
  other.symbol[0] = u'x';
  UnitRecord cm = *UnitGroupRecord(1100);
  cm.factor = 0.01;
  dir.Write("f.UdM", UnitsFile(100, {{1106, Stored(other, 1106)}, {1200, Stored(other, 1200)}, {1100, Stored(cm, 1100)}}));
  // Taken before the load, while the length factor is still 1.0.
  auto expected = Records();
  ASSERT_TRUE(Load("f.UdM"));
  EXPECT_EQ(UnitGroupRecord(1100)->factor, 0.01);
  UnitRecordSet set;
  GetUnitRecords(set);
  // Undoing the one expected change must give back the earlier bytes; a factor of 5.0 taken from
  // either skipped entry would show here.
  set.records[1].factor = 1.0;  // only the length record changed
  const auto* p = reinterpret_cast<const std::byte*>(&set);
  EXPECT_EQ(std::vector<std::byte>(p, p + sizeof set), expected);

  // The same block read at the position of an open file: a read that fails
  // is no block (nothing of it is taken, the position stays), and no fatal
  // error; the next read takes it.
  InitUnitRecords();
  FileHandle h = 0;
  OpenFile(h, dir.File("f.UdM").c_str(), kOpenExisting, kRead);
  // File positions count from 1, so 25 is the first byte after the 24-byte header, where the block
  // begins.
  SetFilePointer(h, 25);
  platform::InjectFileFault(platform::FileOperation::kRead, 1);
  EXPECT_FALSE(ReadUdMBlock(h));
  EXPECT_TRUE(platform::FileFaultStruck());
  platform::ClearFileFaults();
  EXPECT_EQ(Records(), expected);
  EXPECT_TRUE(ReadUdMBlock(h));
  EXPECT_EQ(UnitGroupRecord(1100)->factor, 0.01);
  CloseFile(h, dir.File("f.UdM").c_str(), 0);
}

// A units block read at the position of an open file, whatever the file's
// size: one in a file of 3 GB reads, with no internal error; one longer than
// a units file may be (a skipped record of 2 MB) is refused, read no
// further than that bound, the records unchanged.
TEST_F(UnitsFileTest, ABlockIsReadWithinItsBoundWhateverTheFileSize) {
  UnitRecord cm = *UnitGroupRecord(1100);
  cm.factor = 0.01;
  const struct {
    const char* what;
    std::string bytes;
    int64_t size;  // the file's, 0 for the bytes'
    bool reads;
  } cases[] = {
      {"a block in a file of 3 GB", UnitsFile(100, {{1100, Stored(cm, 1100)}}), int64_t{3} << 30, true},
      {"a skipped record of 2 MB",
       UnitsFile(100, {{1106, std::vector<std::byte>(size_t{2} << 20)}, {1100, Stored(cm, 1100)}}), 0, false},
  };
  const std::string path = dir.File("b.UdM");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InitUnitRecords();
    const auto before = Records();
    dir.Write("b.UdM", c.bytes);
    // Three GB is 3221225472 bytes, more than a signed 32-bit size can hold (2147483647). The file
    // is extended past its block without writing that data.
    if (c.size > 0) std::filesystem::resize_file(path, static_cast<uintmax_t>(c.size));
    FileHandle h = 0;
    OpenFile(h, path.c_str(), kOpenExisting, kRead);
    SetFilePointer(h, 25);
    EXPECT_EQ(ReadUdMBlock(h), c.reads);
    if (c.reads) {
      EXPECT_EQ(UnitGroupRecord(1100)->factor, 0.01);
    } else {
      EXPECT_EQ(Records(), before);
    }
    CloseFile(h, path.c_str(), 0);
  }
}

TEST_F(UnitsFileTest, ForeignNewerOlderAndDamagedFilesChangeNothing) {
  const UnitRecord cm = [] {
    UnitRecord r = *UnitGroupRecord(1100);
    r.factor = 0.01;
    return r;
  }();
  auto damaged = Stored(cm, 1100);
  // The symbol field holds 16 characters, so a length of 20 would run past it.
  damaged[14] = std::byte{20};  // a symbol length beyond its field
  std::string foreign = UnitsFile(100, {{1100, Stored(cm, 1100)}});
  foreign[9] = 0x51;  // another kind of file
  // Version 100 is the accepted one, with 99 and 101 on either side. The cut at 50 leaves 50 - 36
  // = 14 bytes of the record, less than its fixed 16. The last row is a whole file with padding
  // behind it, so its size alone must refuse it.
  const struct {
    const char* what;
    std::string bytes;
    const char* box;
  } cases[] = {
      {"foreign", foreign, "File incompatibile."},
      {"too short", std::string(20, '\0'), "File incompatibile."},
      {"newer", UnitsFile(101, {{1100, Stored(cm, 1100)}}), "versione successiva"},
      {"older", UnitsFile(99, {{1100, Stored(cm, 1100)}}), "versione precedente non compatibile"},
      {"lengths beyond their fields", UnitsFile(100, {{1100, damaged}}), "File incompatibile."},
      {"size beyond the record", UnitsFile(100, {{1100, std::vector<std::byte>(130)}}), "File incompatibile."},
      {"truncated", UnitsFile(100, {{1100, Stored(cm, 1100)}}).substr(0, 50), "File incompatibile."},
      {"larger than a units file can be",
       UnitsFile(100, {{1100, Stored(cm, 1100)}}) + std::string(static_cast<size_t>(kMaxUnitsFileBytes), '\0'),
       "File incompatibile."},
  };
  const auto before = Records();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("bad.UdM", c.bytes);
    // Set again for each row, since a successful load would clear it.
    CleanFlag() = 1;
    shell.AnswerBoxes({kIdOk});
    EXPECT_FALSE(Load("bad.UdM"));
    ExpectBox(c.box);
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(CleanFlag(), 1);
  }
}

TEST_F(UnitsFileTest, SavingOverAnOlderFileAsks) {
  // A header and a count of zero, 28 bytes, so a real save must make the file longer.
  const std::string older = UnitsFile(99, {});
  dir.Write("old.UdM", older);
  shell.AnswerBoxes({kIdNo});
  EXPECT_FALSE(Save("old.UdM"));
  ExpectBox("SOVRASCRIVERE?");
  EXPECT_EQ(dir.Read("old.UdM"), older);
  shell.AnswerBoxes({kIdYes});
  EXPECT_TRUE(Save("old.UdM"));
  EXPECT_GT(dir.Read("old.UdM").size(), older.size());
}

TEST_F(UnitsFileTest, CompositeCodesAndSymbols) {
  UnitGroupRecord(1100)->factor = 0.01;
  UnitGroupRecord(1400)->factor = 1000.0;
  double factor = 0;
  int32_t mode = 0, digits = 0, plus = 0;
  // The digits of a negative code are read in parts: in -2312 the 2 is the mode, the 3 the number
  // of digits, and 12 a length squared, 0.01 * 0.01 = 1e-4.
  ParametriUdM(-2312, factor, mode, digits, plus);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(digits, 3);
  EXPECT_DOUBLE_EQ(factor, 1e-4);
  ParametriUdM(-1030, factor, mode, digits, plus);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(digits, 0);
  EXPECT_EQ(factor, 1000.0);
  // This differs from -1030 in the mode digit alone, and 4 is not an accepted mode.
  EXPECT_THROW(ParametriUdM(-4030, factor, mode, digits, plus), test::FatalErrorException);
  EXPECT_THROW(ParametriUdM(1106, factor, mode, digits, plus), test::FatalErrorException);
  char16_t symbol[16];
  int32_t length = 0;
  // Just the factors were changed above, so the symbol is still built from the default N and m.
  ValuesUdM(1410, symbol, length);
  EXPECT_EQ(std::u16string(symbol, static_cast<size_t>(length)), u"N/m²");
}

TEST_F(UnitsFileTest, NewDocumentLoadsTheAutoLoadFile) {
  GV().programParent.Assign(dir.path().c_str());
  GV().programName.Assign("System");
  ASSERT_TRUE(platform::MakeDirectory(dir.File("System")));
  UnitGroupRecord(1400)->factor = 1000.0;
  FileHandle none = 0;
  CloseDocument();
  NewDocument(none);
  // NewDocument does not reset the units itself, so a factor set earlier outlives it.
  EXPECT_EQ(UnitGroupRecord(1400)->factor, 1000.0) << "no file: the units in force stay";
  SetCentimetres();
  FileHandle h = 0;
  const std::string path = dir.File("System/AutoLoad-EK.UdM");
  OpenFile(h, path.c_str(), kCreateAlways, kReadWrite);
  ASSERT_TRUE(SaveUdMFile(h, path.c_str()));
  CloseFile(h, path.c_str(), 0);
  InitUnitRecords();
  CloseDocument();
  NewDocument(none);
  EXPECT_EQ(UnitGroupRecord(1100)->factor, 0.01);
  // Loading a units file clears the clean flag, yet a new document must end up clean after its
  // automatic load.
  EXPECT_EQ(CleanFlag(), 1);

  // A FIFO in the file's place is passed over, never waited on.
  platform::FileDelete(path);
  // The old file has to be deleted first, as mkfifo fails on an existing path. A plain blocking
  // open of a FIFO for reading waits for a writer, and none comes here, so a wrong open would hang
  // the test.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  InitUnitRecords();
  const double start = UnitGroupRecord(1100)->factor;
  CloseDocument();
  NewDocument(none);
  EXPECT_EQ(UnitGroupRecord(1100)->factor, start);
  EXPECT_TRUE(shell.boxes.empty());
}

}  // namespace
}  // namespace ek
