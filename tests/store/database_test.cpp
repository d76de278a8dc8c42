/*
 * Drives the element databases from both ends: ManageDBE and DBElemLoad run against real files in
 * a temporary folder, and the keyed store and name helpers beneath them are called directly. A
 * test builds file bytes with DatabaseFile, queues answers for the lists, boxes and form, runs a
 * command, and then reads the file back with EntriesOf or compares it byte for byte. The answers
 * have to be queued before the command starts, because it runs to its end within one call. The
 * form's script and the names it was shown live in two globals that SetUp empties.
 */
#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "store/database.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/folders.h"
#include "store/box.h"
#include "tests/store/document_fixture.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"

namespace ek::test {
namespace {

// A geometry element named `name`; params[2] tells one version from another.
GeometryElement Geometry(const std::u16string& name, double tag) {
  // Zeroing first matters: the copies below write no terminator, so the name is cut to 63 units
  // and the description's five units (10 bytes) end at the zeros already there.
  GeometryElement g{};
  std::memcpy(g.head.name, name.data(), std::min<size_t>(name.size(), 63) * 2);
  std::memcpy(g.head.description, u"descr", 10);
  g.head.type = 1003;
  g.head.rows = 4;
  g.params[2] = tag;
  g.params[3] = 0.6;
  return g;
}

std::string Packed(const GeometryElement& g) {
  MemBlock block = 0;
  int32_t size = 0;
  ComprimiElem(&g, block, size, kKindGeometry);
  std::string bytes(reinterpret_cast<const char*>(BlockData(block)), static_cast<size_t>(size));
  Deallocate(block);
  return bytes;
}

void PutInt(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
// Integers are written and read in the machine's own byte order, and by memcpy, as an offset in
// the string need not be aligned.
int32_t IntAt(const std::string& s, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

struct StoredEntry {
  int32_t key;
  std::string data;
};

// A database file: header, X, H, the entries, the heap in entry order.
std::string DatabaseFile(const std::vector<StoredEntry>& entries, int32_t kind = kKindGeometry) {
  // Positions count from 1 within the heap and are taken before the record is appended. Records of
  // 10 and 6 bytes get positions 1 and 11, X is 32, H is 16, and after the 24-byte header the file
  // comes to 24 + 8 + 32 + 16 = 80 bytes.
  FileHeader h;
  GetCodesDBE(kind, h);
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  std::string heap;
  std::string table;
  for (const StoredEntry& e : entries) {
    PutInt(table, static_cast<int32_t>(heap.size()) + 1);
    PutInt(table, static_cast<int32_t>(e.data.size()));
    PutInt(table, e.key);
    PutInt(table, 0);
    heap += e.data;
  }
  PutInt(out, static_cast<int32_t>(table.size()));
  PutInt(out, static_cast<int32_t>(heap.size()));
  return out + table + heap;
}

// The entries of a database file as written: key, name, params[2].
struct Found {
  int32_t key;
  std::u16string name;
  double tag;
};

// Checks the layout while reading: entry i lies at 32 + 16 * i, its record at 32 + x + position -
// 1, and the records must follow one another, in table order, without a gap. A file left with old
// bytes in its heap therefore fails here, before a test looks at the names.
std::vector<Found> EntriesOf(const std::string& file) {
  std::vector<Found> out;
  const int32_t x = IntAt(file, 24);
  const int32_t h = IntAt(file, 28);
  EXPECT_EQ(file.size(), static_cast<size_t>(32 + x + h)) << "the file ends after the image";
  int32_t expectedPosition = 1;
  for (int32_t i = 0; i < x / 16; ++i) {
    const int32_t position = IntAt(file, 32 + 16 * i);
    const int32_t length = IntAt(file, 36 + 16 * i);
    EXPECT_EQ(position, expectedPosition) << "the heap holds no gaps";
    expectedPosition += length;
    MemBlock block = 0;
    EXPECT_TRUE(EspandiElem(block, file.data() + 32 + x + position - 1, length, kKindGeometry));
    const auto* g = BlockAs<GeometryElement>(block);
    out.push_back({IntAt(file, 40 + 16 * i), std::u16string(g->head.name), double(g->params[2])});
    Deallocate(block);
  }
  EXPECT_EQ(expectedPosition, h + 1);
  return out;
}

// What the form answers each time it is shown; the names it was shown with.
struct FormAnswer {
  std::u16string name;
  int32_t action;
  int32_t confirmed;
};
// These are at namespace scope because ScriptedForm is passed as a bare function and has no object
// to keep them in.
std::deque<FormAnswer> formAnswers;
std::vector<std::u16string> formProposals;

void ScriptedForm(int32_t command, char16_t* name, int32_t& action, int32_t& confirmed) {
  EXPECT_EQ(command, 10020);
  formProposals.emplace_back(name);
  if (formAnswers.empty()) {
    ADD_FAILURE() << "unexpected database form";
    // An unscripted showing is answered as a cancel, so a command that brings the form back after
    // a refusal ends instead of asking again.
    confirmed = 0;
    return;
  }
  const FormAnswer a = formAnswers.front();
  formAnswers.pop_front();
  // The whole slot is zeroed so that a short answer keeps no tail of a longer proposal and ends in
  // a terminator; a scripted name has to leave room for it.
  std::memset(name, 0, kDbeNameSlotBytes);
  std::memcpy(name, a.name.data(), a.name.size() * 2);
  action = a.action;
  confirmed = a.confirmed;
}

// Fixture whose file dialog picks path. The handler reads path when the dialog opens, so a test
// may point it elsewhere after SetUp. The base fixture is set up first and torn down last because
// this one builds on it.
class DatabaseTest : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    formAnswers.clear();
    formProposals.clear();
    path = dir.File("archivio.SEZ");
    shell.fileDialog = [this](const FileDialogRequest& r, std::string& chosen) {
      dialogs.push_back(r);
      chosen = path;
      return true;
    };
  }
  void TearDown() override {
    shell.fileDialog = nullptr;
    EXPECT_TRUE(formAnswers.empty()) << "database forms left over";
    DocumentFixture::TearDown();
  }

  void Write(const std::string& bytes) const { dir.Write("archivio.SEZ", bytes); }
  std::string File() const { return dir.Read("archivio.SEZ"); }

  // The concrete section's geometry as the document holds it.
  static void PutSource(double tag) {
    const GeometryElement g = Geometry(u"documento", tag);
    BoxPacketPut(&g, kGeometryRecordSize, 1, 1002, 1);
  }

  void Manage(std::initializer_list<FormAnswer> answers) {
    formAnswers.insert(formAnswers.end(), answers);
    ManageDBE(10020, &ScriptedForm);
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const RecordedBox& b : shell.boxes) out.push_back(Utf8(b.text));
    return out;
  }

  TempDir dir;
  std::string path;
  std::vector<FileDialogRequest> dialogs;
};

TEST_F(DatabaseTest, TheFirstAddToAnEmptyDatabaseGetsKeyOne) {
  Write(DatabaseFile({}));
  PutSource(0.25);
  // List answers count from 1 in the order shown. With 0 nothing is picked, and ManageDBE still
  // goes on to the form with an empty proposal, while DBElemLoad takes it as a cancel.
  shell.AnswerLists({0});
  Manage({{u"trave", kDbeAdd, 1}});
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, u"APRI FILE ORIGINE");
  ASSERT_FALSE(dialogs[0].filters.empty());
  EXPECT_EQ(dialogs[0].filters[0].second, u"*.SEZ");
  ASSERT_EQ(shell.lists.size(), 1u);
  EXPECT_EQ(shell.lists[0].captionId, kStrListCaption);
  EXPECT_EQ(shell.lists[0].initial, 0) << "no entry preselected";
  EXPECT_EQ(formProposals, std::vector<std::u16string>{u""});
  const std::vector<Found> entries = EntriesOf(File());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, 1);
  EXPECT_EQ(entries[0].name, u"trave");
  EXPECT_EQ(entries[0].tag, 0.25);
  EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(DatabaseTest, AfterDeletingKeyTwoTheNextAddUsesIt) {
  Write(DatabaseFile({{1, Packed(Geometry(u"uno", 1))},
                      {2, Packed(Geometry(u"due", 2))},
                      {3, Packed(Geometry(u"tre", 3))}}));
  shell.AnswerLists({1});  // sorted: due, tre, uno
  Manage({{u"due", kDbeDelete, 1}});
  EXPECT_EQ(formProposals.back(), u"due") << "the picked name is the proposal";
  PutSource(9);
  shell.AnswerLists({0});
  Manage({{u"nuovo", kDbeAdd, 1}});
  const std::vector<Found> entries = EntriesOf(File());
  ASSERT_EQ(entries.size(), 3u);
  // The freed key goes to the new element but its entry is appended, so the table reads 1, 3, 2:
  // key order and file order are independent.
  EXPECT_EQ(entries[0].key, 1);
  EXPECT_EQ(entries[1].key, 3);
  EXPECT_EQ(entries[2].key, 2);
  EXPECT_EQ(entries[2].name, u"nuovo");
}

TEST_F(DatabaseTest, ANameThatDiffersOnlyInCaseIsRefusedAndTheFormComesBack) {
  const std::string before = DatabaseFile({{1, Packed(Geometry(u"alfa", 1))}});
  Write(before);
  PutSource(5);
  shell.AnswerLists({0});
  shell.AnswerBoxes({kIdOk});
  // The first answer is confirmed and refused, since ALFA equals alfa without case; the second one
  // cancels, which ends the command.
  Manage({{u"ALFA", kDbeAdd, 1}, {u"ALFA", kDbeAdd, 0}});
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Nome esistente, non sono ammessi nomi uguali \n (lettere minuscole e maiuscole indistinte)"});
  EXPECT_EQ(shell.boxes[0].type, kMbOk | kMbIconError);
  EXPECT_EQ(formProposals, (std::vector<std::u16string>{u"", u"ALFA"})) << "the form again, with the name given";
  EXPECT_EQ(File(), before);
}

TEST_F(DatabaseTest, ReplaceKeepsKeyAndPlaceAndLeavesNoOldBytes) {
  const double oldTag = 77.5;
  Write(DatabaseFile({{5, Packed(Geometry(u"alfa", 1))}, {7, Packed(Geometry(u"beta", oldTag))},
                      {9, Packed(Geometry(u"gamma", 3))}}));
  PutSource(42.0);
  shell.AnswerLists({0});
  shell.AnswerBoxes({kIdOk});
  Manage({{u"delta", kDbeReplace, 1}, {u"Beta", kDbeReplace, 1}});
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Nome non trovato (oggetto non esistente)"});
  const std::string file = File();
  const std::vector<Found> entries = EntriesOf(file);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, 5);
  EXPECT_EQ(entries[1].key, 7);
  EXPECT_EQ(entries[2].key, 9);
  EXPECT_EQ(entries[1].name, u"Beta") << "the form's name replaces the element's";
  EXPECT_EQ(entries[1].tag, 42.0);
  // Searching the raw bytes also covers places that no entry points to. The new name Beta differs
  // from beta in its first unit, so it cannot be mistaken for a leftover.
  EXPECT_EQ(file.find(std::string(reinterpret_cast<const char*>(&oldTag), 8)), std::string::npos);
  EXPECT_EQ(file.find(std::string(reinterpret_cast<const char*>(u"beta"), 8)), std::string::npos);
}

TEST_F(DatabaseTest, AWriteThatFailsLeavesTheDatabaseByteForByteAndSaysSo) {
  const std::string before = DatabaseFile({{1, Packed(Geometry(u"alfa", 1))}});
  Write(before);
  PutSource(5);
  shell.AnswerLists({0});
  shell.AnswerBoxes({kIdOk});
  // The fault is armed after the file is in place and cleared before the checks, so it meets the
  // command's own write and not the test's file access.
  platform::InjectFullFolder(dir.path());
  Manage({{u"beta", kDbeAdd, 1}});
  platform::ClearFileFaults();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{path + "\nErrore in scrittura del file."});
  EXPECT_EQ(File(), before);
  std::vector<platform::DirEntry> entries;
  platform::ListDirectory(dir.path(), entries);
  EXPECT_EQ(entries.size(), 1u) << "nothing is left beside it";
}

TEST_F(DatabaseTest, ReplaceTakesTheEntryOfTheNameWhenADamagedFileGivesItsKeyTwice) {
  Write(DatabaseFile({{1, Packed(Geometry(u"alfa", 1))}, {1, Packed(Geometry(u"beta", 2))},
                      {2, Packed(Geometry(u"gamma", 3))}}));
  PutSource(42.0);
  shell.AnswerLists({0});
  // A lookup by key 1 would stop at alfa, the first of the two; the entry has to be found by name
  // and replaced by its place in the table.
  Manage({{u"beta", kDbeReplace, 1}});
  const std::vector<Found> entries = EntriesOf(File());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, u"alfa") << "the other entry of the key stays";
  EXPECT_EQ(entries[0].tag, 1.0);
  EXPECT_EQ(entries[1].name, u"beta");
  EXPECT_EQ(entries[1].tag, 42.0);
  EXPECT_EQ(entries[1].key, 1);
  EXPECT_EQ(entries[2].name, u"gamma");
}

TEST_F(DatabaseTest, TheListIsSortedWhateverTheOrderInTheFile) {
  // An element whose stored name has 70 units.
  GeometryElement named = Geometry(u"", 4);
  for (int32_t i = 0; i < 63; ++i) named.head.name[i] = u'x';
  const std::string packed = Packed(named);
  const std::u16string longName(70, u'x');
  std::string seventy;
  // A packed record starts with the name's length in bytes and then the name: 63 units give 126,
  // 70 units give 140. The tail after the first 4 + 126 bytes is reused, so just the name differs
  // from what ComprimiElem produces.
  PutInt(seventy, 140);
  seventy += std::string(reinterpret_cast<const char*>(longName.data()), 140);
  seventy += packed.substr(4 + 126);
  Write(DatabaseFile({{1, Packed(Geometry(u"gamma", 1))},
                      {2, Packed(Geometry(u"Beta", 2))},
                      {3, Packed(Geometry(u"alfa", 3))},
                      {4, seventy}}));
  shell.AnswerLists({4});
  Manage({{u"", kDbeNone, 0}});
  ASSERT_EQ(shell.lists.size(), 1u);
  EXPECT_EQ(shell.lists[0].entries, (std::vector<std::string>{"alfa", "Beta", "gamma", std::string(63, 'x')}));
  EXPECT_EQ(formProposals, std::vector<std::u16string>{std::u16string(63, u'x')}) << "the long name can be picked";
}

TEST_F(DatabaseTest, CancelOfTheFormLeavesTheFileByteForByte) {
  const std::string before = DatabaseFile({{1, Packed(Geometry(u"alfa", 1))}, {2, Packed(Geometry(u"beta", 2))}});
  Write(before);
  PutSource(3);
  shell.AnswerLists({1});
  Manage({{u"nuovo", kDbeAdd, 0}});
  EXPECT_EQ(File(), before);
}

TEST_F(DatabaseTest, AnEmptySourceElementIsAWarningAndNothingIsWritten) {
  const std::string before = DatabaseFile({{1, Packed(Geometry(u"alfa", 1))}});
  Write(before);
  shell.AnswerLists({0});
  shell.AnswerBoxes({kIdOk});
  Manage({{u"nuovo", kDbeAdd, 1}});
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Sezione geometrica assente"});
  EXPECT_EQ(shell.boxes[0].type, kMbOk | kMbIconWarning);
  EXPECT_EQ(File(), before);
}

TEST_F(DatabaseTest, ADamagedFileIsRefusedWithItsPathAndNothingChanges) {
  const std::string good = DatabaseFile({{1, Packed(Geometry(u"alfa", 1))}, {2, Packed(Geometry(u"beta", 2))}});
  // Patches four bytes in a copy, leaving good as it was for the next case. Offsets 24 and 28 are
  // X and H, 32 is the first entry's position, and 32 + 16 + 4 is the second entry's length.
  auto withInt = [&](size_t at, int32_t v) {
    std::string s = good;
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  const int32_t x = IntAt(good, 24);
  const int32_t h = IntAt(good, 28);
  std::string oddName = good;
  // Offset 32 + x is the heap's first byte, the low byte of the length before alfa. It goes from 8
  // to 7, which is not a whole number of two-byte units.
  oddName[32 + x] = 7;  // the first record's name of 7 bytes
  // For the less plain rows: h + 1 claims one byte more than the file has; the second entry starts
  // after the first record, so a length of h runs past the heap; position 0 lies before the first
  // valid position, 1; 30 bytes end in the middle of H.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"X negative", withInt(24, -16)},
      {"X not a multiple of 16", withInt(24, 20)},
      {"H negative", withInt(28, -1)},
      {"X + H past the file", withInt(28, h + 1)},
      {"an entry past the heap", withInt(32 + 16 + 4, h)},
      {"an entry before the heap", withInt(32, 0)},
      {"a record that does not expand", oddName},
      {"the image cut short", good.substr(0, 30)},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    Write(bytes);
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    PutSource(1);
    Manage({});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{path + "\nFile incompatibile."});
    EXPECT_EQ(File(), bytes);
    shell.AnswerBoxes({kIdOk});
    GeometryElement record = Geometry(u"mia", 8);
    DBElemLoad(record);
    EXPECT_EQ(std::u16string(record.head.name), u"mia");
    EXPECT_EQ(double(record.params[2]), 8.0);
  }
  EXPECT_TRUE(shell.lists.empty()) << "no list of a refused file";
}

// A database whose read fails (EIO at each read of the command in turn: its
// header, then the whole file) is no file of fewer entries: the command
// ends with 18517 naming it, no list is shown, the file and the caller's
// record stay as they were.
TEST_F(DatabaseTest, ADatabaseWhoseReadFailsIsRefusedWithItsPathAndNothingChanges) {
  const std::string good = DatabaseFile({{1, Packed(Geometry(u"alfa", 1))}});
  Write(good);
  constexpr int64_t kReadsOfACommand = 2;
  for (const bool manage : {true, false}) {
    for (int64_t n = 1; n <= kReadsOfACommand; ++n) {
      SCOPED_TRACE(testing::Message() << (manage ? "ManageDBE" : "DBElemLoad") << ", failing read " << n);
      shell.boxes.clear();
      shell.AnswerBoxes({kIdOk});
      PutSource(1);
      GeometryElement record = Geometry(u"mia", 8);
      // Armed last, after the test's own file access, so that n counts the reads of the command
      // alone.
      platform::InjectFileFault(platform::FileOperation::kRead, n);
      if (manage) {
        Manage({});
      } else {
        DBElemLoad(record);
      }
      EXPECT_TRUE(platform::FileFaultStruck());
      platform::ClearFileFaults();
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{path + "\nImpossibile aprire il file."});
      EXPECT_EQ(File(), good);
      EXPECT_EQ(std::u16string(record.head.name), u"mia");
      EXPECT_TRUE(shell.lists.empty()) << "no list of a file not read";
    }
  }
  // The rows failed every read of a command.
  shell.AnswerLists({1});
  GeometryElement record = Geometry(u"mia", 8);
  // With 0 no read fails and the reads are merely counted. A command that came to need a third
  // read would fail here, and kReadsOfACommand would have to grow so that the loop above covers
  // it.
  platform::InjectFileFault(platform::FileOperation::kRead, 0);
  DBElemLoad(record);
  EXPECT_EQ(platform::FileOperationCount(platform::FileOperation::kRead), kReadsOfACommand);
  EXPECT_EQ(std::u16string(record.head.name), u"alfa");
}

// A database replaced after its header was checked (the check's open waits
// for a writer, who puts another file under the name and lets the checked
// one go) is refused when it is read to be loaded: 18511 naming it, no
// list, the file and the caller's record as they were. The other file is a
// newer version's, or a database of another kind: the bar layouts'.
TEST_F(DatabaseTest, ADatabaseReplacedAfterItsCheckIsRefused) {
  const std::string good = DatabaseFile({{1, Packed(Geometry(u"alfa", 1))}});
  std::string newer = good;
  const int32_t version = kDataFileVersion + 1;
  // The version sits at offset 12 of the header. Everything else in newer stays equal to good, so
  // the version alone must cause the refusal.
  std::memcpy(newer.data() + 12, &version, 4);
  const std::string bars = DatabaseFile({}, kKindBarLayout);
  const std::string* const replacements[] = {&newer, &bars};
  for (const std::string* replacement : replacements) {
    for (const bool manage : {true, false}) {
      SCOPED_TRACE(std::string(replacement == &bars ? "bar layouts, " : "newer version, ") +
                   (manage ? "ManageDBE" : "DBElemLoad"));
      Write(good);
      shell.boxes.clear();
      shell.AnswerBoxes({kIdOk});
      PutSource(1);
      GeometryElement record = Geometry(u"mia", 8);
      // The open writer makes the command's header check wait, which is the moment the hook needs
      // to swap the file.
      platform::FileHandle writer = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessReadWrite);
      ASSERT_NE(writer, 0u);
      // Order matters: the replacement is complete and renamed onto path while the command still
      // waits, and closing writer then lets the check go on with the file it has open. The next
      // open by name finds the other file. Setting writer to 0 makes further calls of the hook
      // return at once.
      platform::SetReadLockWaitHook([&](int) {
        if (writer == 0) return;
        dir.Write("archivio.SEZ.new", *replacement);
        EXPECT_TRUE(platform::FileRename(path + ".new", path));
        platform::FileClose(writer);
        writer = 0;
      });
      if (manage) {
        Manage({});
      } else {
        DBElemLoad(record);
      }
      // The hook holds locals of this iteration by reference, so it is taken out before they go.
      platform::SetReadLockWaitHook(nullptr);
      EXPECT_EQ(writer, 0u) << "the check waited for the writer";
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{path + "\nFile incompatibile."});
      EXPECT_EQ(File(), *replacement);
      EXPECT_EQ(std::u16string(record.head.name), u"mia");
      EXPECT_TRUE(shell.lists.empty()) << "no list of a file not checked";
    }
  }
}

// The chosen name is the file read, whatever its letters: a foreign file
// under a Greek and Chinese name is refused by that name, and a database
// named with as many '?' beside it is not read in its place. The box names
// the path by its letters ('?' only where the box's code page has none).
TEST_F(DatabaseTest, ANameOutsideWindows1252IsTheFileRead) {
  path = dir.File("\xCE\xA3\xCE\xB5\xCE\xBE\xE6\x96\x87\xC3\xA9.SEZ");  // "Σεξ文é.SEZ"
  dir.Write("\xCE\xA3\xCE\xB5\xCE\xBE\xE6\x96\x87\xC3\xA9.SEZ", "not a database");
  // The neighbour is a valid, empty database: read by mistake, it would be accepted and no refusal
  // box would appear. Its five marks match the five characters of the chosen name, whereas the box
  // shows four, since é has a place in the code page.
  const std::string other = DatabaseFile({});
  dir.Write("?????.SEZ", other);
  shell.AnswerBoxes({kIdOk});
  Manage({});
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{dir.File("????\xC3\xA9.SEZ") + "\nFile incompatibile."});
  EXPECT_TRUE(shell.lists.empty());
  EXPECT_EQ(dir.Read("?????.SEZ"), other);
}

TEST_F(DatabaseTest, AForeignOrOlderFileIsRefusedBeforeAnyList) {
  std::string bars = DatabaseFile({}, kKindBarLayout);
  Write(bars);
  shell.AnswerBoxes({kIdOk});
  Manage({});
  std::string older = DatabaseFile({});
  const int32_t version = 99;
  std::memcpy(older.data() + 12, &version, 4);
  Write(older);
  shell.AnswerBoxes({kIdOk});
  Manage({});
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(Utf8(shell.boxes[0].text), path + "\nFile incompatibile.");
  EXPECT_EQ(Utf8(shell.boxes[1].text).rfind(path + "\nFile di versione precedente", 0), 0u);
  EXPECT_TRUE(shell.lists.empty());
  // No file chosen: nothing at all.
  shell.fileDialog = nullptr;
  Manage({});
}

TEST_F(DatabaseTest, LoadTakesThePickedElementAndCancelKeepsTheRecord) {
  Write(DatabaseFile({{1, Packed(Geometry(u"gamma", 1))}, {2, Packed(Geometry(u"Alfa", 2))}}));
  GeometryElement record = Geometry(u"mia", 8);
  shell.AnswerLists({0});
  DBElemLoad(record);
  EXPECT_EQ(std::u16string(record.head.name), u"mia");
  ASSERT_EQ(shell.lists.size(), 1u);
  EXPECT_EQ(shell.lists[0].captionId, 10020);
  // Sorted, the list reads Alfa, gamma, so 1 picks the second entry of the file and brings its tag
  // 2.
  shell.AnswerLists({1});
  DBElemLoad(record);
  EXPECT_EQ(std::u16string(record.head.name), u"Alfa");
  EXPECT_EQ(double(record.params[2]), 2.0);
  EXPECT_EQ(std::u16string(record.head.description), u"descr");

  ElementRecord any{};
  EXPECT_EQ(FatalIdentifier([&] { DBElemLoad(any, kKindConcrete); }), "DBElemLoad");
  EXPECT_EQ(FatalIdentifier([&] { ManageDBE(10023, &ScriptedForm); }), "ManageDBE");
}

// ---- the keyed store and the names ----------------------------------------

TEST_F(DatabaseTest, PutReplacesInPlaceAndTheImageIsCompacted) {
  KeyedStore store;
  KeyedStoreCreate(store);
  KeyedStorePut(store, "aaaa", 4, 0, 1);
  KeyedStorePut(store, "bb", 2, 0, 2);
  // The new bytes go to the heap's end: aaaa holds 1 to 4, bb 5 and 6, cccccc 7 to 12, so the next
  // free position is 13. heapUsed counts the bytes still owned by an entry, 6 + 2 = 8.
  KeyedStorePut(store, "cccccc", 6, 0, 1);  // replaces key 1 in its place
  ASSERT_EQ(store.count, 2);
  EXPECT_EQ(store.heapUsed, 8);
  EXPECT_EQ(store.nextFree, 13) << "the old bytes stay in the heap until it is written";
  EXPECT_EQ(KeyedStoreEntry(store, 1).key, 1);
  EXPECT_EQ(KeyedStoreEntry(store, 1).position, 7);
  int32_t key = 0;
  KeyedStoreFreeKey(store, key);
  EXPECT_EQ(key, 3);

  MemBlock image = 0;
  int32_t size = 0;
  KeyedStoreSerialize(store, image, size);
  // Eight bytes for X and H, two entries of 16, eight heap bytes. There is no file header in the
  // image, so its offsets are 24 less than in a file: entries start at 8 and the heap at 40.
  ASSERT_EQ(size, 8 + 32 + 8);
  const std::string bytes(reinterpret_cast<const char*>(BlockData(image)), static_cast<size_t>(size));
  EXPECT_EQ(IntAt(bytes, 0), 32);
  EXPECT_EQ(IntAt(bytes, 4), 8);
  EXPECT_EQ(IntAt(bytes, 8), 1);   // key 1 at 1
  EXPECT_EQ(IntAt(bytes, 24), 7);  // key 2 after its 6 bytes
  EXPECT_EQ(bytes.substr(40), "ccccccbb");

  KeyedStore loaded;
  KeyedStoreCreate(loaded);
  ASSERT_TRUE(KeyedStoreLoad(loaded, BlockData(image), size));
  EXPECT_EQ(loaded.count, 2);
  EXPECT_EQ(loaded.nextFree, 9);
  // The last argument 5 removes entry 1, whose 6 bytes leave 8 - 6 = 2, and makes key 1 the lowest
  // free one again.
  KeyedStoreInsertDelete(loaded, 1, KeyedEntry{}, nullptr, 5);
  EXPECT_EQ(loaded.heapUsed, 2);
  KeyedStoreFreeKey(loaded, key);
  EXPECT_EQ(key, 1);
  EXPECT_EQ(FatalIdentifier([&] { KeyedStoreInsertDelete(loaded, 1, KeyedEntry{}, nullptr, 6); }),
            "KeyedStoreInsertDelete");
  EXPECT_EQ(FatalIdentifier([&] { KeyedStoreInsertDelete(loaded, 3, KeyedEntry{}, nullptr, 5); }),
            "KeyedStoreInsertDelete");
  Deallocate(image);
  KeyedStoreFree(loaded);
  KeyedStoreFree(store);
}

// The bytes of a whole file loaded (KeyedStoreLoadFile, as the commands
// load them) and the open file read and loaded (KeyedStoreRead) take the
// same files; a refused one, or a read that fails, leaves the store empty
// whatever it held.
TEST_F(DatabaseTest, AFileIsLoadedFromItsBytesAsFromTheOpenFile) {
  const std::string good = DatabaseFile({{1, Packed(Geometry(u"alfa", 1))}, {2, Packed(Geometry(u"beta", 2))}});
  std::string negative = good;
  // -16 is a multiple of 16, so a check of divisibility alone would let it through.
  const int32_t minus = -16;
  std::memcpy(negative.data() + 24, &minus, 4);
  const struct {
    const char* what;
    std::string bytes;
    bool readFails;
    int32_t count;  // -1: refused
  } cases[] = {
      {"a database", good, false, 2},
      {"no entry", DatabaseFile({}), false, 0},
      {"fewer bytes than a header", good.substr(0, 20), false, -1},
      {"the image cut short", good.substr(0, good.size() - 1), false, -1},
      {"X negative", negative, false, -1},
      {"a read that fails", good, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.bytes);
    const std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(c.bytes.data()),
                                       reinterpret_cast<const std::byte*>(c.bytes.data()) + c.bytes.size());
    for (const bool open : {false, true}) {
      SCOPED_TRACE(open ? "KeyedStoreRead" : "KeyedStoreLoadFile");
      if (c.readFails && !open) continue;
      KeyedStore store;
      KeyedStoreCreate(store);
      // The store starts with an entry, so an empty store after a refusal has been cleared by the
      // load itself; after a success the count shows that the old entry is gone.
      KeyedStorePut(store, "held", 4, 0, 7);
      bool loaded = false;
      if (open) {
        FileHandle file = 0;
        OpenFile(file, path.c_str(), kOpenExisting, kRead);
        ASSERT_NE(file, 0u);
        if (c.readFails) platform::InjectFileFault(platform::FileOperation::kRead, 1);
        loaded = KeyedStoreRead(store, file);
        EXPECT_EQ(platform::FileFaultStruck(), c.readFails);
        platform::ClearFileFaults();
        CloseFile(file, path.c_str(), 0);
      } else {
        loaded = KeyedStoreLoadFile(store, bytes);
      }
      EXPECT_EQ(loaded, c.count >= 0);
      EXPECT_EQ(store.count, std::max(c.count, 0));
      if (c.count < 0) {
        EXPECT_EQ(store.heapUsed, 0) << "left empty";
      }
      KeyedStoreFree(store);
    }
  }
}

TEST(DatabaseNamesTest, CompareIgnoresOnlyTheCaseOfAToZ) {
  ProcessGuard guard;
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int32_t count;
    int32_t equal;
  };
  // Some rows guard against shortcuts: [ and { differ by 0x20, as A and a do, and so do È and è,
  // so ignoring that bit everywhere would call them equal. With a count of 3 the terminators of
  // abc lie beyond the compared units. A count of 0 is not equal even for empty strings, while 1
  // reaches both terminators.
  const Case cases[] = {
      {u"alfa", u"ALFA", 64, 1}, {u"alfa", u"alfa1", 64, 0}, {u"\u00e8", u"\u00c8", 64, 0},
      {u"abc", u"ABC", 3, 0},    // count units agree without a terminator
      {u"", u"", 0, 0},         {u"", u"", 1, 1},           {u"a[", u"A{", 64, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    int32_t equal = -1;
    CompareUCStringNoCase(cases[i].a, cases[i].b, cases[i].count, equal);
    EXPECT_EQ(equal, cases[i].equal) << "case " << i;
  }
}

TEST(DatabaseNamesTest, SortOrdersByUpperCaseAndSignedUnits) {
  ProcessGuard guard;
  const std::vector<std::u16string> input = {u"gamma", u"Beta", u"alfa", u"\u00e0", u"al", u"BETA"};
  // SortDBENames works on fixed slots, not on pointers: name i starts at i * kDbeNameSlotUnits,
  // and the zero fill supplies its terminator.
  std::vector<char16_t> slots(input.size() * kDbeNameSlotUnits, 0);
  for (size_t i = 0; i < input.size(); ++i) {
    std::copy(input[i].begin(), input[i].end(), slots.begin() + static_cast<ptrdiff_t>(i * kDbeNameSlotUnits));
  }
  SortDBENames(slots.data(), static_cast<int32_t>(input.size()));
  std::vector<std::u16string> out;
  for (size_t i = 0; i < input.size(); ++i) out.emplace_back(slots.data() + i * kDbeNameSlotUnits);
  // "à" (0x00E0) is above "Z"; "al" before "alfa"; equal names keep their order.
  EXPECT_EQ(out, (std::vector<std::u16string>{u"al", u"alfa", u"Beta", u"BETA", u"gamma", u"\u00e0"}));
  // 0x8000 read as a signed 16-bit value is -32768, below A at 65, so it moves to the first slot;
  // an unsigned comparison would leave it second.
  std::vector<char16_t> two(2 * kDbeNameSlotUnits, 0);
  two[0] = u'A';
  two[kDbeNameSlotUnits] = 0x8000;
  SortDBENames(two.data(), 2);
  EXPECT_EQ(two[0], 0x8000) << "units compare as signed 16-bit values";
}

}  // namespace
}  // namespace ek::test
