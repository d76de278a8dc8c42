/*
 * Checks that a file dialog request reaches the scripted backend and that its answer and path come
 * back to the caller.
 */
#include "bridge/bridge.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

TEST(FileDialog, TheBackendAnswersAndWithoutAnAnswerItIsCancelled) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  std::string path = "stale";
  // No handler is set yet, so the stale path must come back emptied, not kept as if chosen.
  EXPECT_FALSE(RunFileDialog(FileDialogRequest{}, path));
  EXPECT_TRUE(path.empty());
  FileDialogRequest seen;
  shell.fileDialog = [&seen](const FileDialogRequest& r, std::string& out) {
    seen = r;
    out = "/data/a.SEZ";
    return true;
  };
  FileDialogRequest req;
  req.title = u"Apri";
  req.filters = {{u"Sezioni in c.a. (*.SEZ)", u"*.SEZ"}};
  EXPECT_TRUE(RunFileDialog(req, path));
  EXPECT_EQ(path, "/data/a.SEZ");
  EXPECT_EQ(seen.title, u"Apri");
}

}  // namespace
}  // namespace ek
