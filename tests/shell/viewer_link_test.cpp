#include "shell/core/viewer_link.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "store/gv_block.h"
#include "tests/support/child_work.h"
#include "tests/support/fake_viewer.h"
#include "tests/support/process_guard.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

bool Running(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }
// The child has ended; it stays to be reaped.
bool Ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// A program tree <tree>/System (the program folder) and <tree>/Drafmont, a
// runtime folder of its own for the viewer's socket, and the link.
class ViewerLinkTest : public ::testing::Test {
 protected:
  ViewerLinkTest() {
    EXPECT_TRUE(platform::MakeDirectory(tree.File("System")));
    EXPECT_TRUE(platform::MakeDirectory(tree.File("Drafmont")));
    GV().programParent.Assign(tree.path().c_str());
    GV().programName.Assign("System");
    EXPECT_EQ(ViewerSocketPath(socketPath), 0);
  }
  ~ViewerLinkTest() override {
    // The link leaves a started viewer running, as the program does: end it.
    const pid_t pid = link->LastStarted();
    link.reset();
    if (Running(pid)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // The viewer program is the fake, in the mode given.
  void InstallFakeProgram(const std::string& mode) {
    ASSERT_EQ(::symlink(EK_FAKE_VIEWER_PROGRAM, tree.File("Drafmont/Drafmont").c_str()), 0);
    mode_.emplace("EK_FAKE_VIEWER_MODE", mode);
    log_.emplace("EK_FAKE_VIEWER_LOG", tree.File("fake.log"));
  }

  // The lines the fake programs logged after their n-th start (1-based).
  std::vector<std::string> Logged(int start = 1) const {
    std::istringstream in(tree.Read("fake.log"));
    std::vector<std::string> lines;
    int starts = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("start ", 0) == 0) ++starts;
      if (starts == start && line.rfind("start ", 0) != 0) lines.push_back(line);
    }
    return lines;
  }
  // The codes among them.
  std::vector<int32_t> LoggedCodes(int start = 1) const {
    std::vector<int32_t> codes;
    for (const std::string& line : Logged(start)) {
      if (line.rfind("code ", 0) == 0) codes.push_back(std::stoi(line.substr(5)));
    }
    return codes;
  }
  int Starts() const {
    std::istringstream in(tree.Read("fake.log"));
    int starts = 0;
    for (std::string line; std::getline(in, line);) starts += line.rfind("start ", 0) == 0 ? 1 : 0;
    return starts;
  }

  std::string BoxText() const {
    return "ATTENZIONE! Impossibile avviare il CAD. Errore N. 00000002\nComando:" + tree.path() +
           "/System/../Drafmont/Drafmont\nLinea:-X";
  }

  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir tree;
  test::TempDir runtime;
  test::ScopedEnv runtimeFolder{"XDG_RUNTIME_DIR", runtime.path()};
  std::optional<test::ScopedEnv> mode_;
  std::optional<test::ScopedEnv> log_;
  std::string socketPath;
  std::unique_ptr<CADWindowLink> link = std::make_unique<CADWindowLink>();
};

TEST_F(ViewerLinkTest, RunningViewerIsGreetedOnceAndNothingIsStarted) {
  test::FakeViewer viewer(socketPath);
  ASSERT_TRUE(viewer.Listening());
  int raised = 0;
  link->raiseFrame = [&] { ++raised; };
  link->Connect();
  EXPECT_EQ(link->LastOutcome(), ViewerConnectOutcome::kFound);
  EXPECT_TRUE(link->Connected());
  EXPECT_EQ(viewer.Codes(), (std::vector<int32_t>{kViewerProbe, kViewerHello}));
  EXPECT_EQ(link->LastStarted(), 0) << "nothing started";
  EXPECT_EQ(raised, 0) << "the frame is raised only after a start";

  link->Connect();  // live: nothing is sent
  EXPECT_EQ(link->LastOutcome(), ViewerConnectOutcome::kLive);
  EXPECT_EQ(link->Post(kViewerDataChanged, 0), 1);
  ASSERT_TRUE(viewer.WaitForCodes(3, milliseconds(2000)));
  EXPECT_EQ(viewer.Codes(), (std::vector<int32_t>{kViewerProbe, kViewerHello, kViewerDataChanged}));
}

TEST_F(ViewerLinkTest, WindowAnsweringAnotherIdIsNotTakenAndTheViewerIsStarted) {
  test::FakeViewer impostor(socketPath, {.probeAnswer = 0x1234});
  InstallFakeProgram("listen");
  int raised = 0;
  link->raiseFrame = [&] { ++raised; };
  link->Connect();
  EXPECT_EQ(link->LastOutcome(), ViewerConnectOutcome::kStarted);
  EXPECT_TRUE(link->Connected());
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(Starts(), 1);
  const std::vector<int32_t> started = LoggedCodes();
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.back(), kViewerHello);
  for (int32_t code : impostor.Codes()) EXPECT_EQ(code, kViewerProbe) << "the impostor is only probed";
  EXPECT_FALSE(impostor.Codes().empty());
}

// A viewer that cannot be started is said once; the posts that follow try
// again and go on without it in silence. Once a viewer was connected, a
// later failure is said once again.
TEST_F(ViewerLinkTest, MissingViewerProgramIsReportedOnceAndThePostsGoOnInSilence) {
  shell.AnswerBoxes({kIdOk});
  link->Connect();
  EXPECT_EQ(link->LastOutcome(), ViewerConnectOutcome::kStartFailed);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, BoxText());
  EXPECT_EQ(shell.boxes[0].caption, "EK");
  EXPECT_EQ(shell.boxes[0].type, kMbOk | kMbIconWarning);
  EXPECT_FALSE(link->Connected());

  for (int post = 0; post < 2; ++post) {
    EXPECT_EQ(link->Post(kViewerDataChanged, 0), 0);
    EXPECT_EQ(link->LastOutcome(), ViewerConnectOutcome::kStartFailed) << "tried again";
  }
  EXPECT_EQ(shell.boxes.size(), 1u) << "said once";

  {
    test::FakeViewer viewer(socketPath);
    EXPECT_EQ(link->Post(kViewerDataChanged, 0), 1);
  }
  ASSERT_TRUE(test::WaitUntil([&] { return !link->Connected(); }, milliseconds(5000)));
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(link->Post(kViewerDataChanged, 0), 0);
  EXPECT_EQ(link->Post(kViewerDataChanged, 0), 0);
  ASSERT_EQ(shell.boxes.size(), 2u) << "said once more after the viewer it had went";
  EXPECT_EQ(shell.boxes[1].text, BoxText());
}

TEST_F(ViewerLinkTest, StartedViewerThatNeverListensIsKilledAtTheDeadline) {
  // The link's own bound: a started viewer has 10 s to answer. The test
  // gives it a shorter one; the outcome is the same. The fake must have
  // logged its start before it is killed, even on a loaded machine where
  // starting a sanitized program takes a good part of a second.
  EXPECT_EQ(ViewerLinkOptions{}.startWait, milliseconds(10000));
  InstallFakeProgram("silent");
  link->options.startWait = milliseconds(2000);
  link->Connect();
  EXPECT_EQ(link->LastOutcome(), ViewerConnectOutcome::kNoAnswer);
  EXPECT_FALSE(link->Connected());
  const pid_t pid = link->LastStarted();
  ASSERT_GT(pid, 0);
  const int status = link->LastStartedStatus();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_FALSE(Running(pid)) << "reaped: no zombie is left";
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(Starts(), 1);
}

// Two programs started at the same moment each start a viewer; the one that
// finds the other's answering leaves, after its program took the other one.
// A viewer the link started is reaped as soon as it ends, while the link is
// connected elsewhere and nothing of it is called: no zombie is left.
TEST_F(ViewerLinkTest, AStartedViewerThatEndsLaterIsReapedWithNoCallOfTheLink) {
  InstallFakeProgram("listen");
  link->Connect();
  ASSERT_EQ(link->LastOutcome(), ViewerConnectOutcome::kStarted);
  const pid_t pid = link->LastStarted();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(link->LastStartedStatus(), -1) << "running";
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(test::WaitUntil([&] { return !Running(pid); }, milliseconds(5000)))
      << (Ended(pid) ? "left a zombie" : "still running");
  const int status = link->LastStartedStatus();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(ViewerLinkTest, StartedViewerThatEndsAtOnceLeavesTheLinkUnconnected) {
  InstallFakeProgram("exit");
  link->Connect();
  EXPECT_EQ(link->LastOutcome(), ViewerConnectOutcome::kEnded);
  EXPECT_FALSE(link->Connected());
  const int status = link->LastStartedStatus();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_FALSE(Running(link->LastStarted())) << "reaped";
}

// A viewer started under the process id of one that ended and was reaped
// before is this viewer, running: it is connected. The id comes back in a
// process-id namespace of the test's own, where the next id is chosen.
TEST_F(ViewerLinkTest, AViewerUnderTheIdOfOneReapedBeforeIsConnected) {
  InstallFakeProgram("exit");
  const std::string said = test::RunInOwnPidNamespace([this]() -> std::string {
    link->Connect();
    const pid_t first = link->LastStarted();
    if (link->LastOutcome() != ViewerConnectOutcome::kEnded || !WIFEXITED(link->LastStartedStatus())) {
      return "the first viewer did not end and was not reaped";
    }
    ::setenv("EK_FAKE_VIEWER_MODE", "listen", 1);
    if (!test::NextProcessIdIs(first)) return "the next process id cannot be chosen";
    link->Connect();
    if (link->LastStarted() != first) return "the second viewer took id " + std::to_string(link->LastStarted());
    if (link->LastOutcome() == ViewerConnectOutcome::kEnded) {
      return "the second viewer, under the first one's id, counts as ended before it answered";
    }
    if (link->LastOutcome() != ViewerConnectOutcome::kStarted || !link->Connected()) {
      return "the second viewer is not connected: outcome " + std::to_string(static_cast<int>(link->LastOutcome()));
    }
    if (link->LastStartedStatus() != -1) return "the second viewer counts as ended";
    const auto greeted = [this] {
      const std::vector<int32_t> codes = LoggedCodes(2);
      return !codes.empty() && codes.back() == kViewerHello;
    };
    if (!test::WaitUntil(greeted, milliseconds(5000))) return "the second viewer was not greeted";
    return {};
  });
  if (said == test::kNoPidNamespace) GTEST_SKIP() << said;
  EXPECT_EQ(said, "");
  EXPECT_EQ(Starts(), 2);
}

TEST_F(ViewerLinkTest, ListenerThatNeverRepliesCostsOneProbe) {
  test::FakeViewer silent(socketPath, {.replies = false});
  shell.AnswerBoxes({kIdOk});
  const Clock::time_point start = Clock::now();
  link->Connect();  // the probe goes unanswered, then the missing program
  const auto took = Clock::now() - start;
  // A probe waits 200 ms; the bound leaves room for a loaded machine and
  // still tells one probe from a wait for a started viewer (10 s).
  EXPECT_LE(took, milliseconds(1500)) << "a probe waits 200 ms";
  EXPECT_EQ(link->LastOutcome(), ViewerConnectOutcome::kStartFailed);
  EXPECT_EQ(silent.Codes(), std::vector<int32_t>{kViewerProbe});
}

TEST_F(ViewerLinkTest, ViewerThatStopsReadingNeverHoldsThePosts) {
  test::FakeViewer viewer(socketPath, {.stopsReading = true});
  link->Connect();
  ASSERT_TRUE(link->Connected());
  int32_t posted = 0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 10000; ++i) posted += link->Post(kViewerDataChanged, 0);
  EXPECT_LT(Clock::now() - start, milliseconds(1000)) << "10,000 posts to a viewer that reads nothing";
  EXPECT_GT(posted, 0);
  EXPECT_LT(posted, 10000) << "the viewer's queue filled up";
}

TEST_F(ViewerLinkTest, ClosedViewerIsStartedAgainAtTheNextPostAndHoldsNoDescriptorOfOurs) {
  InstallFakeProgram("listen");
  // A descriptor the viewer must not get, as a document's lock would be.
  const int document = ::open(tree.File("document.EK").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(document, 0);

  link->Connect();
  ASSERT_EQ(link->LastOutcome(), ViewerConnectOutcome::kStarted);
  const pid_t first = link->LastStarted();
  EXPECT_EQ(::getpgid(first), first) << "a process group of its own";
  std::vector<std::string> descriptors;
  for (const std::string& line : Logged(1)) {
    if (line.rfind("fd ", 0) == 0) descriptors.push_back(line);
  }
  EXPECT_EQ(descriptors, (std::vector<std::string>{"fd 0 /dev/null", "fd 1 /dev/null", "fd 2 /dev/null"}));
  ::close(document);

  // The user closes the viewer. Its socket hangs up before its process has
  // ended; it is reaped once it has, with no call of the link.
  ASSERT_EQ(::kill(first, SIGTERM), 0);
  ASSERT_TRUE(test::WaitUntil([&] { return !link->Connected(); }, milliseconds(5000)));
  ASSERT_TRUE(test::WaitUntil([&] { return !Running(first); }, milliseconds(5000)))
      << (Ended(first) ? "left a zombie" : "still running");
  EXPECT_EQ(link->Post(kViewerDataChanged, 0), 1);
  const pid_t second = link->LastStarted();
  EXPECT_NE(second, first);
  EXPECT_FALSE(Running(first)) << "the first viewer was reaped";
  ASSERT_TRUE(test::WaitUntil([&] { return !LoggedCodes(2).empty() && LoggedCodes(2).back() == kViewerDataChanged; },
                              milliseconds(5000)));
  std::vector<int32_t> codes = LoggedCodes(2);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[codes.size() - 2], kViewerHello);
  for (size_t i = 0; i + 2 < codes.size(); ++i) EXPECT_EQ(codes[i], kViewerProbe);

  link->Disconnect();
  EXPECT_FALSE(link->Connected());
  link->SayGoodbye();
  link->Disconnect();
  codes = LoggedCodes(2);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kViewerGoodbye), 1) << "one goodbye";
  EXPECT_EQ(codes.back(), kViewerGoodbye);
}

TEST_F(ViewerLinkTest, ViewerThatHangsUpIsNoLongerLive) {
  {
    test::FakeViewer viewer(socketPath);
    link->Connect();
    EXPECT_TRUE(link->Connected());
  }
  EXPECT_FALSE(link->Connected());
  link->SayGoodbye();  // nothing to say it to
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(link->Post(kViewerDataChanged, 0), 0) << "no viewer and no program";
}

TEST_F(ViewerLinkTest, SocketFolderOpenToOthersIsReportedAndNothingStarted) {
  InstallFakeProgram("listen");
  ASSERT_EQ(::chmod(runtime.File("Drafmont").c_str(), 0777), 0);
  shell.AnswerBoxes({kIdOk});
  link->Connect();
  EXPECT_EQ(link->LastOutcome(), ViewerConnectOutcome::kSocketRefused);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "ATTENZIONE! Impossibile avviare il CAD. Errore N. 0000000D\nComando:" + tree.path() +
                                     "/System/../Drafmont/Drafmont\nLinea:-X");
  EXPECT_EQ(link->LastStarted(), 0);
  EXPECT_EQ(Starts(), 0);
}

}  // namespace
}  // namespace ek
