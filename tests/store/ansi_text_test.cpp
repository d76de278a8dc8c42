// The Windows-1252 texts: the code page's upper case, placeholders replaced
// regardless of case, and the conversion into fixed UTF-16 fields.
#include "store/ansi_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

using test::Ansi;

class AnsiTextTest : public ::testing::Test {
 protected:
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
};

TEST_F(AnsiTextTest, ReplaceTextMatchesPlaceholdersRegardlessOfCase) {
  const std::string heading = Ansi("Azione[§n]assiale[§n]Nz ([§UdM])");
  std::string text = heading;
  EXPECT_EQ(ReplaceText(text, Ansi("[§UDM]"), "kN", 0), 1);
  EXPECT_EQ(text, Ansi("Azione[§n]assiale[§n]Nz (kN)"));

  EXPECT_EQ(ReplaceText(text, Ansi("[§N]"), "\r\n", 1), 2);
  EXPECT_EQ(text, "Azione\r\nassiale\r\nNz (kN)") << "three lines";

  text = heading;
  EXPECT_EQ(ReplaceText(text, Ansi("[§N]"), "\r\n", 0), 1) << "the all flag clear: the first only";
  EXPECT_EQ(text, Ansi("Azione\r\nassiale[§n]Nz ([§UdM])"));

  // A replacement that holds the pattern is not replaced again.
  text = Ansi("a[§n]b[§n]");
  EXPECT_EQ(ReplaceText(text, Ansi("[§N]"), Ansi("[§n][§n]"), 1), 2);
  EXPECT_EQ(text, Ansi("a[§n][§n]b[§n][§n]"));
  EXPECT_EQ(ReplaceText(text, Ansi("[§X]"), "y", 1), 0);
}

TEST_F(AnsiTextTest, UpperCaseOfTheCodePage) {
  EXPECT_EQ(UpperCp1252(Ansi("àèéìòù ßÿšœž ÷ µ az")), Ansi("ÀÈÉÌÒÙ ßŸŠŒŽ ÷ µ AZ"));
  EXPECT_TRUE(EqualNoCase("MKInput#17025", "mkinput#17025"));
  EXPECT_TRUE(EqualNoCase(Ansi("Unità"), Ansi("UNITÀ")));
  EXPECT_FALSE(EqualNoCase("Width", "Widt"));
}

TEST_F(AnsiTextTest, AnsiToWideNeverWritesPastTheBuffer) {
  char16_t buffer[6] = {0, 0, 0, 0, 0, u'#'};
  int32_t count = -1;
  AnsiToWide(buffer, Ansi("città e più"), count, 5);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(std::u16string(buffer, 5), u"città");
  EXPECT_EQ(buffer[5], u'#');

  char16_t symbol[16];
  std::memset(symbol, 0xAB, sizeof symbol);
  int8_t length = -1;
  AnsiToWideBounded(symbol, Ansi("kN/m²"), length, 16);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::u16string(symbol), u"kN/m²");
  // A text longer than the field: cut to capacity - 1 units and terminated.
  char16_t name[33];
  name[32] = u'#';
  AnsiToWideBounded(name, std::string(40, 'x'), length, 32);
  EXPECT_EQ(length, 31);
  EXPECT_EQ(name[31], 0);
  EXPECT_EQ(name[32], u'#');
}

}  // namespace
}  // namespace ek
