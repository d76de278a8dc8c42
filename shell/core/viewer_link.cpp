#include "shell/core/viewer_link.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "bridge/bridge.h"
#include "platform/cp1252.h"
#include "platform/file.h"
#include "store/gv_block.h"
#include "store/ucstring.h"

extern char** environ;

namespace ek {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kStrCannotStartViewer = 20248;
constexpr int32_t kStrAppTitle = 57344;
constexpr char kViewerArgument[] = "-X";

// A string of the table as Windows-1252 text.
std::string Text(int32_t id) {
  char16_t text[512];
  const int32_t n = LoadUCString(id, text, 512);
  return platform::Utf16ToCp1252(std::u16string_view(text, static_cast<size_t>(std::max(n, 0))));
}

// Puts the value in place of the first occurrence of the field.
void Fill(std::string& text, std::string_view field, const std::string& value) {
  const size_t at = text.find(field);
  if (at != std::string::npos) text.replace(at, field.size(), value);
}

// Starts the program with "-X" and nothing of this process but its
// environment: the standard streams on /dev/null, every other descriptor
// closed, a process group of its own, no blocked signals and the default
// dispositions. Returns 0 or the error.
int Spawn(const std::string& program, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (const int error = posix_spawn_file_actions_init(&actions); error != 0) return error;
  if (const int error = posix_spawnattr_init(&attributes); error != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return error;
  }
  int error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (error == 0) error = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (error == 0) error = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  if (error == 0) {
    error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  if (error == 0) error = posix_spawnattr_setpgroup(&attributes, 0);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &all);
  if (error == 0) {
    std::string argument0 = program;
    std::string argument1 = kViewerArgument;
    char* arguments[] = {argument0.data(), argument1.data(), nullptr};
    error = posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments, environ);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

}  // namespace

CADWindowLink::CADWindowLink() { Reset(); }

CADWindowLink::~CADWindowLink() {
  if (socket_ >= 0) ::close(socket_);
  Reap();
}

void CADWindowLink::Reset() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

bool CADWindowLink::Connected() const { return ViewerSocketLive(socket_); }

std::string CADWindowLink::ViewerProgram() const {
  if (!options.program.empty()) return options.program;
  const GVBlock& gv = GV();
  return std::string(gv.programParent.text) + "/" + gv.programName.text + "/../Drafmont/Drafmont";
}

void CADWindowLink::Greet() { AskViewer(socket_, kViewerHello); }

void CADWindowLink::Connect() {
  Reap();
  if (Connected()) {
    lastOutcome_ = ViewerConnectOutcome::kLive;
    return;
  }
  Reset();
  std::string socketPath;
  if (const int error = ViewerSocketPath(socketPath); error != 0) {
    // No viewer can listen there either: starting one would not help.
    lastOutcome_ = ViewerConnectOutcome::kSocketRefused;
    ShowStartError(error, ViewerProgram());
    return;
  }
  socket_ = ProbeViewer(socketPath);
  if (socket_ >= 0) {
    lastOutcome_ = ViewerConnectOutcome::kFound;
    Greet();
    return;
  }
  StartViewer(socketPath);
}

void CADWindowLink::StartViewer(const std::string& socketPath) {
  const std::string program = ViewerProgram();
  pid_t pid = 0;
  const std::string native = platform::NativePath(program);
  const int error = native.empty() ? ENAMETOOLONG : Spawn(native, pid);
  if (error != 0) {
    lastOutcome_ = ViewerConnectOutcome::kStartFailed;
    ShowStartError(error, program);
    return;
  }
  children_.push_back(pid);
  lastStarted_ = pid;
  lastStartedStatus_ = -1;

  // The viewer answers once it listens; it has startWait for that.
  const Clock::time_point deadline = Clock::now() + options.startWait;
  for (;;) {
    socket_ = ProbeViewer(socketPath);
    if (socket_ >= 0) break;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      Reaped(pid, status);
      // A viewer that found another one answering leaves at once.
      socket_ = ProbeViewer(socketPath);
      if (socket_ < 0) {
        lastOutcome_ = ViewerConnectOutcome::kEnded;
        return;
      }
      break;
    }
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      Reaped(pid, status);
      lastOutcome_ = ViewerConnectOutcome::kNoAnswer;
      return;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(20)));
  }
  lastOutcome_ = ViewerConnectOutcome::kStarted;
  if (raiseFrame) raiseFrame();
  Greet();
}

void CADWindowLink::ShowStartError(int error, const std::string& program) {
  char number[16];
  std::snprintf(number, sizeof number, "%08X", static_cast<unsigned>(error));
  std::string text = Text(kStrCannotStartViewer);
  Fill(text, "%08X", number);
  Fill(text, "%s", program);
  const size_t line = text.rfind("%s");
  if (line != std::string::npos) text.replace(line, 2, kViewerArgument);
  if (holdRepeats_) {
    if (text == lastReported_) return;
    lastReported_ = text;
  }
  ShowMessageBox(GV().mainWindow, text.c_str(), Text(kStrAppTitle).c_str(), kMbOk | kMbIconWarning);
}

void CADWindowLink::HoldRepeatedErrors(bool hold) {
  holdRepeats_ = hold;
  lastReported_.clear();
}

int32_t CADWindowLink::Post(int32_t code, int32_t lParam) {
  if (!Connected()) Connect();
  if (!Connected()) return 0;
  ViewerFrame frame;
  frame.code = code;
  frame.lParam = lParam;
  return SendViewerFrame(socket_, frame) ? 1 : 0;
}

void CADWindowLink::SayGoodbye() {
  if (Connected()) AskViewer(socket_, kViewerGoodbye);
}

void CADWindowLink::Disconnect() {
  SayGoodbye();
  Reset();
}

void CADWindowLink::Reap() {
  for (size_t i = 0; i < children_.size();) {
    int status = 0;
    const pid_t pid = children_[i];
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno == ECHILD)) {
      Reaped(pid, got == pid ? status : 0);
    } else {
      ++i;
    }
  }
}

void CADWindowLink::Reaped(pid_t pid, int status) {
  children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
  if (pid == lastStarted_) lastStartedStatus_ = status;
}

}  // namespace ek
