#include "output/result_views.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/folders.h"
#include "store/file_failures.h"
#include "store/file_header.h"
#include "store/language.h"
#include "store/ucstring.h"
#include "tests/output/drawing_fixture.h"
#include "tests/support/seams/file_faults.h"

namespace ek {
namespace {

class ResultViewsTest : public test::DrawingTest {
 protected:
  std::string Request() const { return dir.Read("CadFiles/VexShow"); }

  // The request file for the names of slots 1 and 2.
  static std::string RequestFor(const std::string& first, const std::string& second) {
    std::string out = "   0\r\n   1\r\n 1=" + first + "\r\n 2=" + second + "\r\n";
    for (int slot = 3; slot <= 8; ++slot) out += " " + std::to_string(slot) + "=\r\n";
    return out;
  }

  bool Exists(const std::string& name) const { return platform::PathExists(dir.File("CadFiles/" + name)); }

  // The drawing file's title, read back.
  std::string TitleOf(const std::string& name) const {
    vexfile::VexDrawing drawing;
    vexfile::VexError error;
    EXPECT_TRUE(vexfile::ReadVexFile(dir.File("CadFiles/" + name), drawing, error)) << error.message;
    return drawing.header.title;
  }

  CommandResult result;
};

TEST_F(ResultViewsTest, ViewsAreNamedFromTheRunAndTheCaption) {
  ShowResultView(result, kViewSection, kViewNone);
  EXPECT_EQ(Request(), RequestFor("EK_007_SEZIONE.TXT", ""));
  EXPECT_TRUE(Exists("EK_007_SEZIONE.TXT"));
  EXPECT_EQ(TitleOf("EK_007_SEZIONE.TXT"), "EK_007_SEZIONE");
  EXPECT_EQ(result.drawingsFlag, 1);
  EXPECT_EQ(LastViewPair().first, kViewSection);
  EXPECT_EQ(LastViewPair().second, kViewNone);

  // The N-Mx-My domain: the 2D view in slot 1, the 3D view in slot 2; the
  // section of the run before is gone.
  DocSettings().analysisType = 7;
  result = CommandResult{};
  ShowResultView(result, kViewDomain2D, kViewDomain3D);
  EXPECT_EQ(Request(), RequestFor("EK_007_DOMINIO RESISTENTE N-Mx-My, 2D.TXT", "EK_007_DOMINIO RESISTENTE N-Mx-My.TXT"));
  EXPECT_TRUE(Exists("EK_007_DOMINIO RESISTENTE N-Mx-My, 2D.TXT"));
  EXPECT_TRUE(Exists("EK_007_DOMINIO RESISTENTE N-Mx-My.TXT"));
  EXPECT_FALSE(Exists("EK_007_SEZIONE.TXT"));
  EXPECT_EQ(result.drawingsFlag, 1);
  EXPECT_EQ(LastViewPair().first, kViewDomain2D);
  EXPECT_EQ(LastViewPair().second, kViewDomain3D);

  // A load condition's stresses: the number follows without blanks or zeros.
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 1;
  for (const auto& [condition, name] :
       {std::pair<int32_t, std::string>{3, "EK_007_PRESSO FLESSIONE RETTA (N-Mx), condizione di carico n. 3"},
        {9, "EK_007_PRESSO FLESSIONE RETTA (N-Mx), condizione di carico n. 9"},
        {10, "EK_007_PRESSO FLESSIONE RETTA (N-Mx), condizione di carico n. 10"}}) {
    CurrentLoadCondition() = condition;
    ShowResultView(result, 100100 + condition, kViewNone);
    EXPECT_EQ(Request(), RequestFor(name + ".TXT", ""));
    EXPECT_EQ(TitleOf(name + ".TXT"), name.substr(0, 79));
  }
  DocSettings().analysisType = 3;
  CurrentLoadCondition() = 1;
  ShowResultView(result, kViewSectionStresses, kViewNone);
  EXPECT_TRUE(Exists("EK_007_PRESSO FLESSIONE DEVIATA (N-Mx-My), condizione di carico n. 1.TXT"));
}

TEST_F(ResultViewsTest, NoViewStillCleansTheFolderAndWritesAnEmptyRequest) {
  dir.Write("CadFiles/EK_003_SEZIONE.TXT", "old");
  dir.Write("CadFiles/notes.txt", "kept");
  ShowResultView(result, kViewNone, kViewNone);
  EXPECT_EQ(Request(), RequestFor("", ""));
  EXPECT_FALSE(Exists("EK_003_SEZIONE.TXT"));
  EXPECT_TRUE(Exists("notes.txt"));
  EXPECT_EQ(result.drawingsFlag, 0);

  // Drawing the same view twice in a run replaces its file.
  ShowResultView(result, kViewSection, kViewNone);
  ShowResultView(result, kViewSection, kViewNone);
  EXPECT_EQ(Request(), RequestFor("EK_007_SEZIONE.TXT", ""));
  EXPECT_TRUE(Exists("EK_007_SEZIONE.TXT"));

  // Without a drawing folder nothing is written, the flag is still set.
  GV().viewerDataFolder = PathRecord{};
  result = CommandResult{};
  ShowResultView(result, kViewSection, kViewNone);
  EXPECT_EQ(result.drawingsFlag, 1);
}

TEST_F(ResultViewsTest, CaptionsOfTheViews) {
  struct Case {
    int32_t type;
    ViewKind view;
    int32_t id;
  };
  for (const Case& c : {Case{1, 100, 10056}, {4, 101, 10056}, {1, 103, 10074}, {2, 103, 10075}, {3, 100160, 10076},
                        {4, 105, 10058}, {5, 105, 10059}, {6, 105, 10061}, {7, 105, 10061}, {7, 106, 10060},
                        {1, 107, 10073}, {1, 200101, 10081}, {1, 200102, 10082}, {1, 200103, 10083},
                        {1, 999, 10056}}) {
    DocSettings().analysisType = c.type;
    int32_t id = 0;
    ResultViewTitleId(c.view, id);
    EXPECT_EQ(id, c.id) << c.type << " " << c.view;
    char16_t text[64];
    EXPECT_GT(LoadUCString(id, text, 64), 0) << id;
  }
}

TEST_F(ResultViewsTest, ForbiddenCharactersBecomeHyphens) {
  std::string text("a\"b*c/d:e<f>g?h\\i|j\0k\x01", 23);
  SanitizeFileName(text.data(), 22);
  EXPECT_EQ(text, std::string("a-b-c-d-e-f-g-h-i-j\0k\x01", 23));
  std::string cut = "a/b";
  SanitizeFileName(cut.data(), 1);
  EXPECT_EQ(cut, "a/b") << "only within the length";

  char name[64] = "X";
  int32_t length = 1;
  AppendLoadConditionSuffix(name, length, 12, 64);
  EXPECT_EQ(std::string(name), "X, condizione di carico n. 12");
  EXPECT_EQ(length, 29);
  // Without room the text before the suffix is cut, never the suffix.
  char small[30] = "ABCDEF";
  length = 6;
  AppendLoadConditionSuffix(small, length, 7, 30);
  EXPECT_EQ(std::string(small), "AB, condizione di carico n. 7");
  EXPECT_EQ(length, 29);
}

// Captions from a language table: one holding "/" and ":", and one longer
// than a file name can be.
class TranslatedCaptionTest : public ResultViewsTest {
 protected:
  void SetUp() override {
    ResultViewsTest::SetUp();
    GV().programParent.Assign(dir.path().c_str());
    GV().programName.Assign("System");
    ASSERT_TRUE(platform::MakeDirectory(dir.File("System")));
    ASSERT_TRUE(platform::MakeDirectory(dir.File("System/System")));
    LanguageSwitch() = 1;
  }
  void TearDown() override {
    TextLayerMode() = 0;
    LanguageTableFree();
    ResultViewsTest::TearDown();
  }

  static void Put(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

  void Translate(const std::vector<std::pair<int32_t, std::u16string>>& texts) {
    std::string s;
    for (int32_t v : {kHeaderMagic, kProgramIdentity, kLanguageKind, 100, 0, 0}) Put(s, v);
    Put(s, static_cast<int32_t>(texts.size()));
    for (const auto& [id, text] : texts) {
      Put(s, 1);
      Put(s, static_cast<int32_t>(text.size()));
      Put(s, id);
    }
    for (const auto& [id, text] : texts) {
      s += "x";
      s.resize(s.size() + 1);
      s.append(reinterpret_cast<const char*>(text.data()), 2 * text.size());
    }
    dir.Write("System/System/EK-Inglese.LNG", s);
    LanguageLoad(kLanguageEnglish);
    ASSERT_EQ(LanguageTableCount(), static_cast<int32_t>(texts.size()));
    TextLayerMode() = 2;
  }
};

TEST_F(TranslatedCaptionTest, SlashAndColonGiveHyphensInTheNameAndTheTitle) {
  Translate({{10056, u"SEZ/A:B"}});
  ShowResultView(result, kViewSection, kViewNone);
  EXPECT_EQ(Request(), RequestFor("EK_007_SEZ-A-B.TXT", ""));
  EXPECT_EQ(TitleOf("EK_007_SEZ-A-B.TXT"), "EK_007_SEZ-A-B");
}

TEST_F(TranslatedCaptionTest, LongCaptionIsCutToTheSlotAndItsDrawingSkipped) {
  const std::u16string longCaption(300, u'A');
  Translate({{10056, longCaption}, {10074, longCaption}});
  ShowResultView(result, kViewSection, kViewNone);
  char title[kViewTitleMax + 1];
  const std::string name = "EK_007_" + std::string(kViewTitleMax - 7, 'A') + ".TXT";
  ASSERT_EQ(name.size(), 259u);
  EXPECT_EQ(std::string(title, static_cast<size_t>(ViewDrawingTitle(kViewSection, title))) + ".TXT", name);
  // The folder and the name together are longer than a path: the drawing is
  // skipped like one that cannot be created, the flag still set, and the
  // request names no drawing.
  EXPECT_EQ(Request(), RequestFor("", ""));
  EXPECT_EQ(result.drawingsFlag, 1);
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(platform::ListDirectory(dir.File("CadFiles"), entries));
  EXPECT_EQ(entries.size(), 1u) << "only the request";

  DocSettings().analysisType = 1;
  CurrentLoadCondition() = 3;
  const std::string suffix = ", condizione di carico n. 3";
  const std::string stressName = "EK_007_" + std::string(kViewTitleMax - 7 - suffix.size(), 'A') + suffix;
  EXPECT_EQ(std::string(title, static_cast<size_t>(ViewDrawingTitle(100103, title))), stressName);
}

// A full disk may stop any write of the drawings: whichever fails, the
// request names the drawings that are there whole, each in its view's slot,
// and no other.
TEST_F(ResultViewsTest, TheRequestNamesOnlyTheDrawingsThatWereWritten) {
  shell.lenientBoxes = true;  // the write error's message
  DocSettings().analysisType = 7;
  const std::string names[2] = {"EK_007_DOMINIO RESISTENTE N-Mx-My, 2D.TXT", "EK_007_DOMINIO RESISTENTE N-Mx-My.TXT"};
  int missing = 0;  // drawings that failed where the request was written
  bool struck = true;
  int64_t nth = 1;
  for (; struck && nth <= 100000; ++nth) {
    platform::InjectFileFault(platform::FileOperation::kWrite, nth);
    result = CommandResult{};
    ShowResultView(result, kViewDomain2D, kViewDomain3D);
    struck = platform::FileFaultStruck();
    platform::ClearFileFaults();
    EndFileFailures();
    // A request that could not be written names nothing.
    VexShowRequest request;
    int32_t line = 0;
    if (ReadVexShowRequest(request, line) != VexShowRefusal::kNone) continue;
    for (int slot = 0; slot < 2; ++slot) {
      const std::string named = request.names[slot];
      vexfile::VexDrawing drawing;
      vexfile::VexError error;
      const bool whole = vexfile::ReadVexFile(dir.File("CadFiles/" + names[slot]), drawing, error);
      const std::string there = whole ? names[slot] : "";
      EXPECT_EQ(named, there) << "write " << nth << ", slot " << slot + 1;
      missing += there.empty() ? 1 : 0;
    }
  }
  EXPECT_FALSE(struck) << "a write of every number failed once";
  EXPECT_GT(missing, 0) << "no case left a drawing out";
}

}  // namespace
}  // namespace ek
