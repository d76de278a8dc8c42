/*
 * Keeps the definition texts of the drawing's styles in constant tables and writes out those a
 * drawing uses. While entities are written, WriteVexStyleRef puts a style's number into the entity
 * and marks its slot in the styleUsed table of the shared VexFileState. WriteVexStyles later walks
 * those marks, copies each marked text into a work buffer, fills in the number and hands the text
 * to WriteVexBlock. It therefore has to run after the last entity and before the closing lines,
 * with the style bases unchanged in between.
 */
#include "output/vex_styles.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "bridge/bridge.h"
#include "output/vex_writer.h"
#include "store/ucstring.h"

namespace ek {
namespace {

// An entry's place fixes its number: the first colour is 1 + 1 = 2, the twelfth 1 + 12 = 13.
// Moving an entry changes what callers get for the same index, and adding one also needs the count
// in kStyleCounts raised.
constexpr std::string_view kColours[] = {
    "STYLE..COLOR..HM 1..HS ???..NS Rosso..C1 255..C2 255..",
    "STYLE..COLOR..HM 1..HS ???..NS Bordeaux..C1 8388800..C2 8388800..",
    "STYLE..COLOR..HM 1..HS ???..NS Magenta..C1 16711935..C2 16711935..",
    "STYLE..COLOR..HM 1..HS ???..NS Verde scuro..C1 32768..C2 32768..",
    "STYLE..COLOR..HM 1..HS ???..NS Verde oliva..C1 8421376..C2 8421376..",
    "STYLE..COLOR..HM 1..HS ???..NS Grigio chiaro..C1 12632256..C2 12632256..",
    "STYLE..COLOR..HM 1..HS ???..NS Grigio medio..C1 8421504..C2 8421504..",
    "STYLE..COLOR..HM 1..HS ???..NS Grigio scuro..C1 4210752..C2 4210752..",
    "STYLE..COLOR..HM 1..HS ???..NS Azzurro scuro..C1 16760832..C2 16760832..",
    "STYLE..COLOR..HM 1..HS ???..NS Blu..C1 16711680..C2 16711680..",
    "STYLE..COLOR..HM 1..HS ???..NS Arancio scuro..C1 39935..C2 39935..",
    "STYLE..COLOR..HM 1..HS ???..NS Oro..C1 55260..C2 55260..",
};

// The dashed entries repeat the "sp" values of the continuous ones in the same order, so index + 5
// is the dashed form of a continuous line: indexes 3 and 8 both have sp +0.0002.
constexpr std::string_view kLineTypes[] = {
    "STYLE..LINE..HM 1..HS ???..NS Continua 00..TY 1..MD 8..sp +0.0000..lc +1..",
    "STYLE..LINE..HM 1..HS ???..NS Continua 01..TY 1..MD 8..sp +0.0001..lc +1..",
    "STYLE..LINE..HM 1..HS ???..NS Continua 02..TY 1..MD 8..sp +0.0002..lc +1..",
    "STYLE..LINE..HM 1..HS ???..NS Continua 03..TY 1..MD 8..sp +0.0003..lc +1..",
    "STYLE..LINE..HM 1..HS ???..NS Continua 05..TY 1..MD 8..sp +0.0005..lc +1..",
    "STYLE..LINE..HM 1..HS ???..NS Tratteggiata 00..TY 2..MD 8..sp +0.0000..lc +0.003..P1 120..P2 80..",
    "STYLE..LINE..HM 1..HS ???..NS Tratteggiata 01..TY 2..MD 8..sp +0.0001..lc +0.003..P1 120..P2 80..",
    "STYLE..LINE..HM 1..HS ???..NS Tratteggiata 02..TY 2..MD 8..sp +0.0002..lc +0.003..P1 120..P2 80..",
    "STYLE..LINE..HM 1..HS ???..NS Tratteggiata 03..TY 2..MD 8..sp +0.0003..lc +0.003..P1 120..P2 80..",
    "STYLE..LINE..HM 1..HS ???..NS Tratteggiata 05..TY 2..MD 8..sp +0.0005..lc +0.003..P1 120..P2 80..",
};

// The "hc" heights stand as numbers in kTextStyleHeight too, in this order; change both together.
constexpr std::string_view kTextStyles[] = {
    "STYLE..TEXT..HM 1..HS ???..NS StileTesto_01..TY 4..MD 3..hc +0.050..BC 100..PB 100..NF Times New Roman..",
    "STYLE..TEXT..HM 1..HS ???..NS StileTesto_02..TY 4..MD 3..hc +0.080..BC  90..PB  90..NF Courier New..",
    "STYLE..TEXT..HM 1..HS ???..NS StileTesto_03..TY 4..MD 3..hc +0.005..BC 100..PB 100..NF Times New Roman..",
};

constexpr std::string_view kDimensionStyle =
    "STYLE..DIMENSION..HM 1..HS ???..NS StileQuota_01..dm +0.05..TY 10..MD 1..L1 7..L3 100..L4 100..L5 100..L8 "
    "255..L9 255..T1 1..T2 1..T3 1..T4 15..T5 15..T8 75..T9 100..Tb 60..Tc 100..Te 60..Tf 100..Th 40..Ti 100..Tk "
    "32640..Tl 32640..";

constexpr std::string_view kDimensionSubBlocks[8] = {
    "<<..SG..HK 1..M1 1..ME 3..L2 100..L3 100..C1 255..C2 255..>>..",
    "<<..SG..HK 2..M1 1..ME 3..L2 100..L3 100..C1 255..C2 255..>>..",
    "<<..SG..HK 3..M1 1..ME 3..L2 100..L3 100..C1 255..C2 255..>>..",
    "<<..MK..HK 1..TY 6..MD 1..D1 50..D2 40..D3 80..D4 10..C1 16711680..C2 16711680..>>..",
    "<<..MK..HK 2..TY 6..D1 100..D2 40..D3 80..D4 10..C1 16711680..C2 16711680..>>..",
    "<<..ST..TY 4..MD 3..hc +0.08..BC 80..PB 100..NF Times New Roman..>>..",
    "<<..UL..ms +0.01..CU 2..FM 1..ND 1..NA cm..NU centimetri..>>..",
    "<<..UA..ms +1..CU 1..DS 1..ND 4..NA deg..>>..",
};

constexpr std::string_view kFillStyle = "STYLE..FILL..HM 1..HS ???..NS StileFill_01..dm +0.1..MD 1..";
constexpr std::string_view kFillSubBlock = "<<..LF..HK 1..TY 1..MD 9..NI 1..NL 1..fc +1..py +1..>>..";

constexpr std::string_view kPointStyles[] = {
    "STYLE..POINT..HM 1..HS ???..NS StilePunto_01..dm +0.030..TY 10..MD 3..F1 50..F2 100..",
    "STYLE..POINT..HM 1..HS ???..NS StilePunto_02..dm +0.030..TY 13..MD 3..F1 50..F2 100..",
    "STYLE..POINT..HM 1..HS ???..NS StilePunto_03..dm +0.030..TY  9..MD 3..F1 50..F2 100..",
    "STYLE..POINT..HM 1..HS ???..NS StilePunto_04..dm +0.003..TY  4..MD 3..F1 50..F2 100..",
    "STYLE..POINT..HM 1..HS ???..NS StilePunto_05..dm +0.008..TY 10..MD 3..F1 50..F2 100..",
};

// The largest index and the reference code of each kind.
constexpr int32_t kStyleCounts[kStyleKinds] = {12, 10, 3, 1, 1, 5};
// Both arrays are read at kind - 1, so they follow the order of the style kinds. No count may
// exceed kStyleSlots, the length of a styleUsed row.
constexpr const char* kReferenceCodes[kStyleKinds] = {"HC", "HL", "HT", "HQ", "HF", "HP"};

// Blanks the whole buffer first, so that nothing of a longer earlier text stays behind the new
// one. An entry must not be longer than 512 bytes.
void Fill(char (&text)[kStyleTextSize], std::string_view entry) {
  std::memset(text, ' ', sizeof text);
  std::memcpy(text, entry.data(), entry.size());
}

// N is deduced from the table, so the bounds check follows the number of entries by itself.
template <size_t N>
void FromTable(char (&text)[kStyleTextSize], const std::string_view (&table)[N], int32_t index, const char* name) {
  if (index < 1 || index > static_cast<int32_t>(N)) FatalError(name);
  Fill(text, table[index - 1]);
}

}  // namespace

void StiliVexCol(char (&text)[kStyleTextSize], int32_t index) { FromTable(text, kColours, index, "StiliVexCol"); }
void StiliVexLin(char (&text)[kStyleTextSize], int32_t index) { FromTable(text, kLineTypes, index, "StiliVexLin"); }
void StiliVexTes(char (&text)[kStyleTextSize], int32_t index) { FromTable(text, kTextStyles, index, "StiliVexTes"); }
void StiliVexPun(char (&text)[kStyleTextSize], int32_t index) { FromTable(text, kPointStyles, index, "StiliVexPun"); }

void StiliVexQuo(char (&text)[kStyleTextSize], int32_t index, char (&subBlocks)[8][kStyleTextSize]) {
  if (index != 1) FatalError("StiliVexQuo");
  Fill(text, kDimensionStyle);
  for (int32_t k = 0; k < 8; ++k) Fill(subBlocks[k], kDimensionSubBlocks[k]);
}

void StiliVexFil(char (&text)[kStyleTextSize], int32_t index, char (&subBlock)[kStyleTextSize]) {
  if (index != 1) FatalError("StiliVexFil");
  Fill(text, kFillStyle);
  Fill(subBlock, kFillSubBlock);
}

void WriteVexStyleRef(int32_t index, int32_t kind) {
  if (kind < 1 || kind > kStyleKinds) FatalError("WriteVexStyleRef");
  if (index <= 0) return;
  // Keeps the mark inside the table, so that WriteVexStyles never asks for a text that does not
  // exist: colour 13 becomes colour 1 and is written "HC 2".
  if (index > kStyleCounts[kind - 1]) index = 1;
  VexFileState& file = CurrentVexFileState();
  // The mark is set even while the output is off. Init3DViewDefaults clears the record between the
  // passes, so the marks of the first pass do not add styles to the file.
  file.styleUsed[kind - 1][index - 1] = 1;
  WriteVexInt(kReferenceCodes[kind - 1], file.styleBase[kind - 1] + index);
}

void WriteVexStyles() {
  const VexFileState& file = CurrentVexFileState();
  char text[kStyleTextSize];
  char subBlocks[8][kStyleTextSize];
  for (int32_t kind = 1; kind <= kStyleKinds; ++kind) {
    for (int32_t index = 1; index <= kStyleSlots; ++index) {
      // Slots beyond a kind's table stay 0, since WriteVexStyleRef has brought the index into
      // range.
      if (file.styleUsed[kind - 1][index - 1] != 1) continue;
      int32_t subCount = 0;
      switch (kind) {
        case kStyleColour: StiliVexCol(text, index); break;
        case kStyleLineType: StiliVexLin(text, index); break;
        case kStyleText: StiliVexTes(text, index); break;
        case kStyleDimension:
          StiliVexQuo(text, index, subBlocks);
          subCount = 8;
          break;
        case kStyleFill:
          StiliVexFil(text, index, subBlocks[0]);
          subCount = 1;
          break;
        default: StiliVexPun(text, index); break;
      }
      const int32_t at = IndexString(text, "???", kStyleTextSize, 3);
      // The position counts from 1, hence the - 1. The number replaces the three marks in place
      // and the text keeps its length; the largest, 101 + 5 = 106, just fills the field.
      if (at > 0) Int4ToString(file.styleBase[kind - 1] + index, text + at - 1, 3);
      WriteVexBlock(text, kStyleTextSize);
      // The negative length leaves out the separator, which would otherwise open a new block and
      // cut the sub-block off from its style. WriteVexBlock changes the buffers, which is why each
      // style is copied afresh from the tables.
      for (int32_t k = 0; k < subCount; ++k) WriteVexBlock(subBlocks[k], -kStyleTextSize);
    }
  }
}

}  // namespace ek
