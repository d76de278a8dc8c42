// The viewer program itself, started as the program starts it: under a
// limit of descriptors that the connections of many programs exhaust, in
// pairs started at the same moment, and after a viewer killed where it stood.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fake_viewer.h"
#include "tests/support/temp_dir.h"
#include "viewer/protocol/viewer_protocol.h"

extern char** environ;

namespace ek::viewer {
namespace {

using Clock = std::chrono::steady_clock;

// The CPU time the process has used so far, user and system, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The fields after the name in parentheses, which may hold blanks.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::vector<std::string> fields;
  std::string field;
  for (size_t i = close + 2; i <= stat.size(); ++i) {
    if (i == stat.size() || stat[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += stat[i];
    }
  }
  // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
  if (fields.size() < 13) return -1.0;
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

// How many descriptors below the limit the process has open (it may have
// inherited some above).
int OpenDescriptors(pid_t pid, int limit) {
  DIR* folder = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (folder == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] != '.' && std::atoi(entry->d_name) < limit) ++count;
  }
  ::closedir(folder);
  return count;
}

// The viewer program with a runtime folder of its own and at most `limit`
// descriptors; ended by SIGTERM, as a session ends it. With a gate (the two
// ends of a pipe), it starts once the pipe's writing end is closed.
class ViewerProgram {
 public:
  ViewerProgram(const std::string& runtimeFolder, rlim_t limit, const int* gate = nullptr) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) environment.emplace_back(*e);
    }
    environment.push_back("XDG_RUNTIME_DIR=" + runtimeFolder);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = EK_DRAFMONT_PROGRAM;
    std::string option = "-X";
    char* argv[] = {program.data(), option.data(), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
      const rlimit tight{limit, limit};
      if (::setrlimit(RLIMIT_NOFILE, &tight) != 0) ::_exit(126);
      char byte = 0;
      if (gate != nullptr && (::close(gate[1]) != 0 || ::read(gate[0], &byte, 1) != 0)) ::_exit(125);
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
  }
  ~ViewerProgram() {
    if (pid_ > 0) End();
  }
  ViewerProgram(const ViewerProgram&) = delete;
  ViewerProgram& operator=(const ViewerProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // Ends it; its exit status.
  int End() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  // Its exit status once it has ended by itself within the timeout; nothing
  // while it runs.
  std::optional<int> Ended(std::chrono::milliseconds timeout) {
    int status = 0;
    if (!test::WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout)) return std::nullopt;
    pid_ = -1;
    return status;
  }
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

TEST(ViewerProgram, OutOfDescriptorsItWaitsQuietlyAndServesAgainOnceTheyClose) {
  test::TempDir runtime;
  std::string socketPath;
  ASSERT_EQ(ViewerSocketPathIn(runtime.path(), "", socketPath), 0);
  constexpr rlim_t kLimit = 40;
  ViewerProgram viewer(runtime.path(), kLimit);
  ASSERT_GT(viewer.Pid(), 0);
  int answering = -1;
  ASSERT_TRUE(test::WaitUntil([&] { return (answering = ProbeViewer(socketPath)) >= 0; }, std::chrono::seconds(30)))
      << "the viewer never answered";
  ::close(answering);

  // 80 programs connect, or as many as the viewer takes with its
  // descriptors and its listener's queue holds: the rest are refused.
  std::vector<int> connections;
  const int limit = static_cast<int>(kLimit);
  bool refused = false;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        while (connections.size() < 80) {
          const int s = ConnectViewerSocket(socketPath);
          refused = s < 0;
          if (refused) break;
          connections.push_back(s);
        }
        return OpenDescriptors(viewer.Pid(), limit) == limit && (refused || connections.size() == 80);
      },
      std::chrono::seconds(10)))
      << "the viewer never ran out of descriptors: " << OpenDescriptors(viewer.Pid(), limit) << " open, "
      << connections.size() << " connected";

  // Over 5 s of wall time it stays well below a tenth of a core.
  const auto start = Clock::now();
  const double cpuBefore = CpuSeconds(viewer.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const double cpuAfter = CpuSeconds(viewer.Pid());
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_GE(cpuBefore, 0.0);
  EXPECT_LT(cpuAfter - cpuBefore, 0.10 * wall) << "CPU " << cpuAfter - cpuBefore << " s over " << wall << " s";

  // Once the programs have gone, the next one is answered.
  for (int s : connections) ::close(s);
  EXPECT_TRUE(test::WaitUntil([&] { return (answering = ProbeViewer(socketPath)) >= 0; }, std::chrono::seconds(10)))
      << "the viewer does not answer after the connections closed";
  if (answering >= 0) ::close(answering);
  const int status = viewer.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Two viewers started at the same moment, twenty times: one serves, the
// other ends with nothing said, so that no viewer is left that no program
// talks to. Each pair's lock file and socket are those the pair before left.
TEST(ViewerProgram, OfTwoStartedAtOnceOneServesAndTheOtherEnds) {
  test::TempDir runtime;
  std::string socketPath;
  ASSERT_EQ(ViewerSocketPathIn(runtime.path(), "", socketPath), 0);
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE("pair " + std::to_string(round));
    int gate[2] = {-1, -1};
    ASSERT_EQ(::pipe2(gate, O_CLOEXEC), 0);
    ViewerProgram first(runtime.path(), 1024, gate);
    ViewerProgram second(runtime.path(), 1024, gate);
    ::close(gate[0]);
    ::close(gate[1]);  // both start now
    ASSERT_GT(first.Pid(), 0);
    ASSERT_GT(second.Pid(), 0);
    int answering = -1;
    ASSERT_TRUE(test::WaitUntil([&] { return (answering = ProbeViewer(socketPath)) >= 0; }, std::chrono::seconds(30)))
        << "no viewer answered";
    ::close(answering);
    // The one that does not serve leaves once the other answers.
    std::optional<int> left;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
          for (ViewerProgram* viewer : {&first, &second}) {
            if (viewer->Running() && (left = viewer->Ended(std::chrono::milliseconds(0)))) return true;
          }
          return false;
        },
        std::chrono::seconds(15)))
        << "both viewers still run: one of them listens where no program finds it";
    EXPECT_TRUE(WIFEXITED(*left) && WEXITSTATUS(*left) == 0) << "status " << *left;
    ViewerProgram& serving = first.Running() ? first : second;
    ASSERT_TRUE(serving.Running());
    EXPECT_GE(answering = ProbeViewer(socketPath), 0) << "the viewer left running does not answer";
    if (answering >= 0) ::close(answering);
    const int status = serving.End();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_LT(ProbeViewer(socketPath), 0) << "a viewer still answers after both ended";
  }
}

// A viewer killed where it stood leaves its socket, which no one listens
// at, and its lock file, which no one holds: the next viewer takes both.
TEST(ViewerProgram, TheSocketAndLockOfAKilledViewerAreTakenOver) {
  test::TempDir runtime;
  std::string socketPath;
  ASSERT_EQ(ViewerSocketPathIn(runtime.path(), "", socketPath), 0);
  int answering = -1;
  {
    ViewerProgram killed(runtime.path(), 1024);
    ASSERT_GT(killed.Pid(), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return (answering = ProbeViewer(socketPath)) >= 0; }, std::chrono::seconds(30)))
        << "the first viewer never answered";
    ::close(answering);
    ::kill(killed.Pid(), SIGKILL);
    const std::optional<int> status = killed.Ended(std::chrono::seconds(10));
    ASSERT_TRUE(status && WIFSIGNALED(*status));
  }
  struct stat st {};
  ASSERT_EQ(::lstat(socketPath.c_str(), &st), 0);
  ASSERT_TRUE(S_ISSOCK(st.st_mode)) << "the killed viewer left no socket";
  ASSERT_EQ(::lstat((socketPath + ".lock").c_str(), &st), 0) << "the killed viewer left no lock file";
  ASSERT_LT(ProbeViewer(socketPath), 0);

  ViewerProgram next(runtime.path(), 1024);
  ASSERT_GT(next.Pid(), 0);
  EXPECT_TRUE(test::WaitUntil([&] { return (answering = ProbeViewer(socketPath)) >= 0; }, std::chrono::seconds(30)))
      << "the next viewer does not take the stale socket";
  if (answering >= 0) ::close(answering);
  EXPECT_TRUE(next.Running()) << "the next viewer ended";
  const int status = next.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace ek::viewer
