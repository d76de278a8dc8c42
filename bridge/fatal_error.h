// The end of the process at an internal fault, the one service of the shell
// that every layer may call wherever it is (the engine's calculations call
// nothing else of the bridge): an impossible state is fatal wherever it
// happens. bridge/bridge.h holds the other services.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace ek {

// Shows the identifier of the place that met an impossible state and ends the
// process with exit code 1.
[[noreturn]] void FatalError(const char* name, int32_t length);
[[noreturn]] void FatalError(std::string_view name);

// The worker threads of a long calculation never reach the shell, which
// belongs to the main thread. While a WorkerThreadScope lives on a thread,
// FatalError there throws WorkerFatalError with the identifier instead, and
// every other service is itself such an error named after the service; the
// owner of the worker stops its other workers and raises the identifier
// with FatalError on the main thread.
struct WorkerFatalError {
  std::string identifier;
};
class WorkerThreadScope {
 public:
  WorkerThreadScope();
  ~WorkerThreadScope();
  WorkerThreadScope(const WorkerThreadScope&) = delete;
  WorkerThreadScope& operator=(const WorkerThreadScope&) = delete;
};

// Memory that cannot be had ends the command that asked for it, not the
// program with the user's changes: a command of the shell (a calculation, a
// report, a print, an open, a save) runs inside a CommandMemoryScope, and
// memory refused to it there (RaiseMemoryShort) throws MemoryShort, which
// unwinds the command to the shell; the shell says that memory is short and
// goes on, the document as the command left it. Outside any command (the
// start, the end, the window's own work) nothing is there to end but the
// program: RaiseMemoryShort is then the fatal error of the identifier. A
// scope of its own made with false keeps a stretch inside a command from
// being unwound (the toolkit's own loops, which an exception must not
// cross). On a worker thread RaiseMemoryShort always throws: the worker's
// owner carries it to the thread that started the work (engine/workers.h).
// MemoryShort is a std::bad_alloc, so that the shell ends a command on the
// standard library's refusals (a list that cannot grow) as on the program's.
struct MemoryShort : std::bad_alloc {
  const char* what() const noexcept override { return "EK: memory short"; }
};
class CommandMemoryScope {
 public:
  explicit CommandMemoryScope(bool ends = true);
  ~CommandMemoryScope();
  CommandMemoryScope(const CommandMemoryScope&) = delete;
  CommandMemoryScope& operator=(const CommandMemoryScope&) = delete;

 private:
  bool outer_;
};
// Whether memory refused on this thread now ends a command (or a worker's
// work) rather than the program.
bool MemoryShortEndsCommand();
[[noreturn]] void RaiseMemoryShort(std::string_view identifier);

}  // namespace ek
