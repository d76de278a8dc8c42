/*
 * Builds old documents of formats 0, 1 and 2 byte by byte and checks what the loader makes of
 * them. Frame and Packet lay out formats 1 and 2, Version0 lays out the older body, and the knob
 * structs change single values to get damaged files. LegacyDocTest::Load writes the bytes to a
 * temporary directory and takes them through CheckDocFile and LoadDOC. The tests then read the
 * title, settings, print font, units and packets, which are shared state. An accepted file
 * replaces that state; a refused one must leave it as it was.
 */
#include "resources/string_ids.h"
#include "store/legacy_doc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "store/action_records.h"
#include "store/element_record.h"
#include "store/file_io.h"
#include "tests/fixtures/document_files.h"
#include "tests/store/document_fixture.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

using test::SetText;
using test::TextOf;

// Little-endian bytes, appended one value after another.
struct Bytes {
  std::string s;
  // Copies the value as it lies in memory, so the bytes are little-endian only on a little-endian
  // machine. Returning the object lets a chain of calls read in file order.
  Bytes& I(int32_t v) {
    s.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  Bytes& D(double v) {
    s.append(reinterpret_cast<const char*>(&v), 8);
    return *this;
  }
  // Writes neither a count nor a closing zero. The caller puts the count first, in bytes or in
  // units as the record wants it.
  Bytes& U(const std::u16string& t) {
    s.append(reinterpret_cast<const char*>(t.data()), 2 * t.size());
    return *this;
  }
  Bytes& Raw(const std::string& t) {
    s += t;
    return *this;
  }
  Bytes& Fill(size_t n, char c = '\0') {
    s.append(n, c);
    return *this;
  }
  size_t size() const { return s.size(); }
};

constexpr int32_t kOldVersion = 1300;

// Six words, 24 bytes. Version0 subtracts this size from its 252-byte block, and the truncation
// cases start their cuts here.
std::string Header(int32_t format) {
  return Bytes().I(kHeaderMagic).I(kDocumentIdentity).I(kDocumentKind).I(kOldVersion).I(format).I(100).s;
}

// A print font of height 120, "Arial".
std::string Font() {
  Bytes b;
  // Five words and 8 filler bytes come before a 32-byte face name, "Arial" plus 27 zeros, which
  // makes 60 bytes. ExpectFontAndUnits repeats the height and the name.
  b.I(120).I(0).I(0).I(0).I(700).Fill(8);
  b.Raw("Arial").Fill(27);
  return b.s;
}

// One record: the length group in centimetres (head 16 bytes, symbol "cm").
std::string UnitsBlock() {
  Bytes b;
  // The 20 is the size of what follows it: the 16-byte head, made of the factor and the 8 bytes
  // below, and 4 bytes for the two units of "cm". A longer symbol must raise it.
  b.I(1).I(1100).I(20).D(0.01);
  // The length is passed because the bytes contain zeros; the literal alone would end at the first
  // of them.
  b.Raw(std::string("\x02\x01\x03\x00\x00\x00\x02\x00", 8));
  b.U(u"cm");
  return b.s;
}

// The four corners of a 0.3 x 0.5 rectangle as geometry item rows.
std::string Rectangle() { return Bytes().D(0).D(0).D(0.3).D(0).D(0.3).D(0.5).D(0).D(0.5).s; }
std::string Strains(double ez, double cx, double cy) { return Bytes().D(ez).D(cx).D(cy).s; }
std::string Bars(int32_t n) {
  Bytes b;
  // The first coordinate carries the index, so a test can tell that the right bar arrived: bar 11
  // lies at 0.11.
  for (int32_t i = 0; i < n; ++i) b.D(0.01 * i).D(0.05).D(3.14e-4);
  return b.s;
}

// Formats 1 and 2: header, 288 bytes of old settings, title, font, units, packets.
std::string Frame(int32_t format, const std::u16string& title, const std::vector<std::string>& packets,
                  int32_t countDelta = 0) {
  Bytes b;
  // The filler is not zero, so ExpectNewSettings can notice if old settings find their way into
  // the document.
  b.Raw(Header(format)).Fill(288, '\x55');
  // Here the title's count is in bytes: "Trave v2" has 8 units and is stored with 16. Version0
  // stores a count of units instead.
  b.I(static_cast<int32_t>(2 * title.size())).U(title);
  b.Raw(Font()).Raw(UnitsBlock());
  // The delta changes only the announced number, not the packets written after it.
  b.I(static_cast<int32_t>(packets.size()) + countDelta);
  for (const std::string& p : packets) b.Raw(p);
  return b.s;
}

// A packet of formats 1 and 2: size, code, items, state, data.
std::string Packet(int32_t code, const std::string& data, int32_t items = 1, int32_t state = 0, int32_t sizeDelta = 0) {
  // A sizeDelta changes the size word and leaves the data alone, so the packet claims more or
  // fewer bytes than it has.
  return Bytes().I(static_cast<int32_t>(data.size()) + sizeDelta).I(code).I(items).I(state).Raw(data).s;
}

// One stored load-condition row: six doubles, the text's count and units.
std::string StoredLoadCondition(double n, const std::u16string& text) {
  // The text's count is in units: "SLU" gives 48 + 4 + 6 = 58 bytes.
  return Bytes().D(n).D(1).D(2).D(3).D(4).D(5).I(static_cast<int32_t>(text.size())).U(text).s;
}

// The defaults give a document that loads. The damaged cases change one member each, so a refusal
// can be put down to that member.
struct Version2Knobs {
  int32_t vertexCount = 4;      // the packed element's item count
  int32_t firstPhaseBytes = 24;
  int32_t rowItems = 1;         // item count of the text-row packet
  int32_t countDelta = 0;       // packets announced beyond those present
  int32_t sizeDelta = 0;        // the last packet's size beyond its bytes
};

std::string Version2(const Version2Knobs& k = {}) {
  // The stored element: name "ab", no description, type, items, rows, vertices.
  const std::string element = Bytes().I(4).U(u"ab").I(0).I(1001).I(k.vertexCount).I(0).Raw(Rectangle()).s;
  // The load keeps 1002, 4102, 4001 and 4002 and drops 5202, 6000, 2001 and the 4010 packet, which
  // has no data here. The row packet stays last because sizeDelta is meant to reach past the end
  // of the file.
  return Frame(2, u"Trave v2",
               {Packet(1002, element, 1, 1), Packet(4102, Strains(-1e-4, 0, 0)), Packet(5202, std::string(176, 'm')),
                Packet(6000, std::string(144, 'r')), Packet(4010, ""), Packet(2001, std::string(160, 's')),
                Packet(4001, std::string(static_cast<size_t>(k.firstPhaseBytes), '\0')),
                Packet(4002, StoredLoadCondition(-5e5, u"SLU"), k.rowItems, 0, k.sizeDelta)},
               k.countDelta);
}

// The counts change without the data: the record holds four vertices and no rows whatever is
// announced.
struct Version1Knobs {
  int32_t items = 4;      // vertices announced by the old geometry record
  int32_t rows = 0;
  int32_t cutRecord = 0;  // bytes missing from the old geometry record
};

std::string Version1(const Version1Knobs& k = {}) {
  // The old record has no name and carries its strains after the vertices: 12 + 64 + 24 = 100
  // bytes. Format 2 keeps strains in packets of their own.
  std::string geometry = Bytes().I(1001).I(k.items).I(k.rows).Raw(Rectangle()).Raw(Strains(1e-4, 0, 0)).s;
  // The cut is made before Packet measures the data, so the packet's size stays true and only the
  // record inside is short. A cut of 8 leaves 92 bytes, without the last strain value.
  geometry.resize(geometry.size() - static_cast<size_t>(k.cutRecord));
  const std::string bars = Bytes().I(2001).I(2).I(0).Raw(Bars(2)).Raw(Strains(0, 0, 2e-3)).s;
  // The 4101 packet is a decoy: its strains of 9 must not appear after loading, since this format
  // takes strains from the element records.
  return Frame(1, u"Trave v1",
               {Packet(1002, geometry, 1, 1), Packet(1004, bars, 1, 0), Packet(5202, std::string(100, 'm')),
                Packet(4001, Bytes().D(-1000).D(20).D(30).s), Packet(4101, Strains(9, 9, 9)),
                Packet(4002, StoredLoadCondition(-2e5, u"rara"))});
}

// Some knobs change a count alone, while geometryRows and barCount also change how much is
// written. The body holds one load-condition row with 70 units of text whatever loadConditions and
// descriptionUnits say.
struct Version0Knobs {
  bool empty = false;         // a body of length 0
  int32_t bodyDelta = 0;      // added to the body length word
  int32_t titleUnits = 5;     // the title's count (its text has 5 units)
  int32_t takeStrains = 1;    // word 0 of the 820-byte block
  int32_t geometryRows = 4;
  int32_t barCount = -12;     // signed item count of the bars of group 4
  int32_t loadConditions = 1;
  int32_t descriptionUnits = 70;
};

std::string Version0(const Version0Knobs& k = {}) {
  Bytes body;
  body.I(k.titleUnits).U(u"Prova").Fill(8, '\x77');
  Bytes flags;
  // Words 6 to 8 are row counts: the load conditions, a zero, and 1 for the level written at the
  // end of the body. The word for the strains, 20 filler bytes and these three words take 36
  // bytes, so the last fill completes 820.
  flags.I(k.takeStrains).Fill(20, '\x11').I(k.loadConditions).I(0).I(1).Fill(820 - 36, '\x22');
  body.Raw(flags.s);
  body.I(0);  // group 1: none
  // group 2: a centred rectangle with its parameters and vertices
  body.I(1003).I(4).I(k.geometryRows).I(3).U(u"abc");
  // Writes as many parameters as announced, so with 21 the data is there and the count itself is
  // what must be refused. Parameters 2 and 3 hold the sides, 0.3 and 0.5.
  for (int32_t i = 0; i < k.geometryRows; ++i) body.D(i == 2 ? 0.3 : i == 3 ? 0.5 : 0.0);
  // In this format the strains stand before the vertices, the reverse of the format 1 record.
  body.Raw(Strains(-2e-4, 0, 0));
  body.D(-0.15).D(-0.25).D(0.15).D(-0.25).D(0.15).D(0.25).D(-0.15).D(0.25);
  // group 3: an element without items, dropped
  body.I(1001).I(0).I(0).I(0).Raw(Strains(5, 5, 5));
  body.I(0);  // group 6: none
  // group 4: absent bars (negative count), 12 of them
  const int32_t bars = k.barCount == INT_MIN ? 0 : (k.barCount < 0 ? -k.barCount : k.barCount);
  // The count goes in with its sign, while the number of bars written is its absolute value.
  // INT_MIN has no positive counterpart in 32 bits, so it is singled out above and gets no bars.
  body.I(2001).I(k.barCount).I(0).I(0).Raw(Strains(0, 0, 3e-3)).Raw(Bars(bars));
  body.I(0);  // group 5: none
  body.D(-1000).D(5).D(0);  // first-phase actions
  // one load condition with a long description, one ultimate-limit-state level
  std::u16string description;
  // The letters run through the alphabet and start again, so the test can see exactly where the
  // kept text ends.
  for (int32_t i = 0; i < 70; ++i) description += static_cast<char16_t>(u'A' + i % 26);
  body.D(-5e5).D(1).D(2).D(3).D(4).D(5).I(k.descriptionUnits).U(description);
  body.D(-2e5).I(2).U(u"L1");

  Bytes b;
  b.Raw(Header(0)).Fill(252 - 24, '\x33');
  // The length can be known only once the body is complete, so it is patched into the filler at
  // offset 208. A bodyDelta of 1 makes the body end one byte past the file, and -1 leaves its last
  // record one byte short.
  const int32_t length = k.empty ? 0 : static_cast<int32_t>(body.size()) + k.bodyDelta;
  std::memcpy(b.s.data() + 208, &length, 4);
  b.Raw(Font()).Raw(UnitsBlock());
  if (!k.empty) b.Raw(body.s);
  return b.s;
}

class LegacyDocTest : public test::DocumentFixture {
 protected:
  // The framework's open on the document as it stands; 1 when refused.
  // The older version's notice is expected first.
  int32_t Load(const std::string& bytes, int32_t expectedBoxes = 1) {
    // Each call overwrites the same file, so a test can load several documents in turn.
    dir.Write("old.EK", bytes);
    const std::string path = dir.File("old.EK");
    FileHandle h = 0;
    OpenFile(h, path.c_str(), kOpenExisting, kRead);
    EXPECT_NE(h, 0u);
    // Answers are queued before the load asks for them. A refusal after the conversion notice
    // shows a second box, so such callers pass 2.
    for (int32_t i = 0; i < expectedBoxes; ++i) shell.AnswerBoxes({kIdOk});
    const size_t before = shell.boxes.size();
    // Starts as refused, so a check that leaves it untouched counts as a failure. LoadDOC runs
    // only when CheckDocFile has cleared it.
    int32_t error = 1;
    CheckDocFile(h, path.c_str(), 1, error);
    if (error == 0) {
      FileHandle temp = 0;
      LoadDOC(h, temp, error);
    }
    CloseFile(h, path.c_str(), 0);
    EXPECT_EQ(shell.boxes.size(), before + static_cast<size_t>(expectedBoxes));
    // The notice must be the first new box. The test on the size keeps the index valid when no box
    // was shown.
    if (shell.boxes.size() > before) {
      EXPECT_NE(test::Utf8(shell.boxes[before].text).find("automaticamente convertito"), std::string::npos);
    }
    return error;
  }

  // Returns null when the box has no such packet, which is what Has relies on. Inside the tests
  // this member hides the free function Packet, so file bytes are built there with ek::Packet.
  template <typename T>
  const T* Packet(int32_t code, int32_t* state = nullptr, int32_t* items = nullptr) {
    int32_t size = 0, n = 0, s = 0;
    const void* data = BoxPacketGet(size, n, code, s);
    if (state != nullptr) *state = s;
    if (items != nullptr) *items = n;
    return static_cast<const T*>(data);
  }
  bool Has(int32_t code) { return Packet<void>(code) != nullptr; }

  // A document that differs from every fixture.
  void OddSettings() {
    // Values that a new document does not have, so that ExpectNewSettings fails if a load leaves
    // the settings in memory alone.
    DocSettings().calcMethod = kMethodMta;
    DocSettings().analysisType = 5;
    DocSettings().printLanguage = kLanguageFrench;
  }
  void ExpectNewSettings() {
    DocumentSettings expected;
    SetNewDocumentSettings(expected);
    // Compares the whole struct byte by byte, so a member added later is covered without a change
    // here.
    EXPECT_EQ(std::memcmp(&DocSettings(), &expected, sizeof expected), 0) << "the settings of a new document";
  }
  void ExpectFontAndUnits() {
    EXPECT_EQ(PrintFont().height, 120);
    EXPECT_STREQ(PrintFont().faceName, "Arial");
    const UnitRecord& length = *UnitGroupRecord(1100);
    EXPECT_EQ(length.factor, 0.01);
    EXPECT_EQ(length.digits, 3);
    EXPECT_EQ(TextOf(length.symbol, 16), u"cm");
  }

  test::TempDir dir;
};

TEST_F(LegacyDocTest, Version2TakesTheStoredPacketsItKeeps) {
  OddSettings();
  ASSERT_EQ(Load(Version2()), 0);
  ExpectNewSettings();
  ExpectFontAndUnits();
  EXPECT_EQ(TextOf(DocumentTitle(), kTitleUnits), u"Trave v2");
  int32_t state = 0;
  const auto* g = Packet<GeometryElement>(1002, &state);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(TextOf(g->head.name, 64), u"ab");
  EXPECT_EQ(g->head.type, 1001);
  EXPECT_EQ(g->head.items, 4);
  EXPECT_EQ(g->vertices[2].Get().y, 0.5);
  EXPECT_EQ(state, 1);
  // The flags are indexed from 0, so entry 1 belongs to group 2, the element of packet 1002, and
  // repeats that packet's state.
  EXPECT_EQ(GroupPresentFlags()[1], 1);
  EXPECT_EQ(Packet<StrainPlane>(4102)->ez, -1e-4);
  const auto* row = Packet<LoadConditionRow>(4002);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->n, -5e5);
  EXPECT_EQ(TextOf(row->description, 64), u"SLU");
  EXPECT_TRUE(Has(4001));
  for (int32_t code : {5202, 6000, 2001, 4010}) EXPECT_FALSE(Has(code)) << code;

  // The next save writes the current format.
  EXPECT_TRUE(fixtures::SaveDocumentFile(dir.File("new.EK")));
  const std::string saved = dir.Read("new.EK");
  ASSERT_GE(saved.size(), 24u);
  // The file read had format 2 and version 1300; saving must replace both words instead of
  // carrying them over.
  EXPECT_EQ(HeaderFromBytes(saved.data()).format, 100);
  EXPECT_EQ(HeaderFromBytes(saved.data()).version, 1320);
}

TEST_F(LegacyDocTest, Version1ConvertsTheOldElementRecords) {
  OddSettings();
  ASSERT_EQ(Load(Version1()), 0);
  ExpectNewSettings();
  ExpectFontAndUnits();
  EXPECT_EQ(TextOf(DocumentTitle(), kTitleUnits), u"Trave v1");
  int32_t state = 0;
  const auto* g = Packet<GeometryElement>(1002, &state);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->head.name[0], 0) << "the old records have no name";
  EXPECT_EQ(g->head.items, 4);
  EXPECT_EQ(g->vertices[1].Get().x, 0.3);
  EXPECT_EQ(state, 1);
  ASSERT_NE(Packet<StrainPlane>(4102), nullptr);
  EXPECT_EQ(Packet<StrainPlane>(4102)->ez, 1e-4);
  const auto* b = Packet<BarElement>(1004, &state);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->head.type, 2001);
  EXPECT_EQ(b->head.items, 2);
  EXPECT_EQ(b->bars[1].Get().x, 0.01);
  EXPECT_EQ(state, 0);
  // Group 4 was stored with state 0: its bars are kept, but the group counts as absent.
  EXPECT_EQ(GroupPresentFlags()[3], 0);
  EXPECT_EQ(Packet<StrainPlane>(4104)->cy, 2e-3);
  EXPECT_EQ(Packet<FirstPhaseActions>(4001)->mx, 20.0);
  EXPECT_EQ(TextOf(Packet<LoadConditionRow>(4002)->description, 64), u"rara");
  EXPECT_FALSE(Has(5202)) << "materials are entered again";
  EXPECT_FALSE(Has(4101)) << "strains come only from the element records";
}

TEST_F(LegacyDocTest, Version0SignedCountsDroppedElementsAndLongTexts) {
  OddSettings();
  ASSERT_EQ(Load(Version0()), 0);
  ExpectNewSettings();
  ExpectFontAndUnits();
  EXPECT_EQ(TextOf(DocumentTitle(), kTitleUnits), u"Prova");
  int32_t state = -1;
  const auto* g = Packet<GeometryElement>(1002, &state);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->head.type, 1003);
  EXPECT_EQ(g->head.rows, 4);
  EXPECT_EQ(double(g->params[2]), 0.3);
  EXPECT_EQ(g->vertices[2].Get().x, 0.15);
  EXPECT_EQ(g->head.name[0], 0) << "the stored name is not kept";
  EXPECT_EQ(state, 1);
  EXPECT_EQ(Packet<StrainPlane>(4102)->ez, -2e-4);
  EXPECT_FALSE(Has(1003)) << "an element without items is dropped";
  EXPECT_FALSE(Has(4103));
  // A stored count of -12: 12 bars, group absent.
  int32_t items = 0;
  // The packet counts one element, while the 12 bars are counted in the element's own head.
  const auto* b = Packet<BarElement>(1004, &state, &items);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->head.items, 12);
  EXPECT_DOUBLE_EQ(b->bars[11].Get().x, 0.11);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(items, 1);
  EXPECT_EQ(GroupPresentFlags()[3], 0);
  EXPECT_EQ(Packet<StrainPlane>(4104)->cy, 3e-3);
  EXPECT_EQ(Packet<FirstPhaseActions>(4001)->n, -1000.0);
  // The 70-unit description keeps its first 63 units.
  const auto* row = Packet<LoadConditionRow>(4002, nullptr, &items);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(items, 1);
  EXPECT_EQ(row->my2, 5.0);
  std::u16string first63;
  for (int32_t i = 0; i < 63; ++i) first63 += static_cast<char16_t>(u'A' + i % 26);
  EXPECT_EQ(TextOf(row->description, 64), first63);
  EXPECT_FALSE(Has(4003));
  const auto* level = Packet<AxialForceRow>(4004);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->nz, -2e5);
  EXPECT_EQ(TextOf(level->description, 64), u"L1");

  // Without word 0 the elements' strains are not taken over.
  Version0Knobs k;
  k.takeStrains = 0;
  // Loads over the previous document, which had both strain packets, so their absence also shows
  // that nothing is left of it.
  ASSERT_EQ(Load(Version0(k)), 0);
  EXPECT_TRUE(Has(1002));
  EXPECT_FALSE(Has(4102));
  EXPECT_FALSE(Has(4104));
}

TEST_F(LegacyDocTest, Version0WithoutBodyKeepsOnlyFontAndUnits) {
  // Puts a title and a packet in memory first, so the empty results below prove that even a file
  // without a body replaces the document.
  SetText(DocumentTitle(), kTitleUnits, "vecchio titolo");
  const double n = 1.0;
  BoxPacketPut(&n, 8, 1, 4010, 0);
  OddSettings();
  Version0Knobs k;
  k.empty = true;
  ASSERT_EQ(Load(Version0(k)), 0);
  ExpectFontAndUnits();
  ExpectNewSettings();
  EXPECT_EQ(DocumentTitle()[0], 0);
  EXPECT_EQ(DocumentBox().count, 0);
}

TEST_F(LegacyDocTest, DamagedLegacyDocumentsAreRefusedAndChangeNothing) {
  std::vector<std::pair<std::string, std::string>> cases;
  auto v0 = [](auto change) {
    Version0Knobs k;
    change(k);
    return Version0(k);
  };
  auto v1 = [](auto change) {
    Version1Knobs k;
    change(k);
    return Version1(k);
  };
  auto v2 = [](auto change) {
    Version2Knobs k;
    change(k);
    return Version2(k);
  };
  cases.push_back({"v0 count INT_MIN", v0([](Version0Knobs& k) { k.barCount = INT_MIN; })});
  // All 1001 bars are written, so the data suffices and the count alone is the reason to refuse.
  cases.push_back({"v0 1001 bars", v0([](Version0Knobs& k) { k.barCount = 1001; })});
  cases.push_back({"v0 21 parameters", v0([](Version0Knobs& k) { k.geometryRows = 21; })});
  cases.push_back({"v0 61 load conditions", v0([](Version0Knobs& k) { k.loadConditions = 61; })});
  cases.push_back({"v0 negative text count", v0([](Version0Knobs& k) { k.descriptionUnits = -1; })});
  cases.push_back({"v0 text beyond the body", v0([](Version0Knobs& k) { k.descriptionUnits = 100000; })});
  cases.push_back({"v0 body beyond the file", v0([](Version0Knobs& k) { k.bodyDelta = 1; })});
  cases.push_back({"v0 body too short", v0([](Version0Knobs& k) { k.bodyDelta = -1; })});
  cases.push_back({"v0 negative title", v0([](Version0Knobs& k) { k.titleUnits = -1; })});
  // Twice this count is 0x80000000, which does not fit a signed 32-bit byte size, so a length
  // check after doubling in 32 bits could be fooled.
  cases.push_back({"v0 huge title", v0([](Version0Knobs& k) { k.titleUnits = 0x40000000; })});
  cases.push_back({"v1 163 vertices", v1([](Version1Knobs& k) { k.items = 163; })});
  cases.push_back({"v1 negative rows", v1([](Version1Knobs& k) { k.rows = -1; })});
  cases.push_back({"v1 record without its strains", v1([](Version1Knobs& k) { k.cutRecord = 8; })});
  cases.push_back({"v2 163 vertices", v2([](Version2Knobs& k) { k.vertexCount = 163; })});
  cases.push_back({"v2 first phase of 16 bytes", v2([](Version2Knobs& k) { k.firstPhaseBytes = 16; })});
  // The packet has the 58 bytes of one row, so the second announced row would start at its end.
  cases.push_back({"v2 rows beyond the packet", v2([](Version2Knobs& k) { k.rowItems = 2; })});
  cases.push_back({"v2 packet count", v2([](Version2Knobs& k) { k.countDelta = 1; })});
  cases.push_back({"v2 packet beyond the file", v2([](Version2Knobs& k) { k.sizeDelta = 1; })});
  for (const std::string& good : {Version0(), Version1(), Version2()}) {
    // The cuts start after the full header, so the notice still comes first. A step of 41 is one
    // more than a multiple of 8, so the cuts shift by one byte each time and also fall inside
    // words and doubles.
    for (size_t cut = 24; cut < good.size(); cut += 41) cases.push_back({"truncated", good.substr(0, cut)});
    cases.push_back({"one byte short", good.substr(0, good.size() - 1)});
  }

  // The title, packet, settings and length factor set here all differ from those in the files, so
  // a partly applied load would show up.
  SetText(DocumentTitle(), kTitleUnits, "in memoria");
  const double n = 2.0;
  BoxPacketPut(&n, 8, 1, 4010, 0);
  OddSettings();
  UnitGroupRecord(1100)->factor = 0.001;
  std::vector<std::byte> unitsBefore;
  AppendUdMBlock(unitsBefore);
  const DocumentSettings settingsBefore = DocSettings();
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // Two boxes: the conversion notice, then the refusal. The cases share one document in memory,
    // so it must survive all of them in a row.
    EXPECT_EQ(Load(bytes, 2), 1);
    EXPECT_NE(test::Utf8(shell.boxes.back().text).find("File incompatibile."), std::string::npos);
    EXPECT_EQ(TextOf(DocumentTitle(), kTitleUnits), u"in memoria");
    EXPECT_EQ(std::memcmp(&DocSettings(), &settingsBefore, sizeof settingsBefore), 0);
    std::vector<std::byte> units;
    AppendUdMBlock(units);
    EXPECT_EQ(units, unitsBefore);
    // The files carry a height of 120, so 100 shows that their font was not taken.
    EXPECT_EQ(PrintFont().height, 100);
    ASSERT_EQ(DocumentBox().count, 1);
    EXPECT_EQ(*Packet<double>(4010), 2.0);
  }
}

// Conversion must end in a state the current format can hold: each document is loaded, saved,
// opened and saved again, and both the image in memory and the two files must agree.
TEST_F(LegacyDocTest, EveryLegacyDocumentThatLoadsSavesAndOpensAgainUnchanged) {
  auto v0 = [](auto change) {
    Version0Knobs k;
    change(k);
    return Version0(k);
  };
  // Fixed records with item counts the older versions left as they were.
  const std::string strains = Strains(1e-4, 2e-3, 3e-3);
  const std::string axial = Bytes().D(-1e6).s;
  // The title in the last entry needs its explicit length of 5, since the literal alone would end
  // after "ab".
  const std::vector<std::pair<std::string, std::string>> files = {
      {"format 0", Version0()},
      {"format 0, strains not taken", v0([](Version0Knobs& k) { k.takeStrains = 0; })},
      {"format 0, no body", v0([](Version0Knobs& k) { k.empty = true; })},
      {"format 0, no load conditions", v0([](Version0Knobs& k) { k.loadConditions = 0; })},
      {"format 1", Version1()},
      {"format 2", Version2()},
      {"format 2, fixed records of 0, 2, 3 and 7 items",
       Frame(2, u"Trave", {ek::Packet(4001, strains, 3), ek::Packet(4010, axial, 7), ek::Packet(4101, strains, 0),
                           ek::Packet(4106, strains, 2), ek::Packet(4003, Bytes().D(-2e5).I(2).U(u"L1").s, 1)})},
      {"format 1, fixed records of 2 and 5 items",
       Frame(1, u"Trave", {ek::Packet(4001, strains, 2), ek::Packet(4010, axial, 5)})},
      {"format 2, a zero inside the title", Frame(2, std::u16string(u"ab\0cd", 5), {ek::Packet(4010, axial, 1)})},
  };
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    ASSERT_EQ(Load(bytes), 0);
    const test::DocumentImage loaded = test::Image();
    ASSERT_TRUE(fixtures::SaveDocumentFile(dir.File("a.EK")));
    ASSERT_TRUE(fixtures::OpenDocumentFile(dir.File("a.EK"))) << "the converted document opens again";
    EXPECT_TRUE(test::Image() == loaded);
    ASSERT_TRUE(fixtures::SaveDocumentFile(dir.File("b.EK")));
    EXPECT_EQ(dir.Read("a.EK"), dir.Read("b.EK"));
  }
  // The fixed records hold one item each, as the current format holds them.
  ASSERT_EQ(Load(files[6].second), 0);
  for (int32_t code : {4001, 4010, 4101, 4106}) {
    int32_t items = -1;
    ASSERT_NE(Packet<void>(code, nullptr, &items), nullptr) << code;
    EXPECT_EQ(items, 1) << code;
  }
}

TEST_F(LegacyDocTest, UnknownFormatOfTheOldReaders) {
  dir.Write("x.EK", Version2());
  FileHandle h = 0;
  OpenFile(h, dir.File("x.EK").c_str(), kOpenExisting, kRead);
  shell.AnswerBoxes({kIdOk});
  // The format is passed by the caller: the file is a good format 2 document, so the 3 alone must
  // cause the refusal. The box then names the program, unlike the text for damaged files.
  EXPECT_EQ(LoadOldDocVersion(h, 3), 1);
  CloseFile(h, dir.File("x.EK").c_str(), 0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(test::Utf8(shell.boxes[0].text).find("non compatibile con il programma"), std::string::npos);
  EXPECT_EQ(DocumentBox().count, 0);
}

}  // namespace
}  // namespace ek
