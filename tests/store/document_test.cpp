/*
 * Takes a document through its whole path between the store in memory and its file: the defaults,
 * the save, the header check, the load, and the refusals on the way. FillDocument puts sample
 * packets into the store, a save writes them into a temporary folder, and several tests then alter
 * the saved bytes at offsets counted from the file layout. The check has to run before the load,
 * because it sets the file mode in the shared GV block that LoadDOC needs. Refusals are judged by
 * the box shown, the value returned and, where the document must survive, an Image taken before.
 */
#include "resources/string_ids.h"
#include "store/document.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "store/action_records.h"
#include "store/element_record.h"
#include "store/file_io.h"
#include "store/material_record.h"
#include "tests/fixtures/document_files.h"
#include "tests/store/document_fixture.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"
#include "tests/support/random_bytes.h"

namespace ek {
namespace {

using test::DocumentImage;
using test::Image;
using test::SetText;

// Converted so that the tests can look for plain string literals in the recorded text.
std::string Utf8Box(const test::RecordedBox& b) { return test::Utf8(b.text); }

// The helpers build on each other: Checked opens and checks, LoadInPlace goes on to the load, and
// Open first replaces the document in memory. A test that wants to see the old document kept after
// a refusal has to use LoadInPlace, because Open discards it before the file is looked at.
class DocumentTest : public test::DocumentFixture {
 protected:
  // Opens the file (created when missing), runs the check, and returns the
  // handle (0 when refused, then closed).
  FileHandle Checked(const std::string& path, int32_t mode, int32_t& refuse) {
    FileHandle h = 0;
    // A missing file is created for modes 0 and 2; with modes 1 and 3 it has to be there already.
    OpenFile(h, path.c_str(), mode == 0 || mode == 2 ? kOpenAlways : kOpenExisting, kReadWrite);
    EXPECT_NE(h, 0u) << path;
    CheckDocFile(h, path.c_str(), mode, refuse);
    return h;
  }

  // The program's save: in mode 0 as a new file, in mode 2 over the file
  // there.
  void Save(const std::string& path, int32_t mode = 0) { EXPECT_TRUE(fixtures::SaveDocumentFile(path, mode)); }

  // The framework's open: a new document, the check, the load.
  int32_t Open(const std::string& path) {
    CloseDocument();
    FileHandle none = 0;
    NewDocument(none);
    return LoadInPlace(path);
  }

  // The check and the load on the document as it stands; 1 when refused.
  int32_t LoadInPlace(const std::string& path) {
    int32_t refuse = 0;
    const FileHandle h = Checked(path, 1, refuse);
    // A refusal by the check counts as a failed load, so the caller sees an error whichever of the
    // two steps turned the file away.
    int32_t error = refuse;
    if (refuse == 0) {
      FileHandle temp = 0;
      // Runs only after an accepting check: with the file mode at 0, LoadDOC ends in a fatal error
      // instead of returning one.
      LoadDOC(h, temp, error);
    }
    // Reached on both paths, with h at 0 when the check refused.
    CloseFile(h, path.c_str(), 0);
    return error;
  }

  // Expects exactly one box, with the text, from f.
  void ExpectBox(const std::function<void()>& f, const std::string& text, int32_t answer = kIdOk) {
    // Queued before f runs, since the box is answered while f is still running.
    shell.AnswerBoxes({answer});
    const size_t before = shell.boxes.size();
    f();
    // Two boxes fail here as well as none. The ASSERT leaves this helper and not the calling test;
    // it has to come first because back() on an empty vector is undefined.
    ASSERT_EQ(shell.boxes.size(), before + 1) << text;
    EXPECT_NE(Utf8Box(shell.boxes.back()).find(text), std::string::npos) << Utf8Box(shell.boxes.back());
  }

  test::TempDir dir;
};

// A document with something of every form: a record, an element, a material,
// text rows, a result.
void FillDocument() {
  // 14 units, which make 28 bytes in the file.
  SetText(DocumentTitle(), kTitleUnits, "Trave di prova");
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 5;
  const double nref = -1e6;
  // The order of the puts matters to the tests: one checks how a save rearranges the packets,
  // another finds them in the file by position.
  BoxPacketPut(&nref, 8, 1, 4010, 0);
  GeometryElement g{};
  SetText(g.head.name, 64, "rettangolo");
  g.head.type = 1001;
  g.head.items = 4;
  // vertices[0] stays at the origin from the initialiser, which completes a rectangle of 0.3 by
  // 0.5.
  g.vertices[1] = Vertex{0.3, 0.0};
  g.vertices[2] = Vertex{0.3, 0.5};
  g.vertices[3] = Vertex{0.0, 0.5};
  // The last argument is the state word. The 1 is what makes GroupPresentFlags()[1] come back as 1
  // after a load.
  BoxPacketPut(&g, sizeof g, 1, 1002, 1);
  MaterialRecord m{};
  m.mta.strength = 3e7;
  m.mta.e = 3e10;
  // The value the load computes for the reference material, E / E, so saving again after a load
  // gives the same bytes.
  m.mta.m = 1.0;
  BoxPacketPut(&m, sizeof m, 1, 5202, 0);
  LoadConditionRow rows[2] = {};
  rows[0].n = -5e5;
  SetText(rows[1].description, 64, "SLE rara");
  BoxPacketPut(rows, sizeof rows, 2, 4002, 0);
  const double props[18] = {1.0};
  // A result packet: it stays in the store but is not written, so the store holds five packets and
  // the file four.
  BoxPacketPut(props, 144, 1, 6000, 0);
  ResultsFlags() = 1;
  // Marked as changed, so that a successful save can be seen to set the flag to 1 and a failed one
  // to leave it at 0.
  CleanFlag() = 0;
}

TEST_F(DocumentTest, NewDocumentHasTheDefaults) {
  // The settings block, byte for byte, from the defaults table.
  std::vector<std::byte> expected(632);
  // Offsets count from the start of the settings block. Bytes that no line below sets must be
  // zero, since the comparison covers all 632.
  auto put32 = [&](size_t at, int32_t v) { std::memcpy(expected.data() + at, &v, 4); };
  auto put64 = [&](size_t at, double v) { std::memcpy(expected.data() + at, &v, 8); };
  put32(184, 3);
  put32(192, 2);
  put32(216, 201);
  put32(220, 101);
  put32(224, 401);
  put32(228, 502);
  put32(232, 2);
  put32(240, 100);
  put32(244, 100);
  put32(248, 20);
  put32(252, 1);
  put32(256, kLanguageItalian);
  put64(336, 0.85);
  put64(344, 0.83);
  put64(352, 0.5);
  FillDocument();
  FileHandle none = 0;
  // The document was filled first, so the defaults are seen to replace values in use and not
  // merely to be there after start-up.
  CloseDocument();
  NewDocument(none);
  EXPECT_EQ(std::memcmp(&DocSettings(), expected.data(), 632), 0);
  EXPECT_EQ(DocumentBox().count, 0);
  EXPECT_EQ(CleanFlag(), 1);
  EXPECT_EQ(ResultsFlags(), 0);
  EXPECT_EQ(DocumentTitle()[0], 0);
  EXPECT_EQ(SectionDrawingScale(), 1.0);
  for (int32_t flag : GroupPresentFlags()) EXPECT_EQ(flag, 0);
  const FileHeader& h = DocumentHeader();
  EXPECT_EQ(h.magic, 0x06050403);
  EXPECT_EQ(h.identity, 0x156B4515);
  EXPECT_EQ(h.kind, 0x2AD692D2);
  EXPECT_EQ(h.version, 1320);
  EXPECT_EQ(h.format, 100);
  EXPECT_EQ(h.spare, 100);

  const PrintFontRecord& f = PrintFont();
  EXPECT_EQ(f.height, 100);
  EXPECT_EQ(f.weight, 400);
  EXPECT_EQ(f.charSet, 1);
  // The length is given, so the comparison goes on past the terminator: 11 characters, a null and
  // 20 spaces make up the 32 bytes.
  EXPECT_EQ(std::string(f.faceName, 32), std::string("Courier New") + '\0' + std::string(20, ' '));
}

// Comparing the two files byte by byte also catches a value that the load drops or alters and that
// none of the single expectations looks at.
TEST_F(DocumentTest, SaveLoadSaveGivesIdenticalFiles) {
  FillDocument();
  UnitGroupRecord(1100)->factor = 0.01;
  PrintFont().height = 120;
  const DocumentImage before = Image();
  Save(dir.File("a.EK"));
  EXPECT_EQ(CleanFlag(), 1);
  EXPECT_TRUE(Image() == before) << "the store is back in working form after the save";
  // The packed packets now stand last, in the order of the file.
  const int32_t order[] = {4010, 6000, 1002, 5202, 4002};
  ASSERT_EQ(DocumentBox().count, 5);
  // FillDocument put them in as 4010, 1002, 5202, 4002, 6000. The two that are not packed keep
  // their relative order, and the other three move behind them.
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(BoxDescriptorAt(DocumentBox(), i + 1).code, order[i]);

  // Back to the start-up values, so that the height of 120 found below must come from the file;
  // start-up gives 100.
  InitUnitRecords();
  InitPrintFont(PrintFont());
  ASSERT_EQ(Open(dir.File("a.EK")), 0);
  int32_t size = 0, items = 0, state = 0;
  EXPECT_EQ(BoxPacketGet(size, items, 6000, state), nullptr) << "results are not saved";
  EXPECT_EQ(ResultsFlags(), 0);
  EXPECT_EQ(CleanFlag(), 1);
  EXPECT_EQ(UnitGroupRecord(1100)->factor, 0.01);
  EXPECT_EQ(PrintFont().height, 120);
  EXPECT_EQ(GroupPresentFlags()[1], 1) << "from the state word of 1002";
  EXPECT_EQ(DocSettings().analysisType, 5);
  EXPECT_EQ(test::TextOf(DocumentTitle(), kTitleUnits), u"Trave di prova");
  const auto* g = static_cast<const GeometryElement*>(BoxPacketGet(size, items, 1002, state));
  ASSERT_EQ(size, kGeometryRecordSize);
  EXPECT_EQ(g->vertices[2].Get().y, 0.5);

  Save(dir.File("b.EK"));
  EXPECT_EQ(dir.Read("a.EK"), dir.Read("b.EK"));
  // 720 bytes are the part of fixed size: 24 of header, 632 of settings, 4 of title length and 60
  // of font. Title, units and packets come on top.
  EXPECT_GT(dir.Read("a.EK").size(), 720u);
}

TEST_F(DocumentTest, TitleOf127UnitsAndMaterialsAfterLoad) {
  SetText(DocumentTitle(), kTitleUnits, std::string(127, 'T'));
  MaterialRecord steel{};
  steel.mta.e = 2.1e11;
  steel.mta.m = 99.0;  // stale: recomputed from E after the load
  BoxPacketPut(&steel, sizeof steel, 1, 5201, 0);
  MaterialRecord bars{};
  bars.mta.e = 2.1e11;
  bars.mta.m = 1.0;
  // The 48 stored bytes are six reals: the five members before this array and reserved[0]. The
  // other four entries are set here to show that they do not survive.
  for (int i = 0; i < 5; ++i) bars.mta.reserved[i] = 7.0;
  BoxPacketPut(&bars, sizeof bars, 1, 5204, 0);
  Save(dir.File("t.EK"));
  const std::string file = dir.Read("t.EK");
  int32_t t = 0;
  // Byte 656 follows 24 of header and 632 of settings. The length counts bytes and leaves out the
  // terminator: 127 * 2 = 254.
  std::memcpy(&t, file.data() + 656, 4);
  EXPECT_EQ(t, 254);
  ASSERT_EQ(Open(dir.File("t.EK")), 0);
  EXPECT_EQ(test::TextOf(DocumentTitle(), kTitleUnits), std::u16string(127, u'T'));
  // With this word at 1 the coefficient function derives E from m, and the stale 99 would have
  // spoilt E. The load derives m from E instead, and the word must read 1 again afterwards.
  EXPECT_EQ(DocSettings().words[kWordHomogenisation], 1) << "the option word is restored";
  int32_t size = 0, items = 0, state = 0;
  // No geometry is marked present, so the steel of 5201 is the reference: 2.1e11 / 2.1e11 = 1 for
  // it and for the bars too.
  const auto* s = static_cast<const MaterialRecord*>(BoxPacketGet(size, items, 5201, state));
  EXPECT_EQ(s->mta.m, 1.0);  // the reference material, E / E
  const auto* b = static_cast<const MaterialRecord*>(BoxPacketGet(size, items, 5204, state));
  EXPECT_EQ(b->mta.e, 2.1e11);
  EXPECT_EQ(b->mta.m, 1.0);
  EXPECT_EQ(b->mta.reserved[0], 7.0);
  EXPECT_EQ(b->mta.reserved[1], 0.0) << "beyond the 48 stored bytes";
}

TEST_F(DocumentTest, ShorterDocumentLeavesNoTail) {
  FillDocument();
  Save(dir.File("long.EK"));
  CloseDocument();
  FileHandle none = 0;
  NewDocument(none);
  Save(dir.File("short.EK"));
  // Mode 2 writes over the longer file. If its old bytes stayed behind the new end, the two files
  // would differ in length.
  Save(dir.File("long.EK"), 2);
  EXPECT_EQ(dir.Read("long.EK"), dir.Read("short.EK"));
}

// Each case gives the check some bytes and a mode: 1 opens, 2 overwrites, 3 imports an exchange
// file. Compared are the box, the refusal and the file mode left in GV, which is 0 after a
// refusal, 2 for a document and 3 for an exchange file. The markers of exchange files are followed
// by 40 fill bytes, so those files are longer than a header and their length does not decide the
// outcome.
TEST_F(DocumentTest, HeaderChecks) {
  FillDocument();
  Save(dir.File("good.EK"));
  const std::string good = dir.Read("good.EK");
  auto withVersion = [&](int32_t version) {
    std::string s = good;
    // The version is the fourth integer of the header, hence byte 12.
    std::memcpy(s.data() + 12, &version, 4);
    return s;
  };
  // Byte 4 is the lowest byte of the identity 0x156B4515, as integers are stored little-endian. It
  // turns from 0x15 to 0 while the rest of the header stays valid.
  std::string foreign = good;
  foreign[4] = 0;
  const std::string marker = "\xA7\xA7_First_Block__[\xA7" + std::string(40, 'x');
  const std::string importMarker = ";\xA7_First_Block__[\xA7" + std::string(40, 'x');

  struct Case {
    const char* what;
    std::string bytes;
    int32_t mode;
    std::string box;  // the box expected, "" for none
    int32_t answer;
    int32_t refuse;
    int32_t fileMode;
  };
  // 23 bytes are one short of a header. The program's version is 1320, so 1321 and 1319 are its
  // nearest neighbours: the newer one is refused in both modes, the older one opens with a notice
  // and is overwritten only after Yes. The marker with the semicolon passes in mode 3 and is
  // refused in mode 1.
  const std::vector<Case> cases = {
      {"23 bytes, open", good.substr(0, 23), 1, "File incompatibile.", kIdOk, 1, 0},
      {"23 bytes, overwrite", good.substr(0, 23), 2, "File incompatibile.", kIdOk, 1, 0},
      {"foreign identity", foreign, 1, "File incompatibile.", kIdOk, 1, 0},
      {"newer, open", withVersion(1321), 1, "versione successiva", kIdOk, 1, 0},
      {"newer, overwrite", withVersion(1321), 2, "versione successiva", kIdOk, 1, 0},
      {"older, open", withVersion(1319), 1, "versione precedente", kIdOk, 0, 2},
      {"older, overwrite, No", withVersion(1319), 2, "SOVRASCRIVERE?", kIdNo, 1, 0},
      {"older, overwrite, Yes", withVersion(1319), 2, "SOVRASCRIVERE?", kIdYes, 0, 2},
      {"same version, overwrite", good, 2, "", 0, 0, 2},
      {"exchange file, open", marker, 1, "", 0, 0, 3},
      {"exchange file, import", importMarker, 3, "", 0, 0, 3},
      {"second marker, open", importMarker, 1, "File incompatibile.", kIdOk, 1, 0},
      {"document, import", good, 3, "File incompatibile.", kIdOk, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("case.EK", c.bytes);
    // Neither of the two outcomes, so a check that leaves refuse unset fails the case.
    int32_t refuse = -1;
    FileHandle h = 0;
    auto check = [&] { h = Checked(dir.File("case.EK"), c.mode, refuse); };
    if (c.box.empty()) {
      check();
    } else {
      ExpectBox(check, c.box, c.answer);
    }
    EXPECT_EQ(refuse, c.refuse);
    EXPECT_EQ(GV().openFile.fileMode, c.fileMode);
    CloseFile(h, dir.File("case.EK").c_str(), 0);
    EXPECT_EQ(dir.Read("case.EK"), c.bytes) << "the check never writes";
  }

  // The older document opens, with its notice.
  dir.Write("old.EK", withVersion(1319));
  // Exactly one box for the whole open: the load does not repeat the notice that the check has
  // given.
  ExpectBox([&] { EXPECT_EQ(Open(dir.File("old.EK")), 0); }, "automaticamente convertito");
  EXPECT_EQ(test::TextOf(DocumentTitle(), kTitleUnits), u"Trave di prova");
  // The exchange file passes the check and is refused by the load.
  dir.Write("x.EK", marker);
  ExpectBox([&] { EXPECT_EQ(Open(dir.File("x.EK")), 1); }, "FdS");
  // Open had already put a new document in place, so the store is empty after the refusal.
  EXPECT_EQ(DocumentBox().count, 0);
}

// A file that a writer changes in place after its header was checked, into
// the file of a newer version, is refused when its whole image is read,
// whether the image is checked before the load or loaded at once: its
// header is not the one the check accepted. The document stays as it was.
TEST_F(DocumentTest, AFileChangedAfterItsCheckIsRefusedAndTheDocumentKept) {
  FillDocument();
  Save(dir.File("good.EK"));
  const std::string good = dir.Read("good.EK");
  std::string newer = good;
  const int32_t version = kProgramVersion + 1;
  std::memcpy(newer.data() + 12, &version, 4);
  // Set after the save, so memory differs from the file and a load that went through would show in
  // the Image.
  SetText(DocumentTitle(), kTitleUnits, "in memoria");
  const DocumentImage before = Image();
  const std::string path = dir.File("case.EK");
  for (const bool checkFirst : {true, false}) {
    SCOPED_TRACE(checkFirst ? "image checked, then loaded" : "loaded at once");
    dir.Write("case.EK", good);
    int32_t refuse = -1;
    const FileHandle h = Checked(path, 1, refuse);
    ASSERT_EQ(refuse, 0);
    // The handle is still open and its header was accepted. What follows must judge the bytes it
    // reads now, not rely on the earlier check.
    dir.Write("case.EK", newer);
    ExpectBox(
        [&] {
          if (checkFirst) {
            std::vector<std::byte> image;
            // Reading succeeds here; the refusal and its box come from CheckDocImage.
            ASSERT_TRUE(ReadDocImage(h, image));
            EXPECT_FALSE(CheckDocImage(image));
          } else {
            FileHandle temp = 0;
            int32_t error = 0;
            LoadDOC(h, temp, error);
            EXPECT_EQ(error, 1);
          }
        },
        path + "\nFile incompatibile.");
    CloseFile(h, path.c_str(), 0);
    EXPECT_TRUE(Image() == before);
  }
}

// Damage of many kinds must give the same box, an error and an untouched store. For that the load
// has to judge the whole file before it replaces anything, because a bad packet near the end comes
// after a header, settings and a title that are in order.
TEST_F(DocumentTest, DamagedDocumentsAreRefusedAndChangeNothing) {
  FillDocument();
  Save(dir.File("good.EK"));
  const std::string good = dir.Read("good.EK");
  // Where the packets start: after header, settings, title, font and units.
  int32_t t = 0;
  std::memcpy(&t, good.data() + 656, 4);
  std::vector<std::byte> units;
  AppendUdMBlock(units);
  // The title of t bytes lies inside the 720 others, before the font. The units are measured by
  // appending their block once more, which gives the saved length because the records have not
  // changed since.
  const size_t packets = 720 + static_cast<size_t>(t) + units.size();
  int32_t count = 0;
  std::memcpy(&count, good.data() + packets, 4);
  ASSERT_EQ(count, 4);  // 4010, 1002, 5202, 4002
  // The offsets of each packet's head.
  std::vector<size_t> heads;
  // A packet head has 16 bytes and begins with size, items and code. The size counts what follows
  // the head, so the next head is 16 + size further on.
  for (size_t at = packets + 4; heads.size() < 4;) {
    heads.push_back(at);
    int32_t size = 0;
    std::memcpy(&size, good.data() + at, 4);
    at += 16 + static_cast<size_t>(size);
  }
  ASSERT_LE(heads.back() + 16, good.size());
  // The string is taken by value, so good stays as it was and the damage of one case does not
  // carry into the next.
  auto set = [&](std::string s, size_t at, int32_t v) {
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  auto codeAt = [&](size_t head) {
    int32_t code = 0;
    std::memcpy(&code, good.data() + head + 8, 4);
    return code;
  };
  // The offsets in the cases are right only if these packets stand at these positions.
  ASSERT_EQ(codeAt(heads[0]), 4010);
  ASSERT_EQ(codeAt(heads[1]), 1002);
  ASSERT_EQ(codeAt(heads[3]), 4002);

  // The vertex count lies behind 16 bytes of packet head, 4 of name length, 20 for the ten letters
  // of the name, 4 for an empty description and 4 of type; 163 is one over kMaxVertices. In the
  // 4002 packet the text count follows 48 bytes of reals. The settings begin at 24 and their words
  // 204 bytes further in, so word 9 is at 24 + 204 + 36 = 264.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"oversized packet", set(good, heads[0], 0x7fff0000)},
      {"record of the wrong size", set(set(good, heads[0], 4), heads[0] + 4, 1)},
      {"unknown code", set(good, heads[0] + 8, 4005)},
      {"result code", set(good, heads[0] + 8, 6000)},
      {"rows = 999", set(good, heads[3] + 4, 999)},
      {"vertex count over capacity", set(good, heads[1] + 16 + 4 + 20 + 4 + 4, 163)},
      {"text count beyond its slot", set(good, heads[3] + 16 + 48, 65)},
      {"packet count", set(good, packets, 0x10000000)},
      {"odd title length", set(good, 656, 27)},
      {"title beyond the end", set(good, 656, 0x7ffffff0)},
      {"units record size", set(good, 720 + static_cast<size_t>(t) + 8, 200)},
      {"format 7", set(good, 16, 7)},
      {"format 0 without its reader", set(good, 16, 0)},
      {"method 9", set(good, 24 + 184, 9)},
      {"analysis type 8", set(good, 24 + 188, 8)},
      {"concrete law 999", set(good, 24 + 204 + 4 * 4, 999)},
      {"tendon law 0", set(good, 24 + 204 + 6 * 4, 0)},
      {"domain points 2^31 - 1", set(good, 24 + 204 + 9 * 4, 0x7fffffff)},
      {"levels 101", set(good, 24 + 204 + 11 * 4, 101)},
      {"levels 0", set(good, 24 + 204 + 11 * 4, 0)},
      {"domain points 3", set(good, 24 + 204 + 9 * 4, 3)},
      {"curve points 1001", set(good, 24 + 204 + 10 * 4, 1001)},
  };
  // The cuts start at 24, where the header is still whole and passes the check, so the load itself
  // has to notice the missing bytes. The odd step makes them fall at changing places within the
  // fields.
  for (size_t cut = 24; cut < good.size(); cut += 37) cases.push_back({"truncated", good.substr(0, cut)});
  cases.push_back({"one byte short", good.substr(0, good.size() - 1)});

  // A document that differs from the files, kept through every refusal.
  UnitGroupRecord(1400)->factor = 1000.0;
  SetText(DocumentTitle(), kTitleUnits, "in memoria");
  const double scale = 2.0;
  BoxPacketPut(&scale, 8, 1, 4010, 0);
  const DocumentImage before = Image();
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    dir.Write("bad.EK", bytes);
    // LoadInPlace and not Open, so that the document prepared above is the one the refusal has to
    // keep.
    ExpectBox([&] { EXPECT_EQ(LoadInPlace(dir.File("bad.EK")), 1); }, "File incompatibile.");
    EXPECT_TRUE(Image() == before);
  }
  // The same file undamaged loads.
  dir.Write("bad.EK", good);
  // Shows that the damage caused the refusals and that the failed loads left nothing behind that
  // stops a good one.
  EXPECT_EQ(LoadInPlace(dir.File("bad.EK")), 0);
  EXPECT_FALSE(Image() == before);
}

// Values that no calculation, report or language table can take, put into a
// document before it is saved: the load refuses the file.
TEST_F(DocumentTest, ValuesThatWouldStopTheProgramLaterAreRefusedAtLoad) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Points into the stored packet, so a case that writes through it changes the document directly.
  auto packet = [](int32_t code) {
    int32_t size = 0, items = 0, state = 0;
    return static_cast<std::byte*>(BoxPacketGet(size, items, code, state));
  };
  // The other reals are 1, so a refusal can be put down to the one at index at.
  auto putReals = [](int32_t code, int32_t count, int32_t at, double v) {
    std::vector<double> reals(static_cast<size_t>(count), 1.0);
    reals[static_cast<size_t>(at)] = v;
    BoxPacketPut(reals.data(), count * 8, 1, code, 0);
  };
  // Here at is an offset in bytes and not an index: 16 is the third real of the row.
  auto putRow = [](int32_t code, int32_t rowBytes, int32_t at, double v) {
    std::vector<std::byte> row(static_cast<size_t>(rowBytes));
    std::memcpy(row.data() + at, &v, 8);
    BoxPacketPut(row.data(), rowBytes, 1, code, 0);
  };
  // Each call passes one good value and one bad, so that the diameter and the area are tested
  // apart.
  auto putBars = [&](double diameter, double area) {
    auto b = std::make_unique<BarElement>();
    std::memset(b.get(), 0, sizeof *b);
    b->head.type = 2002;
    b->head.rows = 1;
    b->head.items = 1;
    BarFieldRow field{1, 2, diameter, 0, 0, 0.1, 0};
    b->fields[0] = field;
    b->bars[0] = BarRow{0.0, 0.0, area};
    BoxPacketPut(b.get(), sizeof *b, 1, 1004, 1);
  };
  auto putTendon = [&](double alfa) {
    auto t = std::make_unique<TendonElement>();
    std::memset(t.get(), 0, sizeof *t);
    t->head.type = 3001;
    t->head.items = 1;
    t->tendons[0] = TendonRow{0.0, 0.0, 1e-4, alfa, 1e9};
    BoxPacketPut(t.get(), sizeof *t, 1, 1006, 1);
  };
  auto material = [&](int32_t code) {
    return reinterpret_cast<MaterialRecord*>(packet(code));
  };
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The save writes these values without complaint, so it is the load that has to refuse them.
  const std::vector<Case> refused = {
      {"method 0", [] { DocSettings().calcMethod = 0; }},
      {"reference system 0", [] { DocSettings().referenceSystem = 0; }},
      {"reference system 4", [] { DocSettings().referenceSystem = 4; }},
      {"print language 0", [] { DocSettings().printLanguage = 0; }},
      {"print language 16570", [] { DocSettings().printLanguage = 16570; }},
      {"print language 16576", [] { DocSettings().printLanguage = 16576; }},
      {"settings real NaN", [&] { DocSettings().concreteStrengthCoefficient = nan; }},
      {"settings real infinite", [&] { DocSettings().webAngle = -inf; }},
      {"vertex NaN", [&] {
         auto* g = reinterpret_cast<GeometryElement*>(packet(1002));
         g->vertices[3] = Vertex{nan, 0.5};
       }},
      {"parameter infinite", [&] {
         auto* g = reinterpret_cast<GeometryElement*>(packet(1002));
         // Packing writes only the rows in use. Without this count the infinite parameter would
         // never reach the file.
         g->head.rows = 2;
         g->params[1] = inf;
       }},
      {"bar field diameter NaN", [&] { putBars(nan, 1e-4); }},
      {"bar area infinite", [&] { putBars(0.02, inf); }},
      {"tendon angle NaN", [&] { putTendon(nan); }},
      {"material E NaN", [&] { material(5202)->mta.e = nan; }},
      {"material ultimate-state value infinite", [&] { material(5202)->slu.values[3] = inf; }},
      {"first-phase action NaN", [&] { putReals(4001, 3, 1, nan); }},
      {"reference axial force infinite", [&] { putReals(4010, 1, 0, inf); }},
      {"imposed strain NaN", [&] { putReals(4103, 3, 2, nan); }},
      {"homogenisation NaN", [&] { putReals(5200, 6, 5, nan); }},
      {"shear data infinite", [&] { putReals(2001, 20, 19, inf); }},
      {"confined data NaN", [&] { putReals(2011, 12, 8, nan); }},
      {"load condition NaN", [&] { reinterpret_cast<LoadConditionRow*>(packet(4002))[1].my2 = nan; }},
      {"axial level infinite", [&] { putRow(4003, sizeof(AxialForceRow), 0, inf); }},
      {"domain action NaN", [&] { putRow(4014, sizeof(DomainActionRow), 16, nan); }},
      {"shear action NaN", [&] { putRow(4024, sizeof(ShearActionRow), 16, nan); }},
      {"stress unit format 0", [] { UnitGroupRecord(1410)->format = 0; }},
      {"length unit format 4", [] { UnitGroupRecord(1101)->format = 4; }},
      {"length unit 9 digits", [] { UnitGroupRecord(1100)->digits = 9; }},
      {"force factor NaN", [&] { UnitGroupRecord(1400)->factor = nan; }},
      {"force second value infinite", [&] { UnitGroupRecord(1400)->second = inf; }},
      {"length factor 0", [] { UnitGroupRecord(1100)->factor = 0.0; }},
      {"m of a material beyond the reals", [&] {
         // Both moduli are finite and pass as stored. The load then computes m = 1e300 / 1e-300 =
         // 1e600, beyond the greatest double of about 1.8e308, so m becomes infinite. This
         // concrete is the reference because packet 1002 is marked present.
         material(5202)->mta.e = 1e-300;  // the reference modulus
         MaterialRecord steel{};
         steel.mta.e = 1e300;
         BoxPacketPut(&steel, sizeof steel, 1, 5204, 0);
       }},
  };
  // What the calculations accept is accepted.
  const std::vector<Case> accepted = {
      {"least point counts", [] {
         // The limits themselves pass: 4, 1 and 1 here, 1000, 1000 and 100 in the next case.
         // Values just outside, such as 3 domain points or 101 levels, are among the damaged
         // files.
         DocSettings().words[kWordDomainPoints] = 4;
         DocSettings().words[kWordCurvePoints] = 1;
         DocSettings().words[kWordLevels3D] = 1;
       }},
      {"greatest point counts", [] {
         DocSettings().words[kWordDomainPoints] = 1000;
         DocSettings().words[kWordCurvePoints] = 1000;
         DocSettings().words[kWordLevels3D] = 100;
       }},
      {"German reports, method 1, reference system 3", [] {
         DocSettings().printLanguage = kLanguageGerman;
         DocSettings().calcMethod = 1;
         DocSettings().referenceSystem = 3;
       }},
      {"angle format 0, 8 digits", [] {
         // Format 0 passes for this record, while 1410 is refused with it above.
         UnitGroupRecord(1000)->format = 0;
         UnitGroupRecord(1410)->digits = 8;
       }},
      {"regular polygon count in a real's place", [&] {
         auto* g = reinterpret_cast<GeometryElement*>(packet(1002));
         g->head.type = 1008;
         g->head.rows = 4;
         // With this type the fourth parameter holds an integer in its first four bytes, here 12.
         // The other four make the whole a NaN when taken as a double, so the search for unusable
         // reals has to leave this slot out.
         const uint32_t count[2] = {12, 0x7ff80000u};  // read as a double: NaN
         std::memcpy(g->params[3].bytes, count, 8);
       }},
  };
  for (bool refuse : {true, false}) {
    for (const Case& c : refuse ? refused : accepted) {
      SCOPED_TRACE(c.what);
      CloseDocument();
      FileHandle none = 0;
      NewDocument(none);
      // Some cases change unit records; the reset keeps such a change from reaching the next case.
      InitUnitRecords();
      FillDocument();
      c.change();
      Save(dir.File("m.EK"));
      // Reset before the Image is taken, so a bad unit is in the file alone and must not come back
      // from it.
      InitUnitRecords();
      CloseDocument();
      NewDocument(none);
      SetText(DocumentTitle(), kTitleUnits, "in memoria");
      const DocumentImage before = Image();
      if (refuse) {
        ExpectBox([&] { EXPECT_EQ(LoadInPlace(dir.File("m.EK")), 1); }, "File incompatibile.");
        EXPECT_TRUE(Image() == before);
      } else {
        EXPECT_EQ(LoadInPlace(dir.File("m.EK")), 0);
        EXPECT_EQ(test::TextOf(DocumentTitle(), kTitleUnits), u"Trave di prova");
      }
    }
  }
}

// A save packs the packets of the store itself, so after a failed write they have to be turned
// back into working form. The Image compares them regardless of their order.
TEST_F(DocumentTest, FailedSaveIsReportedAndKeepsTheDocument) {
  FillDocument();
  const DocumentImage before = Image();
  // A full disk: the new file cannot be written.
  platform::InjectFullFolder(dir.path());
  DocumentSaveResult result = kDocumentSaved;
  ExpectBox([&] { result = SaveDocumentFile(dir.File("full.EK").c_str()); }, "Errore in scrittura");
  // Lifted before the expectations, so that the fault does not reach the listing of the folder.
  platform::ClearFileFaults();
  EXPECT_EQ(result, kDocumentNotWritten);
  EXPECT_EQ(CleanFlag(), 0);
  EXPECT_TRUE(Image() == before);
  EXPECT_TRUE(test::FolderNames(dir.path()).empty()) << "nothing is left";
}

// A file under the document's name that is no document (emptied, or bytes
// of another kind): a save over it is refused with "File incompatibile." and
// leaves it as it is; once the user agreed to replace it, asked whether to
// overwrite the file another program changed, the save replaces it and keeps
// its bytes as the backup, with no further word.
TEST_F(DocumentTest, AFileTheUserAgreedToReplaceIsReplacedWhateverItHolds) {
  const std::string random = test::PseudoRandomBytes(4096, 12345);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {{"zero bytes", ""}, {"random bytes", random}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("X.EK");
    dir.Write("X.EK", c.bytes);
    dir.Write("X.EK.Backup", "the old backup");
    // Also sets CleanFlag to 0, which the check after the refused save relies on.
    FillDocument();
    DocumentSaveResult result = kDocumentSaved;
    ExpectBox([&] { result = SaveDocumentFile(path.c_str()); }, "File incompatibile.");
    EXPECT_EQ(result, kDocumentRefused);
    EXPECT_EQ(dir.Read("X.EK"), c.bytes) << "not asked: left as it is";
    EXPECT_EQ(dir.Read("X.EK.Backup"), "the old backup");
    EXPECT_EQ(CleanFlag(), 0);

    const size_t boxes = shell.boxes.size();
    platform::FileStamp written;
    // The third argument carries the user's consent: the file there is no longer judged as a
    // document. The stamp returned in written has to match the one on disk afterwards.
    EXPECT_EQ(SaveDocumentFile(path.c_str(), &written, true), kDocumentSaved);
    EXPECT_EQ(shell.boxes.size(), boxes) << "no further word";
    EXPECT_EQ(CleanFlag(), 1);
    EXPECT_EQ(dir.Read("X.EK.Backup"), c.bytes) << "the old bytes kept as the backup";
    platform::FileStamp now;
    ASSERT_TRUE(platform::FileStampAt(path, now));
    EXPECT_EQ(now, written);
    EXPECT_EQ(Open(path), 0) << "the document is under the name";
    EXPECT_EQ(test::TextOf(DocumentTitle(), kTitleUnits), u"Trave di prova");
    platform::FileDelete(path);
    platform::FileDelete(path + ".Backup");
  }
}

// Wrong file modes are mistakes of the calling code and not of a file, so they end in a fatal
// error and not in a box.
TEST_F(DocumentTest, WrongFileModesAreInternalErrors) {
  GV().openFile.fileMode = 0;
  FileHandle h = 0, temp = 0;
  int32_t error = 0;
  EXPECT_THROW(LoadDOC(h, temp, error), test::FatalErrorException);
  EXPECT_EQ(test::FatalIdentifier([] { static_cast<void>(CheckDocImage({})); }), "CheckDocImage");
  // The mode of an exchange file. SaveDOC has to give up before it creates anything under the
  // name.
  GV().openFile.fileMode = 3;
  EXPECT_THROW(SaveDOC(dir.File("x.EK").c_str(), error), test::FatalErrorException);
  EXPECT_FALSE(platform::PathExists(dir.File("x.EK"))) << "nothing is written";
  int32_t refuse = 0;
  // A handle of 0, by contrast, is an ordinary refusal.
  CheckDocFile(0, "x", 1, refuse);
  EXPECT_EQ(refuse, 1);
}

}  // namespace
}  // namespace ek
