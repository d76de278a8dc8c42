#include "output/vex_writer.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/drawing_state.h"
#include "output/vex_entities.h"
#include "output/vex_styles.h"
#include "tests/output/vex_fixture.h"
#include "tests/support/seams/drawing_seams.h"

namespace ek {
namespace {

using test::Lines;

class VexWriterTest : public test::VexFixture {
 protected:
  // The drawing runs the rows in the second pass only; the file is not
  // checked by the reader (the rows here are not entities).
  std::string Rows(const std::function<void()>& rows) {
    SetCadDrawingForTests([rows](int32_t) {
      if (CurrentVexOutput().mode != kVexOutputOff) rows();
    });
    return Entities(Write(kViewEmpty, "T"));
  }
};

std::string FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(EK_SOURCE_DIR) + "/tests/fixtures/vex/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(VexWriterTest, EmptyViewIsTheHeaderTheLayerAndTheClosingLines) {
  // c = max(-min(-0.5, -0.2, 0), max(0.25, 0.1, 0)) = 0.5.
  DrawingState& d = CurrentDrawingState();
  d.xmin = -0.5;
  d.xmax = 0.25;
  d.ymin = -0.2;
  d.ymax = 0.1;
  const std::string expected = FixtureBytes("empty_view.TXT");
  size_t lines = 0;
  for (size_t at = expected.find("\r\n"); at != std::string::npos; at = expected.find("\r\n", at + 2)) ++lines;
  ASSERT_EQ(lines, 29u) << "the fixture is missing or changed";
  EXPECT_EQ(Draw(nullptr, kViewEmpty, "X"), expected);
  EXPECT_EQ(parsed.header.title, "X");
  EXPECT_EQ(parsed.header.dm, 2);
  EXPECT_DOUBLE_EQ(parsed.header.pi[2], 1.5);
  ASSERT_EQ(parsed.layers.size(), 1u);
  EXPECT_EQ(parsed.layers[0].name, "Layer 0");
  EXPECT_TRUE(parsed.entities.empty());
  EXPECT_TRUE(parsed.styles.empty());
  // The buffer is gone and the output off between files.
  EXPECT_EQ(CurrentVexOutput().buffer, 0u);
  EXPECT_EQ(CurrentVexOutput().mode, kVexOutputOff);
}

TEST_F(VexWriterTest, HeaderRowsFollowTheExtentsAndTheTitle) {
  // All extents 0: PP keeps its constants, PI is left out, DI stays.
  const std::string flat = Draw(nullptr, kViewEmpty, "X");
  EXPECT_NE(flat.find(Lines({"IM 2", "PP ,,,1.20000000,,2.35000000", "DF 1.00000000", "DT 1.00000000",
                             "DI 5.77350269E-01,5.77350269E-01,5.77350269E-01", ""})),
            std::string::npos);
  EXPECT_EQ(flat.find("PI "), std::string::npos);

  // An empty title: no NM row; a long one is cut to 79 bytes.
  EXPECT_EQ(Draw(nullptr, kViewEmpty, "").find("NM"), std::string::npos);
  std::string title(100, 'a');
  for (size_t k = 0; k < title.size(); ++k) title[k] = static_cast<char>('A' + k % 26);
  EXPECT_NE(Draw(nullptr, kViewEmpty, title).find("DISEGNO\r\nNM " + title.substr(0, 79) + "\r\nHM 1\r\n"),
            std::string::npos);
  EXPECT_EQ(parsed.header.title, title.substr(0, 79));
  // A title cut at its first zero byte; line ends inside it are not taken
  // for line ends of the file.
  EXPECT_NE(Draw(nullptr, kViewEmpty, std::string("A\r\nB\0C", 6)).find("NM A??B\r\n"), std::string::npos);

  // The 3D domain view has DM 3, the extents in z count for c.
  CurrentDrawingState().zmax = 2.0;
  EXPECT_NE(Draw([] {}, kViewDomain3D).find(Lines({"DM 3", "VM 11", "PM 1", "IM 2",
                                                   "PP 4.00000000,4.00000000,4.00000000,1.20000000,,2.35000000"})),
            std::string::npos);
  EXPECT_DOUBLE_EQ(parsed.header.pi[0], 6.0);
}

TEST_F(VexWriterTest, EachDrawingStartsWithTheStylesResetAndUnknownViewsAreFatal) {
  DrawingState& d = CurrentDrawingState();
  d.colour = 7;
  d.lineType = 5;
  d.fillStyle = 0;
  d.sizeFactor = 3.0;
  d.textAnchor = 4;
  std::vector<int32_t> seen;
  Draw([&] {
    const DrawingState& s = CurrentDrawingState();
    seen.insert(seen.end(), {s.colour, s.lineType, s.textStyle, s.dimensionStyle, s.fillStyle, s.pointStyle,
                             static_cast<int32_t>(s.sizeFactor), s.textAnchor});
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 4}));

  SetCadDrawingForTests(nullptr);
  for (int32_t view : std::initializer_list<int32_t>{0, 7, 102, 104, 107, 100100, 100161, 200101}) {
    EXPECT_EQ(test::FatalIdentifier([&] { Write(view, "T"); }), "CadFileDrawObj") << view;
  }
  // A fatal error inside the written pass leaves no buffer behind.
  SetCadDrawingForTests([](int32_t) {
    if (CurrentVexOutput().mode != kVexOutputOff) FatalError("test");
  });
  EXPECT_EQ(test::FatalIdentifier([&] { Write(kViewEmpty, "T"); }), "test");
  EXPECT_EQ(CurrentVexOutput().buffer, 0u);
  EXPECT_EQ(CurrentVexOutput().mode, kVexOutputOff);
}

TEST_F(VexWriterTest, RowsOfEveryKind) {
  const int32_t ints[] = {7, 0, -3, 2147483647, -2147483647 - 1};
  const double reals[] = {3.0, 4.0, 0.0};
  const double zeros[] = {0.0, 0.0, 0.0};
  const char text[] = "abc";
  const char16_t utext[] = u"Ab";
  EXPECT_EQ(Rows([&] {
              WriteRowVEX(kRowCode, "PT  ", nullptr, nullptr, nullptr, nullptr, 0);
              WriteRowVEX(kRowInt, "HC", ints, nullptr, nullptr, nullptr, 0);
              WriteRowVEX(kRowInt, "HC", ints + 1, nullptr, nullptr, nullptr, 0);  // 0: no line
              WriteRowVEX(kRowInt, "HC", ints + 4, nullptr, nullptr, nullptr, 0);
              WriteRowVEX(kRowReal, "ms", nullptr, reals + 1, nullptr, nullptr, 0);
              WriteRowVEX(kRowReal, "ms", nullptr, zeros, nullptr, nullptr, 0);  // 0: no line
              const double negativeZero = -0.0;
              WriteRowVEX(kRowReal, "ms", nullptr, &negativeZero, nullptr, nullptr, 0);
              WriteRowVEX(kRowText, "LN", nullptr, nullptr, text, nullptr, 3);
              WriteRowVEX(kRowText, "LN", nullptr, nullptr, text, nullptr, 0);  // empty: no line
              WriteRowVEX(kRowUText, "TX", nullptr, nullptr, nullptr, utext, 2);
              WriteRowVEX(kRowUText, "TX", nullptr, nullptr, nullptr, utext, 0);  // the code and a blank
              WriteRowVEX(kRowIntList, "IL", ints, nullptr, nullptr, nullptr, 4);
              WriteRowVEX(kRowIntList, "IL", ints, nullptr, nullptr, nullptr, 0);
              WriteRowVEX(kRowRealList, "RL", nullptr, reals, nullptr, nullptr, 3);
              WriteRowVEX(kRowRealList, "RL", nullptr, zeros, nullptr, nullptr, 3);
              WriteRowVEX(kRowInts, nullptr, ints, nullptr, nullptr, nullptr, 3);
              WriteRowVEX(kRowReals, nullptr, nullptr, reals, nullptr, nullptr, 2);
              WriteRowVEX(kRowBytes, nullptr, nullptr, nullptr, "Polyline", nullptr, 8);
            }),
            Lines({"PT", "HC 7", "HC -2147483648", "ms 4.00000000", "LN abc", "TX Ab", "TX ", "IL 7,,-3,2147483647",
                   "IL", "RL 3.00000000,4.00000000,", "RL ,,", "7,,-3", "3.00000000,4.00000000", "Polyline"}));
}

// A value below the drawing's resolution (1.00000000E-99) is a 0 in its
// field: no row of kind 2, an empty place in a list, no "sr" or "PI" when
// all of theirs are; a value of a three-digit exponent above is written.
TEST_F(VexWriterTest, RowsOfNumbersOfEveryMagnitude) {
  const double tiny = 1e-120;
  const double list[] = {tiny, 4.0, -6.01e-154};
  const double huge = -2.5e150;
  const double tinyList[] = {tiny, -tiny, 5e-324};
  EXPECT_EQ(Rows([&] {
              WriteRowVEX(kRowReal, "ms", nullptr, &tiny, nullptr, nullptr, 0);  // no line
              WriteRowVEX(kRowReal, "ms", nullptr, &huge, nullptr, nullptr, 0);
              WriteRowVEX(kRowRealList, "RL", nullptr, list, nullptr, nullptr, 3);
              WriteRowVEX(kRowReals, nullptr, nullptr, tinyList, nullptr, nullptr, 3);
              const double sr[6] = {tiny, tiny, 0.0, 0.0, 0.0, -tiny};
              WriteVexEntityHeader(sr, "POINT", 5);
            }),
            Lines({"ms -2.50000000E+150", "RL ,4.00000000,", ",,", "POINT", "HM 1"}));

  // A drawing whose extents lie below the resolution: c is 0 in the fields.
  DrawingState& d = CurrentDrawingState();
  d.xmin = -1e-120;
  d.xmax = 1e-120;
  const std::string flat = Draw([] {}, kViewEmpty, "X");
  EXPECT_NE(flat.find(Lines({"IM 2", "PP ,,,1.20000000,,2.35000000", "DF 1.00000000"})), std::string::npos);
  EXPECT_EQ(flat.find("PI "), std::string::npos);
}

TEST_F(VexWriterTest, RowsThatWouldBreakTheFormatAreFatal) {
  const int32_t ints[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const double reals[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Ten values are the most a list holds; the rows are checked in either pass.
  EXPECT_EQ(Rows([&] { WriteRowVEX(kRowRealList, "RL", nullptr, reals, nullptr, nullptr, 10); }),
            Lines({"RL 1.00000000,2.00000000,3.00000000,4.00000000,5.00000000,6.00000000,7.00000000,8.00000000,"
                   "9.00000000,10.00000000"}));
  const std::vector<std::function<void()>> refused = {
      [&] { WriteRowVEX(99, "XX", ints, reals, nullptr, nullptr, 1); },
      [&] { WriteRowVEX(5, "XX", ints, reals, nullptr, nullptr, 1); },
      [&] { WriteRowVEX(kRowRealList, "RL", nullptr, reals, nullptr, nullptr, 11); },
      [&] { WriteRowVEX(kRowIntList, "IL", ints, nullptr, nullptr, nullptr, 11); },
      [&] { WriteRowVEX(kRowInts, nullptr, ints, nullptr, nullptr, nullptr, 11); },
      [&] { WriteRowVEX(kRowReals, nullptr, nullptr, reals, nullptr, nullptr, 0); },
      [&] { WriteRowVEX(kRowIntList, "IL", ints, nullptr, nullptr, nullptr, -1); },
      [&] { WriteRowVEX(kRowText, "LN", nullptr, nullptr, "a", nullptr, -1); },
  };
  for (size_t k = 0; k < refused.size(); ++k) {
    EXPECT_EQ(test::FatalIdentifier(refused[k]), "WriteRowVEX") << k;  // output off
    EXPECT_EQ(test::FatalIdentifier([&] { Rows(refused[k]); }), "WriteRowVEX") << k;
  }
}

TEST_F(VexWriterTest, TextRowsCarryNoLineEnds) {
  // Units 32-255 are their byte; above, the Windows-1252 byte where the
  // code page has one; controls and what it lacks are '?'.
  const std::u16string text = {0x00E0, 0x010D, 0x20AC, 0x000A, 0x000D, 0x010A, 0x010D,
                               0x0000, 0x0009, 0x0152, 0x00FF, 0x0020, 0x007E};
  EXPECT_EQ(Rows([&] {
              WriteRowVEX(kRowUText, "TX", nullptr, nullptr, nullptr, text.data(), static_cast<int32_t>(text.size()));
            }),
            std::string("TX \xE0?\x80??????\x8C\xFF ~\r\n"));
  // A text row is cut at 1016 bytes or units.
  const std::string longText(1100, 'x');
  const std::u16string longUnits(1100, u'y');
  EXPECT_EQ(Rows([&] {
              WriteRowVEX(kRowText, "LN", nullptr, nullptr, longText.data(), nullptr, 1100);
              WriteRowVEX(kRowUText, "TX", nullptr, nullptr, nullptr, longUnits.data(), 1100);
            }),
            "LN " + std::string(1016, 'x') + "\r\nTX " + std::string(1016, 'y') + "\r\n");
}

TEST_F(VexWriterTest, BlocksTurnDoubleDotsIntoLineEnds) {
  char positive[] = "A..B..   ";
  char negative[] = "A..B..";
  char blanks[] = "     ";
  char triple[] = "A...B";
  EXPECT_EQ(Rows([&] {
              WriteVexBlock(positive, 9);
              WriteVexBlock(negative, -6);
              WriteVexBlock(blanks, -5);
              WriteVexBlock(triple, -5);
            }),
            "\r\n<>\r\nA\r\nB\r\nA\r\nB\r\nA\r\n.B");
  // The caller's text is changed in place.
  EXPECT_EQ(std::string(positive), "A\r\nB\r\n   ");
}

TEST_F(VexWriterTest, AFileLongerThanTheBufferHasEveryPieceInOrder) {
  std::string pieces;
  SetVexPieceObserverForTests([&](const char* bytes, int32_t count) { pieces.append(bytes, static_cast<size_t>(count)); });
  const std::string bytes = Draw([] {
    for (int32_t k = 0; k < 3000; ++k) WriteVexLine(k, 0.5 * k, k + 1.0, -1.0 * k);
  });
  EXPECT_GT(bytes.size(), 200000u);
  EXPECT_EQ(bytes, pieces);
  ASSERT_EQ(parsed.entities.size(), 3000u);
  EXPECT_DOUBLE_EQ(parsed.entities[2999].points[1][1], -2999.0);
}

TEST_F(VexWriterTest, APieceThatFillsTheBufferFlushesTheBytesBeforeIt) {
  const VexOutput& out = CurrentVexOutput();
  int32_t before = 0, sizeAtFull = -1, sizeBelowFull = -1, fillAfter = -1;
  SetCadDrawingForTests([&](int32_t) {
    if (out.mode == kVexOutputOff) return;
    // Up to one byte below the capacity the bytes stay in the buffer.
    before = out.fill;
    const std::string below(static_cast<size_t>(kVexBufferCapacity - 1 - before), 'a');
    AppendVexBytes(below.data(), static_cast<int32_t>(below.size()));
    GetFileSize(out.file, sizeBelowFull);
    // A piece that brings the fill to exactly the capacity: what was in the
    // buffer goes to the file first, the piece starts the buffer again.
    AppendVexBytes("b", 1);
    GetFileSize(out.file, sizeAtFull);
    fillAfter = out.fill;
  });
  const std::string bytes = Write(kViewEmpty, "T");
  EXPECT_EQ(sizeBelowFull, 0);
  EXPECT_EQ(sizeAtFull, kVexBufferCapacity - 1);
  EXPECT_EQ(fillAfter, 1);
  EXPECT_GT(before, 0);
  EXPECT_EQ(bytes.substr(static_cast<size_t>(kVexBufferCapacity) - 2, 2), "ab");
}

TEST_F(VexWriterTest, APieceLargerThanTheBufferReachesTheFileWhole) {
  // Point entities of 19 and 34 bytes, 150000 bytes in all.
  const std::string small = "\r\n<>\r\nPOINT\r\nHM 1\r\n";
  const std::string large = "\r\n<>\r\nPOINT\r\nHM 1\r\nms 2.00000000\r\n";
  int32_t y = 0;
  while ((150000 - static_cast<int32_t>(large.size()) * y) % static_cast<int32_t>(small.size()) != 0) ++y;
  std::string piece;
  for (int32_t k = 0; k < y; ++k) piece += large;
  while (piece.size() < 150000) piece += small;
  ASSERT_EQ(piece.size(), 150000u);

  const VexOutput& out = CurrentVexOutput();
  int32_t before = 0, size = -1, fillAfter = -1;
  std::string pieces;
  SetVexPieceObserverForTests([&](const char* bytes, int32_t count) { pieces.append(bytes, static_cast<size_t>(count)); });
  const std::string bytes = Draw([&] {
    if (out.mode == kVexOutputOff) return;
    before = out.fill;
    AppendVexBytes(piece.data(), static_cast<int32_t>(piece.size()));
    GetFileSize(out.file, size);
    fillAfter = out.fill;
  });
  EXPECT_EQ(size, before + 150000);
  EXPECT_EQ(fillAfter, 0);
  EXPECT_EQ(bytes, pieces);
  EXPECT_EQ(bytes.substr(static_cast<size_t>(before), piece.size()), piece);
  EXPECT_EQ(parsed.entities.size(), static_cast<size_t>(y) + (150000 - large.size() * static_cast<size_t>(y)) / small.size());
}

}  // namespace
}  // namespace ek
