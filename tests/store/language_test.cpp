/*
 * Tests the translation tables of the program and the recording of texts for translators.
 * LanguageSwitch selects the mode: 1 uses tables, -1 records, 0 does neither. TextLayerMode then
 * decides what a loaded string does: under 2 it is looked up in the loaded table, under 1 it may
 * be recorded. The tests build table files byte by byte, place them in a temporary program folder,
 * and watch the results through LoadUCString, the message boxes and the recorded file. Switch,
 * mode and table are shared state, so the order of the steps within a test matters.
 */
#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "store/language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "store/file_header.h"
#include "store/shared_values.h"
#include "store/ucstring.h"
#include "tests/fixtures/document_files.h"
#include "tests/store/document_fixture.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/seams/seam_doubles.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

// Appends the four bytes as they lie in memory, so the files built here have the byte order of the
// machine running the tests.
void Put(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
// Writes bare UTF-16 units, two bytes each, with neither a length nor a terminator; the lengths
// have to stand in the entries.
void Put(std::string& s, const std::u16string& t) { s.append(reinterpret_cast<const char*>(t.data()), 2 * t.size()); }

// Six 32-bit values make 24 bytes, so the entry count of a table lies at offset 24 and its first
// entry at 28. The arguments let a test spoil the kind or the version alone.
std::string HeaderBytes(int32_t kind = kLanguageKind, int32_t version = 100) {
  std::string s;
  for (int32_t v : {kHeaderMagic, kProgramIdentity, kind, version, 0, 0}) Put(s, v);
  return s;
}

struct Entry {
  int32_t id;
  std::u16string source;
  std::u16string translation;
};

// A language file: header, N, the entries {a, b, id}, then the texts.
std::string LanguageFile(const std::vector<Entry>& entries, const std::string& header = HeaderBytes()) {
  std::string s = header;
  Put(s, static_cast<int32_t>(entries.size()));
  for (const Entry& e : entries) {
    Put(s, static_cast<int32_t>(e.source.size()));
    Put(s, static_cast<int32_t>(e.translation.size()));
    Put(s, e.id);
  }
  // The texts follow in entry order, source before translation. A reader finds a text by adding up
  // the lengths before it, so one wrong length would shift all the texts after it.
  for (const Entry& e : entries) {
    Put(s, e.source);
    Put(s, e.translation);
  }
  return s;
}

// The capacity includes the terminator: with 3 at most two units come back. Under TextLayerMode 1
// this call is also what gets a text recorded, so some tests call it and ignore the result.
std::u16string Loaded(int32_t id, int32_t capacity = 256) {
  std::vector<char16_t> text(static_cast<size_t>(capacity));
  const int32_t n = LoadUCString(id, text.data(), capacity);
  return std::u16string(text.data(), static_cast<size_t>(n));
}

// The program folder P/System with its table folder P/System/System.
class LanguageTest : public test::DocumentFixture {
 protected:
  // The base fixture has to run first, since the document state is changed after it. The seam is
  // pointed at the real LanguageLoad so that storing the report language reads an actual table.
  // The inner System folder needs its parent, so the two are made in this order.
  void SetUp() override {
    DocumentFixture::SetUp();
    test::Seams().loadLanguage = &LanguageLoad;
    GV().programParent.Assign(dir.path().c_str());
    GV().programName.Assign("System");
    platform::MakeDirectory(dir.File("System"));
    platform::MakeDirectory(dir.File("System/System"));
    ASSERT_EQ(LanguageSwitch(), 1) << "a new document uses the tables";
  }
  // The language is given by its Italian name, which is part of the file name: "Tedesco" becomes
  // EK-Tedesco.LNG. An existing table is replaced.
  void WriteTable(const std::string& language, const std::string& bytes) {
    dir.Write("System/System/EK-" + language + ".LNG", bytes);
  }

  // Walks the list as a caller would: LanguageNext replaces the id by the following one, starting
  // from 0 and giving 0 at the end. The limit of ten steps keeps a walk that never returns to 0
  // from hanging the test.
  std::vector<int32_t> Languages() {
    std::vector<int32_t> list;
    int32_t id = 0;
    for (int i = 0; i < 10; ++i) {
      LanguageNext(id);
      if (id == 0) break;
      list.push_back(id);
    }
    return list;
  }

  test::TempDir dir;
};

TEST_F(LanguageTest, LanguageListOffersItalianAndTheTablesPresent) {
  EXPECT_EQ(Languages(), (std::vector<int32_t>{kLanguageItalian}));
  WriteTable("Tedesco", LanguageFile({}));
  EXPECT_EQ(Languages(), (std::vector<int32_t>{kLanguageItalian, kLanguageGerman}));
  WriteTable("Francese", LanguageFile({}));
  // French comes before German although its table was written later, so the order of the list does
  // not follow the creation of the files.
  EXPECT_EQ(Languages(), (std::vector<int32_t>{kLanguageItalian, kLanguageFrench, kLanguageGerman}));

  // A table that fails its header check is reported and not offered.
  const std::pair<std::string, std::string> refused[] = {
      {HeaderBytes(kUnitsKind), "File incompatibile."},
      {HeaderBytes(kLanguageKind, 101), "versione successiva"},
      {HeaderBytes(kLanguageKind, 99), "versione precedente"},
      {std::string(20, '\0'), "File incompatibile."},
  };
  for (const auto& [header, message] : refused) {
    SCOPED_TRACE(message);
    // The cut drops the entry count and leaves only the header. The last case has 20 bytes,
    // shorter than the 24 of a header, and is refused as incompatible.
    WriteTable("Inglese", LanguageFile({}, header).substr(0, header.size()));
    shell.AnswerBoxes({kIdOk});
    EXPECT_EQ(Languages(), (std::vector<int32_t>{kLanguageItalian, kLanguageFrench, kLanguageGerman}));
    ASSERT_FALSE(shell.boxes.empty());
    const std::string text = test::Utf8(shell.boxes.back().text);
    EXPECT_NE(text.find(message), std::string::npos) << text;
    EXPECT_NE(text.find("EK-Inglese.LNG"), std::string::npos) << text;
  }

  // While the tables are not used every walk ends at once.
  for (int32_t value : {0, -1}) {
    LanguageSwitch() = value;
    // Even 99, which is no language, simply gives 0 here, whereas an unknown id is fatal once the
    // tables are in use.
    for (int32_t from : {0, kLanguageItalian, kLanguageFrench, kLanguageGerman, 99}) {
      int32_t id = from;
      LanguageNext(id);
      EXPECT_EQ(id, 0) << value << " " << from;
    }
  }
  LanguageSwitch() = 1;
  int32_t other = 16570;
  EXPECT_THROW(LanguageNext(other), test::FatalErrorException);
  FileHandle h = 0;
  // The exception is caught by hand because its identifier matters: the error has to come from
  // LanguageOpen itself.
  try {
    LanguageOpen(16576, h);
    ADD_FAILURE();
  } catch (const test::FatalErrorException& e) {
    EXPECT_EQ(e.identifier, "LanguageOpen");
  }
}

TEST_F(LanguageTest, TableTranslatesOnlyWhileTheTextLayerTranslates) {
  // {a = 3, b = 4, 16573} and {a = 2, b = 0, 16574}: the texts "abc" "WXYZ" "de".
  WriteTable("Inglese", LanguageFile({{kLanguageFrench, u"abc", u"WXYZ"}, {kLanguageSpanish, u"de", u""}}));
  LanguageLoad(kLanguageEnglish);
  EXPECT_EQ(LanguageTableCount(), 2);

  // The language constants are also string ids, whose built-in texts are the Italian language
  // names. The table row for kLanguageFrench can thus replace "Francese" by "WXYZ".
  EXPECT_EQ(Loaded(kLanguageFrench), u"Francese") << "TextLayerMode 0: nothing is translated";
  TextLayerMode() = 2;
  EXPECT_EQ(Loaded(kLanguageFrench), u"WXYZ");
  EXPECT_EQ(Loaded(kLanguageFrench, 3), u"WX") << "cut to capacity - 1";
  EXPECT_EQ(Loaded(kLanguageSpanish), u"Spagnolo") << "an empty translation is not a translation";
  EXPECT_EQ(Loaded(kLanguageGerman), u"Tedesco") << "not in the table";
  TextLayerMode() = 1;
  EXPECT_EQ(Loaded(kLanguageFrench), u"Francese");

  // Loading another language, or none, empties the table.
  TextLayerMode() = 2;
  LanguageLoad(kLanguageSpanish);
  // No Spanish table was written, and the English rows must not survive the failed change of
  // language.
  EXPECT_EQ(LanguageTableCount(), 0);
  EXPECT_EQ(Loaded(kLanguageFrench), u"Francese");
  // Storing the report language loads its table.
  const int32_t english = kLanguageEnglish;
  // No direct LanguageLoad here: the load happens through the seam set in SetUp.
  StoreValueGV(&english, kSvPrintLanguage);
  EXPECT_EQ(Loaded(kLanguageFrench), u"WXYZ");
  LanguageLoad(0);
  EXPECT_EQ(LanguageTableCount(), 0);
  // Without tables in use nothing is loaded.
  LanguageSwitch() = -1;
  LanguageLoad(kLanguageEnglish);
  EXPECT_EQ(LanguageTableCount(), 0);
}

TEST_F(LanguageTest, DamagedTablesAreRefused) {
  const std::string good = LanguageFile({{kLanguageFrench, u"abc", u"WXYZ"}, {kLanguageSpanish, u"de", u"ok"}});
  // Copies the good table and overwrites one 32-bit value at a byte offset. The count is at 24,
  // the first entry's lengths at 28 and 32, the second's at 40 and 44. With the texts from 52 on,
  // the whole table has 74 bytes.
  auto with = [&](size_t at, int32_t v) {
    std::string s = good;
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  const std::pair<const char*, std::string> cases[] = {
      {"count beyond the file", with(24, 3)},
      {"huge count", with(24, 0x7fffffff)},
      {"negative count", with(24, -1)},
      {"negative source length", with(28, -2)},
      {"negative translation length", with(32, -4)},
      {"texts beyond the file", with(44, 50)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"entries cut", good.substr(0, 36)},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    WriteTable("Spagnolo", bytes);
    shell.AnswerBoxes({kIdOk});
    LanguageLoad(kLanguageSpanish);
    EXPECT_EQ(LanguageTableCount(), 0);
    ASSERT_FALSE(shell.boxes.empty());
    EXPECT_NE(test::Utf8(shell.boxes.back().text).find("File incompatibile."), std::string::npos);
  }
  // A table whose read fails (EIO at its header, then at its whole) is no
  // shorter table: refused with 18517 naming it.
  WriteTable("Spagnolo", good);
  for (int64_t n = 1; n <= 2; ++n) {
    SCOPED_TRACE(testing::Message() << "failing read " << n);
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    platform::InjectFileFault(platform::FileOperation::kRead, n);
    LanguageLoad(kLanguageSpanish);
    // Without this check a load that made fewer reads would pass the row without having met any
    // fault.
    EXPECT_TRUE(platform::FileFaultStruck());
    platform::ClearFileFaults();
    EXPECT_EQ(LanguageTableCount(), 0);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(test::Utf8(shell.boxes[0].text), dir.File("System/System/EK-Spagnolo.LNG") + "\nImpossibile aprire il file.");
  }
  // Fault number 0 lets every read succeed and serves to count them. If a load ever makes a third
  // read, the count of 2 fails and the loop above needs another round.
  platform::InjectFileFault(platform::FileOperation::kRead, 0);
  LanguageLoad(kLanguageSpanish);
  EXPECT_EQ(platform::FileOperationCount(platform::FileOperation::kRead), 2) << "the rows failed every read of a load";
  TextLayerMode() = 2;
  EXPECT_EQ(Loaded(kLanguageSpanish), u"ok");
}

TEST_F(LanguageTest, PlaceholdersAreNeverTranslated) {
  // A table that gives the three placeholders other texts, and a message.
  WriteTable("Inglese", LanguageFile({{kStrPlaceholderI, u"[\u00A7I]", u"[I]"},
                                      {kStrPlaceholderV, u"[\u00A7V]", u"[V]"},
                                      {kStrPlaceholderUdM, u"[\u00A7UdM]", u"[UdM]"},
                                      {kLanguageFrench, u"Francese", u"n [\u00A7V] [\u00A7UdM]"}}));
  LanguageLoad(kLanguageEnglish);
  // All four rows were accepted, so the placeholder texts below stay unchanged by rule and not
  // because the table was refused.
  ASSERT_EQ(LanguageTableCount(), 4);
  TextLayerMode() = 2;
  EXPECT_EQ(Loaded(kStrPlaceholderI), u"[\u00A7I]");
  EXPECT_EQ(Loaded(kStrPlaceholderV), u"[\u00A7V]");
  EXPECT_EQ(Loaded(kStrPlaceholderUdM), u"[\u00A7UdM]");

  // Every filler still finds its placeholder in a translated text.
  char16_t text[64];
  Loaded(kLanguageFrench);
  LoadUCString(kLanguageFrench, text, 64);
  const int32_t seven = 7;
  // Fills only the value placeholder and leaves the unit placeholder in the text for a later step.
  InsertIValuesToUCString(text, 64, &seven, 1);
  EXPECT_EQ(test::TextOf(text, 64), u"n 7 [\u00A7UdM]");
  const double value = 2.5;
  LoadUCString(kLanguageFrench, text, 64);
  InsertRValuesToUCString(text, 64, &value, 1, 1, 1);
  EXPECT_EQ(test::TextOf(text, 64), u"n 2.5 [\u00A7UdM]");
  const int32_t width = 6, storage = kStorageReal8, size = 8, group = 1101, trim = 1;
  // Takes the string id, loads the text again and fills value and unit in one call, so what the
  // previous filler left in the buffer has no effect.
  EXPECT_EQ(MKRowToUCString(text, 64, kLanguageFrench, &value, &width, &storage, &size, &group, &trim, 1), 0);
  EXPECT_EQ(test::TextOf(text, 64), u"n 2.50 m");
}

// Adds recording to the language fixture: a scripted file dialog that notes each request and
// answers with a path, and LanguageSwitch at -1.
class RecordingTest : public LanguageTest {
 protected:
  // The switch is changed last because the inherited SetUp requires it to be 1. The dialog reads
  // answer at the time of the call, so a test may change the path between two starts; an empty
  // answer means the user cancelled.
  void SetUp() override {
    LanguageTest::SetUp();
    shell.fileDialog = [this](const FileDialogRequest& r, std::string& path) {
      requests.push_back(r);
      path = answer;
      return !answer.empty();
    };
    answer = dir.File("testi.QRV");
    LanguageSwitch() = -1;
  }

  // Saving the document is what completes a recording and writes the translator file.
  void Save() { EXPECT_TRUE(fixtures::SaveDocumentFile(dir.File("doc.EK"))); }

  std::string answer;
  std::vector<FileDialogRequest> requests;
};

TEST_F(RecordingTest, TranslatorFileWrittenAtTheSave) {
  // The last argument selects the step: 1 asks for the file and starts, 2 records a text under an
  // id, 3 ends the recording. Other arguments count only for step 2.
  LanguageResource(0, nullptr, 0, 1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_TRUE(requests[0].overwritePrompt);
  EXPECT_EQ(requests[0].title, u"APRI FILE DESTINAZIONE");
  ASSERT_FALSE(requests[0].filters.empty());
  EXPECT_EQ(requests[0].filters[0].second, u"*.QRV");

  Loaded(kLanguageGerman);  // outside a report chapter: not recorded
  TextLayerMode() = 1;
  Loaded(kLanguageFrench);
  Loaded(kLanguageSpanish);
  Loaded(kLanguageFrench);          // a second time: recorded once
  Loaded(1);              // a string id without text: not recorded
  LanguageResource(kLanguageEnglish, u"", 10, 2);  // an empty text: not recorded
  std::u16string longText(1500, u'L');
  LanguageResource(kLanguageEnglish, longText.c_str(), 1501, 2);  // cut to 1024 units
  // What remains is French, Spanish and the long English text; the repeated, missing and empty
  // texts added nothing.
  EXPECT_EQ(LanguageRecordedCount(), 3);
  TextLayerMode() = 0;
  Save();

  // The expected file has the layout of a language table with each translation length at 0. Its
  // entries stand in the order in which the texts were first recorded.
  std::string expected = HeaderBytes();
  Put(expected, 3);
  for (auto [length, id] : {std::pair{8, kLanguageFrench}, std::pair{8, kLanguageSpanish}, std::pair{1024, kLanguageEnglish}}) {
    Put(expected, length);
    Put(expected, 0);
    Put(expected, id);
  }
  Put(expected, u"Francese");
  Put(expected, u"Spagnolo");
  Put(expected, std::u16string(1024, u'L'));
  EXPECT_EQ(dir.Read("testi.QRV"), expected);

  // Recording stays on, but nothing more is recorded until a new file.
  EXPECT_EQ(LanguageSwitch(), -1);
  TextLayerMode() = 1;
  Loaded(kLanguageItalian);
  // The save emptied the list and ended the recording, so a text loaded now goes nowhere and the
  // second save leaves the file as it was.
  EXPECT_EQ(LanguageRecordedCount(), 0);
  TextLayerMode() = 0;
  Save();
  EXPECT_EQ(dir.Read("testi.QRV"), expected);
}

TEST_F(RecordingTest, ListGrowsAndARestartKeepsNothingOpen) {
  const size_t open = platform::OpenFileCount();
  LanguageResource(0, nullptr, 0, 1);
  TextLayerMode() = 1;
  for (int32_t id = 1; id <= 250; ++id) LanguageResource(id, u"t", 2, 2);
  EXPECT_EQ(LanguageRecordedCount(), 250);
  // A second start ends the first recording (its file left as created).
  answer = dir.File("nuovo.QRV");
  LanguageResource(0, nullptr, 0, 1);
  // One file more than at the start, not two: the new start closed the file of the first
  // recording.
  EXPECT_EQ(platform::OpenFileCount(), open + 1);
  EXPECT_EQ(LanguageRecordedCount(), 0);
  LanguageResource(7, u"sette", 6, 2);
  // Step 3 finishes without a document save: it writes the list and closes the file, bringing the
  // open count back to its start.
  LanguageResource(0, nullptr, 0, 3);
  EXPECT_EQ(platform::OpenFileCount(), open);
  const std::string file = dir.Read("nuovo.QRV");
  // 24 bytes of header, 4 of count, 12 for one entry and 10 for the five units of "sette". The 6
  // passed above includes the terminator, which is not stored.
  ASSERT_EQ(file.size(), 24u + 4 + 12 + 10);
  int32_t n = 0;
  std::memcpy(&n, file.data() + 24, 4);
  EXPECT_EQ(n, 1);
  // Texts reach the disk only when a recording is finished, so the 250 of the abandoned one left
  // an empty file.
  EXPECT_EQ(dir.Read("testi.QRV"), "");
}

TEST_F(RecordingTest, NoFileNoRecording) {
  answer.clear();  // the dialog is cancelled
  LanguageResource(0, nullptr, 0, 1);
  TextLayerMode() = 1;
  Loaded(kLanguageFrench);
  EXPECT_EQ(LanguageRecordedCount(), 0);
  // Ending a recording that never started is allowed and creates no file.
  LanguageResource(0, nullptr, 0, 3);
  EXPECT_FALSE(platform::PathExists(dir.File("testi.QRV")));

  // A file that cannot be created is reported.
  answer = dir.File("manca/testi.QRV");
  shell.AnswerBoxes({kIdOk});
  LanguageResource(0, nullptr, 0, 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(test::Utf8(shell.boxes[0].text).find("Impossibile aprire il file."), std::string::npos);

  // Outside recording mode nothing happens, not even the dialog.
  LanguageSwitch() = 1;
  requests.clear();
  LanguageResource(0, nullptr, 0, 1);
  EXPECT_TRUE(requests.empty());
  // An unknown step is fatal even where the known ones do nothing.
  EXPECT_THROW(LanguageResource(0, nullptr, 0, 4), test::FatalErrorException);
}

}  // namespace
}  // namespace ek
