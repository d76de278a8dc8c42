// The shell's texts of its boxes.
#include "resources/string_ids.h"
#include "shell/core/message_boxes.h"

#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "platform/file.h"
#include "shell/core/console_backend.h"
#include "store/caption_text.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

class MessageBoxesTest : public test::ShellFixture {};

TEST_F(MessageBoxesTest, FillPercentSFillsThePath) {
  EXPECT_EQ(FillPercentS(LoadText(kStrCannotOpenFile), "/tmp/~$0A0B0C.TMP"),
            "ATTENZIONE! Impossibile aprire il file \"/tmp/~$0A0B0C.TMP\".");
}

// Before there is a window a message list goes to the standard error, in
// UTF-8: read whole, or, where a read of it fails, the word that it could
// not be read and nothing of it.
TEST_F(MessageBoxesTest, TheConsolesMessageListIsTheListReadWholeOrAWordThatItCannotBeRead) {
  test::TempDir dir;
  dir.Write("lista.TXT", "Riga \xe0\r\n" + std::string(9000, 'x'));
  BridgeBackend* previous = InstallBridgeBackend(&ConsoleBridgeBackend());
  for (const int64_t failing : {0, 1, 2}) {
    SCOPED_TRACE(failing);
    const platform::FileHandle file = platform::FileOpen(dir.File("lista.TXT"), platform::kOpenExisting,
                                                         platform::kAccessRead);
    ASSERT_NE(file, 0u);
    platform::InjectFileFault(platform::FileOperation::kRead, failing);
    testing::internal::CaptureStderr();
    ShowErrorStream(file, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    platform::ClearFileFaults();
    EXPECT_TRUE(platform::FileClose(file));
    if (failing == 0) {
      EXPECT_EQ(said, "Riga \xc3\xa0\r\n" + std::string(9000, 'x'));
    } else {
      EXPECT_EQ(said.find("Riga"), std::string::npos) << said;
      EXPECT_NE(said.find(dir.File("lista.TXT") + "\nImpossibile aprire il file."), std::string::npos) << said;
    }
  }
  InstallBridgeBackend(previous);
}

}  // namespace
}  // namespace ek
