// The end of the process at an internal fault, the one service of the shell
// that every layer may call wherever it is (the engine's calculations call
// nothing else of the bridge): an impossible state is fatal wherever it
// happens. bridge/bridge.h holds the other services.
#pragma once

#include <cstdint>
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

}  // namespace ek
