/*
 * Exercises CaptionText, which fills a caller's UTF-16 buffer, and LoadText, which returns a
 * trimmed string. The graph caption takes its number from GV(), and the second test puts its own
 * caption source into Seams() to see what LoadText asks for and what it strips.
 */
#include "resources/string_ids.h"
#include "store/caption_text.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "store/command_state.h"
#include "store/gv_block.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek {
namespace {

class CaptionTextTest : public ::testing::Test {
 protected:
  static std::u16string Caption(int32_t id, int32_t capacity = 256) {
    // The first unit is x and the rest are zero, so an empty result proves that CaptionText wrote
    // a terminator for an unknown id. capacity must not exceed 256.
    char16_t text[256] = {u'x'};
    CaptionText(id, text, capacity);
    return std::u16string(text);
  }
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
};

TEST_F(CaptionTextTest, TheGraphItemGetsItsNumberAndTheSignIsIgnored) {
  GV().menuGraphNumber = 3;
  EXPECT_EQ(Caption(kGraphText), u"Visualizza grafico c.c.n. 3 ");
  EXPECT_EQ(Caption(-19000), u"Visualizza grafico c.c.n. 3 ");
  // Capacity 11 leaves ten units and the terminator; the first word has exactly ten letters, so
  // the cut falls before the blank.
  EXPECT_EQ(Caption(kGraphText, 11), u"Visualizza");  // capacity - 1 units
  EXPECT_EQ(Caption(99999), u"") << "an id without a text";
}

TEST_F(CaptionTextTest, LoadTextDropsTrailingWhiteSpace) {
  // 10032 ends with a blank in the string table.
  EXPECT_EQ(LoadText(kPageConcrete), "GRANDEZZE MATERIALE SEZIONE IN CALCESTRUZZO");
  EXPECT_EQ(LoadText(kStrAppTitle), "EK");
  EXPECT_EQ(LoadText(9), "") << "an id without a text";
  // Through the application's caption texts when they are there.
  test::Seams().captionText = [](int32_t id, char16_t* text, int32_t capacity) {
    const std::u16string t = id == kGraphText ? u"Visualizza grafico c.c.n. 3 \r\n" : u"";
    const size_t n = std::min(t.size(), static_cast<size_t>(capacity - 1));
    t.copy(text, n);
    text[n] = 0;
  };
  EXPECT_EQ(LoadText(kGraphText), "Visualizza grafico c.c.n. 3");
  test::Seams().captionText = [](int32_t, char16_t* text, int32_t capacity) {
    for (int32_t i = 0; i < capacity - 1; ++i) text[i] = u'x';
    text[capacity - 1] = 0;
  };
  EXPECT_EQ(LoadText(1).size(), 254u) << "a 256-unit buffer with capacity 255";
}

}  // namespace
}  // namespace ek
