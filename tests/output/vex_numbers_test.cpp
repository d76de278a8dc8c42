#include "output/vex_numbers.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

class VexNumbersTest : public ::testing::Test {
 protected:
  static std::string Real(double value, int32_t width = 20, int32_t mode = kRealAuto, int32_t decimals = 8,
                          int32_t flags = kNumberStart) {
    std::string field(static_cast<size_t>(width), '#');
    const int32_t n = Real8ToString(value, field.data(), width, mode, decimals, flags);
    return field.substr(0, static_cast<size_t>(n));
  }
  static std::string Int(int32_t value, int32_t width = 16, int32_t flags = kNumberStart) {
    std::string field(static_cast<size_t>(width), '#');
    const int32_t n = Int4ToStringFlags(value, field.data(), width, flags);
    return field.substr(0, static_cast<size_t>(n));
  }

  test::ProcessGuard guard;
  test::ScriptedBackend shell;
};

// The drawing writer's settings: reals in width 20, automatic form, eight
// decimals; integers in width 16.
struct RealCase {
  double value;
  const char* text;
};
constexpr RealCase kReals[] = {
    {1, "1.00000000"},
    {-1, "-1.00000000"},
    {3.14159265358979, "3.14159265"},
    {12.3456789012, "12.34567890"},
    {1234.5678, "1234.56780000"},
    {123456789.123, "123456789.00000000"},
    {999.9999999, "1000.00000000"},
    {12345678901, "12345678900.00000000"},
    {-1234567890, "-1234567890.00000000"},
    {99999999999, "1.00000000E+11"},
    {-9999999999, "-1.00000000E+10"},
    {0.999999995, "1.00000000"},
    {0.99999999, "9.99999990E-01"},
    {0.5, "5.00000000E-01"},
    {-0.5, "-5.00000000E-01"},
    {0.001, "1.00000000E-03"},
    {0.5773502691896257, "5.77350269E-01"},
    {0, "0.00000000"},
};

TEST_F(VexNumbersTest, DrawingFieldsOfTheTable) {
  for (const RealCase& c : kReals) {
    const std::string text = c.text;
    EXPECT_EQ(Real(c.value), text) << c.value;
    // Without flag 2: right-aligned in the field, the result is the width.
    EXPECT_EQ(Real(c.value, 20, kRealAuto, 8, 0), std::string(20 - text.size(), ' ') + text) << c.value;
    // Flag 1: '+' before what is not negative.
    const std::string plus = c.value < 0 ? text : "+" + text;
    EXPECT_EQ(Real(c.value, 20, kRealAuto, 8, kNumberStart | kNumberPlus), plus.size() <= 20 ? plus : "????????????????????")
        << c.value;
  }
  EXPECT_EQ(Int(-2147483648), "-2147483648");
  EXPECT_EQ(Int(255), "255");
  EXPECT_EQ(Int(255, 16, 0), std::string(13, ' ') + "255");
  EXPECT_EQ(Int(255, 16, kNumberPlus | kNumberStart), "+255");
  EXPECT_EQ(Int(0, 16, kNumberPlus), std::string(14, ' ') + "+0");
}

TEST_F(VexNumbersTest, WhatDoesNotFitIsAFieldOfQuestionMarks) {
  const std::string twenty(20, '?');
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(Real(v), twenty) << v;
    EXPECT_EQ(Real(v, 20, kRealAuto, 8, 0), twenty) << v;
  }
  // The largest fixed field takes no '+' in width 20; in the exponent form
  // the smallest two-digit exponents still fit.
  EXPECT_EQ(Real(12345678901, 20, kRealAuto, 8, kNumberPlus), twenty);
  EXPECT_EQ(Real(9.999999999e-100), "1.00000000E-99");
  EXPECT_EQ(Real(1.5, 3, kRealFixed, 2, 0), "???");
  EXPECT_EQ(Int(-12, 2, 0), "??");
  EXPECT_EQ(Int(12, 2, kNumberPlus), "??");
  EXPECT_EQ(Int(12, 3, kNumberPlus), "+12");
}

// Every finite value has a field: an exponent of 100 or more in magnitude
// takes three digits. The drawing holds none below its resolution, the
// least its two negative exponent digits write (1.00000000E-99): such a
// value is 0 in its field, and stays what it is everywhere else.
TEST_F(VexNumbersTest, ExponentsOfThreeDigitsAndTheDrawingsResolution) {
  EXPECT_EQ(Real(1e100), "1.00000000E+100");
  EXPECT_EQ(Real(-1.7976931348623157e308), "-1.79769313E+308");
  EXPECT_EQ(Real(9.9999999999e99), "1.00000000E+100") << "rounds into three digits";
  EXPECT_EQ(Real(-1e-120), "-1.00000000E-120");
  EXPECT_EQ(Real(1e100, 20, kRealAuto, 8, 0), "     1.00000000E+100");

  struct Case {
    double value;
    double held;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {1e-99, 1e-99},
      {9.999999995e-100, 9.999999995e-100},  // rounds to 1.00000000E-99
      {9.999999994e-100, 0.0},               // rounds to 9.99999999E-100
      {-9.999999994e-100, 0.0},
      {1e-120, 0.0},
      {-6.01e-154, 0.0},
      {5e-324, 0.0},
      {0.0, 0.0},
      {1e300, 1e300},
      {-0.5, -0.5},
  };
  for (const Case& c : cases) EXPECT_EQ(VexFieldValue(c.value), c.held) << c.value;
  EXPECT_TRUE(std::isnan(VexFieldValue(nan)));
  EXPECT_EQ(Real(VexFieldValue(9.999999995e-100)), "1.00000000E-99");
}

TEST_F(VexNumbersTest, FieldSettingsOutsideTheirRangesAreFatal) {
  char field[32];
  EXPECT_EQ(test::FatalIdentifier([&] { Real8ToString(1.0, field, 0, kRealAuto, 8, 0); }), "Real8ToString");
  EXPECT_EQ(test::FatalIdentifier([&] { Real8ToString(1.0, field, 20, 4, 8, 0); }), "Real8ToString");
  EXPECT_EQ(test::FatalIdentifier([&] { Real8ToString(1.0, field, 20, 0, 8, 0); }), "Real8ToString");
  EXPECT_EQ(test::FatalIdentifier([&] { Real8ToString(1.0, field, 20, kRealAuto, 10, 0); }), "Real8ToString");
  EXPECT_EQ(test::FatalIdentifier([&] { Real8ToString(1.0, field, 20, kRealAuto, -1, 0); }), "Real8ToString");
  EXPECT_EQ(test::FatalIdentifier([&] { Int4ToStringFlags(1, field, 0, 0); }), "Int4ToString");
}

}  // namespace
}  // namespace ek
