// The styles of a drawing: entities refer to numbered styles (colours, line
// types, text, dimension, fill and point styles), and the file ends with one
// STYLE block for each style the written pass referred to. A style's number
// is the base of its kind plus its index: colours 2-13, line types 22-31,
// texts 42-44, the dimension style 62, the fill style 82, points 102-106.
#pragma once

#include <cstdint>

namespace ek {

inline constexpr int32_t kStyleTextSize = 512;

// What the styles below give the viewer to size, at a size factor of 1, for
// the drawings that keep their texts apart: the height of a text of each text
// style ("hc"); of a dimension the height of its texts ("hc" of its "ST"
// sub-block), the size of its ticks ("dm"), and the unit and the decimals of
// the distances it writes ("ms" and "ND" of its "UL" sub-block: 0.3 is
// written "30.0", in centimetres).
inline constexpr double kTextStyleHeight[3] = {0.05, 0.08, 0.005};
inline constexpr double kDimensionTextHeight = 0.08;
inline constexpr double kDimensionTickSize = 0.05;
inline constexpr double kDimensionUnit = 0.01;
inline constexpr int32_t kDimensionDecimals = 1;

// Writes the reference row of the kind ("HC", "HL", "HT", "HQ", "HF", "HP"
// for kinds 1-6) and marks the style used. An index of 0 or less writes
// nothing; an index above the kind's table refers to its first style. A kind
// outside 1-6 is the fatal "WriteVexStyleRef".
void WriteVexStyleRef(int32_t index, int32_t kind);

// Writes the blocks of the used styles, kind after kind, each kind by index:
// a separator, the text with its number in "HS" and ".." as line ends; the
// dimension and fill styles follow theirs with their sub-blocks.
void WriteVexStyles();

// The definition texts, blank-filled to 512 bytes, with "???" where the
// style number goes. An index outside a table is fatal with the table's name.
void StiliVexCol(char (&text)[kStyleTextSize], int32_t index);
void StiliVexLin(char (&text)[kStyleTextSize], int32_t index);
void StiliVexTes(char (&text)[kStyleTextSize], int32_t index);
void StiliVexPun(char (&text)[kStyleTextSize], int32_t index);
void StiliVexQuo(char (&text)[kStyleTextSize], int32_t index, char (&subBlocks)[8][kStyleTextSize]);
void StiliVexFil(char (&text)[kStyleTextSize], int32_t index, char (&subBlock)[kStyleTextSize]);

}  // namespace ek
