// The texts of typed values: each storage kind, the reals in the display
// formats of their units (the format's text, the typed text, the text that
// reads back, the text fitted to a report column), and the padding of a
// report column.
#include "store/typed_values.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "store/number_text.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

class TypedValueTextTest : public ::testing::Test {
 protected:
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
};

TEST_F(TypedValueTextTest, PadToWidthPadsOrMarksTheOverflow) {
  struct Case {
    std::string text;
    int32_t width;
    int32_t mode;
    std::string expected;
  };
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

TEST_F(TypedValueTextTest, FormatTypedValueByStorageKind) {
  const double d250 = 250.0;
  EXPECT_EQ(FormatTypedValue(&d250, 0, kStorageReal8, 8, 1102, "%.2f", 100.0), "2.50");
  const double d300 = 300.0;
  EXPECT_EQ(FormatTypedValue(&d300, 0, kStorageReal8, 8, kUnitOffsetCode, "%.1f", 273.15), "26.9")
      << "the offset is subtracted, not divided";
  const float f = 1.5f;
  EXPECT_EQ(FormatTypedValue(&f, 0, kStorageReal4, 4, 1100, "%+.3e", 1.0), "+1.500e+00");
  EXPECT_EQ(FormatTypedValue(&d250, 0, kStorageReal8, 8, 1100, "", 1.0), "") << "an empty format";
  EXPECT_EQ(FormatTypedValue(&d250, 0, kStorageReal8, 8, 1100, "%s", 1.0), "") << "not a number format";
  EXPECT_EQ(FormatTypedValue(&d250, 0, kStorageReal8, 8, 1100, "%.2f%n", 1.0), "");

  const int8_t i1 = -5;
  const int16_t i2 = -300;
  const int32_t i4 = 123456;
  const int32_t one = 1;
  EXPECT_EQ(FormatTypedValue(&i1, 0, kStorageInt1, 1, 0, "", 1.0), "-5");
  EXPECT_EQ(FormatTypedValue(&i2, 0, kStorageInt2, 2, 0, "", 1.0), "-300");
  EXPECT_EQ(FormatTypedValue(&i4, 0, kStorageInt4, 4, 0, "", 1.0), "123456");
  EXPECT_EQ(FormatTypedValue(&one, 0, kStorageLogical4, 4, 0, "", 1.0), "1");
  EXPECT_EQ(FormatTypedValue(nullptr, 17, kStorageRowNumber, 0, 0, "", 1.0), "17");

  const char16_t wide[4] = {u'a', u'b', u' ', u' '};
  EXPECT_EQ(FormatTypedValue(wide, 0, kStorageUtf16, 8, 0, "", 1.0), "ab") << "trailing blanks dropped";
  const char ansi[8] = {'a', 'b', ' ', ' ', 0, 'x', 'y', 'z'};
  EXPECT_EQ(FormatTypedValue(ansi, 0, kStorageAnsi, 8, 0, "", 1.0), "ab  ") << "blanks kept, cut at the zero";
  const char full[3] = {'x', 'y', 'z'};
  EXPECT_EQ(FormatTypedValue(full, 0, kStorageAnsi, 3, 0, "", 1.0), "xyz") << "no zero: the byte size";
  EXPECT_EQ(FormatTypedValue(&i4, 0, 99, 4, 0, "", 1.0), "") << "an unknown kind";
}

// A real that is not a number prints as asterisks, and in a column as the
// column's overflow mark, never as "nan" or "inf".
TEST_F(TypedValueTextTest, ARealThatIsNotANumberPrintsAsTheOverflowMark) {
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double v : values) {
    SCOPED_TRACE(v);
    for (const char* format : {"%.2f", "%+.3e", "%g", "%.0f"}) {
      std::string text = FormatTypedValue(&v, 0, kStorageReal8, 8, 1101, format, 1.0);
      EXPECT_EQ(text, "********") << format;
      PadToWidth(text, 10, 0);
      EXPECT_EQ(text, " *********") << format;
    }
    const float f = static_cast<float>(v);
    std::string text = FormatTypedValue(&f, 0, kStorageReal4, 4, 1101, "%.2f", 1.0);
    PadToWidth(text, 12, 1);
    EXPECT_EQ(text, " ***********");
  }
  // A finite value whose conversion is not: 1e300 shown in units of 1e-10.
  const double big = 1e300;
  EXPECT_EQ(FormatTypedValue(&big, 0, kStorageReal8, 8, 1101, "%.2f", 1e-10), "********");
}

TEST_F(TypedValueTextTest, TheLargestRealIsWrittenWhole) {
  const double big = -1.0e308;
  const std::string text = FormatTypedValue(&big, 0, kStorageReal8, 8, 1100, "%.2f", 1.0);
  ASSERT_EQ(text.size(), 1u + 309u + 3u) << "a sign, 309 digits, the point and two decimals";
  EXPECT_EQ(text.substr(0, 4), "-100");
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
  const std::string widest = FormatTypedValue(&big, 0, kStorageReal8, 8, 1100, "%+.99f", 1.0);
  EXPECT_EQ(widest.size(), 1u + 309u + 1u + 99u);
}

// Reals in the display formats of the units, as the report columns show
// them. Each text worked by hand from the value and the format.
TEST_F(TypedValueTextTest, RealTextsFitTheColumnAndZeroHasNoSign) {
  struct Case {
    double value;
    const char* format;
    int32_t width;
    int32_t digits;  // 0: the format's text; above 0: the typed text
    const char* text;
    const char* what;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {14166666.666666666, "%.2f", 12, 0, "14166666.67", "fits: the format's text"},
      {31e9, "%.2f", 12, 0, "3.10e+10", "31000000000.00 is 14 wide: exponent, the format's decimals"},
      {-255e6, "%.2f", 12, 0, "-2.55e+08", "-255000000.00 is 13 wide"},
      {1e9, "%.2f", 8, 0, "1.00e+09", "a column of 8"},
      {123456789.25, "%.2f", 5, 0, "1e+08", "a column of 5: the exponent notation without decimals"},
      {1.5e10, "%.2E", 8, 0, "1.50E+10", "an upper-case format keeps its letter"},
      {1e300, "%.2f", 12, 0, "1.00e+300", "three exponent digits"},
      {1.23456789012e15, "%.2f", 12, 0, "1.234568e+15", "the most decimals that fit"},
      {12345678.1234, "%.2f", 10, 15, "1.2346e+07", "a typed value too wide: its digits as far as they fit"},
      {-0.0, "%.3f", 10, 0, "0.000", "negative zero"},
      {-1e-17, "%.3f", 10, 0, "0.000", "a barycentre that rounds to zero"},
      {-0.0, "%.4e", 12, 0, "0.0000e+00", "negative zero in exponent notation"},
      {-0.004, "%.2f", 10, 0, "0.00", "rounds to zero"},
      {0.001, "%+.2f", 10, 0, "0.00", "plus format: a zero has no sign either"},
      {0.0, "%+.2f", 10, 0, "0.00", "plus format, zero"},
      {0.25, "%+.2f", 10, 0, "+0.25", "plus format keeps its sign"},
      {-0.006, "%.2f", 10, 0, "-0.01", "rounds away from zero"},
      {-0.0, "%g", 10, 0, "0", "negative zero in %g"},
      {0.0071, "%.3f", 12, 15, "0.0071", "typed: the digits the format hides"},
      {0.0107, "%.3f", 12, 15, "0.0107", "typed"},
      {0.15, "%.3f", 12, 15, "0.150", "typed, shown whole by the format"},
      {1.0 / 3.0, "%.3f", 12, 15, "0.333", "more than 12 digits: computed"},
      {0.0071, "%.3f", 12, 0, "0.007", "computed: the format's text"},
      {1.5e-20, "%.3f", 12, 15, "1.5e-20", "typed, 21 decimals: exponent notation"},
      {static_cast<double>(0.0071f), "%.3f", 12, 7, "0.0071", "a 32-bit float counts 7 digits"},
      {nan, "%.2f", 12, 0, "********", "not a number"},
      {1.5, "%d", 12, 0, "", "not a display format"},
      {1.5, "", 12, 0, "", "no format"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnRealText(c.value, c.format, c.width, c.digits), c.text) << c.what;
  }
  // "1e+300" is 6 wide: a column of 5 takes no notation of 1e300, which
  // keeps its text (the column's overflow mark).
  EXPECT_EQ(ColumnRealText(1e300, "%.2f", 5, 0), DisplayRealText(1e300, "%.2f"));
  EXPECT_EQ(DisplayRealText(1e300, "%.2f").size(), 304u);
  EXPECT_EQ(DisplayRealText(-0.0, "%.2f"), "0.00");
  EXPECT_EQ(DisplayRealText(31e9, "%.2f"), "31000000000.00") << "no column: the format's text";
  EXPECT_EQ(TypedRealText(0.0071, "%.3f", 15), "0.0071");
  EXPECT_EQ(TypedRealText(-0.0001, "%.3f", 15), "-0.0001") << "a typed value that the format shows as zero";
}

// A real of a typed field shows the fewest digits that read back as the
// stored value: its display format's text when that does, else the same
// notation with the decimals those digits need. A 64-bit real counts 15
// digits, so that what a unit conversion adds beyond them does not show (a
// value of more digits, computed, shows its first 15); a 32-bit one 9,
// which tell every float from its neighbours.
TEST_F(TypedValueTextTest, ATypedRealShowsTheFewestDigitsThatReadBack) {
  struct Case {
    double stored;
    const char* format;
    int32_t kind;
    FieldConversion unit;
    const char* shown;
  };
  const FieldConversion same;
  const Case cases[] = {
      {0.0071, "%.3f", kStorageReal8, same, "0.0071"},
      {0.0107, "%.3f", kStorageReal8, same, "0.0107"},
      {1.23456, "%.2f", kStorageReal8, same, "1.23456"},
      {-0.0071, "%+.3f", kStorageReal8, same, "-0.0071"},
      {0.0071, "%+.3f", kStorageReal8, same, "+0.0071"},
      {0.0001, "%.3f", kStorageReal8, same, "0.0001"},
      {1.5e-20, "%.3f", kStorageReal8, same, "1.5e-20"},  // 21 decimals: in exponent notation
      {1.23456e-5, "%.2e", kStorageReal8, same, "1.23456e-05"},
      {1.23456e-5, "%.2E", kStorageReal8, same, "1.23456E-05"},
      {123456.789, "%.2g", kStorageReal8, same, "123456.789"},
      // What the format shows whole keeps its text.
      {0.25, "%.3f", kStorageReal8, same, "0.250"},
      {0.0, "%.3f", kStorageReal8, same, "0.000"},
      {2.5e-3, "%.1e", kStorageReal8, same, "2.5e-03"},
      {0.5, "%f", kStorageReal8, same, "0.500000"},
      {-1e308 / 1e300, "%.1f", kStorageReal8, same, "-100000000.0"},
      // Beyond the first 15 digits nothing counts: what a conversion or a
      // sum adds there does not show.
      {0.0071 / 0.001, "%.1f", kStorageReal8, same, "7.1"},
      {0.0071, "%.1f", kStorageReal8, {0.001, false}, "7.1"},  // 0.0071 m in mm
      {0.1 + 0.2, "%.3f", kStorageReal8, same, "0.300"},
      {300.0 - 273.15, "%.1f", kStorageReal8, same, "26.85"},
      {300.0, "%.1f", kStorageReal8, {273.15, true}, "26.85"},  // the offset's digits read back
      {0.123456789012, "%.3f", kStorageReal8, same, "0.123456789012"},
      // More digits than the format shows: the value's, up to 15.
      {1.0 / 3.0, "%.2f", kStorageReal8, same, "0.333333333333333"},
      {0.1234567890123, "%.3f", kStorageReal8, same, "0.1234567890123"},
      {0.1234567890123, "%.0f", kStorageReal8, same, "0.1234567890123"},
      {22000.0 * std::sqrt(2.0), "%.0f", kStorageReal8, same, "31112.6983722081"},
      {30.0 * 3.14159265358979 / 180.0, "%.4f", kStorageReal8, same, "0.523598775598298"},
      {1e-320, "%f", kStorageReal8, same, "1e-320"},  // a subnormal, never 0.000000
      // A 32-bit real: the digits that tell it from its neighbours.
      {static_cast<double>(0.0071f), "%.3f", kStorageReal4, same, "0.0071"},
      {static_cast<double>(1.234567f), "%.2f", kStorageReal4, same, "1.234567"},
      {static_cast<double>(3.5000006f), "%.3f", kStorageReal4, same, "3.5000007"},
      {static_cast<double>(1.0f / 3.0f), "%.2f", kStorageReal4, same, "0.33333334"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedFieldText(c.stored, c.kind, c.unit, c.format), c.shown) << c.stored << " " << c.format;
  }
  EXPECT_EQ(TypedFieldText(std::numeric_limits<double>::infinity(), kStorageReal8, same, "%.2f"), kNotANumberText);
  EXPECT_EQ(TypedFieldText(1.5, kStorageReal8, same, ""), "") << "no format";
  EXPECT_EQ(TypedFieldText(1.5, kStorageReal8, same, "%s"), "") << "not a number format";
}

// What a cell or a field shows of a real while it is not edited: the first
// of its texts that fits its width, never a part of one. A typed value
// shows its digits where the format hides them; a computed one (more than
// twelve digits) its format's text; what is too wide takes the format's
// decimals, then the exponent notation with fewer decimals, then, narrower
// than each of those, the same number in fixed notation; nothing fitting,
// the mark '?'. Widths in characters.
TEST_F(TypedValueTextTest, ACellShowsTheFirstTextOfItsValueThatFitsItsWidth) {
  struct Case {
    double value;
    const char* format;
    int32_t digits;  // 0: a field that only shows its value
    int32_t width;
    const char* shown;
  };
  const Case cases[] = {
      {5700.0 * std::sqrt(40.0), "%.2f", 15, 16, "36049.97"},  // E computed by AUTO SET
      {5700.0 * std::sqrt(40.0), "%.0f", 15, 16, "36050"},
      {0.27 * std::sin(std::acos(-1.0) / 3.0), "%.3f", 15, 12, "0.234"},  // a bar of a circle
      {std::acos(-1.0) / 4.0 * 4.0, "%.2f", 15, 12, "3.14"},              // pi/4 x 2² cm²
      {1.6532731788489267e-17, "%.3f", 15, 12, "0.000"},                  // cos 90° x 0.27
      {0.0071, "%.3f", 15, 12, "0.0071"},                                 // typed: its digits
      {0.0071, "%.3f", 15, 5, "0.007"},                                   // too wide: the format's
      {0.0071, "%.3f", 0, 12, "0.007"},                                   // only shown: the format's
      // Narrower than every notation: the format's text without its last zeros.
      {12.5, "%.2f", 15, 4, "12.5"},
      {12.5, "%.2f", 0, 4, "12.5"},
      {0.0, "%.1f", 15, 1, "0"},
      {-0.5, "%.2f", 15, 4, "-0.5"},
      {3.0, "%.2f", 15, 1, "3"},
      {0.04, "%.1f", 15, 1, "0"},      // "-0.0" and "0.0" alike, a zero without its sign
      {-0.04, "%.1f", 15, 1, "0"},
      {100.5, "%.2f", 15, 5, "1e+02"},  // an exponent text that fits stays the one shown
      // Narrower than every exponent text: its number in fixed notation,
      // 12.25 to three digits (printf's tie to the even digit: 1.22e+01).
      {12.25, "%.2f", 15, 4, "12.2"},
      {-1.0, "%.8E", 15, 2, "-1"},  // "-1.00000000E+00" down to "-1E+00", six characters
      {-1.0, "%.8E", 0, 2, "-1"},
      {-1.0, "%.8E", 15, 6, "-1E+00"},  // the exponent text fits: it stays
      {-12.6, "%.2e", 15, 3, "-13"},    // "-1.3e+01"
      {-12.6, "%.2e", 15, 2, "??"},     // "-1e+01" is no "-10": the mark
      {0.071, "%+.1e", 15, 5, "+0.07"},  // "+7e-02"; its sign stays
      // A value that rounds to zero at fewer decimals: that zero, no mark.
      {-0.001, "%.10f", 15, 3, "0.0"},
      {-0.001, "%.10f", 0, 2, "0"},
      {0.004, "%.3f", 15, 4, "0.00"},
      {-0.001, "%.2e", 15, 5, "0.00"},
      {0.6, "%.3f", 15, 1, "?"},  // rounds to 1, not to zero
      {12.5, "%.2e", 15, 4, "12.5"},    // "1.25e+01" in fixed notation
      {1.5e-20, "%.3f", 15, 12, "1.5e-20"},
      {-123456789.25, "%.2f", 15, 12, "-1.23457e+08"},  // the exponent notation, as many decimals as fit
      {123456789.25, "%.2f", 15, 7, "1.2e+08"},
      {123456789.25, "%.2f", 15, 5, "1e+08"},  // only the exponent notation without decimals fits
      {123456789.25, "%.2f", 0, 5, "1e+08"},
      {123456789.25, "%.2E", 15, 7, "1.2E+08"},
      {123456789.25, "%.2f", 15, 4, "????"},  // no notation fits
      {std::numeric_limits<double>::infinity(), "%.2f", 15, 12, kNotANumberText.data()},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> forms = RealTextForms(c.value, c.format, c.digits);
    const std::string shown =
        FittedText(forms, [&](std::string_view t) { return static_cast<int32_t>(t.size()) <= c.width; });
    EXPECT_EQ(shown, c.shown) << c.value << " " << c.format << " in " << c.width;
    EXPECT_LE(static_cast<int32_t>(shown.size()), c.width) << c.value;
  }
  EXPECT_TRUE(RealTextForms(1.0, "%s", 15).empty()) << "not a number format";
  EXPECT_EQ(FittedText({}, [](std::string_view) { return true; }), "");
  EXPECT_EQ(FittedText({"12345"}, [](std::string_view) { return false; }), "?") << "at least the mark";
}

// Whatever text of a value a cell shows stands for the value: each of the
// texts offered for it reads back as a number within half a unit of its own
// last digit from the value (an exponent text keeps its exponent, and
// "1.0E+00" is no "1.0E+", 1e100 no "1.0E+1"). The values include the
// exponents that end in a zero, where a text that lost its exponent's zeros
// would no longer be one.
TEST_F(TypedValueTextTest, EveryTextOfferedForAValueReadsBackWithinItsRounding) {
  // Half a unit of the text's last digit: 0.5 x 10^(exponent - decimals).
  const auto halfUnit = [](const std::string& text) {
    const size_t e = text.find_first_of("eE");
    const size_t point = text.find('.');
    const size_t end = e == std::string::npos ? text.size() : e;
    const int32_t decimals = point == std::string::npos || point > end ? 0 : static_cast<int32_t>(end - point - 1);
    int32_t exponent = 0;
    if (e != std::string::npos) {
      const char* from = text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0);
      std::from_chars(from, text.data() + text.size(), exponent);
    }
    return 0.5 * std::pow(10.0, exponent - decimals);
  };
  const double values[] = {1.0,   -1.0,  10.0,   1e10, 1e100, -1e-100, 1e-10, 12.5,
                           12.25, -12.6, 100.5, 0.0071, 0.071, -0.001, 0.0, 3.0e20};
  const char* const formats[] = {"%.1E", "%.2e", "%.0e", "%+.1e", "%.8E", "%.3f", "%.1f", "%.2f", "%g", "%.2G"};
  for (const double value : values) {
    for (const char* format : formats) {
      for (const int32_t digits : {15, 0}) {
        for (const std::string& text : RealTextForms(value, format, digits)) {
          double back = 0.0;
          if (!DecimalRealValue(text, back)) {
            ADD_FAILURE() << "\"" << text << "\" offered for " << value << " in " << format << " is no number";
            continue;
          }
          EXPECT_LE(std::abs(back - value), halfUnit(text) * (1.0 + 1e-12) + std::abs(value) * 1e-15)
              << "\"" << text << "\" offered for " << value << " in " << format;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ek
