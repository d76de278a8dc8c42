/*
 * Checks how a style index set in the drawing state becomes a reference row in an entity and a
 * definition block at the end of the drawing file. Most tests pass a callback to Draw, which runs
 * it once with the output off and once writing, then compare the bytes and the parsed result. The
 * number in a reference and in its block's HS row is an offset for the kind plus the index, so
 * colour 3 is 4 and line type 2 is 23. The rest call the definition functions directly and look at
 * their raw text.
 */
#include "output/vex_styles.h"

#include <string>

#include <gtest/gtest.h>

#include "output/drawing_state.h"
#include "output/vex_entities.h"
#include "output/vex_writer.h"
#include "tests/output/vex_fixture.h"

namespace ek {
namespace {

using test::Lines;

class VexStylesTest : public test::VexFixture {};

// The "HS" lines of the style blocks, in order.
std::string StyleNumbers(const std::string& styles) {
  // Skipping the CR LF and taking six characters works because the number is padded to three
  // places: "HS   4" and "HS 102" are equally long.
  std::string out;
  for (size_t at = styles.find("\r\nHS "); at != std::string::npos; at = styles.find("\r\nHS ", at + 1)) {
    out += styles.substr(at + 2, 6) + ";";
  }
  return out;
}

// Colour 10 is used before colour 3, yet block 4 comes before 11, so the order of use plays no
// part. The line type block 23 follows both colours.
TEST_F(VexStylesTest, BlocksFollowTheEntitiesByKindAndIndex) {
  const std::string bytes = Draw([] {
    DrawingState& d = CurrentDrawingState();
    d.colour = 10;
    d.lineType = 2;
    WriteVexLine(0, 0, 1, 0);
    d.colour = 3;
    d.lineType = 0;
    WriteVexLine(0, 0, 1, 0);
    WriteVexLine(0, 0, 2, 0);  // used twice, one block
  });
  EXPECT_EQ(StyleNumbers(Styles(bytes)), "HS   4;HS  11;HS  23;");
  EXPECT_NE(Entities(bytes).find("HC 11\r\nHL 23\r\n"), std::string::npos);
  ASSERT_EQ(parsed.styles.size(), 3u);
  EXPECT_EQ(parsed.styles[0].name, "Magenta");
  // The parsed entity holds the written number, 3 + 1 = 4, not the index; line type 0 writes no HL
  // row and reads back as 0.
  EXPECT_EQ(parsed.entities[1].styles[vexfile::kColour], 4);
  EXPECT_EQ(parsed.entities[1].styles[vexfile::kLineType], 0);
}

TEST_F(VexStylesTest, TheColourBlockAndTheDimensionBlockWithItsSubBlocks) {
  const double distance[] = {1.0};
  const std::string bytes = Draw([&] {
    // Line type 0 keeps a LINE block out of the expected text; colour and dimension style keep the
    // 1 that each pass starts with.
    CurrentDrawingState().lineType = 0;
    WriteVexLine(0, 0, 1, 0);
    WriteVexDimension(0, 0, 0, distance, 1);
  });
  EXPECT_EQ(Styles(bytes),
            Entity({"STYLE", "COLOR", "HM 1", "HS   2", "NS Rosso", "C1 255", "C2 255"}) +
                Entity({"STYLE", "DIMENSION", "HM 1", "HS  62", "NS StileQuota_01", "dm +0.05", "TY 10", "MD 1",
                        "L1 7", "L3 100", "L4 100", "L5 100", "L8 255", "L9 255", "T1 1", "T2 1", "T3 1", "T4 15",
                        "T5 15", "T8 75", "T9 100", "Tb 60", "Tc 100", "Te 60", "Tf 100", "Th 40", "Ti 100",
                        "Tk 32640", "Tl 32640"}) +
                Lines({"<<", "SG", "HK 1", "M1 1", "ME 3", "L2 100", "L3 100", "C1 255", "C2 255", ">>",
                       "<<", "SG", "HK 2", "M1 1", "ME 3", "L2 100", "L3 100", "C1 255", "C2 255", ">>",
                       "<<", "SG", "HK 3", "M1 1", "ME 3", "L2 100", "L3 100", "C1 255", "C2 255", ">>",
                       "<<", "MK", "HK 1", "TY 6", "MD 1", "D1 50", "D2 40", "D3 80", "D4 10", "C1 16711680",
                       "C2 16711680", ">>",
                       "<<", "MK", "HK 2", "TY 6", "D1 100", "D2 40", "D3 80", "D4 10", "C1 16711680",
                       "C2 16711680", ">>",
                       "<<", "ST", "TY 4", "MD 3", "hc +0.08", "BC 80", "PB 100", "NF Times New Roman", ">>",
                       "<<", "UL", "ms +0.01", "CU 2", "FM 1", "ND 1", "NA cm", "NU centimetri", ">>",
                       "<<", "UA", "ms +1", "CU 1", "DS 1", "ND 4", "NA deg", ">>"}));
  ASSERT_EQ(parsed.styles.size(), 2u);
  // Three SG, two MK and one each of ST, UL and UA make the eight.
  EXPECT_EQ(parsed.styles[1].subBlocks.size(), 8u);
}

TEST_F(VexStylesTest, EveryStyleOfEveryTable) {
  const std::string bytes = Draw([] {
    DrawingState& d = CurrentDrawingState();
    const double distance[] = {1.0};
    const double x[] = {0, 1, 1};
    const double y[] = {0, 0, 1};
    // The loop runs to the size of the longest table, the 12 colours. The shorter tables fall back
    // to index 0 past their end, because a larger index would fold to the first style instead of
    // leaving the reference out.
    for (int32_t k = 1; k <= 12; ++k) {
      d.colour = k;
      d.lineType = k <= 10 ? k : 0;
      d.textStyle = k <= 3 ? k : 0;
      d.pointStyle = k <= 5 ? k : 0;
      WriteVexLine(0, 0, 1, 0);
      WriteVexText(0, 0, 0, u"a", 1);
      WriteVexPoint(0, 0, 0);
    }
    // One call each is enough here: the dimension and fill tables have a single style, selected by
    // the reset before the pass.
    WriteVexDimension(0, 0, 0, distance, 1);
    WriteVexFill(x, y, 3);
  });
  EXPECT_EQ(StyleNumbers(Styles(bytes)),
            "HS   2;HS   3;HS   4;HS   5;HS   6;HS   7;HS   8;HS   9;HS  10;HS  11;HS  12;HS  13;"
            "HS  22;HS  23;HS  24;HS  25;HS  26;HS  27;HS  28;HS  29;HS  30;HS  31;HS  42;HS  43;HS  44;"
            "HS  62;HS  82;HS 102;HS 103;HS 104;HS 105;HS 106;");
  const std::string styles = Styles(bytes);
  for (const std::string& block :
       {Entity({"STYLE", "COLOR", "HM 1", "HS  13", "NS Oro", "C1 55260", "C2 55260"}),
        Entity({"STYLE", "LINE", "HM 1", "HS  31", "NS Tratteggiata 05", "TY 2", "MD 8", "sp +0.0005", "lc +0.003",
                "P1 120", "P2 80"}),
        Entity({"STYLE", "TEXT", "HM 1", "HS  43", "NS StileTesto_02", "TY 4", "MD 3", "hc +0.080", "BC  90",
                "PB  90", "NF Courier New"}),
        Entity({"STYLE", "FILL", "HM 1", "HS  82", "NS StileFill_01", "dm +0.1", "MD 1"}) +
            Lines({"<<", "LF", "HK 1", "TY 1", "MD 9", "NI 1", "NL 1", "fc +1", "py +1", ">>"}),
        Entity({"STYLE", "POINT", "HM 1", "HS 105", "NS StilePunto_04", "dm +0.003", "TY  4", "MD 3", "F1 50",
                "F2 100"}),
        Entity({"STYLE", "POINT", "HM 1", "HS 104", "NS StilePunto_03", "dm +0.030", "TY  9", "MD 3", "F1 50",
                "F2 100"})}) {
    EXPECT_NE(styles.find(block), std::string::npos) << block;
  }
  // 12 colours, 10 line types, 3 texts, 1 dimension, 1 fill and 5 points.
  EXPECT_EQ(parsed.styles.size(), 32u);
}

TEST_F(VexStylesTest, ReferencesFoldTheirIndexAndMarkOnlyTheWrittenPass) {
  const std::string bytes = Draw([] {
    DrawingState& d = CurrentDrawingState();
    // Colour 5 in the first pass only: no block.
    if (CurrentVexOutput().mode == kVexOutputOff) {
      d.colour = 5;
      WriteVexPoint(0, 0, 0);
      return;
    }
    d.colour = 13;  // above the table: its first colour
    WriteVexPoint(0, 0, 0);
    d.colour = 0;  // no reference, no block
    d.pointStyle = -1;
    WriteVexPoint(1, 0, 0);
  });
  // Colour 13 folds to 1 and is written as HC 2; the point style left at 1 gives HP 102. The
  // second point has neither row, as 0 and -1 both mean no reference.
  EXPECT_EQ(Entities(bytes), Entity({"POINT", "HM 1", "ms 1.00000000", "HC 2", "HP 102"}) +
                                 Entity({"POINT", "HM 1", "sr 1.00000000,,,,,", "ms 1.00000000"}));
  // Had the pass with the output off marked its colour 5, an "HS   6" would stand here too.
  EXPECT_EQ(StyleNumbers(Styles(bytes)), "HS   2;HS 102;");

  char text[kStyleTextSize];
  char subBlocks[8][kStyleTextSize];
  // Folding belongs to the references only: the definition functions refuse an index outside their
  // table, be it one past the end or 0, and a reference of an unknown kind is fatal as well.
  EXPECT_EQ(test::FatalIdentifier([] { WriteVexStyleRef(1, 7); }), "WriteVexStyleRef");
  EXPECT_EQ(test::FatalIdentifier([&] { StiliVexCol(text, 13); }), "StiliVexCol");
  EXPECT_EQ(test::FatalIdentifier([&] { StiliVexLin(text, 0); }), "StiliVexLin");
  EXPECT_EQ(test::FatalIdentifier([&] { StiliVexTes(text, 4); }), "StiliVexTes");
  EXPECT_EQ(test::FatalIdentifier([&] { StiliVexQuo(text, 2, subBlocks); }), "StiliVexQuo");
  EXPECT_EQ(test::FatalIdentifier([&] { StiliVexFil(text, 2, subBlocks[0]); }), "StiliVexFil");
  EXPECT_EQ(test::FatalIdentifier([&] { StiliVexPun(text, 6); }), "StiliVexPun");
  // The definition texts are filled with blanks to their 512 bytes.
  StiliVexCol(text, 1);
  EXPECT_EQ(std::string(text, 60), "STYLE..COLOR..HM 1..HS ???..NS Rosso..C1 255..C2 255..      ");
  EXPECT_EQ(text[kStyleTextSize - 1], ' ');
}

// The sizes the drawings place their texts by are those the style texts give
// the viewer.
TEST_F(VexStylesTest, TheSizesOfTheStylesAreTheTextsOwn) {
  char text[kStyleTextSize];
  char subBlocks[8][kStyleTextSize];
  // Reads the number after a code in a raw definition text. The leading ".." ties the match to the
  // start of a row, and the 3 added to the code's length skips those two dots and the blank.
  // std::stod stops at the dots that end the row: "+0.08..BC" gives 0.08, and "1..NA" gives 1.
  const auto value = [](const char* block, const std::string& code) {
    const std::string s(block, kStyleTextSize);
    const size_t at = s.find(".." + code + " ");
    EXPECT_NE(at, std::string::npos) << code;
    return at == std::string::npos ? 0.0 : std::stod(s.substr(at + code.size() + 3));
  };
  for (int32_t k = 1; k <= 3; ++k) {
    StiliVexTes(text, k);
    // Styles count from 1, the height array from 0. The comparison is exact, so the constant and
    // the text must give the same double.
    EXPECT_EQ(value(text, "hc"), kTextStyleHeight[k - 1]) << k;
  }
  StiliVexQuo(text, 1, subBlocks);
  EXPECT_EQ(value(text, "dm"), kDimensionTickSize);
  // The sub-blocks are found by position, after three SG and two MK; checking their first bytes
  // makes sure that the values below come from the intended block.
  EXPECT_EQ(std::string(subBlocks[5], 10), "<<..ST..TY");
  EXPECT_EQ(value(subBlocks[5], "hc"), kDimensionTextHeight);
  EXPECT_EQ(std::string(subBlocks[6], 10), "<<..UL..ms");
  EXPECT_EQ(value(subBlocks[6], "ms"), kDimensionUnit);
  EXPECT_EQ(value(subBlocks[6], "ND"), kDimensionDecimals);
}

}  // namespace
}  // namespace ek
