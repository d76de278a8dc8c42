#include "engine/workers.h"

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>

#include "bridge/fatal_error.h"
#include "engine/seams.h"
#include "platform/cpu_load.h"
#include "platform/memory.h"
#include "store/process_state.h"
#include "store/scoped_block.h"

namespace ek {
namespace {

// More threads than this are never started, whatever is asked.
constexpr int32_t kMostThreads = 256;

// The threads that wait for the engine's workers at the moment, in a join
// or for a task under way (WaitingCallers), counted while a WaitingCaller
// lives.
std::atomic<int32_t> g_waitingCallers{0};
struct WaitingCaller {
  WaitingCaller() { g_waitingCallers.fetch_add(1, std::memory_order_relaxed); }
  ~WaitingCaller() { g_waitingCallers.fetch_sub(1, std::memory_order_relaxed); }
  WaitingCaller(const WaitingCaller&) = delete;
  WaitingCaller& operator=(const WaitingCaller&) = delete;
};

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

// The machine's processors, at least 1 and at most kMostThreads: asked of
// the system once in a process, as the system answers by reading a file
// (the processors online), which every N-M curve would otherwise pay for
// several times.
int32_t MachineProcessors() {
  static const int32_t processors = [] {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : (cores > static_cast<unsigned>(kMostThreads) ? kMostThreads : static_cast<int32_t>(cores));
  }();
  return processors;
}

// The weight of the work per worker: 1 on a machine that others leave
// mostly idle, rising to kBusyMachineWeight where they keep every processor
// busy. The system counts processor time in ticks, so the share others
// took is known to a processor or so: below a quarter of the machine it
// counts as none.
double BusyMachineWeight() {
  const int32_t processors = MachineProcessors();
  const double busy = platform::RecentOthersBusyProcessors(processors) / processors;
  const double part = (busy - 0.25) / 0.75;
  return 1.0 + (kBusyMachineWeight - 1.0) * (part <= 0.0 ? 0.0 : (part < 1.0 ? part : 1.0));
}

}  // namespace

void SetEngineThreads(int32_t count) { PinnedThreads() = count < 0 ? 0 : (count > kMostThreads ? kMostThreads : count); }

int32_t EngineThreads() {
  if (PinnedThreads() > 0) return PinnedThreads();
  int32_t n = MachineProcessors();
  const int32_t cap = ThreadsFromEnvironment();
  if (cap > 0 && cap < n) n = cap;
  return n;
}

int32_t WorkersFor(int32_t count) {
  const int32_t n = EngineThreads();
  return count < 1 ? 1 : (count < n ? count : n);
}

int32_t PaidWorkers(int32_t most, double nanoseconds, double perWorker, double busyWeight) {
  if (most < 1) return 1;
  if (perWorker <= 0.0) return most;
  const bool busy = busyWeight > 1.0;
  if (busy) perWorker *= busyWeight;
  const double paid = nanoseconds / perWorker;  // NaN and negative give 1
  if (!(paid >= (busy ? kLeastBusyWorkers : 2.0))) return 1;
  return paid >= most ? most : static_cast<int32_t>(paid);
}

int32_t WorkersForWork(int32_t count, double nanoseconds) {
  // kWorkPerWorker, unless a test spreads small runs all the same through the seam.
  const double per = seam::WorkPaidPerWorker(kWorkPerWorker);
  return PaidWorkers(WorkersFor(count), nanoseconds, per, per > 0.0 ? BusyMachineWeight() : 1.0);
}

namespace {

// The engine's threads, started at the first need and then kept: between
// crews they wait, idle. One crew at a time holds them; its workers go to
// the first threads free. Starting a thread costs a tenth of a millisecond
// or more, so the caller that asks for more threads than there are never
// starts them itself, but one: each thread, once it runs, starts the next
// while more are wanted (and an idle thread wakes to do it when threads
// are wanted again), so the caller goes on with its own share of the work
// and the threads join the crew as they come.
class ThreadPool {
 public:
  // Hands workers 0..count−1 of the crew to the threads, asking for threads
  // up to count; returns how many workers were handed on (0 while another
  // crew holds the threads, or when not one thread can be started). Those
  // that no thread has taken when the crew is joined never run.
  int32_t Start(WorkerCrew* crew, int32_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    if (crew_ != nullptr || count <= 0) return 0;
    Want(count);
    // Without a thread to start the others, the caller starts the first
    // (the lock let go meanwhile).
    if (threads_ == 0) Spawn(hold);
    if (crew_ != nullptr || threads_ == 0) return 0;
    crew_ = crew;
    wanted_ = count;
    taken_ = finished_ = 0;
    // As many idle threads woken as there are workers to hand out: the
    // others sleep on (woken all, they would only queue for the lock the
    // workers take).
    for (int32_t i = 0; i < count; ++i) work_.notify_one();
    return count;
  }

  // Withdraws the workers of the crew that no thread has taken yet (they
  // never run), then waits until those taken have ended; the threads are
  // then free. A thread that the system is slow to start or to wake thus
  // never holds the caller up.
  void Wait(const WorkerCrew* crew) {
    std::unique_lock<std::mutex> hold(lock_);
    if (crew_ == crew) wanted_ = taken_;
    const WaitingCaller waiting;
    done_.wait(hold, [&] { return crew_ != crew || finished_ == wanted_; });
    if (crew_ == crew) crew_ = nullptr;
  }

  // Asks for threads up to count ahead of the crews that will want them.
  void Prepare(int32_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    if (count <= wantedThreads_) return;
    Want(count);
    if (threads_ == 0) {
      Spawn(hold);
    } else {
      work_.notify_all();  // an idle thread starts the next
    }
  }

  int32_t Busy() {
    const std::lock_guard<std::mutex> hold(lock_);
    return busy_;
  }
  int32_t Ready() { return ready_.load(std::memory_order_acquire); }

 private:
  void Want(int32_t count) {
    const int32_t most = count < kMostThreads ? count : kMostThreads;
    if (most > wantedThreads_) wantedThreads_ = most;
  }

  // A new thread's first work would meet the first pages of its stack and
  // its share of the system's allocator (made at its first allocation)
  // fresh, and hold up the caller that waits for it; it takes them before
  // it takes work.
  static void WarmUp() {
    volatile unsigned char stack[64 << 10];
    for (size_t i = 0; i < sizeof stack; i += 4096) stack[i] = 0;
    void* volatile block = std::malloc(64);
    std::free(block);
  }

  // Starts one more thread, the lock let go meanwhile; when the system
  // gives none, no more are asked for.
  void Spawn(std::unique_lock<std::mutex>& hold) {
    ++threads_;
    hold.unlock();
    // A thread the system will not start (no room for its stack, or for
    // its record: std::system_error or std::bad_alloc) is not a failure of
    // the run: the threads there, the caller at least, do the work.
    bool started = true;
    try {
      seam::ThreadStarting();
      std::thread([this] { Loop(); }).detach();
    } catch (const std::system_error&) {
      started = false;
    } catch (const std::bad_alloc&) {
      started = false;
    }
    hold.lock();
    if (!started) {
      --threads_;
      wantedThreads_ = threads_;  // the system gives no more: those there do the work
    }
  }

  void Loop() {
    const WorkerThreadScope scope;
    std::unique_lock<std::mutex> hold(lock_);
    // The next thread first, when more are wanted, then this one's own
    // first pages, then work; an idle thread starts the next too.
    if (threads_ < wantedThreads_) Spawn(hold);
    hold.unlock();
    WarmUp();
    ready_.fetch_add(1, std::memory_order_release);
    hold.lock();
    for (;;) {
      work_.wait(hold, [&] { return (crew_ != nullptr && taken_ < wanted_) || threads_ < wantedThreads_; });
      if (crew_ == nullptr || taken_ >= wanted_) {
        Spawn(hold);
        continue;
      }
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
  std::condition_variable work_;  // a crew has workers to hand out, or threads are wanted
  std::condition_variable done_;  // the last worker of a crew has ended
  int32_t threads_ = 0;        // started, or being started
  int32_t wantedThreads_ = 0;  // the most a crew or a run has asked for
  WorkerCrew* crew_ = nullptr;
  int32_t wanted_ = 0, taken_ = 0, finished_ = 0, busy_ = 0;
  std::atomic<int32_t> ready_{0};  // started and ready for work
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
  bool memoryShort = false;
  try {
    body_(worker);
    return;
  } catch (const WorkerFatalError& e) {
    identifier = e.identifier;
  } catch (const std::bad_alloc&) {
    // Memory refused to the worker, by the program's blocks or by the
    // standard library: the caller's command ends as its own would.
    memoryShort = true;
  } catch (...) {
    identifier = "WorkerCrew";
  }
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (!memoryShort_ && fatal_.empty()) {
      memoryShort_ = memoryShort;
      if (!memoryShort) fatal_ = identifier.empty() ? "WorkerCrew" : identifier;
    }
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
  if (!Failed()) return;
  if (memoryShort_) RaiseMemoryShort("Allocate");
  FatalError(fatal_);
}

OrderedTasks::OrderedTasks(int32_t count) : limit_(count), done_(static_cast<size_t>(count > 0 ? count : 0), 0) {}

int32_t OrderedTasks::Take() {
  const int32_t i = next_.fetch_add(1);
  return i < limit_.load() ? i : -1;
}

void OrderedTasks::Done(int32_t i) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    done_[static_cast<size_t>(i)] = 1;
  }
  changed_.notify_all();
}

void OrderedTasks::Withdraw(int32_t first) {
  int32_t at = limit_.load();
  while (first < at && !limit_.compare_exchange_weak(at, first)) {
  }
}

void OrderedTasks::Wake() {
  const std::lock_guard<std::mutex> hold(lock_);
  changed_.notify_all();
}

bool OrderedTasks::Await(int32_t i, const std::function<bool()>& stop, const std::function<void(int32_t)>& run) {
  const auto at = static_cast<size_t>(i);
  for (;;) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (done_[at] != 0) return true;
      if (stop()) return false;
    }
    const int32_t task = Take();
    if (task >= 0) {
      run(task);
      continue;
    }
    // Every task is taken: task i is under way on another thread.
    std::unique_lock<std::mutex> hold(lock_);
    const WaitingCaller waiting;
    changed_.wait(hold, [&] { return done_[at] != 0 || stop(); });
    return done_[at] != 0;
  }
}

int32_t BusyWorkerThreads() { return Pool().Busy(); }

int32_t ReadyEngineThreads() { return Pool().Ready(); }

int32_t WaitingCallers() { return g_waitingCallers.load(std::memory_order_relaxed); }

void PrefaultBeside(std::initializer_list<FreshBytes> stretches, int32_t count, int32_t workers,
                    const std::function<void(int32_t worker, int32_t i)>& body) {
  constexpr int64_t kSmallStretch = int64_t{256} << 10;
  constexpr auto kHugeStretch = static_cast<int64_t>(platform::kPrefaultStretch);
  // The pages' tasks: each stretch cut at the multiples of its task size
  // (by address, so that a huge page falls to one task); counted, then
  // listed.
  auto cut = [&](auto&& task) {
    for (const FreshBytes& s : stretches) {
      if (s.data == nullptr || s.bytes < kSmallStretch) continue;
      const int64_t step = s.bytes >= kHugeStretch ? kHugeStretch : kSmallStretch;
      auto* at = static_cast<std::byte*>(s.data);
      std::byte* const end = at + s.bytes;
      while (at < end) {
        const auto offset = static_cast<int64_t>(reinterpret_cast<uintptr_t>(at) % static_cast<uintptr_t>(step));
        std::byte* next = end - at > step - offset ? at + (step - offset) : end;
        task(at, next);
        at = next;
      }
    }
  };
  int32_t pages = 0;
  cut([&](std::byte*, std::byte*) { ++pages; });
  ScopedBlock taskBlock(int64_t{pages > 0 ? pages : 1} * static_cast<int64_t>(sizeof(FreshBytes)));
  auto* tasks = taskBlock.As<FreshBytes>();
  int32_t listed = 0;
  cut([&](std::byte* from, std::byte* to) { tasks[listed++] = {from, to - from}; });
  // The pages first, so that the first threads to come take them and the
  // others the work beside.
  const int32_t all = pages + (count > 0 ? count : 0);
  const int32_t most = WorkersFor(all);
  const int32_t spread = pages + workers < most ? pages + workers : most;
  ParallelFor(all, spread, [&](int32_t worker, int32_t i) {
    if (i < pages) {
      platform::MemPrefault(static_cast<std::byte*>(tasks[i].data), static_cast<size_t>(tasks[i].bytes));
    } else {
      body(worker, i - pages);
    }
  });
}

void PrepareEngineThreads(int32_t workers) {
  // A first look at the machine's load, so that the first run weighs it.
  platform::RecentOthersBusyProcessors(MachineProcessors());
  if (workers > EngineThreads()) workers = EngineThreads();
  if (workers > 1) Pool().Prepare(workers - 1);
}

void ParallelFor(int32_t count, int32_t workers, const std::function<void(int32_t, int32_t)>& body) {
  if (count <= 0) return;
  if (workers > count) workers = count;
  if (workers <= 1) {
    for (int32_t i = 0; i < count; ++i) body(0, i);
    return;
  }
  // The calling thread is worker 0 and takes tasks like the others; the
  // engine's threads are workers 1 and up. Those that start late find the
  // tasks taken and are withdrawn.
  std::atomic<int32_t> next{0};
  std::atomic<bool> stop{false};
  auto run = [&](int32_t worker) {
    for (int32_t i = next.fetch_add(1); i < count && !stop.load(std::memory_order_relaxed); i = next.fetch_add(1)) {
      body(worker, i);
    }
  };
  WorkerCrew crew(
      workers - 1, [&](int32_t worker) { run(worker + 1); }, [&] { stop.store(true, std::memory_order_relaxed); });
  {
    // A fatal error of the calling thread's own (it throws in the tests)
    // stops the others before the crew is joined.
    struct StopOnUnwind {
      std::atomic<bool>& stop;
      const int exceptions = std::uncaught_exceptions();
      ~StopOnUnwind() {
        if (std::uncaught_exceptions() > exceptions) stop.store(true, std::memory_order_relaxed);
      }
    } const stopOnUnwind{stop};
    run(0);
  }
  crew.JoinAndRaise();
}

}  // namespace ek
