/*
 * Checks the text helpers against exact expected fields: number formatting, resource strings with
 * placeholders, trimming and searching, integer parsing, line output and the cleaning of the
 * viewer folder. Number tests share a pattern: a call fills a UTF-16 buffer, Narrow turns it into
 * an 8-bit string, and that is compared with a literal whose blanks count. Arguments that must be
 * refused go through test::FatalIdentifier, which yields the name the code reported, or an empty
 * string when nothing was fatal. Output and folder tests work on real files in a temporary
 * directory and depend on global state set beforehand: the output handle or the program code in
 * GV().
 */
#include "resources/string_ids.h"
#include "store/ucstring.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/integer_text.h"
#include "store/gv_block.h"
#include "store/units.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

// UTF-16 field or text to an 8-bit string for readable comparisons (the
// tests use only ASCII and '§').
std::string Narrow(const char16_t* s, size_t n) {
  // '§' becomes '$' because it has no single-byte ASCII form, so "[§V]" in a resource text appears
  // as "[$V]" in the expected strings. Other units are cut to their low byte, which is exact only
  // for ASCII.
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s[i] == u'§' ? '$' : static_cast<char>(s[i]);
  return out;
}
// Needs a terminating zero in the buffer. The fixed-width number fields are compared through the
// overload with a length instead, which reads exactly the positions asked for.
std::string Narrow(const char16_t* zeroTerminated) {
  size_t n = 0;
  while (zeroTerminated[n] != 0) ++n;
  return Narrow(zeroTerminated, n);
}

// Formats into a field filled with '#', so a position the formatter leaves untouched shows up in
// the result. The position just behind the field must still hold '#' afterwards, which catches a
// write one unit too far. The width must therefore stay below 64, or that check itself reads
// outside the array.
std::string Real(double v, int32_t width, int32_t mode, int32_t decimals) {
  char16_t field[64];
  for (char16_t& c : field) c = u'#';
  Real8ToUString(v, field, width, mode, decimals);
  EXPECT_EQ(field[width], u'#') << "wrote past the field";
  return Narrow(field, static_cast<size_t>(width));
}

// One row of the table. The expected text is as long as the width, with the number right-aligned
// behind leading blanks; a number that does not fit turns the whole field into '?'.
struct RealCase {
  double value;
  // Mode 1 is fixed notation, 2 is exponent notation, and 3 chooses between them. The decimals
  // count the digits after the point in either notation.
  int32_t width, mode, decimals;
  const char* expected;
  const char* what;
};

// In mode 3, zero and values that show as 1 or more use fixed notation if it fits the width, and
// the rest use an exponent. With width 10 and 2 decimals, 1234567 needs 7 + 1 + 2 = 10 positions
// and stays fixed, while -12345678 would need 12 and becomes " -1.23E+07".
TEST(Real8ToUString, Table) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The carry rows depend on rounding decimal digits, not the stored binary value: the double
  // nearest to 9.995 lies slightly below it, yet two decimals must give 10.00. The nine-digit
  // limit rounds the same way: 1234567895123 keeps 123456789, the following 5 lifts that to
  // 123456790, and zeros fill the remaining places. The sign is decided after rounding, so -0.004
  // shows as 0.00 and -0.005 as -0.01.
  const RealCase cases[] = {
      // The worked examples of the formatter.
      {3.14159, 10, 1, 2, "      3.14", "example: fixed"},
      {-0.5, 10, 1, 3, "    -0.500", "example: fixed below 1, negative"},
      {0.5, 10, 3, 2, "  5.00E-01", "example: automatic below 1 is exponent"},
      {123456.789, 10, 2, 3, " 1.235E+05", "example: exponent"},
      {12345678901.0, 10, 1, 0, "??????????", "example: does not fit"},
      // Zero.
      {0.0, 10, 1, 2, "      0.00", "zero fixed"},
      {0.0, 10, 1, 0, "         0", "zero fixed, no decimals"},
      {0.0, 10, 3, 2, "      0.00", "zero automatic is fixed"},
      {0.0, 10, 2, 2, "  0.00E+00", "zero exponent has exponent 0"},
      {-0.0, 10, 1, 1, "       0.0", "negative zero has no sign"},
      // 1000 and 0.001.
      {1000.0, 10, 1, 2, "   1000.00", "1000 fixed"},
      {1000.0, 10, 2, 2, "  1.00E+03", "1000 exponent"},
      {1000.0, 10, 3, 2, "   1000.00", "1000 automatic fits fixed"},
      {0.001, 10, 1, 3, "     0.001", "0.001 fixed"},
      {0.001, 10, 1, 2, "      0.00", "0.001 rounds to zero in two decimals"},
      {0.001, 10, 2, 2, "  1.00E-03", "0.001 exponent"},
      {0.001, 10, 3, 2, "  1.00E-03", "0.001 automatic is exponent"},
      // Rounding half away from zero, carrying into a new digit.
      {9.995, 10, 1, 2, "     10.00", "9.995 carries into a new digit"},
      {9.995, 10, 1, 1, "      10.0", "9.995 in one decimal carries"},
      {-9.995, 10, 1, 2, "    -10.00", "negative carry"},
      {9.995, 10, 2, 2, "  1.00E+01", "carry moves the exponent"},
      {9.995, 10, 3, 2, "     10.00", "automatic counts the carry digit"},
      {9.995, 5, 1, 2, "10.00", "carry exactly fills the field"},
      {9.995, 4, 1, 2, "????", "carry no longer fits"},
      {0.999, 10, 3, 2, "      1.00", "automatic: rounds up to 1, fixed"},
      {2.5, 6, 1, 0, "     3", "half away from zero"},
      {-2.5, 6, 1, 0, "    -3", "half away from zero, negative"},
      {0.125, 6, 1, 2, "  0.13", "half away from zero below 1"},
      {0.006, 10, 1, 2, "      0.01", "below the decimals, rounds up"},
      // At most 9 significant digits.
      {1234567895123.0, 20, 1, 0, "       1234567900000", "nine significant digits"},
      {1.0, 20, 2, 9, "     1.000000000E+00", "nine decimals in exponent form"},
      {1.0 / 3.0, 12, 1, 9, " 0.333333333", "nine decimals fixed"},
      // Mode 3 falling back to the exponent form.
      {123456789.0, 10, 3, 2, "  1.23E+08", "automatic: too wide, exponent"},
      {-12345678.0, 10, 3, 2, " -1.23E+07", "automatic: the sign counts"},
      {1234567.0, 10, 3, 2, "1234567.00", "automatic: just fits fixed"},
      // Fields too narrow.
      {3.14159, 3, 1, 2, "???", "fixed too narrow"},
      {1.0, 3, 2, 0, "???", "exponent below 4 positions"},
      {1.0, 5, 2, 0, "1E+00", "exponent without decimals"},
      {-1.0, 5, 2, 0, "?????", "exponent: the sign does not fit"},
      // Not finite.
      {nan, 10, 1, 2, "??????????", "NaN"},
      {nan, 10, 3, 2, "??????????", "NaN automatic"},
      {inf, 10, 2, 2, "??????????", "infinity"},
      {-inf, 10, 1, 2, "??????????", "minus infinity"},
      // Exponents of 100 or more in magnitude take three digits.
      {2e99, 10, 2, 2, "  2.00E+99", "beyond 1e99"},
      {-1e100, 10, 2, 2, "-1.00E+100", "exponent 100, negative"},
      {1e99, 10, 2, 2, "  1.00E+99", "1e99 itself"},
      {9.999e99, 10, 2, 2, " 1.00E+100", "rounds to an exponent of 100"},
      {1e-100, 10, 2, 2, " 1.00E-100", "exponent -100"},
      {-1e-120, 10, 3, 2, "-1.00E-120", "automatic, exponent -120"},
      {1.7976931348623157e308, 10, 2, 2, " 1.80E+308", "the largest double"},
      {5e-324, 10, 3, 2, " 5.00E-324", "the least double, automatic"},
      {-1e-120, 9, 2, 2, "?????????", "three digits and the sign do not fit"},
      {1e-100, 10, 1, 2, "      0.00", "tiny value fixed"},
      // A value that rounds to zero at the digits shown has no sign.
      {-1e-100, 10, 1, 2, "      0.00", "tiny negative fixed"},
      {-0.004, 6, 1, 2, "  0.00", "rounds to zero in two decimals"},
      {-0.0004, 10, 1, 3, "     0.000", "rounds to zero in three decimals"},
      {-0.4, 4, 1, 0, "   0", "rounds to zero without decimals"},
      {-0.005, 10, 1, 2, "     -0.01", "rounds away from zero: keeps its sign"},
      {-0.0004, 10, 3, 2, " -4.00E-04", "automatic shows its digits: keeps its sign"},
  };
  for (const RealCase& c : cases) {
    // The row's description and arguments are added to the message because all rows fail at this
    // same source line. EXPECT_EQ lets the loop go on, so one run reports each wrong row.
    EXPECT_EQ(Real(c.value, c.width, c.mode, c.decimals), c.expected)
        << c.what << ": " << c.value << " w" << c.width << " m" << c.mode << " d" << c.decimals;
  }
}

// The accepted ranges are a width of at least 1, modes 1 to 3 and 0 to 9 decimals. Each call
// breaks one of them by the smallest step and keeps the other arguments valid, so the fatal report
// can only come from that argument.
TEST(Real8ToUString, BadArgumentsAreFatal) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  char16_t field[32];
  EXPECT_EQ(test::FatalIdentifier([&] { Real8ToUString(1.0, field, 0, 1, 2); }), "Real8ToUString");
  EXPECT_EQ(test::FatalIdentifier([&] { Real8ToUString(1.0, field, 10, 0, 2); }), "Real8ToUString");
  EXPECT_EQ(test::FatalIdentifier([&] { Real8ToUString(1.0, field, 10, 4, 2); }), "Real8ToUString");
  EXPECT_EQ(test::FatalIdentifier([&] { Real8ToUString(1.0, field, 10, 1, -1); }), "Real8ToUString");
  EXPECT_EQ(test::FatalIdentifier([&] { Real8ToUString(1.0, field, 10, 1, 10); }), "Real8ToUString");
}

// The plus sign takes over the last leading blank, so the field never grows. 2.5 in 6 positions is
// "   2.5" and becomes "  +2.5", but 12.5 fills all 4 positions and stays unsigned. The digits
// shown decide, not the value: 0.001 with two decimals displays as zero and gets no sign.
TEST(Real8ToUString, SignedAddsAPlusInTheBlankBeforeTheNumber) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  char16_t f[16];
  Real8ToUStringSigned(2.5, f, 6, 1, 1, 1);
  EXPECT_EQ(Narrow(f, 6), "  +2.5");
  Real8ToUStringSigned(0.0, f, 6, 1, 1, 1);
  EXPECT_EQ(Narrow(f, 6), "   0.0") << "0 gets no '+'";
  Real8ToUStringSigned(-2.5, f, 6, 1, 1, 1);
  EXPECT_EQ(Narrow(f, 6), "  -2.5");
  Real8ToUStringSigned(2.5, f, 6, 1, 1, 0);
  EXPECT_EQ(Narrow(f, 6), "   2.5") << "plus flag 0";
  Real8ToUStringSigned(12.5, f, 4, 1, 1, 1);
  EXPECT_EQ(Narrow(f, 4), "12.5") << "no blank left: no sign";
  Real8ToUStringSigned(123.5, f, 4, 1, 1, 1);
  EXPECT_EQ(Narrow(f, 4), "????");
  Real8ToUStringSigned(0.001, f, 6, 1, 2, 1);
  EXPECT_EQ(Narrow(f, 6), "  0.00") << "a positive value shown as zero gets no '+'";
  Real8ToUStringSigned(1e-120, f, 12, 2, 2, 1);
  EXPECT_EQ(Narrow(f, 12), "  +1.00E-120") << "its exponent's digits are not the mantissa's";
}

// The most negative integer has no positive counterpart in 32 bits, so negating it to obtain its
// digits would overflow. It needs 11 positions with its sign, which is why width 11 succeeds and
// width 10 gives question marks.
TEST(Int4ToUString, FieldsAndTheMostNegativeInteger) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  char16_t u[16];
  char a[16];
  Int4ToUString(0, u, 4);
  EXPECT_EQ(Narrow(u, 4), "   0");
  Int4ToUString(-42, u, 4);
  EXPECT_EQ(Narrow(u, 4), " -42");
  Int4ToUString(-420, u, 3);
  EXPECT_EQ(Narrow(u, 3), "???") << "the sign does not fit";
  Int4ToUString(INT32_MIN, u, 11);
  EXPECT_EQ(Narrow(u, 11), "-2147483648");
  Int4ToUString(INT32_MIN, u, 10);
  EXPECT_EQ(Narrow(u, 10), "??????????");
  Int4ToUString(INT32_MAX, u, 12);
  EXPECT_EQ(Narrow(u, 12), "  2147483647");
  Int4ToString(INT32_MIN, a, 12);
  // The 8-bit field has no terminator either, so the string is built with an explicit length.
  EXPECT_EQ(std::string(a, 12), " -2147483648");
  Int4ToString(7, a, 1);
  EXPECT_EQ(std::string(a, 1), "7");
  Int4ToString(17, a, 1);
  EXPECT_EQ(std::string(a, 1), "?");
  EXPECT_EQ(test::FatalIdentifier([&] { Int4ToUString(1, u, 0); }), "Int4ToUString");
  EXPECT_EQ(test::FatalIdentifier([&] { Int4ToString(1, a, 0); }), "Int4ToString");
}

// The capacity includes the terminating zero, while the returned length does not: capacity 8
// yields 7 units, and capacity 1 leaves room for the zero alone.
TEST(LoadUCString, CutsAtTheCapacityAndGivesEmptyForMissingStrings) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  char16_t t[8];
  EXPECT_EQ(LoadUCString(kStrCaptionWarning, t, 8), 7);
  EXPECT_EQ(Narrow(t), "Attenzi");
  EXPECT_EQ(LoadUCString(kStrCaptionWarning, t, 1), 0);
  EXPECT_EQ(t[0], 0);
  // The preceding call left a zero here. Overwriting it makes sure that the empty result for the
  // unknown number is written by the call itself.
  t[0] = u'x';
  EXPECT_EQ(LoadUCString(1, t, 8), 0) << "no such string";
  EXPECT_EQ(t[0], 0);
  char16_t p[8];
  EXPECT_EQ(LoadUCString(kStrPlaceholderUdM, p, 8), 6);
  EXPECT_EQ(Narrow(p), "[$UdM]");
}

// The text is changed in place and the new length is returned without the zero. Replacing the four
// units of "[§I]" by one digit gives 30 units here.
TEST(Placeholders, IntegersFillTheVOrElseTheIPlaceholder) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  char16_t t[128];
  LoadUCString(kStrBarAreaNegative, t, 128);  // "Riga [§I]: area armatura negativa"
  const int32_t seven = 7;
  EXPECT_EQ(InsertIValuesToUCString(t, 128, &seven, 1), 30);
  EXPECT_EQ(Narrow(t), "Riga 7: area armatura negativa");

  // 11208 holds both: only "[§V]" is filled.
  LoadUCString(11208, t, 128);
  // The kind of placeholder is settled for the whole call, not for each value. The 4 goes into
  // "[§V]"; the 5 then finds no further "[§V]" and is dropped, although "[§I]" is still free.
  const int32_t two[2] = {4, 5};
  InsertIValuesToUCString(t, 128, two, 2);
  EXPECT_EQ(Narrow(t), "Nz [$I] = 4 [$UdM]");
}

// Values are taken in order, each filling the next placeholder from the left, and the shorter of
// the two lists ends the work.
TEST(Placeholders, MoreValuesThanPlaceholdersAndFewer) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  char16_t t[128];
  LoadUCString(kStrLoadCondition, t, 128);  // "CONDIZIONE DI CARICO [§V]: [§V]"
  const int32_t three[3] = {1, -22, 333};
  InsertIValuesToUCString(t, 128, three, 3);
  EXPECT_EQ(Narrow(t), "CONDIZIONE DI CARICO 1: -22") << "the third value is ignored";

  // Inserting consumes the placeholders in the buffer, so the text has to be loaded again before
  // each case.
  LoadUCString(kStrLoadCondition, t, 128);
  const int32_t one = 5;
  InsertIValuesToUCString(t, 128, &one, 1);
  EXPECT_EQ(Narrow(t), "CONDIZIONE DI CARICO 5: [$V]") << "the second placeholder stays";

  LoadUCString(kStrLoadCondition, t, 128);
  const double reals[2] = {3.14159, -0.5};
  // The last two arguments are mode and decimals as in Real8ToUString. No width is given, and the
  // numbers go in without leading blanks.
  InsertRValuesToUCString(t, 128, reals, 2, 1, 2);
  EXPECT_EQ(Narrow(t), "CONDIZIONE DI CARICO 3.14: -0.50");
}

TEST(Placeholders, ALongerResultIsCutAndTerminated) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  char16_t t[12];
  // With '#' everywhere, the zero expected in the last unit cannot be left over from the array's
  // earlier contents.
  for (char16_t& c : t) c = u'#';
  const char16_t source[] = u"[§V]abcdef";  // 10 units
  std::copy(std::begin(source), std::end(source), t);
  const int32_t v = -1234567;
  // The value is 8 units long and "abcdef" follows it, 14 units in all. Capacity 12 leaves 11 for
  // text, so the tail is cut to "abc" and the zero takes the last unit.
  EXPECT_EQ(InsertIValuesToUCString(t, 12, &v, 1), 11);
  EXPECT_EQ(Narrow(t), "-1234567abc");
  EXPECT_EQ(t[11], 0) << "the last unit is zero";

  char16_t u[8];
  const char16_t s2[] = u"a[§V]b";
  std::copy(std::begin(s2), std::end(s2), u);
  // The length 11 counts the ten digits and their zero. Here the cut falls inside the inserted
  // text: 'a' plus six digits make 7 units, and the 'b' behind the placeholder is lost.
  EXPECT_EQ(InsertUCStringToUCString(u, 8, u"0123456789", 11), 7);
  EXPECT_EQ(Narrow(u), "a012345");
  EXPECT_EQ(u[7], 0);

  // A text at the capacity: the last unit is set to zero in any case.
  char16_t w[6] = {u'a', u'b', u'c', u'd', u'e', 0};
  EXPECT_EQ(InsertUCStringToUCString(w, 6, u"x", 2), 5) << "no placeholder: unchanged";
  EXPECT_EQ(Narrow(w), "abcde");
}

TEST(Placeholders, BadCapacityIsFatal) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  char16_t t[4] = {};
  const int32_t v = 1;
  const double r = 1.0;
  EXPECT_EQ(test::FatalIdentifier([&] { InsertIValuesToUCString(t, 0, &v, 1); }), "InsertIValuesToUCString-0");
  EXPECT_EQ(test::FatalIdentifier([&] { InsertRValuesToUCString(t, 0, &r, 1, 1, 2); }), "InsertRValuesToUCString-0");
  EXPECT_EQ(test::FatalIdentifier([&] { InsertUCStringToUCString(t, 0, u"x", 2); }), "InsertUCStringToUCString-0");
}

// Each value is described by one entry in the parallel arrays: field width, storage kind, size in
// bytes, unit group and whether leading blanks are trimmed. A value and its unit symbol fill one
// "[§V]" and "[§UdM]" pair.
TEST(MKRowToUCString, ValuesAndUnitSymbols) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  InitUnitRecords();
  // "N: 1 sp = [§V] [§UdM];    M: 1 sp = [§V] [§UdM]" with a force (group
  // 1400, "N", 2 decimals) and a length (group 1100, "m").
  struct {
    // The values are read through a plain pointer, so the order and types of these members must
    // match the storage and size arrays. Two doubles lie next to each other without padding, 8
    // bytes apart.
    double force = 1234.5;
    double length = -0.25;
  } values;
  const int32_t widths[2] = {10, 8};
  const int32_t storage[2] = {kStorageReal8, kStorageReal8};
  const int32_t sizes[2] = {8, 8};
  const int32_t groups[2] = {1400, 1100};
  const int32_t trims[2] = {1, 0};
  char16_t t[128];
  EXPECT_EQ(MKRowToUCString(t, 128, 11202, &values, widths, storage, sizes, groups, trims, 2), 0);
  // The trim flag explains the different spacing. 1234.50 loses the blanks of its 10 positions,
  // while -0.25 keeps the three blanks that fill its 8.
  EXPECT_EQ(Narrow(t), "N: 1 sp = 1234.50 N;    M: 1 sp =    -0.25 m");

  // Integers, no unit group: the "[§UdM]" stays; the loop ends with the placeholders.
  const int32_t ints[3] = {3, 44, 555};
  const int32_t w3[3] = {3, 3, 3};
  const int32_t s3[3] = {kStorageInt4, kStorageInt4, kStorageInt4};
  const int32_t z3[3] = {4, 4, 4};
  const int32_t g3[3] = {0, 0, 0};
  const int32_t t3[3] = {0, 1, 0};
  // Three values meet two placeholders, so 555 does not appear. The 3 keeps its width of 3 with
  // two blanks, and 44 is trimmed.
  MKRowToUCString(t, 128, kStrLoadCondition, ints, w3, s3, z3, g3, t3, 3);
  EXPECT_EQ(Narrow(t), "CONDIZIONE DI CARICO   3: 44");

  const int32_t wide[1] = {80};
  EXPECT_EQ(test::FatalIdentifier([&] { MKRowToUCString(t, 128, kStrLoadCondition, ints, wide, s3, z3, g3, t3, 1); }), "MKRowToUCString");
  const int32_t badStorage[1] = {12};
  EXPECT_EQ(test::FatalIdentifier([&] { MKRowToUCString(t, 128, kStrLoadCondition, ints, w3, badStorage, z3, g3, t3, 1); }),
            "MKRowToUCString");
}

// Trimming works in place and returns the new length. The text must have a zero within the
// capacity; without one its end is unknown, and the buffer is left as it is with 0 returned.
TEST(TrimAndSearch, TrimIndexAndCase) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  char16_t t[16] = u"  ab c  ";
  EXPECT_EQ(TrimUCString(t, 16), 4);
  EXPECT_EQ(Narrow(t), "ab c");
  char16_t l[16] = u"   x ";
  EXPECT_EQ(TrimLeftUCString(l, 16), 2);
  EXPECT_EQ(Narrow(l), "x ");
  char16_t blanks[8] = u"   ";
  EXPECT_EQ(TrimUCString(blanks, 8), 0);
  EXPECT_EQ(blanks[0], 0);
  char16_t full[3] = {u' ', u'a', u' '};
  EXPECT_EQ(TrimUCString(full, 3), 0) << "no zero: unchanged";
  EXPECT_EQ(full[0], u' ');
  EXPECT_EQ(full[2], u' ');
  EXPECT_EQ(test::FatalIdentifier([&] { TrimUCString(t, 0); }), "TrimUCString");
  EXPECT_EQ(test::FatalIdentifier([&] { TrimLeftUCString(t, 0); }), "TrimLeftUCString");

  // Positions count from 1, so 0 is free to mean "not found". The search looks at the given
  // lengths only: in the first 3 units of "abcabc" the match at 3 would need a fourth.
  EXPECT_EQ(IndexUCString(u"abcabc", u"ca", 6, 2), 3);
  EXPECT_EQ(IndexUCString(u"abcabc", u"ca", 3, 2), 0) << "only within the text length";
  EXPECT_EQ(IndexUCString(u"ab", u"abc", 2, 3), 0) << "pattern longer";
  EXPECT_EQ(IndexString("xx.TXT", ".TXT", 6, 4), 3);
  EXPECT_EQ(IndexString("xx.txt", ".TXT", 6, 4), 0);

  char s[] = "abz_AZ\xe9";
  // Only a to z are changed. The accented byte 0xE9 and the underscore must come through as they
  // were.
  UpperCaseString(s, 7);
  EXPECT_STREQ(s, "ABZ_AZ\xe9");

  char ansi[8] = {};
  // The 8-bit side is Windows-1252, where the euro sign is 0x80. A character without a place in
  // that code page becomes '?', so the length stays one byte per unit.
  EXPECT_EQ(UCStringToAnsi(u"\u20ACa\u4E00", ansi, 3), 3);
  // The literal is split because a hexadecimal escape takes in every hex digit that follows:
  // "\x80a" would be read as one escape.
  EXPECT_EQ(std::string(ansi, 3), "\x80" "a?");
  char16_t back[4] = {};
  EXPECT_EQ(AnsiToUCString("\x80\xe8", back, 2), 2);
  EXPECT_EQ(back[0], u'\u20AC');
  EXPECT_EQ(back[1], u'\u00E8');
  EXPECT_EQ(back[2], 0) << "no terminator written";
}

// The result is 0 for a clean number, the position from 1 of the first offending character, or -1
// when the length is 0. The value is an output of its own: digits read before an error are still
// stored, as with "  -12a", which returns 6 and stores -12. Without any digits it keeps its old
// content, which the 99 makes visible.
TEST(IntegerParsing, StringToInt4) {
  test::ProcessGuard guard;
  int32_t v = 99;
  EXPECT_EQ(platform::StringToInt4(v, "  -12a", 6), 6);
  EXPECT_EQ(v, -12);
  v = 99;
  // Too many digits are not reported as an error: the result is 0 and the value stops at the
  // limit.
  EXPECT_EQ(platform::StringToInt4(v, "99999999999", 11), 0);
  EXPECT_EQ(v, 2147483647);
  v = 99;
  EXPECT_EQ(platform::StringToInt4(v, "   ", 3), 1);
  EXPECT_EQ(v, 99) << "unchanged";
  EXPECT_EQ(platform::StringToInt4(v, "", 0), -1);
  EXPECT_EQ(v, 99);
  EXPECT_EQ(platform::StringToInt4(v, " +7  ", 5), 0);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(platform::StringToInt4(v, "-2147483648", 11), 0);
  EXPECT_EQ(v, -2147483647) << "the magnitude stops at 2147483647";
  // A blank ends the number, and after it only blanks may follow. The 3 at position 4 is therefore
  // the offending character, not a further digit.
  EXPECT_EQ(platform::StringToInt4(v, "12 3", 4), 4);
  EXPECT_EQ(v, 12);

  EXPECT_EQ(platform::CheckIntegerText("-", 1), 1);
  // The position returned is that of the sign, not of the blank or digit behind it, because a
  // digit must follow the sign directly.
  EXPECT_EQ(platform::CheckIntegerText("  + 5", 5), 3) << "a sign without digits";
  EXPECT_EQ(platform::CheckIntegerText("a1", 2), 1);
  EXPECT_EQ(platform::CheckIntegerText(" 42 ", 4), 0);
  EXPECT_EQ(platform::CheckIntegerText("4", -1), -1);

  // Here 0 means that all characters are digits; otherwise the result is a position from 1, or -1
  // for an empty range.
  EXPECT_EQ(platform::FirstNonDigit("0123", 4), 0);
  EXPECT_EQ(platform::FirstNonDigit("01x3", 4), 3);
  EXPECT_EQ(platform::FirstNonDigit("1", 0), -1);
}

TEST(WriteTextLine, WritesTheLineAndCrLfIntoTheOutputFile) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir dir;
  const std::string path = dir.File("report.txt");
  FileHandle h = 0;
  OpenFile(h, path.c_str(), kCreateAlways, kReadWrite);
  ASSERT_NE(h, 0u);
  // WriteTextLine takes no handle and writes to this global one, so it must be set before the
  // first line is written.
  GV().openFile.outputFile = h;
  WriteTextLine("abc", 3);
  // An empty line still gets its CR LF, which is why two line ends follow each other after "abc".
  WriteTextLine("", 0);
  WriteTextLine("d", 1);
  CloseFile(h, path.c_str(), 0);
  EXPECT_EQ(dir.Read("report.txt"), "abc\r\n\r\nd\r\n");
}

// Sets the program code that CleanViewerFolder matches file names against, and notes the number of
// open files before a test opens its own. Both tests compare against that number at the end to
// find a handle that was not closed.
class CleanViewerFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Exactly two characters are copied, without a terminator.
    std::copy_n("EK", 2, GV().programCode);
    openBefore = platform::OpenFileCount();
  }
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir dir;
  size_t openBefore = 0;
};

bool Exists(const std::string& p) { return platform::PathExists(p); }

// A file goes if its name starts with the program code and ends in ".TXT", or if it is exactly
// "VexShow"; case matters in both rules. The files that must stay each miss one part of this, such
// as the prefix at the very start or the ending at the very end.
TEST_F(CleanViewerFolderTest, DeletesOnlyThisProgramsDrawingsAndTheRequestFile) {
  dir.Write("VexShow", "request");
  dir.Write("EK_001_X.TXT", "drawing");
  dir.Write("notes.txt", "notes");
  dir.Write("OTHER_001_X.TXT", "another program's drawing");
  dir.Write("EK_003_Z.txt", "lower case");
  dir.Write("EK_004.TXT.bak", "not a drawing");
  dir.Write("XEK_005.TXT", "not this program's");
  // Together with "VexShow" this needs a file system that tells upper and lower case apart;
  // otherwise both names would mean the same file.
  dir.Write("vexshow", "not the request file");
  ASSERT_TRUE(platform::MakeDirectory(dir.File("D.TXT")));
  // A drawing name that cannot be deleted: a non-empty folder.
  ASSERT_TRUE(platform::MakeDirectory(dir.File("EK_002_Y.TXT")));
  // The file inside keeps the folder from being removable as an empty directory.
  dir.Write("EK_002_Y.TXT/inner", "x");
  // A drawing that another holder keeps open (without sharing): skipped.
  dir.Write("EK_006_W.TXT", "in use");
  FileHandle busy = 0;
  OpenFile(busy, dir.File("EK_006_W.TXT").c_str(), kOpenExisting, kRead);
  ASSERT_NE(busy, 0u);

  PathRecord folder;
  ASSERT_TRUE(folder.Assign(dir.path().c_str()));
  // Running into the folder and the busy file must neither stop the run nor be reported; the
  // checks below then show that the deletable files went all the same.
  EXPECT_EQ(test::FatalIdentifier([&] { CleanViewerFolder(folder); }), "") << "nothing is fatal";

  EXPECT_FALSE(Exists(dir.File("VexShow")));
  EXPECT_FALSE(Exists(dir.File("EK_001_X.TXT")));
  EXPECT_TRUE(Exists(dir.File("notes.txt")));
  EXPECT_TRUE(Exists(dir.File("OTHER_001_X.TXT")));
  EXPECT_TRUE(Exists(dir.File("EK_003_Z.txt")));
  EXPECT_TRUE(Exists(dir.File("EK_004.TXT.bak")));
  EXPECT_TRUE(Exists(dir.File("XEK_005.TXT")));
  EXPECT_TRUE(Exists(dir.File("vexshow")));
  EXPECT_TRUE(platform::IsDirectory(dir.File("D.TXT")));
  EXPECT_TRUE(platform::IsDirectory(dir.File("EK_002_Y.TXT")));
  EXPECT_TRUE(Exists(dir.File("EK_002_Y.TXT/inner")));
  EXPECT_TRUE(Exists(dir.File("EK_006_W.TXT"))) << "a file that cannot be opened is skipped";
  // The handle has to be closed before the second run, which expects this file to be deleted, and
  // before the final count of open files.
  CloseFile(busy, dir.File("EK_006_W.TXT").c_str(), 0);

  // With a trailing separator; the file closed meanwhile goes now.
  dir.Write("EK_007_V.TXT", "drawing");
  ASSERT_TRUE(folder.Assign((dir.path() + "/").c_str()));
  CleanViewerFolder(folder);
  EXPECT_FALSE(Exists(dir.File("EK_007_V.TXT")));
  EXPECT_FALSE(Exists(dir.File("EK_006_W.TXT")));
  EXPECT_TRUE(Exists(dir.File("notes.txt")));
  EXPECT_EQ(platform::OpenFileCount(), openBefore) << "no handle left open";
}

TEST_F(CleanViewerFolderTest, AFolderWhereNothingCanBeDeletedIsNotFatal) {
  // In a read-only folder a non-root user cannot delete; root can. Either
  // way the cleaning goes on and nothing is fatal.
  ASSERT_TRUE(platform::MakeDirectory(dir.File("CadFiles")));
  dir.Write("CadFiles/EK_002_Y.TXT", "drawing");
  dir.Write("CadFiles/VexShow", "request");
  // Deleting a name needs write permission on the folder that holds it, not on the file, so mode
  // 0555 blocks both deletions for an ordinary user. The permission is given back right after the
  // run, since the folder could not be emptied later without it.
  ASSERT_EQ(::chmod(dir.File("CadFiles").c_str(), 0555), 0);
  PathRecord folder;
  ASSERT_TRUE(folder.Assign(dir.File("CadFiles").c_str()));
  EXPECT_EQ(test::FatalIdentifier([&] { CleanViewerFolder(folder); }), "");
  ::chmod(dir.File("CadFiles").c_str(), 0755);
  // Root is not bound by the folder's mode, so the files may be gone in that case and only other
  // users can expect them to remain.
  if (::geteuid() != 0) {
    EXPECT_TRUE(Exists(dir.File("CadFiles/EK_002_Y.TXT"))) << "undeletable: skipped";
    EXPECT_TRUE(Exists(dir.File("CadFiles/VexShow")));
  }

  // A folder that does not exist, and an empty path record.
  ASSERT_TRUE(folder.Assign(dir.File("missing").c_str()));
  // A folder that cannot be listed counts as having nothing to clean, and the same holds for a
  // record that was never assigned a path.
  EXPECT_EQ(test::FatalIdentifier([&] { CleanViewerFolder(folder); }), "");
  EXPECT_EQ(test::FatalIdentifier([&] { CleanViewerFolder(PathRecord{}); }), "");
  EXPECT_EQ(platform::OpenFileCount(), openBefore) << "no handle left open";
}

}  // namespace
}  // namespace ek
