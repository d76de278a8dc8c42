// The styles of a drawing: entities refer to numbered styles (colours, line
// types, text, dimension, fill and point styles), and the file ends with one
// STYLE block for each style the written pass referred to. A style's number
// is the base of its kind plus its index: colours 2-13, line types 22-31,
// texts 42-44, the dimension style 62, the fill style 82, points 102-106.
#pragma once

#include <cstdint>

namespace ek {

inline constexpr int32_t kStyleTextSize = 512;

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
