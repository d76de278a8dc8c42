// The viewer program itself, started as the program starts it, under a
// limit of descriptors that the connections of many programs exhaust.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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
// descriptors; ended by SIGTERM, as a session ends it.
class ViewerProgram {
 public:
  ViewerProgram(const std::string& runtimeFolder, rlim_t limit) {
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

}  // namespace
}  // namespace ek::viewer
