// The names of the shell's temporary files.
#include "shell/core/temp_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/shell/shell_fixture.h"

namespace ek {
namespace {

class TempNamesTest : public test::ShellFixture {};

TEST_F(TempNamesTest, TemporaryNamesNameNoExistingFile) {
  const std::string first = MakeTempFileName(".TMP");
  ASSERT_EQ(first.rfind(temp.path() + "/~$", 0), 0u) << first;
  // One for the slash and twelve for the name: "~$", six digits and ".TMP".
  EXPECT_EQ(first.size(), temp.path().size() + 1 + 12);
  EXPECT_EQ(first.substr(first.size() - 4), ".TMP");
  // Taking the name is what forces the second call to choose another; the substr strips the folder
  // and its slash, since Write wants a name relative to temp.
  temp.Write(first.substr(temp.path().size() + 1), "");
  const std::string second = MakeTempFileName(".TMP");
  EXPECT_NE(second, first) << "the first exists now";
  EXPECT_FALSE(FileExists(second));
  EXPECT_TRUE(FileExists(first));
  EXPECT_TRUE(FileExists(temp.path())) << "a folder exists too";
}

TEST_F(TempNamesTest, TwoNamesOfOneMillisecondDiffer) {
  const std::string first = MakeUniqueFileName(temp.path(), ".TMP", 0x12ABCDEFu);
  // Of 0x12ABCDEF the leading 12 is dropped and ABCDEF stays.
  EXPECT_EQ(first, temp.path() + "/~$ABCDEF.TMP") << "the last six digits of the count";
  temp.Write("~$ABCDEF.TMP", "");
  // The step is hexadecimal and carries: ABCDEF plus one is ABCDF0.
  EXPECT_EQ(MakeUniqueFileName(temp.path(), ".TMP", 0x12ABCDEFu), temp.path() + "/~$ABCDF0.TMP")
      << "the same millisecond once the first file exists: the next count";
}

}  // namespace
}  // namespace ek
