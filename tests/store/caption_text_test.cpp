#include "store/caption_text.h"

#include <string>

#include <gtest/gtest.h>

#include "store/command_state.h"
#include "store/gv_block.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

class CaptionTextTest : public ::testing::Test {
 protected:
  static std::u16string Caption(int32_t id, int32_t capacity = 256) {
    char16_t text[256] = {u'x'};
    CaptionText(id, text, capacity);
    return std::u16string(text);
  }
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
};

TEST_F(CaptionTextTest, TheGraphItemGetsItsNumberAndTheSignIsIgnored) {
  GV().menuGraphNumber = 3;
  EXPECT_EQ(Caption(19000), u"Visualizza grafico c.c.n. 3 ");
  EXPECT_EQ(Caption(-19000), u"Visualizza grafico c.c.n. 3 ");
  EXPECT_EQ(Caption(19000, 11), u"Visualizza");  // capacity - 1 units
  EXPECT_EQ(Caption(99999), u"") << "an id without a text";
}

}  // namespace
}  // namespace ek
