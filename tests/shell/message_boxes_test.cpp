// The shell's texts of its boxes.
#include "resources/string_ids.h"
#include "shell/core/message_boxes.h"

#include <gtest/gtest.h>

#include "store/caption_text.h"
#include "tests/shell/shell_fixture.h"

namespace ek {
namespace {

class MessageBoxesTest : public test::ShellFixture {};

TEST_F(MessageBoxesTest, FillPercentSFillsThePath) {
  EXPECT_EQ(FillPercentS(LoadText(kStrCannotOpenFile), "/tmp/~$0A0B0C.TMP"),
            "ATTENZIONE! Impossibile aprire il file \"/tmp/~$0A0B0C.TMP\".");
}

}  // namespace
}  // namespace ek
