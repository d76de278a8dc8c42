// ek_fake_viewer: the fake viewer as a program, for the tests that have the
// viewer link start the viewer. It is told what to do by its environment:
//   EK_FAKE_VIEWER_LOG   a file it appends its lines to:
//                          "start <pid> <arguments>" when it starts,
//                          "fd <n> <target>" for each descriptor it was given,
//                          "code <n>" for each code it receives;
//   EK_FAKE_VIEWER_MODE  "listen" (the default): listens at the viewer's
//                        socket and answers as a viewer does;
//                        "silent": never listens;
//                        "exit": ends at once with exit code 3.
// It ends on SIGTERM or SIGKILL, and by itself after 60 s, so that a test
// that fails cannot leave it behind for long.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/fake_viewer.h"
#include "viewer/protocol/viewer_protocol.h"

namespace {

int logFile = -1;

void Log(const std::string& line) {
  if (logFile < 0) return;
  const std::string text = line + "\n";
  [[maybe_unused]] const ssize_t n = ::write(logFile, text.data(), text.size());
}

// The descriptors this process was started with, and what each refers to.
std::string Descriptors() {
  std::string lines;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return "fd none\n";
  const int own = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd == own) continue;
    char target[PATH_MAX] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    lines += "fd " + std::to_string(fd) + " " + (n > 0 ? std::string(target, static_cast<size_t>(n)) : "?") + "\n";
  }
  ::closedir(dir);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string descriptors = Descriptors();
  ::alarm(60);
  if (const char* log = std::getenv("EK_FAKE_VIEWER_LOG")) {
    logFile = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  std::string start = "start " + std::to_string(::getpid());
  for (int i = 1; i < argc; ++i) start += std::string(" ") + argv[i];
  Log(start);
  if (logFile >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(logFile, descriptors.data(), descriptors.size());
  }

  const char* mode = std::getenv("EK_FAKE_VIEWER_MODE");
  if (mode != nullptr && std::strcmp(mode, "exit") == 0) return 3;
  if (mode != nullptr && std::strcmp(mode, "silent") == 0) {
    for (;;) ::pause();
  }
  std::string path;
  if (ek::ViewerSocketPath(path) != 0) {
    Log("socket refused");
    return 2;
  }
  ek::test::FakeViewer viewer(path, {}, [](int32_t code) { Log("code " + std::to_string(code)); });
  if (!viewer.Listening()) {
    Log("cannot listen");
    return 2;
  }
  for (;;) ::pause();
}
