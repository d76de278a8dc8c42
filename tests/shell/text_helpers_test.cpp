/*
 * Pins down the exact results of the shell's text helpers: replacing placeholders, capitals,
 * column padding, number formatting, widening into fixed buffers, temporary names and texts loaded
 * by id. The helpers are called directly, with no application started. Values pass from
 * FormatTypedValue to PadToWidth as they would for a column, so the overflow mark of the one has
 * to be understood by the other. The fixture supplies the temporary folder, and the last tests
 * swap the captionText seam to control what LoadText receives.
 */
#include "shell/core/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/file.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek {
namespace {

using test::Ansi;

class TextHelpersTest : public test::ShellFixture {};

TEST_F(TextHelpersTest, ReplaceTextMatchesPlaceholdersRegardlessOfCase) {
  const std::string heading = Ansi("Azione[§n]assiale[§n]Nz ([§UdM])");
  std::string text = heading;
  // The text is edited in place and the return value is the number of replacements.
  EXPECT_EQ(ReplaceText(text, Ansi("[§UDM]"), "kN", 0), 1);
  EXPECT_EQ(text, Ansi("Azione[§n]assiale[§n]Nz (kN)"));

  EXPECT_EQ(ReplaceText(text, Ansi("[§N]"), "\r\n", 1), 2);
  EXPECT_EQ(text, "Azione\r\nassiale\r\nNz (kN)") << "three lines";

  text = heading;
  EXPECT_EQ(ReplaceText(text, Ansi("[§N]"), "\r\n", 0), 1) << "the all flag clear: the first only";
  EXPECT_EQ(text, Ansi("Azione\r\nassiale[§n]Nz ([§UdM])"));

  // A replacement that holds the pattern is not replaced again.
  text = Ansi("a[§n]b[§n]");
  // Two replacements, not four: the search goes on behind the inserted text. Searching the
  // inserted text again would never come to an end.
  EXPECT_EQ(ReplaceText(text, Ansi("[§N]"), Ansi("[§n][§n]"), 1), 2);
  EXPECT_EQ(text, Ansi("a[§n][§n]b[§n][§n]"));
  EXPECT_EQ(ReplaceText(text, Ansi("[§X]"), "y", 1), 0);
}

TEST_F(TextHelpersTest, UpperCaseOfTheCodePage) {
  // A fixed distance between small and capital letters would not do: ÿ is FF and Ÿ is 9F, while š
  // is 9A and Š is 8A. ß, ÷ and µ must stay as they are, although ÷ lies among the small letters.
  EXPECT_EQ(UpperCp1252(Ansi("àèéìòù ßÿšœž ÷ µ az")), Ansi("ÀÈÉÌÒÙ ßŸŠŒŽ ÷ µ AZ"));
  EXPECT_TRUE(EqualNoCase("MKInput#17025", "mkinput#17025"));
  EXPECT_TRUE(EqualNoCase(Ansi("Unità"), Ansi("UNITÀ")));
  EXPECT_FALSE(EqualNoCase("Width", "Widt"));
}

TEST_F(TextHelpersTest, PadToWidthPadsOrMarksTheOverflow) {
  struct Case {
    std::string text;
    int32_t width;
    int32_t mode;
    std::string expected;
  };
  // Mode 1 puts the blanks behind the text, modes 0 and 2 before it, and mode 3 leaves the column
  // blank. A text wider than its column becomes one blank and asterisks for the rest, so width 4
  // gives " ***"; a text of exactly the width is kept, and width 0 gives an empty text.
  const Case cases[] = {
      {"12.50", 8, 1, "12.50   "}, {"12.50", 8, 0, "   12.50"}, {"12.50", 8, 2, "   12.50"},
      {"12.50", 8, 3, "        "}, {"12.50", 4, 1, " ***"},     {"12.50", 4, 0, " ***"},
      {"12.50", 5, 0, "12.50"},    {"", 3, 0, "   "},           {"abcdef", 5, 0, " ****"},
      {"abc", 0, 0, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    PadToWidth(text, c.width, c.mode);
    EXPECT_EQ(text, c.expected) << "'" << c.text << "' width " << c.width << " mode " << c.mode;
  }
}

TEST_F(TextHelpersTest, FormatTypedValueByStorageKind) {
  const double d250 = 250.0;
  // The last argument is the unit's factor: 250 / 100 is 2.50.
  EXPECT_EQ(FormatTypedValue(&d250, 0, kStoreReal8, 8, 1102, "%.2f", 100.0), "2.50");
  const double d300 = 300.0;
  // 300 - 273.15 is 26.85, shown as 26.9; a division would have given 1.1.
  EXPECT_EQ(FormatTypedValue(&d300, 0, kStoreReal8, 8, kUnitOffsetCode, "%.1f", 273.15), "26.9")
      << "the offset is subtracted, not divided";
  const float f = 1.5f;
  EXPECT_EQ(FormatTypedValue(&f, 0, kStoreReal4, 4, 1100, "%+.3e", 1.0), "+1.500e+00");
  EXPECT_EQ(FormatTypedValue(&d250, 0, kStoreReal8, 8, 1100, "", 1.0), "") << "an empty format";
  EXPECT_EQ(FormatTypedValue(&d250, 0, kStoreReal8, 8, 1100, "%s", 1.0), "") << "not a number format";
  // One valid conversion is not enough: a second one after it makes the whole format refused, as
  // printf would look for an argument that is not there.
  EXPECT_EQ(FormatTypedValue(&d250, 0, kStoreReal8, 8, 1100, "%.2f%n", 1.0), "");

  const int8_t i1 = -5;
  const int16_t i2 = -300;
  const int32_t i4 = 123456;
  const int32_t one = 1;
  // The integer kinds do not need a format, so the empty one that blanks a real has no effect
  // here.
  EXPECT_EQ(FormatTypedValue(&i1, 0, kStoreInt1, 1, 0, "", 1.0), "-5");
  EXPECT_EQ(FormatTypedValue(&i2, 0, kStoreInt2, 2, 0, "", 1.0), "-300");
  EXPECT_EQ(FormatTypedValue(&i4, 0, kStoreInt4, 4, 0, "", 1.0), "123456");
  EXPECT_EQ(FormatTypedValue(&one, 0, kStoreBool4, 4, 0, "", 1.0), "1");
  // The row number comes from the second argument, so no address is needed.
  EXPECT_EQ(FormatTypedValue(nullptr, 17, kStoreRowNumber, 0, 0, "", 1.0), "17");

  const char16_t wide[4] = {u'a', u'b', u' ', u' '};
  // The size is in bytes: 8 are four units, and with no zero among them the size alone ends the
  // text.
  EXPECT_EQ(FormatTypedValue(wide, 0, kStoreWide, 8, 0, "", 1.0), "ab") << "trailing blanks dropped";
  const char ansi[8] = {'a', 'b', ' ', ' ', 0, 'x', 'y', 'z'};
  EXPECT_EQ(FormatTypedValue(ansi, 0, kStoreAnsi, 8, 0, "", 1.0), "ab  ") << "blanks kept, cut at the zero";
  const char full[3] = {'x', 'y', 'z'};
  EXPECT_EQ(FormatTypedValue(full, 0, kStoreAnsi, 3, 0, "", 1.0), "xyz") << "no zero: the byte size";
  EXPECT_EQ(FormatTypedValue(&i4, 0, 99, 4, 0, "", 1.0), "") << "an unknown kind";
}

// A real that is not a number prints as asterisks, and in a column as the
// column's overflow mark, never as "nan" or "inf".
TEST_F(TextHelpersTest, ARealThatIsNotANumberPrintsAsTheOverflowMark) {
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double v : values) {
    SCOPED_TRACE(v);
    for (const char* format : {"%.2f", "%+.3e", "%g", "%.0f"}) {
      std::string text = FormatTypedValue(&v, 0, kStoreReal8, 8, 1101, format, 1.0);
      EXPECT_EQ(text, "********") << format;
      PadToWidth(text, 10, 0);
      // Eight asterisks would fit in ten columns behind two blanks; instead the mark is widened to
      // one blank and nine asterisks, so it looks like any other overflow.
      EXPECT_EQ(text, " *********") << format;
    }
    const float f = static_cast<float>(v);
    std::string text = FormatTypedValue(&f, 0, kStoreReal4, 4, 1101, "%.2f", 1.0);
    // Mode 1 gives the same shape, with no blanks behind the mark.
    PadToWidth(text, 12, 1);
    EXPECT_EQ(text, " ***********");
  }
  // A finite value whose conversion is not: 1e300 shown in units of 1e-10.
  const double big = 1e300;
  // 1e300 / 1e-10 is 1e310, beyond the largest double, so the test for a finite value has to
  // follow the conversion.
  EXPECT_EQ(FormatTypedValue(&big, 0, kStoreReal8, 8, 1101, "%.2f", 1e-10), "********");
}

TEST_F(TextHelpersTest, AnsiToWideNeverWritesPastTheBuffer) {
  // The last unit is a sentinel behind the five the call may use.
  char16_t buffer[6] = {0, 0, 0, 0, 0, u'#'};
  int32_t count = -1;
  AnsiToWide(buffer, Ansi("città e più"), count, 5);
  EXPECT_EQ(count, 5);
  // All five units hold letters: this variant writes no closing zero, and the count tells the
  // length.
  EXPECT_EQ(std::u16string(buffer, 5), u"città");
  EXPECT_EQ(buffer[5], u'#');

  char16_t symbol[16];
  // Filled with nonzero units, so the comparison below succeeds only if the call writes the
  // closing zero itself.
  std::memset(symbol, 0xAB, sizeof symbol);
  int8_t length = -1;
  AnsiToWideBounded(symbol, Ansi("kN/m²"), length, 16);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::u16string(symbol), u"kN/m²");
  // A text longer than the field: cut to capacity - 1 units and terminated.
  char16_t name[33];
  name[32] = u'#';
  // Capacity 32 leaves 31 letters and the zero at index 31; index 32 is the sentinel.
  AnsiToWideBounded(name, std::string(40, 'x'), length, 32);
  EXPECT_EQ(length, 31);
  EXPECT_EQ(name[31], 0);
  EXPECT_EQ(name[32], u'#');
}

TEST_F(TextHelpersTest, TemporaryNamesNameNoExistingFile) {
  const std::string first = MakeTempFileName(".TMP");
  // The fixture points TMPDIR at temp, so the name has to lie there.
  ASSERT_EQ(first.rfind(temp.path() + "/~$", 0), 0u) << first;
  EXPECT_EQ(first.size(), temp.path().size() + 1 + 12);
  EXPECT_EQ(first.substr(first.size() - 4), ".TMP");
  temp.Write(first.substr(temp.path().size() + 1), "");
  const std::string second = MakeTempFileName(".TMP");
  EXPECT_NE(second, first) << "the first exists now";
  EXPECT_FALSE(FileExists(second));
  EXPECT_TRUE(FileExists(first));
  EXPECT_TRUE(FileExists(temp.path())) << "a folder exists too";
}

TEST_F(TextHelpersTest, TwoNamesOfOneMillisecondDiffer) {
  const std::string first = MakeUniqueFileName(temp.path(), ".TMP", 0x12ABCDEFu);
  EXPECT_EQ(first, temp.path() + "/~$ABCDEF.TMP") << "the last six digits of the count";
  temp.Write("~$ABCDEF.TMP", "");
  // The digits are hexadecimal, so EF is followed by F0.
  EXPECT_EQ(MakeUniqueFileName(temp.path(), ".TMP", 0x12ABCDEFu), temp.path() + "/~$ABCDF0.TMP")
      << "the same millisecond once the first file exists: the next count";
}

TEST_F(TextHelpersTest, TheLargestRealIsWrittenWhole) {
  const double big = -1.0e308;
  const std::string text = FormatTypedValue(&big, 0, kStoreReal8, 8, 1100, "%.2f", 1.0);
  // 1e308 has 309 digits before the point, which makes 313 characters in all.
  ASSERT_EQ(text.size(), 1u + 309u + 3u) << "a sign, 309 digits, the point and two decimals";
  EXPECT_EQ(text.substr(0, 4), "-100");
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
  const std::string widest = FormatTypedValue(&big, 0, kStoreReal8, 8, 1100, "%+.99f", 1.0);
  // The plus flag adds nothing to a negative number, which has its minus already: 410 characters,
  // none cut off.
  EXPECT_EQ(widest.size(), 1u + 309u + 1u + 99u);
}

TEST_F(TextHelpersTest, LoadTextDropsTrailingWhiteSpace) {
  // 10032 ends with a blank in the string table.
  EXPECT_EQ(LoadText(10032), "GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO");
  EXPECT_EQ(LoadText(57344), "EK");
  EXPECT_EQ(LoadText(9), "") << "an id without a text";
  // Through the application's caption texts when they are there.
  test::Seams().captionText = [](int32_t id, char16_t* text, int32_t capacity) {
    const std::u16string t = id == 19000 ? u"Visualizza grafico c.c.n. 3 \r\n" : u"";
    const size_t n = std::min(t.size(), static_cast<size_t>(capacity - 1));
    // copy writes no closing zero, so the next line has to.
    t.copy(text, n);
    text[n] = 0;
  };
  EXPECT_EQ(LoadText(19000), "Visualizza grafico c.c.n. 3");
  test::Seams().captionText = [](int32_t, char16_t* text, int32_t capacity) {
    for (int32_t i = 0; i < capacity - 1; ++i) text[i] = u'x';
    text[capacity - 1] = 0;
  };
  // The double fills whatever capacity it is given, so the length shows what LoadText passes: 255
  // less the closing zero is 254.
  EXPECT_EQ(LoadText(1).size(), 254u) << "a 256-unit buffer with capacity 255";
}

TEST_F(TextHelpersTest, FillPercentSFillsThePath) {
  // The path replaces the %s inside the quotes of the loaded text, and its own "~$" goes in
  // unchanged.
  EXPECT_EQ(FillPercentS(LoadText(20501), "/tmp/~$0A0B0C.TMP"),
            "ATTENZIONE! Impossibile aprire il file \"/tmp/~$0A0B0C.TMP\".");
}

}  // namespace
}  // namespace ek
