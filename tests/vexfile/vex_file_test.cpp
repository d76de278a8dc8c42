/*
 * Checks the reader of the drawing text format from two ends: on a hand-written drawing whose
 * lines are spoiled, and on files made by the program's own writer. The first group joins the
 * lines of GoodLines into bytes and parses them from memory, so the expected error lines follow
 * from positions in that list. The round trips install a drawing function, write through a
 * platform file handle, close it and read the path back. The drawing function works through shared
 * drawing state, so the order of its assignments and calls decides the expected styles.
 */
#include "tests/support/seams/drawing_seams.h"
#include "viewer/vexfile/vex_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/cad_drawing.h"
#include "output/drawing_state.h"
#include "output/vex_entities.h"
#include "output/vex_writer.h"
#include "platform/file.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

namespace ek::vexfile {
namespace {

// A small drawing: header, layer, one line, the block of its colour.
std::vector<std::string> GoodLines() {
  return {"",                                         // 1
          "<>",                                       // 2
          "Drafmont",                                 // 3
          "START_GRAPHIC_INTERMEDIATE_FILE",          // 4
          "",                                         // 5
          "<>",                                       // 6
          "MODULE",                                   // 7
          "DISEGNO",                                  // 8
          "NM X",                                     // 9
          "HM 1",                                     // 10
          "DF 1.00000000",                            // 11
          "",                                         // 12
          "<>",                                       // 13
          "LAYER",                                    // 14
          "HM 1",                                     // 15
          "LN Layer 0",                               // 16
          "",                                         // 17
          "<>",                                       // 18
          "LINE",                                     // 19
          "HM 1",                                     // 20
          "sr 1.00000000,2.00000000,,,,",             // 21
          "PT",                                       // 22
          ",3.00000000,",                             // 23
          "HC 2",                                     // 24
          "",                                         // 25
          "<>",                                       // 26
          "STYLE",                                    // 27
          "COLOR",                                    // 28
          "HM 1",                                     // 29
          "HS   2",                                   // 30
          "NS Rosso",                                 // 31
          "C1 255",                                   // 32
          "C2 255",                                   // 33
          "",                                         // 34
          "<>",                                       // 35
          "Drafmont",                                 // 36
          "END_GRAPHIC_INTERMEDIATE_FILE"};           // 37
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

TEST(VexFile, ASmallDrawingIsReadWithItsPointsAndStyles) {
  VexDrawing drawing;
  VexError error;
  ASSERT_TRUE(ParseVexFile(Join(GoodLines()), drawing, error)) << error.message;
  EXPECT_EQ(drawing.header.title, "X");
  EXPECT_EQ(drawing.header.hm, 1);
  EXPECT_EQ(drawing.header.dm, 0);
  EXPECT_EQ(drawing.header.df, 1.0);
  ASSERT_EQ(drawing.layers.size(), 1u);
  // An item carries the line of its keyword, LAYER on 14 and LINE on 19, not that of the separator
  // above it.
  EXPECT_EQ(drawing.layers[0].line, 14);
  ASSERT_EQ(drawing.entities.size(), 1u);
  const VexEntity& line = drawing.entities[0];
  EXPECT_EQ(line.line, 19);
  EXPECT_EQ(line.name, "LINE");
  // The row sr gives the start (1, 2), and its empty places read as zero. The PT row is a step
  // from the point before, here with an empty x: (1, 2) plus (0, 3) gives (1, 5).
  EXPECT_EQ(line.points, (std::vector<Point3>{{1, 2, 0}, {1, 5, 0}}));
  EXPECT_EQ(line.styles[kColour], 2);
  const VexStyle* red = drawing.Style(2);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->keyword, "COLOR");
  EXPECT_EQ(red->name, "Rosso");
  ASSERT_NE(red->Value("C1"), nullptr);
  EXPECT_EQ(*red->Value("C1"), "255");
  // A number without a block gives null, so a caller has to check before it uses the style.
  EXPECT_EQ(drawing.Style(3), nullptr);
}

TEST(VexFile, WhatIsNotInTheWritersFormIsRefusedNamingTheLine) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t line;
  };
  // Starts from a fresh copy of the lines for each case, so that the changes do not add up.
  auto with = [](auto change) {
    std::vector<std::string> lines = GoodLines();
    change(lines);
    return Join(lines);
  };
  // A bare line ending cannot be made by changing an element, as Join would still put CR LF after
  // it, so it is put into the joined bytes. The 14 bytes replaced are the 12 of the step and its
  // CR LF.
  std::string loneFeed = Join(GoodLines());
  loneFeed.replace(loneFeed.find(",3.00000000,\r\n"), 14, ",3.00000000,\n");
  std::string loneReturn = Join(GoodLines());
  loneReturn.replace(loneReturn.find("HC 2\r\n"), 6, "HC 2\rX\r\n");
  const std::vector<Case> cases = {
      {"a lone line feed", loneFeed, 23},
      {"a lone carriage return", loneReturn, 24},
      {"no line end at the end", Join(GoodLines()) + "x", 38},
      {"bytes after the end", Join(GoodLines()) + "\r\n", 38},
      {"no end line", with([](auto& l) { l.pop_back(); }), 37},
      {"no closing lines", with([](auto& l) { l.resize(35); }), 36},
      {"a missing separator", with([](auto& l) { l.erase(l.begin() + 16, l.begin() + 18); }), 17},
      {"a separator without its empty line", with([](auto& l) { l.erase(l.begin() + 16); }), 17},
      {"1.0 as a real in a list", with([](auto& l) { l[20] = "sr 1.0,2.00000000,,,,"; }), 21},
      {"1.0 as a real", with([](auto& l) { l[10] = "DF 1.0"; }), 11},
      {"a real with a leading zero", with([](auto& l) { l[22] = ",03.00000000,"; }), 23},
      {"a zero written as a value", with([](auto& l) { l[14] = "HM 0"; }), 15},
      {"an integer with a sign", with([](auto& l) { l[14] = "HM +1"; }), 15},
      {"a step of two places", with([](auto& l) { l[22] = ",3.00000000"; }), 23},
      {"an unknown code", with([](auto& l) { l.insert(l.begin() + 23, "ZZ 5"); }), 24},
      {"an unknown code in a style", with([](auto& l) { l[32] = "C3 255"; }), 33},
      {"an unknown entity", with([](auto& l) { l[18] = "CIRCLE"; }), 19},
      {"a style reference without block", with([](auto& l) { l[23] = "HC 3"; }), 24},
      {"a colour reference to a line type", with([](auto& l) { l[23] = "HC 22"; }), 24},
      {"a style number not in three characters", with([](auto& l) { l[29] = "HS 2"; }), 30},
      {"a style block of another kind's number", with([](auto& l) { l[29] = "HS  22"; }), 30},
      {"an entity after the styles", with([](auto& l) {
         l.insert(l.begin() + 33, {"", "<>", "POINT", "HM 1"});
       }), 36},
      {"a header that is not first", with([](auto& l) { l[6] = "LAYER"; }), 7},
      {"no start line", with([](auto& l) { l[3] = "START"; }), 4},
      {"an empty file", "", 1},
      {"a three-digit exponent with a leading zero", with([](auto& l) { l[22] = ",3.00000000E+012,"; }), 23},
      {"a four-digit exponent", with([](auto& l) { l[22] = ",3.00000000E+1000,"; }), 23},
      {"an exponent of one digit", with([](auto& l) { l[22] = ",3.00000000E+1,"; }), 23},
  };
  for (const Case& c : cases) {
    VexDrawing drawing;
    // Stale entities are put in first: a refused file must leave the list empty, not as the caller
    // had it.
    drawing.entities.resize(3);
    VexError error;
    EXPECT_FALSE(ParseVexFile(c.bytes, drawing, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what << ": " << error.message;
    // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
    // that the message starts with the line number.
    EXPECT_EQ(error.message.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << c.what << ": " << error.message;
    EXPECT_TRUE(drawing.entities.empty()) << c.what;
  }
}

// The program writes magnitudes of 1e100 and more with three exponent
// digits; the reader takes them as it takes two.
TEST(VexFile, ExponentsOfThreeDigitsAreRead) {
  const struct {
    const char* field;
    double value;
  } cases[] = {{"2.50000000E+120", 2.5e120}, {"-1.00000000E+100", -1e100}, {"9.99999999E+307", 9.99999999e307},
               {"1.25000000E-05", 1.25e-5}};
  for (const auto& c : cases) {
    std::vector<std::string> lines = GoodLines();
    // Element 22 is the PT row, so the field becomes the y part of the line's step.
    lines[22] = std::string(",") + c.field + ",";
    VexDrawing drawing;
    VexError error;
    ASSERT_TRUE(ParseVexFile(Join(lines), drawing, error)) << c.field << ": " << error.message;
    ASSERT_EQ(drawing.entities.size(), 1u);
    // The step starts from y = 2. The huge values swallow the 2 in rounding while 1.25e-5 does
    // not, and forming the same sum here keeps the exact comparison valid for both.
    EXPECT_EQ(drawing.entities[0].points[1][1], 2.0 + c.value) << c.field;
  }
}

// Members are destroyed in reverse order, so the folder is removed while the backend and the guard
// still exist, and the guard goes last.
class VexFileRoundTrip : public ::testing::Test {
 protected:
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir dir;
};

// Entities come back in the order in which they were drawn, so the indices 0 to 7 below follow the
// eight WriteVex calls. Inserting a call moves the indices after it.
TEST_F(VexFileRoundTrip, EveryEntityOfTheWriterReadsBackAsItWasDrawn) {
  CurrentDrawingState().xmax = 2.0;
  SetCadDrawingForTests([](int32_t) {
    DrawingState& d = CurrentDrawingState();
    const double x[] = {1, 3, 3};
    const double y[] = {1, 1, 4};
    const double chain[] = {0.25, 0.5};
    const double start[3] = {0, 0, 1};
    const double end[3] = {2, 0, 1};
    const double sr[6] = {1, 1, 1, 1.2, 0, 2.35};
    // State set here counts for the calls after it: the polyline is drawn before colour 9 is set,
    // and the size factor 0.25 comes after the dimension but before the point.
    d.textAnchor = 5;
    WriteVexPolyline(x, y, 3, 1);
    d.colour = 9;
    WriteVexText(0.5, -0.5, 0, u"Sezione", 7);
    WriteVexDimension(1, 1, 0, chain, 2);
    d.sizeFactor = 0.25;
    d.pointStyle = 3;
    WriteVexPoint(2, 2, 0);
    d.fillStyle = 0;
    // A negative colour is a direct one: its magnitude 65280 goes into the fill itself, in place
    // of a reference to a colour block.
    d.colour = -65280;
    WriteVexFill(x, y, 3);
    // The three entities in space are drawn while layer 1 is current, and the number goes back to
    // 0 after them.
    CurrentVexFileState().layer = 1;
    Layer_LIB_FS("Layer 1", 7);
    d.colour = 2;
    WriteVexLine3D(start, end);
    WriteVexText3D(sr, u"N", 1);
    WriteVexPoint3D(sr);
    CurrentVexFileState().layer = 0;
  });
  const std::string path = dir.File("all.TXT");
  const FileHandle file = platform::FileOpen(path, platform::kCreateAlways, platform::kAccessReadWrite);
  ASSERT_NE(file, 0u);
  const std::string title = "Sezione";
  WriteVexDrawing(file, kViewDomain3D, title.data(), static_cast<int32_t>(title.size()));
  // The handle is closed first, because ReadVexFile opens the same path by itself.
  platform::FileClose(file);

  VexDrawing drawing;
  VexError error;
  ASSERT_TRUE(ReadVexFile(path, drawing, error)) << error.message;
  EXPECT_EQ(drawing.header.title, "Sezione");
  EXPECT_EQ(drawing.header.dm, 3);
  EXPECT_EQ(drawing.header.pp, (std::array<double, 6>{4, 4, 4, 1.2, 0, 2.35}));
  ASSERT_EQ(drawing.layers.size(), 2u);
  EXPECT_EQ(drawing.layers[1].number, 1);
  EXPECT_EQ(drawing.layers[1].name, "Layer 1");
  ASSERT_EQ(drawing.entities.size(), 8u);

  const VexEntity& polyline = drawing.entities[0];
  // Three corners were drawn with a last argument of 1, which closes the outline: the first corner
  // comes back as a fourth point.
  EXPECT_EQ(polyline.points, (std::vector<Point3>{{1, 1, 0}, {3, 1, 0}, {3, 4, 0}, {1, 1, 0}}));
  // The array is indexed by style kind, and 0 means no reference of that kind. Block numbers are
  // shifted by kind: colour 9 is block 10 and point style 3 is block 104 in the entities below.
  EXPECT_EQ(polyline.styles, (std::array<int32_t, 6>{2, 22, 0, 0, 0, 0}));
  const VexEntity& text = drawing.entities[1];
  EXPECT_EQ(text.text, "Sezione");
  EXPECT_EQ(text.anchor, 5);
  EXPECT_EQ(text.ms, 1.0);
  EXPECT_EQ(text.sr, (std::array<double, 6>{0.5, -0.5, 0, 0, 0, 0}));
  EXPECT_EQ(text.styles, (std::array<int32_t, 6>{10, 0, 42, 0, 0, 0}));
  const VexEntity& dimension = drawing.entities[2];
  EXPECT_EQ(dimension.ds, 0.0625);
  EXPECT_EQ(dimension.tq, 10);
  // The writer was given the steps 0.25 and 0.5, while the reader holds positions counted from 0,
  // so the last one is 0.25 + 0.5 = 0.75.
  EXPECT_EQ(dimension.chain, (std::vector<double>{0, 0.25, 0.75}));
  EXPECT_EQ(dimension.styles[kDimension], 62);
  const VexEntity& point = drawing.entities[3];
  EXPECT_EQ(point.ms, 0.25);
  EXPECT_EQ(point.styles, (std::array<int32_t, 6>{10, 0, 0, 0, 0, 104}));
  const VexEntity& fill = drawing.entities[4];
  EXPECT_EQ(fill.name, "FILL  !!! Solid");
  EXPECT_EQ(fill.ft, 1);
  EXPECT_TRUE(fill.directColour);
  EXPECT_EQ(fill.c1, 65280);
  EXPECT_EQ(fill.points.back(), (Point3{1, 1, 0}));
  EXPECT_EQ(fill.styles, (std::array<int32_t, 6>{}));
  const VexEntity& line3d = drawing.entities[5];
  EXPECT_EQ(line3d.layer, 1);
  EXPECT_EQ(line3d.points, (std::vector<Point3>{{0, 0, 1}, {2, 0, 1}}));
  EXPECT_EQ(drawing.entities[6].sr, (std::array<double, 6>{1, 1, 1, 1.2, 0, 2.35}));
  EXPECT_EQ(drawing.entities[7].name, "POINT");

  std::vector<int32_t> numbers;
  for (const VexStyle& style : drawing.styles) numbers.push_back(style.number);
  // The blocks of the styles in use appear once each, in rising order: colours 2, 3 and 10, line
  // type 22, text 42, dimension 62 and point 104. The fill adds none, having a direct colour and
  // fill style 0.
  EXPECT_EQ(numbers, (std::vector<int32_t>{2, 3, 10, 22, 42, 62, 104}));
}

TEST_F(VexFileRoundTrip, EveryStyleOfTheWriterIsRead) {
  SetCadDrawingForTests([](int32_t) {
    DrawingState& d = CurrentDrawingState();
    const double x[] = {0, 1, 1};
    const double y[] = {0, 0, 1};
    const double chain[] = {0.5};
    // Twelve rounds cover the longest table, the colours. The shorter tables go back to style 1
    // once they are used up, and that repeated use must not give a second block.
    for (int32_t i = 1; i <= 12; ++i) {
      d.colour = i;
      d.lineType = i <= 10 ? i : 1;
      d.textStyle = i <= 3 ? i : 1;
      d.pointStyle = i <= 5 ? i : 1;
      WriteVexLine(0, 0, 1, i);
      WriteVexText(0, i, 0, u"T", 1);
      WriteVexPoint(1, i, 0);
    }
    WriteVexDimension(0, -1, 0, chain, 1);
    WriteVexFill(x, y, 3);
  });
  const std::string path = dir.File("styles.TXT");
  const FileHandle file = platform::FileOpen(path, platform::kCreateAlways, platform::kAccessReadWrite);
  ASSERT_NE(file, 0u);
  WriteVexDrawing(file, kViewEmpty, "S", 1);
  platform::FileClose(file);

  VexDrawing drawing;
  VexError error;
  ASSERT_TRUE(ReadVexFile(path, drawing, error)) << error.message;
  // The terms are the colours, line types and text styles, one dimension style, one fill style and
  // the point styles: 32 blocks in all.
  EXPECT_EQ(drawing.styles.size(), 12u + 10u + 3u + 1u + 1u + 5u);
  for (const VexStyle& style : drawing.styles) EXPECT_TRUE(StyleIsValid(style)) << style.number;
  // Numbers right-aligned with blanks, and sizes with their sign.
  ASSERT_NE(drawing.Style(104), nullptr);
  // The second argument is what comes back when the row is null or holds no number, as the last
  // two checks show with -1.
  EXPECT_EQ(StyleNumber(drawing.Style(104)->Value("TY"), 0), 9.0);
  EXPECT_EQ(StyleNumber(drawing.Style(104)->Value("dm"), 0), 0.03);
  EXPECT_EQ(StyleNumber(drawing.Style(104)->Value("NS"), -1), -1.0) << "a name is no number";
  EXPECT_EQ(StyleNumber(nullptr, -1), -1.0);
}

TEST(VexFile, AFileThatCannotBeOpenedIsAnErrorWithoutLine) {
  VexDrawing drawing;
  VexError error;
  EXPECT_FALSE(ReadVexFile("/nonexistent/folder/drawing.TXT", drawing, error));
  // Lines count from 1, so 0 marks an error of the file as a whole.
  EXPECT_EQ(error.line, 0);
  EXPECT_FALSE(error.message.empty());
  // A name that opens but whose read fails (a folder: EISDIR) is the same
  // error, not an empty drawing refused at its first line.
  test::TempDir dir;
  EXPECT_FALSE(ReadVexFile(dir.path(), drawing, error));
  EXPECT_EQ(error.line, 0);
  EXPECT_EQ(error.message, "cannot read " + dir.path());
}

}  // namespace
}  // namespace ek::vexfile
