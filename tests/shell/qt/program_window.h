// The program window for the tests of its menus, text windows and
// printing: started on a new document with a link that records what it is
// asked (the start's own connect forgotten), closed and ended at the end.
#pragma once

#include <string>
#include <vector>

#include "shell/core/app.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/qt_host.h"
#include "tests/shell/shell_fixture.h"

namespace ek::test {

class ProgramWindowTest : public ShellFixture {
 protected:
  ProgramWindowTest() : host(app) {
    app.viewerLink = std::make_unique<RecordingLink>(link);
    EXPECT_TRUE(app.InitInstance(host, StartupOptions{ProgramFile(), {}}));
    link.clear();
  }
  ~ProgramWindowTest() override {
    if (host.Frame() != nullptr && host.Frame()->isVisible()) host.Frame()->close();
    host.DestroyMainFrame();
    if (app.scratchOpen != 0) app.ExitInstance();
  }
  qt::CDOCMainFrame& Frame() { return *host.Frame(); }

  std::vector<std::string> link;
  CEKApp app;
  qt::QtShellHost host;
};

}  // namespace ek::test
