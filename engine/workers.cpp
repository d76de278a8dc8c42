#include "engine/workers.h"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <system_error>

#include "bridge/bridge.h"
#include "store/process_state.h"

namespace ek {
namespace {

// More threads than this are never started, whatever is asked.
constexpr int32_t kMostThreads = 256;

// The count SetEngineThreads gave (0: the machine's).
int32_t& PinnedThreads() {
  static int32_t pinned = [] {
    RegisterProcessReset([] { PinnedThreads() = 0; });
    return 0;
  }();
  return pinned;
}

// EK_THREADS: a positive whole number caps the workers of the calculations
// (users and the end-to-end tests pin it so); anything else is ignored.
int32_t ThreadsFromEnvironment() {
  const char* text = std::getenv("EK_THREADS");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value <= 0) return 0;
  return value > kMostThreads ? kMostThreads : static_cast<int32_t>(value);
}

}  // namespace

void SetEngineThreads(int32_t count) { PinnedThreads() = count < 0 ? 0 : (count > kMostThreads ? kMostThreads : count); }

int32_t EngineThreads() {
  if (PinnedThreads() > 0) return PinnedThreads();
  const unsigned cores = std::thread::hardware_concurrency();
  int32_t n = cores == 0 ? 1 : (cores > static_cast<unsigned>(kMostThreads) ? kMostThreads : static_cast<int32_t>(cores));
  const int32_t cap = ThreadsFromEnvironment();
  if (cap > 0 && cap < n) n = cap;
  return n;
}

int32_t WorkersFor(int32_t count) {
  const int32_t n = EngineThreads();
  return count < 1 ? 1 : (count < n ? count : n);
}

namespace {

// The engine's threads, started at the first need and then kept: between
// crews they wait, idle. One crew at a time holds them; its workers go to
// the first threads free.
class ThreadPool {
 public:
  // Hands workers 0..count−1 of the crew to threads, starting threads up to
  // count as needed; returns how many workers run (0 while another crew
  // holds the threads, or when none can be started).
  int32_t Start(WorkerCrew* crew, int32_t count) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (crew_ != nullptr) return 0;
    while (static_cast<int32_t>(threads_.size()) < count) {
      try {
        threads_.emplace_back([this] { Loop(); });
      } catch (const std::system_error&) {
        break;  // the system gives no more threads: those there do the work
      }
    }
    const int32_t n = count < static_cast<int32_t>(threads_.size()) ? count : static_cast<int32_t>(threads_.size());
    if (n <= 0) return 0;
    crew_ = crew;
    wanted_ = n;
    taken_ = finished_ = 0;
    work_.notify_all();
    return n;
  }

  // Waits until every worker of the crew has ended; the threads are then free.
  void Wait(const WorkerCrew* crew) {
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [&] { return crew_ != crew || finished_ == wanted_; });
    if (crew_ == crew) crew_ = nullptr;
  }

  int32_t Busy() {
    const std::lock_guard<std::mutex> hold(lock_);
    return busy_;
  }

 private:
  void Loop() {
    const WorkerThreadScope scope;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      work_.wait(hold, [&] { return crew_ != nullptr && taken_ < wanted_; });
      WorkerCrew* crew = crew_;
      const int32_t worker = taken_++;
      ++busy_;
      hold.unlock();
      crew->RunWorker(worker);
      hold.lock();
      --busy_;
      if (++finished_ == wanted_) done_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable work_;  // a crew has workers to hand out
  std::condition_variable done_;  // the last worker of a crew has ended
  std::vector<std::thread> threads_;
  WorkerCrew* crew_ = nullptr;
  int32_t wanted_ = 0, taken_ = 0, finished_ = 0, busy_ = 0;
};

// Never destroyed: its threads wait on it until the process ends.
ThreadPool& Pool() {
  static ThreadPool* pool = new ThreadPool;
  return *pool;
}

}  // namespace

WorkerCrew::WorkerCrew(int32_t count, std::function<void(int32_t)> body, std::function<void()> wake)
    : body_(std::move(body)), wake_(std::move(wake)) {
  started_ = count > 0 ? Pool().Start(this, count) : 0;
}

WorkerCrew::~WorkerCrew() { Join(); }

void WorkerCrew::RunWorker(int32_t worker) {
  std::string identifier;
  try {
    body_(worker);
    return;
  } catch (const WorkerFatalError& e) {
    identifier = e.identifier;
  } catch (const std::bad_alloc&) {
    identifier = "Allocate";
  } catch (...) {
    identifier = "WorkerCrew";
  }
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (fatal_.empty()) fatal_ = identifier.empty() ? "WorkerCrew" : identifier;
  }
  failed_.store(true, std::memory_order_release);
  if (wake_) wake_();
}

void WorkerCrew::Join() {
  if (joined_) return;
  joined_ = true;
  if (started_ > 0) Pool().Wait(this);
}

void WorkerCrew::JoinAndRaise() {
  Join();
  if (Failed()) FatalError(fatal_);
}

int32_t BusyWorkerThreads() { return Pool().Busy(); }

void ParallelFor(int32_t count, int32_t workers, const std::function<void(int32_t, int32_t)>& body) {
  if (count <= 0) return;
  if (workers > count) workers = count;
  std::atomic<int32_t> next{0};
  std::atomic<bool> stop{false};
  int32_t started = 0;
  if (workers > 1) {
    WorkerCrew crew(
        workers,
        [&](int32_t worker) {
          for (int32_t i = next.fetch_add(1); i < count && !stop.load(std::memory_order_relaxed);
               i = next.fetch_add(1)) {
            body(worker, i);
          }
        },
        [&] { stop.store(true, std::memory_order_relaxed); });
    started = crew.Started();
    crew.JoinAndRaise();
  }
  // No thread could be started (or one was asked for): the calling thread
  // runs the tasks the workers left.
  if (started == 0) {
    for (int32_t i = next.load(); i < count; ++i) body(0, i);
  }
}

}  // namespace ek
