#include "shell/core/viewer_link.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "bridge/bridge.h"
#include "platform/cp1252.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "store/gv_block.h"
#include "store/ucstring.h"

extern char** environ;

namespace ek {
namespace {

using Clock = std::chrono::steady_clock;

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

// The viewers the link started. Each is waited for by a thread of its own,
// which reaps it once it has ended and keeps its wait status here. A child
// is killed only under the lock and only while it is not reaped: until then
// its process id cannot name another process.
struct CADWindowLink::Children {
  std::mutex mutex;
  std::condition_variable reaped;
  std::map<pid_t, int> statuses;  // the reaped children's wait statuses
  std::vector<pid_t> unwatched;   // children no thread waits for: reaped by Reap

  bool Reaped(pid_t pid) const { return statuses.count(pid) != 0; }
  void Ended(pid_t pid, int status) {
    statuses[pid] = status;
    reaped.notify_all();
  }
};

namespace {

// Waits for the child to end without reaping it, then reaps it under the
// lock.
void WatchChild(const std::shared_ptr<CADWindowLink::Children>& children, pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  const std::lock_guard<std::mutex> lock(children->mutex);
  int status = 0;
  pid_t got = 0;
  do {
    got = ::waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  children->Ended(pid, got == pid ? status : 0);
}

}  // namespace

CADWindowLink::CADWindowLink() : children_(std::make_shared<Children>()) { Reset(); }

CADWindowLink::~CADWindowLink() {
  if (socket_ >= 0) ::close(socket_);
  Reap();
}

int CADWindowLink::LastStartedStatus() const {
  const std::lock_guard<std::mutex> lock(children_->mutex);
  const auto it = children_->statuses.find(lastStarted_);
  return lastStarted_ == 0 || it == children_->statuses.end() ? -1 : it->second;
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
    startErrorSaid_ = false;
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
  lastStarted_ = pid;
  {
    // An earlier viewer reaped under the same process id is not this one.
    const std::lock_guard<std::mutex> lock(children_->mutex);
    children_->statuses.erase(pid);
  }
  try {
    std::thread(WatchChild, children_, pid).detach();
  } catch (const std::system_error&) {
    // No thread to wait for it: the next connect reaps it once it ended.
    const std::lock_guard<std::mutex> lock(children_->mutex);
    children_->unwatched.push_back(pid);
  }

  // The viewer answers once it listens; it has startWait for that.
  const Clock::time_point deadline = Clock::now() + options.startWait;
  for (;;) {
    socket_ = ProbeViewer(socketPath);
    if (socket_ >= 0) break;
    Reap();
    bool ended = false;
    {
      const std::lock_guard<std::mutex> lock(children_->mutex);
      ended = children_->Reaped(pid);
    }
    if (ended) {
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
      {
        const std::lock_guard<std::mutex> lock(children_->mutex);
        if (!children_->Reaped(pid)) ::kill(pid, SIGKILL);
      }
      // A killed process ends at once: its thread reaps it (or Reap, for a
      // child no thread waits for), which is waited for a while.
      const Clock::time_point limit = Clock::now() + std::chrono::seconds(5);
      for (;;) {
        Reap();
        std::unique_lock<std::mutex> lock(children_->mutex);
        if (children_->Reaped(pid) || Clock::now() >= limit) break;
        children_->reaped.wait_for(lock, std::chrono::milliseconds(20));
      }
      lastOutcome_ = ViewerConnectOutcome::kNoAnswer;
      return;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(20)));
  }
  lastOutcome_ = ViewerConnectOutcome::kStarted;
  startErrorSaid_ = false;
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
  // Said once: the drawings that follow go on without a viewer in silence.
  if (startErrorSaid_) return;
  startErrorSaid_ = true;
  ShowMessageBox(GV().mainWindow, text.c_str(), Text(kStrAppTitle).c_str(), kMbOk | kMbIconWarning);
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
  const std::lock_guard<std::mutex> lock(children_->mutex);
  std::vector<pid_t>& unwatched = children_->unwatched;
  for (size_t i = 0; i < unwatched.size();) {
    int status = 0;
    const pid_t pid = unwatched[i];
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno == ECHILD)) {
      children_->Ended(pid, got == pid ? status : 0);
      unwatched.erase(unwatched.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace ek
