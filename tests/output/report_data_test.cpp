/*
 * Runs the data report on documents put together in the store and checks what reaches the output
 * file, as raw bytes or split into lines. A test loads the example document or puts packets of its
 * own, sets the calculation method and analysis type, has the chapter written, and looks up lines
 * by how they begin. Output gathers from one call to the next, so a test that reports again clears
 * it first. The cases run from a golden text through variants, damaged packets and refused files
 * to printing, translation and the recording of texts. Several also check that the text layer mode
 * is 0 again after a chapter.
 */
#include "bridge/bridge.h"
#include "output/report_data.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "input/material_classes.h"
#include "output/report_lines.h"
#include "platform/cp1252.h"
#include "store/box.h"
#include "store/document.h"
#include "store/language.h"
#include "store/messages.h"
#include "store/startup.h"
#include "store/ucstring.h"
#include "store/units.h"
#include "tests/fixtures/beam.h"
#include "tests/output/report_fixture.h"

namespace ek {
namespace {

using test::FatalIdentifier;
using LineList = std::vector<std::string>;

// Stands for the number of a field left blank: the value goes, its column width stays.
std::string Blanks(size_t n) { return std::string(n, ' '); }

class ReportDataTest : public test::ReportTest {
 protected:
  void TearDown() override {
    // The recording test stores a lambda here that captures this fixture, so it is dropped before
    // the base class tears down.
    shell.fileDialog = nullptr;
    ReportTest::TearDown();
  }

  void LoadExample() { LoadCopyOf(EK_EXAMPLE_DOCUMENT); }

  // What the data report command writes.
  void DataReport() {
    // The title block takes four lines (empty, title, underline, empty), so line i of the chapter
    // is line i + 4 of the whole report. It is written before the chapter, where no text is
    // translated.
    WriteTitleUnderlined(ReportBanner());
    ReportDataChapter(1);
  }

  static std::string GoldenPath() { return std::string(EK_SOURCE_DIR) + "/tests/fixtures/report-data-example.txt"; }
  static std::string Golden() {
    FileHandle h = 0;
    const std::string path = GoldenPath();
    OpenFile(h, path.c_str(), kOpenExisting, kRead);
    // A handle still 0 means the file did not open; the empty text returned then fails the
    // comparisons of the caller.
    if (h == 0) return {};
    int32_t size = 0;
    GetFileSize(h, size);
    std::string bytes(static_cast<size_t>(size), '\0');
    ReadFile(h, 0, bytes.data(), size);
    CloseFile(h, path.c_str(), 0);
    return bytes;
  }

  static size_t CountLines(const std::string& bytes) {
    size_t n = 0;
    // Counts line ends, not lines: a last line without its \r\n would not count. The step of 2
    // passes over the pair just found, so "\r\n\r\n" gives 2.
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++n;
    return n;
  }

  // The index of the first line that begins with the text; -1 when none.
  static int Find(const LineList& lines, const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i) {
      // rfind from position 0 can match only at the start of the line, so a text found further
      // along does not count.
      if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
    }
    // Callers that use the result as an index assert that it is not negative first, since -1 cast
    // to size_t would be a huge index.
    return -1;
  }
};

TEST_F(ReportDataTest, TheTitleUnderlinedBetweenEmptyLines) {
  const std::u16string title = u" Quaranta caratteri di titolo, è vero...";
  // The è is one UTF-16 unit and one byte in code page 1252 but two bytes in UTF-8, so the
  // underline of 40 shows which length is counted.
  ASSERT_EQ(title.size(), 40u);
  // copy adds no terminating zero; the zeroed array supplies it.
  char16_t slot[128] = {};
  title.copy(slot, title.size());
  WriteTitleUnderlined(slot);
  EXPECT_EQ(Lines(), (LineList{"", test::Utf8(platform::Utf16ToCp1252(title)), std::string(40, '_'), ""}));
  // A title without a zero within its 128 units counts as empty.
  Clear();
  for (char16_t& u : slot) u = u'x';
  WriteTitleUnderlined(slot);
  // The block keeps its four lines: the title and its underline are both empty.
  EXPECT_EQ(Bytes(), "\r\n\r\n\r\n\r\n");
}

// EK_WRITE_FIXTURES=1 writes the golden text anew from the example (after a
// deliberate change, to be read and checked by hand), and the test then
// fails to say so.
TEST_F(ReportDataTest, TheExampleReportAsGolden) {
  LoadExample();
  DataReport();
  if (std::getenv("EK_WRITE_FIXTURES") != nullptr) {
    // Binary mode keeps each \r\n as it is, and the temporary stream is closed at the end of the
    // statement. FAIL then leaves the test before anything is compared.
    std::ofstream(GoldenPath(), std::ios::binary) << Bytes();
    FAIL() << "written anew: " << GoldenPath();
  }
  const std::string golden = Golden();
  // Lines and bytes of the golden text are fixed here apart from its content, so one written anew
  // with another length fails until these numbers are changed too.
  EXPECT_EQ(CountLines(golden), 49u);
  EXPECT_EQ(golden.size(), 1919u) << "with the banner of 49 characters";
  EXPECT_EQ(Bytes(), golden);
  EXPECT_EQ(TextLayerMode(), 0);

  // With the N-Mx domain the analysis-type line and the material laws join in.
  Clear();
  DocSettings().analysisType = 4;
  DataReport();
  const std::string bytes = Bytes();
  EXPECT_EQ(CountLines(bytes), 56u);
  // Seven lines are added, with their line ends 22 + 3 + 56 + 44 + 21 + 62 + 45 = 253 bytes: 1919
  // + 253 = 2172, and 49 + 7 = 56 lines.
  EXPECT_EQ(bytes.size(), 2172u);
  const LineList lines = Lines();
  ASSERT_EQ(lines.size(), 56u);
  // Index 6 is the method line: four lines of the title block and two of the chapter stand before
  // it.
  EXPECT_EQ(LineList(lines.begin() + 6, lines.begin() + 14),
            (LineList{"Metodo agli stati limite", "Calcolo dominio N-Mx", " ",
                      "TIPO LEGAME TENSIONI-DEFORMAZIONI RESISTENZE MATERIALI",
                      "Curva di resistenza materiale calcestruzzo", "Parabola rettangolo",
                      "Curva di resistenza materiale acciaio per armature ordinarie",
                      "Elasto plastica (tratto finale orizzontale)"}));
}

// A new document started in a program tree that holds the units file the
// build ships: the records it loads, and the data report of the typical
// section (C25/30 and B450C from their classes) in those units.
TEST_F(ReportDataTest, ANewDocumentInTheProgramTreeReadsInTheShippedUnits) {
  std::ifstream in(EK_AUTOLOAD_UNITS, std::ios::binary);
  ASSERT_TRUE(in) << EK_AUTOLOAD_UNITS;
  // The units file and the two names that lead to its folder must be in place before NewDocument,
  // which loads the records.
  ASSERT_TRUE(platform::MakeDirectory(dir.File("System")));
  dir.Write("System/AutoLoad-EK.UdM", std::string(std::istreambuf_iterator<char>(in), {}));
  GV().programParent.Assign(dir.path().c_str());
  GV().programName.Assign("System");
  CloseDocument();
  FileHandle none = 0;
  NewDocument(none);
  EXPECT_EQ(CleanFlag(), 1);

  // The factor is the stored value of one shown unit: an area of 0.15 m² is shown as 0.15 / 1e-4 =
  // 1500.00 cm², with the two digits of group 1102.
  struct Unit {
    int32_t group;
    std::u16string symbol, name;
    double factor;
    int32_t choice, digits;
  };
  const Unit units[] = {
      {1000, u"rad", u"radianti", 1.0, 1, 4},         {1100, u"m", u"metri", 1.0, 1, 3},
      {1400, u"kN", u"kiloNewton", 1000.0, 2, 2},     {1001, u"rad", u"Rotazioni", 1.0, 2, 2},
      {1101, u"m", u"Lunghezze", 1.0, 2, 3},          {1102, u"cm²", u"Aree", 1e-4, 3, 2},
      {1103, u"m³", u"Volumi", 1.0, 2, 2},            {1104, u"cm³", u"Momenti statici", 1e-6, 3, 2},
      {1105, u"cm4", u"Momenti d'inerzia", 1e-8, 3, 2}, {1401, u"kN", u"Forze concentrate", 1000.0, 2, 2},
      {1403, u"kN·m", u"Momenti concentrati", 1000.0, 2, 2}, {1406, u"N/mm²", u"Moduli elastici", 1e6, 3, 0},
      {1410, u"N/mm²", u"Tensioni", 1e6, 3, 2}};
  for (const Unit& u : units) {
    const UnitRecord& r = *UnitGroupRecord(u.group);
    SCOPED_TRACE(u.group);
    // Symbol and name are cut by their stored lengths, so the check does not lean on a terminating
    // zero.
    EXPECT_EQ(std::u16string(r.symbol, static_cast<size_t>(r.symbolLength)), u.symbol);
    EXPECT_EQ(std::u16string(r.name, static_cast<size_t>(r.nameLength)), u.name);
    EXPECT_DOUBLE_EQ(r.factor, u.factor);
    EXPECT_EQ(r.choice, u.choice);
    EXPECT_EQ(r.format, u.group == 1000 ? 0 : 1);
    EXPECT_EQ(r.digits, u.digits);
    EXPECT_EQ(r.flags, 0);
  }
  EXPECT_EQ(UnitGroupRecord(1400)->second, 9.81);

  DocSettings().calcMethod = kMethodSlu;
  PutRectangle(kGroupConcrete, test::kBeamWidth, test::kBeamDepth);
  PutBars(kGroupBars, test::kExampleBeamBars);
  MaterialRecord concrete{};
  InitMatCls(concrete.slu, 5);
  BoxPacketPut(&concrete, sizeof concrete, 1, 5202, 0);
  MaterialRecord steel{};
  InitMatArm(steel.slu, 2);
  BoxPacketPut(&steel, sizeof steel, 1, 5204, 0);
  DataReport();
  // The other values can be checked by hand: fcd = 0.85 · 24.90 / 1.5 = 14.11, fyd = 450 / 1.15 =
  // 391.30, and four bars of 20 mm give 4 · π · 1² = 12.57 cm². The concrete area is the full
  // rectangle, with the bars not taken off.
  const LineList lines = Lines();
  // E = 22000 ((0.83 x 30 + 8) / 10)^0.3 = 31447.2 N/mm²; every value fits its field.
  for (const char* line : {"Rck =        30.00 N/mm², resistenza caratteristica cubica",
                           "fck =        24.90 N/mm², resistenza caratteristica cilindrica",
                           "E   =        31447 N/mm², modulo elastico",
                           "fcd =        14.11 N/mm², resistenza di progetto a compressione",
                           "fsyk=       450.00 N/mm², tensione caratteristica di snervamento",
                           "E   =       200000 N/mm², modulo elastico",
                           "fyd =       391.30 N/mm², tensione di progetto allo snervamento",
                           "B   =       0.300 m, larghezza sezione",
                           "Asc  =   1500.00 cm², area sezione in calcestruzzo",
                           "Aac  =     12.57 cm², area armature sezione in calcestruzzo"}) {
    EXPECT_NE(Find(lines, line), -1) << line;
  }
  // An asterisk is the mark of a value too wide for its column, so its absence from the whole text
  // covers the lines not listed above too.
  EXPECT_EQ(Text().find('*'), std::string::npos) << Text();
}

TEST_F(ReportDataTest, MethodLines) {
  LoadExample();
  struct Case {
    int32_t method, type, concreteTension, secondTension, shear;
    LineList header;
  };
  // Switches are also set where they must have no effect: the tension lines come with method 2 but
  // not with 1, 3 or 4. Types 8 and 2 show a method line with no analysis line after it, shear
  // kinds 2 and 3 add a line under method 3, and method 4 writes nothing at all.
  const std::vector<Case> cases = {
      {1, 4, 1, 1, 1, {"Calcolo grandezze statiche"}},
      {2, 3, 1, 1, 1,
       {"Metodo delle tensioni ammissibili", "Verifica in flessione deviata",
        "Resistenza a trazione sezione in calcestruzzo", "Resistenza a trazione sezione getto integrativo"}},
      {2, 8, 0, 0, 0, {"Metodo delle tensioni ammissibili"}},
      {3, 2, 1, 1, 2, {"Metodo agli stati limite", "Elementi senza armatura a taglio"}},
      {3, 7, 0, 0, 3,
       {"Metodo agli stati limite", "Calcolo dominio N-Mx-My 3D",
        "Elementi prec. in semp. app. senza armatura a taglio"}},
      {4, 4, 1, 1, 1, {}},
  };
  for (const Case& c : cases) {
    Clear();
    DocSettings().calcMethod = c.method;
    DocSettings().analysisType = c.type;
    DocSettings().concreteTension = c.concreteTension;
    DocSettings().words[kWordSecondCastingTension] = c.secondTension;
    DocSettings().shearElementKind = c.shear;
    ReportMethodHeader();
    EXPECT_EQ(Lines(), c.header) << c.method << " " << c.type;
  }
}

TEST_F(ReportDataTest, VariantsOfTheExample) {
  LoadExample();
  // Allowable stresses, N-Mx domain, concrete without tension.
  DocSettings().calcMethod = kMethodMta;
  // The method alone is not enough for this variant: the tension switch, set to 0 below, is what
  // blanks the concrete value.
  DocSettings().analysisType = 4;
  DocSettings().concreteTension = 0;
  ReportDataChapter(1);
  LineList lines = Lines();
  const int concrete = Find(lines, "s+  =");
  ASSERT_GE(concrete, 0);
  // The 12 blanks are as wide as the number they replace, so the unit stays in the same column as
  // in the bars' line below.
  EXPECT_EQ(lines[static_cast<size_t>(concrete)], "s+  = " + Blanks(12) + " N/mm², tensione ammissibile di trazione");
  // The bars' line begins with the same text, so the search goes on in a copy that starts after
  // the concrete's line. Its result counts from there: with concrete = 10 and bars = 3 the line is
  // 10 + 1 + 3 = 14.
  const int bars = Find(LineList(lines.begin() + concrete + 1, lines.end()), "s+  =");
  ASSERT_GE(bars, 0);
  EXPECT_EQ(lines[static_cast<size_t>(concrete + 1 + bars)],
            "s+  =       255.00 N/mm², tensione ammissibile di trazione");

  // Static properties with the coefficients: no barycentre.
  Clear();
  DocSettings().calcMethod = kMethodStaticProperties;
  PutCoefficients({0, 1, 0, 6.4516, 0, 0});
  ReportDataChapter(1);
  lines = Lines();
  EXPECT_NE(Find(lines, "m =   1.000 , sezione in calcestruzzo"), -1);
  // Found only if the heading itself is shortened: "BARICENTRO E AREE SEZIONE" does not begin with
  // this text.
  EXPECT_NE(Find(lines, "AREE SEZIONE"), -1);
  EXPECT_EQ(Find(lines, "BARICENTRO"), -1);
  EXPECT_EQ(Find(lines, "xBar"), -1);

  // Imposed strains of the concrete under bending in xz: cy left blank.
  Clear();
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().analysisType = 1;
  PutPlane(2, -2e-4, 1e-3, 0.0);
  ReportDataChapter(1);
  lines = Lines();
  const int title = Find(lines, "DEF. ELASTICHE SEZIONE IN CALCESTRUZZO");
  ASSERT_GE(title, 0);
  const auto t = static_cast<size_t>(title);
  // Find would accept the heading with or without its last blank, hence the exact comparison.
  EXPECT_EQ(lines[t], "DEF. ELASTICHE SEZIONE IN CALCESTRUZZO ") << "its trailing blank kept";
  EXPECT_EQ(lines[t - 1], " ");
  EXPECT_EQ(LineList(lines.begin() + title + 1, lines.begin() + title + 5),
            (LineList{" ", "ez =  -2.0000e-04 m/m, deformazione assiale",
                      "cx =   1.0000e-03 rad/m, curvatura nel piano xz",
                      "cy = " + Blanks(12) + " rad/m, curvatura nel piano yz"}));
  EXPECT_EQ(Find(lines, "DEF. ELASTICHE ARMATURE"), -1) << "the bars have no strain packet";
  EXPECT_LT(title, Find(lines, "BARICENTRO E AREE SEZIONE"));
}

TEST_F(ReportDataTest, TendonsAloneTurnTheStrainsOnWithZeros) {
  PutRectangle(2, 0.3, 0.5);
  PutPlane(2, 0.0, 0.0, 0.0);
  GroupPresentFlags()[5] = 1;  // tendons present, no packet: no table, an area of 0
  DocSettings().analysisType = 3;
  ReportDataChapter(1);
  const LineList lines = Lines();
  const int title = Find(lines, "DEF. ELASTICHE SEZIONE IN CALCESTRUZZO");
  ASSERT_GE(title, 0);
  // The title is followed by a blank line, ez, cx and cy, so cy is at + 4. Analysis type 3 bends
  // in both planes, and its zero curvature is printed as a number where type 1 leaves blanks.
  EXPECT_EQ(lines[static_cast<size_t>(title) + 4], "cy =   0.0000e+00 rad/m, curvatura nel piano yz");
  EXPECT_EQ(Find(lines, "ARMATURE DI PRECOMPRESSIONE"), -1);
  EXPECT_EQ(lines.back(), "Acv  =      0.00 m², area armature di precompressione");
}

TEST_F(ReportDataTest, BadInputNeverEndsTheReport) {
  LoadExample();
  // A strain packet shorter than its plane is no strain packet.
  const double ez = 1e-3;
  // The packet holds one double, 8 bytes, where a plane has three values (ez, cx, cy); reading it
  // as a plane would run past its end.
  BoxPacketPut(&ez, sizeof ez, 1, 4102, 0);
  GroupPresentFlags()[5] = 1;  // tendons present (no packet): the strains are asked for
  ReportDataChapter(1);
  LineList lines = Lines();
  // This beginning is shared by the headings of the concrete and of the bars, so both are ruled
  // out.
  EXPECT_EQ(Find(lines, "DEF. ELASTICHE"), -1);
  EXPECT_EQ(Find(lines, "ez ="), -1);

  // A bar layout of "none" writes no table.
  Clear();
  GroupPresentFlags()[5] = 0;
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  // The pointer leads into the stored packet: writing the type through it changes the document
  // itself, with no new put.
  auto* bars = static_cast<BarElement*>(BoxPacketGet(size, items, 1004, state));
  ASSERT_NE(bars, nullptr);
  bars->head.type = 2000;
  ReportDataChapter(1);
  lines = Lines();
  EXPECT_EQ(Find(lines, "ARMATURE SEZIONE IN CALCESTRUZZO"), -1);
  // The area does not depend on the table: its line is still written.
  EXPECT_NE(Find(lines, "Aac  ="), -1);

  // A layout put in by code that no writer knows is an impossible state.
  Clear();
  auto* concrete = static_cast<GeometryElement*>(BoxPacketGet(size, items, 1002, state));
  concrete->head.type = 1099;
  // The chapter is broken off midway here, so the mode checked next cannot have been reset by its
  // normal end.
  EXPECT_EQ(FatalIdentifier([] { ReportDataChapter(1); }), "*");
  EXPECT_EQ(TextLayerMode(), 0) << "the text layer is back to 0 on the way out";
}

// A section whose values are numbers but whose integrals are not (B = H =
// 1e154 m, put in by code: the masks refuse it): the barycentre, 0/0 and
// ∞/∞, prints as the overflow mark of its column, and nothing prints as a
// word for a number that is not one.
TEST_F(ReportDataTest, NumbersThatAreNotNumbersPrintAsTheOverflowMark) {
  PutExampleSection();
  // The area, 1e154 · 1e154 = 1e308, still fits a double, whose largest value is about 1.8e308;
  // multiplied by one more length it overflows to infinity.
  PutRectangle(kGroupConcrete, 1e154, 1e154);
  ReportDataChapter(1);
  const LineList lines = Lines();
  const int x = Find(lines, "xBar =");
  ASSERT_GE(x, 0);
  EXPECT_EQ(lines[static_cast<size_t>(x)], "xBar = ********* m, ascissa baricentro sezione");
  EXPECT_EQ(lines[static_cast<size_t>(x) + 1], "yBar = ********* m, ordinata baricentro sezione");
  // "nan" or "inf" as a word of its own, in any case.
  auto numberWord = [](const std::string& line) {
    std::string word;
    // The added blank closes a word that ends the line, which would otherwise never be compared.
    for (char c : line + " ") {
      // The cast is needed because isalpha is undefined for negative values, which bytes above
      // 127, such as those of ², can have as plain char.
      if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        continue;
      }
      // Whole words are compared, so an Italian word that merely contains "inf" or "nan" passes,
      // while "-inf" is caught because the minus sign is no letter.
      if (word == "nan" || word == "inf" || word == "infinity") return true;
      word.clear();
    }
    return false;
  };
  for (const std::string& line : lines) EXPECT_FALSE(numberWord(line)) << line;
}

TEST_F(ReportDataTest, AForeignLayoutCodeIsRefusedAtTheLoad) {
  LoadExample();
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  static_cast<GeometryElement*>(BoxPacketGet(size, items, 1002, state))->head.type = 1099;
  const std::string path = dir.File("straniero.EK");
  // Saving accepts the unknown code; it is the load that refuses it.
  ASSERT_TRUE(Save(path));
  // Codes for "none" are accepted.
  static_cast<GeometryElement*>(BoxPacketGet(size, items, 1002, state))->head.type = 1000;
  static_cast<BarElement*>(BoxPacketGet(size, items, 1004, state))->head.type = 2000;
  const std::string none = dir.File("vuoto.EK");
  ASSERT_TRUE(Save(none));

  // The answer is queued before the load, which shows its message box while it runs.
  shell.AnswerBoxes({kIdOk});
  EXPECT_FALSE(Load(path));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, path + "\nFile incompatibile.") << "message 18511";
  // The packet is fetched again, since a load may replace it. 1000 is the code last set in memory;
  // the refused file holds 1099.
  EXPECT_EQ(static_cast<GeometryElement*>(BoxPacketGet(size, items, 1002, state))->head.type, 1000)
      << "the document stays as it was";

  ASSERT_TRUE(Load(none));
  ReportDataChapter(1);
  const LineList lines = Lines();
  EXPECT_EQ(Find(lines, "SEZIONE IN CALCESTRUZZO"), -1);
  EXPECT_EQ(Find(lines, "ARMATURE SEZIONE IN CALCESTRUZZO"), -1);
}

TEST_F(ReportDataTest, ThePrintPartWritesTheTitleOnlyUnlessTheDataAreSelected) {
  LoadExample();
  const std::string older(5000, 'x');
  WriteReportLine(std::u16string(older.begin(), older.end()).c_str(), 5000);
  // Back at the start, the short title overwrites the 5000 characters, and whatever was not cut
  // off would show up as further text.
  platform::FileSeek(output, 0);
  GV().printSelection[0] = 0;
  ReportDataChapter(0);
  EXPECT_EQ(Lines(), (LineList{"Esempio: rettangolo 300 x 500 mm in c.a. con 4 barre diametro 20 mm"}))
      << "the older, longer content is cut";
  EXPECT_EQ(TextLayerMode(), 0);

  Clear();
  GV().printSelection[0] = 1;
  ReportDataChapter(0);
  // The 49 lines of the full report less the four of the title block.
  EXPECT_EQ(Lines().size(), 45u) << "the chapter without the report title";

  // An empty title gives an empty first line.
  Clear();
  // The title is held in UTF-16 units of two bytes, hence the factor 2.
  std::memset(DocumentTitle(), 0, 2 * kTitleUnits);
  GV().printSelection[0] = 0;
  ReportDataChapter(0);
  EXPECT_EQ(Bytes(), "\r\n");
}

TEST_F(ReportDataTest, ReportTextsAreTranslatedButNotTheTitle) {
  LoadExample();
  UseEnglishTable({{15204, "Limit state method"}});
  // Outside a chapter nothing is translated: the banner written before it.
  WriteTitleUnderlined(ReportBanner());
  ReportDataChapter(1);
  const LineList lines = Lines();
  EXPECT_EQ(lines[1], kReportBannerText);
  // The method line is at 6 behind the title block and at 2 in the runs below, which write the
  // chapter alone.
  EXPECT_EQ(lines[6], "Limit state method");
  EXPECT_EQ(TextLayerMode(), 0);

  // While the tables are not used the texts are the program's own.
  Clear();
  LanguageSwitch() = 0;
  ReportDataChapter(1);
  EXPECT_EQ(Lines()[2], "Metodo agli stati limite");
  // Turned on again so that the next part shows the effect of loading no table, not of the switch.
  LanguageSwitch() = 1;

  // Italian (no table loaded): the program's own texts.
  Clear();
  LanguageLoad(0);
  ReportDataChapter(1);
  EXPECT_EQ(Lines()[2], "Metodo agli stati limite");
}

TEST_F(ReportDataTest, TheRecordingModeRecordsTheChapterTexts) {
  LoadExample();
  // Answers the request for a file with a path in the test's own folder, so no dialog has to be
  // shown.
  shell.fileDialog = [this](const FileDialogRequest&, std::string& path) {
    path = dir.File("testi.QRV");
    return true;
  };
  LanguageSwitch() = -1;
  LanguageResource(0, nullptr, 0, 1);
  char16_t text[64];
  LoadUCString(15204, text, 64);
  EXPECT_EQ(LanguageRecordedCount(), 0) << "outside a chapter nothing is recorded";
  ReportDataChapter(1);
  EXPECT_GT(LanguageRecordedCount(), 20);
  EXPECT_EQ(TextLayerMode(), 0);
  // The count is kept so that the title and the single text loaded after the chapter can be shown
  // to add nothing.
  const int32_t recorded = LanguageRecordedCount();
  WriteTitleUnderlined(ReportBanner());
  LoadUCString(kStrAreas, text, 64);
  EXPECT_EQ(LanguageRecordedCount(), recorded);
  // The call with 1 began the recording; this one with 3 ends it, and only then is the file looked
  // for.
  LanguageResource(0, nullptr, 0, 3);
  EXPECT_TRUE(platform::PathExists(dir.File("testi.QRV")));
}

}  // namespace
}  // namespace ek
