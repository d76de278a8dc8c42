/*
 * Checks the text that the mask table writer and the value row writer put in a report file, blank
 * by blank, including line ends. Each test sets the caption texts and, where needed, the unit
 * records, then describes a mask field by field or passes parallel arrays to the row writer. The
 * writers work on a real temporary file, which is read back and compared as UTF-8. Captions, unit
 * records and the mask are shared state that the writers read when called, so they must be set
 * before the call.
 */
#include "output/report_writers.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "commands/mask_record.h"
#include "platform/file.h"
#include "store/units.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/seam_doubles.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

using test::FatalIdentifier;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// Test texts of their own ids, through the caption texts LoadText asks.
void UseTexts(const std::map<int32_t, std::u16string>& texts) {
  // The texts are captured by copy because the callback is called after this function has
  // returned. An id not in the map gives an empty text.
  test::Seams().captionText = [texts](int32_t id, char16_t* text, int32_t capacity) {
    const auto it = texts.find(id);
    const std::u16string t = it == texts.end() ? u"" : it->second;
    // One place of the capacity is kept for the terminator, which copy does not write.
    const size_t n = std::min(t.size(), static_cast<size_t>(capacity - 1));
    t.copy(text, n);
    text[n] = 0;
  };
}

// Lengths (group 1101) shown in centimetres with two decimals.
void LengthsInCentimetres() {
  InitUnitRecords();
  UnitRecord* r = UnitGroupRecord(1101);
  // A failed assertion leaves only this helper; the calling test goes on.
  ASSERT_NE(r, nullptr);
  r->choice = 3;
  // Stored metres are divided by the factor: 0.123 / 0.01 prints as 12.30 with two digits.
  r->factor = 0.01;
  r->format = 1;
  r->digits = 2;
  std::memset(r->symbol, 0, sizeof r->symbol);
  r->symbol[0] = u'c';
  r->symbol[1] = u'm';
  r->symbolLength = 2;
}

class ReportTextWritersTest : public ::testing::Test {
 protected:
  ReportTextWritersTest() {
    // The zeroes matter: rows == 0 tells the destructor that there is no block to free, and the
    // counters and rowSize must start from 0 for AddField.
    std::memset(&mask, 0, sizeof mask);
    file = platform::FileOpen(temp.File("report.txt"), platform::kCreateAlways, platform::kAccessReadWrite);
  }
  ~ReportTextWritersTest() override {
    if (mask.rows != 0) Deallocate(mask.rows);
    // Closed here, in the destructor body, so that the file is no longer open when the temp member
    // is destroyed.
    if (file != 0) platform::FileClose(file);
  }

  // Appends one column. Fields lie in the row without padding, so a field's offset is the sum of
  // the bytes of those before it; a field of 0 bytes takes no room.
  void AddField(int32_t label, int32_t width, int32_t storage, int32_t bytes, int32_t unit, int32_t style = 0) {
    const int32_t f = mask.fieldCount++;
    mask.labelIds[f] = label;
    mask.widths[f] = width;
    mask.storage[f] = storage;
    mask.bytes[f] = bytes;
    mask.units[f] = unit;
    mask.styles[f] = style;
    mask.rowSize += bytes;
  }

  // A zeroed block of n rows.
  void AllocateRows(int32_t n) {
    // Call it after the last AddField, since the block is sized from the rowSize reached so far.
    Allocate(mask.rows, n * mask.rowSize);
    mask.rowCount = n;
  }
  // A value at a byte offset of the block.
  template <typename T>
  void Put(int32_t offset, T value) {
    // Copied bytewise because packed offsets need not be aligned, such as a double at offset 12.
    // For a later row, add rowSize times the row index to the field's offset.
    std::memcpy(BlockAs<std::byte>(mask.rows) + offset, &value, sizeof value);
  }

  // What the writers put in the file, as UTF-8.
  std::string Written() {
    // Reading leaves the file position at the end, so a test that writes again first seeks to 0
    // and truncates.
    platform::FileSeek(file, 0);
    std::string bytes(static_cast<size_t>(platform::FileSize(file)), '\0');
    platform::FileRead(file, bytes.data(), bytes.size());
    return test::Utf8(bytes);
  }

  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir temp;
  MaskRecord mask;
  uint32_t file = 0;
};

TEST_F(ReportTextWritersTest, ThreeLineHeadsBesideOneLineHeads) {
  UseTexts({{1, u"TITOLO"}, {2, u"Azione[§n]assiale[§n]Nz ([§UdM])"}, {3, u"Mx"}, {4, u"Seconda[§n]riga"}});
  InitUnitRecords();
  mask.maskId = 1;
  mask.headerIds[0] = kBlankLine;  // a blank line as a header line comes out empty
  mask.headerCount = 1;
  mask.options = kMaskGrid;
  AddField(2, 12, kStorageReal8, 8, 1401);
  AddField(3, 6, kStorageReal8, 8, 0);
  // No row block: the heads only; the second column on the first line only.
  WriteMaskTableToFile(&mask, file);
  // Each head line is right-aligned in its own column: "Azione" has 6 letters in a width of 12,
  // hence 6 blanks. A column whose head has run out of lines is filled with blanks to its width.
  EXPECT_EQ(Written(), "TITOLO\r\n"
                       "\r\n" +
                           Blanks(6) + "Azione" + Blanks(4) + "Mx\r\n" +
                           Blanks(5) + "assiale" + Blanks(6) + "\r\n" +
                           Blanks(6) + "Nz (N)" + Blanks(6) + "\r\n");

  // A head added later with more lines than those before it starts its extra
  // lines with the widths of the columns before it.
  platform::FileSeek(file, 0);
  platform::FileTruncateHere(file);
  mask.maskId = 0;
  mask.headerCount = 0;
  // AddField now reuses the slots from 0. rowSize keeps its earlier sum, which has no effect here
  // as no block is allocated.
  mask.fieldCount = 0;
  AddField(3, 6, kStorageReal8, 8, 0);
  AddField(2, 12, kStorageReal8, 8, 1401);
  AddField(4, 9, 0, 0, 0);
  WriteMaskTableToFile(&mask, file);
  // The second line starts with 11 blanks: 6 for the whole "Mx" column and 5 to right-align
  // "assiale" in 12.
  EXPECT_EQ(Written(), Blanks(4) + "Mx" + Blanks(6) + "Azione" + Blanks(2) + "Seconda\r\n" +
                           Blanks(11) + "assiale" + Blanks(5) + "riga\r\n" +
                           Blanks(12) + "Nz (N)" + Blanks(9) + "\r\n")
      << "mask id 0 and no header lines: the heads come first";
}

TEST_F(ReportTextWritersTest, ColumnsRowsAndTheEmptyLineUnderTheHeads) {
  UseTexts({{2, u"Coordinata[§n] x ([§UdM])"}, {3, u"Nome"}, {4, u"Testo"}});
  LengthsInCentimetres();
  mask.options = kMaskGrid | kMaskReportLine | kMaskRowNumbers;
  AddField(kBlankLine, 4, 0, 0, 0);             // the row number, no head
  AddField(2, 12, kStorageReal8, 8, 1101);
  AddField(3, 6, kStorageInt4, 8, 0, 1);   // left-aligned, an integer in 8 bytes
  AddField(4, 5, kStorageReal8, 8, 0, 3);  // a blank column, its head blank too
  AllocateRows(2);
  Put(0, 0.123);
  Put(8, int32_t{7});
  // The row is 0 + 8 + 8 + 8 = 24 bytes, so the second row starts at 24 and its integer lies at
  // 32.
  Put(24, -10.0);
  Put(32, int32_t{-1234567});
  WriteMaskTableToFile(&mask, file);
  // -1234567 needs 8 characters in a width of 6, so the mark fills the column instead of a cut
  // number. Style 1 aligns the head "Nome" to the left as well as the values.
  EXPECT_EQ(Written(), Blanks(6) + "Coordinata" + "Nome  " + Blanks(5) + "\r\n" +
                           Blanks(10) + "x (cm)" + Blanks(6) + Blanks(5) + "\r\n" +
                           "\r\n"
                           "   1" + Blanks(7) + "12.30" + "7     " + Blanks(5) + "\r\n" +
                           "   2" + Blanks(4) + "-1000.00" + " *****" + Blanks(5) + "\r\n")
      << "exactly one empty line under the heads; a value too wide is the overflow mark";
}

// Without kMaskGrid each field becomes a line of its own.
TEST_F(ReportTextWritersTest, FormLinesPutTheValueInPlaceOfThePlaceholder) {
  UseTexts({{1, u"GRANDEZZE"},
            {2, u"B   =[§V] [§UdM], larghezza sezione"},
            {3, u"nv  = [§V], numero vertici"},
            {4, u"senza segnaposto] resto"},
            {5, u"etichetta"}});
  LengthsInCentimetres();
  mask.maskId = 1;
  AddField(2, 12, kStorageReal8, 8, 1101);
  AddField(3, 4, kStorageInt4, 4, 0);
  AddField(4, 6, kStorageReal8, 8, -1200);
  AddField(5, 3, kStorageInt4, 4, 0);
  AllocateRows(1);
  Put(0, 0.30);
  Put(8, int32_t{12});
  Put(12, 1.5);
  Put(20, int32_t{4});
  WriteMaskTableToFile(&mask, file);
  // With no [§V] in the label, the value replaces everything up to and including the first closing
  // bracket; with no bracket at all it goes in front of the label.
  EXPECT_EQ(Written(),
            "GRANDEZZE\r\n"
            "B   =       30.00 cm, larghezza sezione\r\n"
            "nv  =   12, numero vertici\r\n"
            "  1.50 resto\r\n"
            "  4etichetta\r\n");
}

TEST_F(ReportTextWritersTest, AValueRowTakesSymbolsThenValues) {
  UseTexts({{1, u"xn=[§V] [§UdM], yn=[§V] [§UdM]"},
            {2, u"a=[§R8] [§UdM] b=[§I] [§UdM] c=[§V]"},
            {3, u"[§V] e basta"}});
  LengthsInCentimetres();
  const double xy[2] = {0.123, -0.05};
  const int32_t widths[3] = {8, 8, 4};
  const int32_t kinds[3] = {34, 34, 13};
  const int32_t sizes[3] = {8, 8, 4};
  const int32_t units[3] = {1101, 1101, 0};
  const int32_t modes[3] = {0, 0, 0};
  // The count of 2 limits what is read from the arrays; their third entries are unused.
  WriteValueRowToFile(file, 1, xy, widths, kinds, sizes, units, modes, 2);
  EXPECT_EQ(Written(), "xn=   12.30 cm, yn=   -5.00 cm\r\n");

  // The letters inside a placeholder are not looked at; surplus placeholders stay.
  platform::FileSeek(file, 0);
  platform::FileTruncateHere(file);
  // The values are read one after the other by their sizes: b must follow a directly, at offset 8.
  struct {
    double a;
    int32_t b;
  } v{2.0, 17};
  const int32_t w2[2] = {6, 3};
  const int32_t k2[2] = {34, 13};
  const int32_t s2[2] = {8, 4};
  const int32_t u2[2] = {1101, 0};
  const int32_t m2[2] = {1, 0};
  WriteValueRowToFile(file, 2, &v, w2, k2, s2, u2, m2, 2);
  EXPECT_EQ(Written(), "a=200.00 cm b= 17  c=[§V]\r\n") << "the second, empty symbol takes the second [§UdM]";

  // More values than placeholders: the surplus is left out.
  platform::FileSeek(file, 0);
  platform::FileTruncateHere(file);
  WriteValueRowToFile(file, 3, xy, widths, kinds, sizes, units, modes, 2);
  EXPECT_EQ(Written(), "   12.30 e basta\r\n");
}

TEST_F(ReportTextWritersTest, ASymbolWithAClosingBracketLeavesThePlacesAlone) {
  UseTexts({{1, u"xn=[§V] [§UdM], yn=[§V] [§UdM]"}});
  LengthsInCentimetres();
  UnitRecord* r = UnitGroupRecord(1101);
  r->symbol[0] = u'c';
  r->symbol[1] = u']';
  const double xy[2] = {0.123, -0.05};
  const int32_t widths[2] = {8, 8};
  const int32_t kinds[2] = {34, 34};
  const int32_t sizes[2] = {8, 8};
  const int32_t units[2] = {1101, 1101};
  // Mode 3 blanks the second value to its width of 8, but its unit symbol is still printed.
  const int32_t modes[2] = {0, 3};
  // Symbols go in before values, so the bracket of "c]" is already in the line when the second
  // value looks for its place.
  WriteValueRowToFile(file, 1, xy, widths, kinds, sizes, units, modes, 2);
  EXPECT_EQ(Written(), "xn=   12.30 c], yn=" + Blanks(8) + " c]\r\n");
}

TEST_F(ReportTextWritersTest, AFailedWriteIsFatal) {
  const std::string path = temp.File("read-only.txt");
  // kOpenExisting needs the file to be there, so it is created empty first.
  temp.Write("read-only.txt", "");
  const uint32_t readOnly = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead);
  ASSERT_NE(readOnly, 0u);
  UseTexts({{1, u"testo"}});
  const double v = 1.0;
  const int32_t one[1] = {8};
  const int32_t kind[1] = {34};
  const int32_t zero[1] = {0};
  EXPECT_EQ(FatalIdentifier([&] { WriteValueRowToFile(readOnly, 1, &v, one, kind, one, zero, zero, 1); }),
            "WriteFile")
      << "lost text is never taken for success";
  // The title gives the writer something to write, as this mask has no fields.
  mask.maskId = 1;
  EXPECT_EQ(FatalIdentifier([&] { WriteMaskTableToFile(&mask, readOnly); }), "WriteFile");
  platform::FileClose(readOnly);
}

TEST_F(ReportTextWritersTest, RowsOutsideTheBlockPrintEmpty) {
  UseTexts({{2, u"v"}});
  InitUnitRecords();
  // With kMaskGrid alone the first column still counts the rows, but no empty line follows the
  // heads.
  mask.options = kMaskGrid;
  AddField(kBlankLine, 3, 0, 0, 0);
  AddField(2, 5, kStorageReal8, 8, -1200);
  AllocateRows(1);
  Put(0, 1.0);
  mask.rowCount = 10;  // more rows than the 64-byte block holds
  WriteMaskTableToFile(&mask, file);
  const std::string text = Written();
  EXPECT_EQ(text.substr(0, 24), Blanks(7) + "v\r\n  1 1.00\r\n  2 ");
  // The head line and each of the ten rows take 3 + 5 characters plus the line end, 10 bytes each.
  EXPECT_EQ(text.size(), 10u + 10u * 10u);
  // Rows are 8 bytes long, so row 8 covers bytes 56 to 63 and prints the zeroes there, while row 9
  // would start at 64.
  EXPECT_NE(text.find("  8 0.00\r\n"), std::string::npos) << "row 8 still lies in the 64 bytes";
  EXPECT_NE(text.find(" 10     \r\n"), std::string::npos) << "row 10 does not";
}

}  // namespace
}  // namespace ek
