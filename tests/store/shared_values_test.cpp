/*
 * Checks the numbered codes by which handles, flags, languages, the print font and the unit
 * records are copied to and from plain byte buffers. The code alone decides how many bytes move,
 * so the buffer must be at least that large. Some codes only load, some only store and others do
 * both; the remaining ones end in a fatal error, which the test double throws. Storing the font or
 * a unit record also clears the clean flag.
 */
#include "resources/string_ids.h"
#include "store/shared_values.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "store/document.h"
#include "store/gv_block.h"
#include "store/units.h"
#include "tests/store/document_fixture.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek {
namespace {

class SharedValuesTest : public test::DocumentFixture {};

int32_t g_loadedLanguage = 0;

TEST_F(SharedValuesTest, EveryStoreCodeAndItsEffectOnTheCleanFlag) {
  struct Case {
    int32_t code;
    size_t size;
    bool clears;
  };
  std::vector<Case> cases = {{1, 4, false}, {12, 60, true}, {13, 4, false}, {21, 4, false}};
  for (int32_t group : kKeptUnitGroups) {
    cases.push_back({group, group == 1000 || group == 1400 ? 120u : 112u, true});
  }
  test::Seams().loadLanguage = [](int32_t id) { g_loadedLanguage = id; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Exactly the value's size: a longer read or write fails under the sanitizer.
    std::vector<unsigned char> value(c.size, 0);
    // A negative code makes this call load. The unit record has to be read first because only its
    // factor is replaced below: storing a buffer of zeros would wipe the 9.81 expected of group
    // 1400.
    LoadStoreValueGV(value.data(), c.code < 100 ? c.code : -c.code);  // unit records are loaded first
    if (c.code >= 1000) {
      double factor = 2.5;
      std::memcpy(value.data(), &factor, 8);
    } else {
      const int32_t v = kLanguageFrench;
      std::memcpy(value.data(), &v, 4);
    }
    // Set after the call above, so that only the store below can clear it.
    CleanFlag() = 1;
    StoreValueGV(value.data(), c.code);
    EXPECT_EQ(CleanFlag(), c.clears ? 0 : 1);
  }
  test::Seams().loadLanguage = nullptr;
  EXPECT_EQ(GV().mainWindow, 16573u);
  EXPECT_EQ(GV().scratchFile, 16573u);
  EXPECT_EQ(DocSettings().printLanguage, kLanguageFrench);
  EXPECT_EQ(g_loadedLanguage, kLanguageFrench);
  EXPECT_EQ(PrintFont().height, kLanguageFrench);
  for (int32_t group : kKeptUnitGroups) EXPECT_EQ(UnitGroupRecord(group)->factor, 2.5) << group;
  EXPECT_EQ(UnitGroupRecord(1400)->second, 9.81) << "a 120-byte record carries its second value";
}

TEST_F(SharedValuesTest, LoadsGiveTheValues) {
  int32_t v = 0;
  LoadValueGV(&v, 2);
  EXPECT_EQ(v, 8);
  CleanFlag() = 0;
  // The sign is dropped here: -3 loads the same flag as 3.
  LoadValueGV(&v, -3);
  EXPECT_EQ(v, 0);
  ResultsFlags() = 5;
  LoadValueGV(&v, 4);
  EXPECT_EQ(v, 5);
  LoadValueGV(&v, 21);
  EXPECT_EQ(v, kLanguageItalian);
  PrintFontRecord font{};
  LoadValueGV(&font, 12);
  EXPECT_EQ(std::string(font.faceName, 11), "Courier New");

  // A 112-byte record is the 120-byte one without its second value.
  UnitGroupRecord(1100)->factor = 0.01;
  UnitGroupRecord(1100)->second = 3.0;
  std::vector<unsigned char> length(112);
  LoadValueGV(length.data(), 1100);
  double factor = 0;
  std::memcpy(&factor, length.data(), 8);
  EXPECT_EQ(factor, 0.01);
  EXPECT_EQ(length[8], UnitGroupRecord(1100)->choice);
  EXPECT_EQ(std::memcmp(length.data() + 16, UnitGroupRecord(1100)->symbol, 32), 0);
  // Storing by a negative code stores the group.
  factor = 0.001;
  std::memcpy(length.data(), &factor, 8);
  StoreValueGV(length.data(), -1100);
  EXPECT_EQ(UnitGroupRecord(1100)->factor, 0.001);
  // The store moved 112 bytes, so the second value beyond them keeps its 3.0.
  EXPECT_EQ(UnitGroupRecord(1100)->second, 3.0);
}

TEST_F(SharedValuesTest, CodesOutsideTheTableAreInternalErrors) {
  unsigned char buffer[128] = {};
  // 1 and 13 can be stored but not loaded; 2, 3 and 4 in the list below are the reverse.
  for (int32_t code : {1, 13, 1106, 1200, 1411, 5, 0, 14}) {
    EXPECT_THROW(LoadValueGV(buffer, code), test::FatalErrorException) << "load " << code;
  }
  // INT32_MIN has no positive counterpart in 32 bits, so dropping its sign cannot give a code.
  for (int32_t code : {2, 3, 4, 1106, 1602, 22, 0, INT32_MIN}) {
    EXPECT_THROW(StoreValueGV(buffer, code), test::FatalErrorException) << "store " << code;
  }
}

}  // namespace
}  // namespace ek
