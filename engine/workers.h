// The engine's worker threads. A long calculation spreads independent work
// over them (the levels of a domain, the regions of its angles, the
// coefficients of many actions, the curves of a surface): each worker reads
// what the calling thread prepared and writes into places of its own, and
// never touches the packet store, the message list or the shell (bridge.h,
// WorkerThreadScope). The calling thread then takes the results in the
// serial order, so that what is stored is what one thread would have stored.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ek {

// The number of worker threads: a count above 0 uses that many whatever the
// machine (the tests and benchmarks pin it so); 0, the default, the
// machine's cores, at least 1 and at most the positive number that the
// environment variable EK_THREADS holds when it is set. The process reset
// puts 0 back.
void SetEngineThreads(int32_t count);
int32_t EngineThreads();

// Worker threads that each run body(worker) for worker = 0..count−1, from
// the constructor on, until Join (or the destructor). The threads are the
// engine's own, started at the first need and kept, idle, for the next
// calculation (starting threads anew for every run costs more than a small
// domain); threads not yet there are started by those that are, so that the
// caller never waits for them. Join withdraws the workers that no thread has
// begun yet, which then never run, and waits for those begun to end: a body
// takes its work from what is left, and the caller does what no worker
// took. A fatal error on a worker (FatalError there throws, bridge.h) ends
// that worker's body: the first identifier is kept, Failed() turns true and
// wake is called, so that a thread waiting on the workers' results can look
// again. Memory refused to a worker (a std::bad_alloc, MemoryShort among
// them) ends its body the same way, and JoinAndRaise raises it on the
// calling thread as memory refused there (RaiseMemoryShort): inside a
// command the command ends, not the program. Started() says how many workers were handed to the threads: none
// when a crew is already at work (a crew started from a worker) or not one
// thread can be started; of those handed on, the ones no thread has taken
// by the join never run.
class WorkerCrew {
 public:
  WorkerCrew(int32_t count, std::function<void(int32_t worker)> body, std::function<void()> wake = {});
  ~WorkerCrew();
  WorkerCrew(const WorkerCrew&) = delete;
  WorkerCrew& operator=(const WorkerCrew&) = delete;

  int32_t Started() const { return started_; }
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  void Join();
  // Joins, then raises the first failure of a worker, if any, on the
  // calling thread: a fatal error with FatalError, memory refused with
  // RaiseMemoryShort.
  void JoinAndRaise();

  // Called by the engine's threads: the body of one worker, its fatal error
  // kept.
  void RunWorker(int32_t worker);

 private:
  std::function<void(int32_t)> body_;
  std::function<void()> wake_;
  int32_t started_ = 0;
  bool joined_ = false;
  std::mutex lock_;
  std::string fatal_;
  bool memoryShort_ = false;  // the first failure was memory refused
  std::atomic<bool> failed_{false};
};

// Tasks 0..count−1 that the calling thread and a crew's workers take in
// increasing order, each task once, while the calling thread takes their
// results in that same order as they come: it waits for a task only when
// every task is taken, and meanwhile does the first task no one has taken.
// The thread that took a task writes its result in a place of its own, then
// says Done; the calling thread reads it once Await has said so.
class OrderedTasks {
 public:
  explicit OrderedTasks(int32_t count);
  OrderedTasks(const OrderedTasks&) = delete;
  OrderedTasks& operator=(const OrderedTasks&) = delete;

  // The next task no one has taken, or −1 (every task taken, or the tasks
  // from there on withdrawn).
  int32_t Take();
  // The result of task i is in place.
  void Done(int32_t i);
  // No task from first on is taken any more (none at all for 0); the tasks
  // under way end as they would.
  void Withdraw(int32_t first);
  // Lets a calling thread that waits in Await look again (a crew's wake).
  void Wake();
  // Until task i is done, the calling thread does the tasks no one has
  // taken with run(task), then waits. true once task i is done; false as
  // soon as stop() (a crew's Failed) is true while it is not.
  bool Await(int32_t i, const std::function<bool()>& stop, const std::function<void(int32_t task)>& run);

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::atomic<int32_t> next_{0};
  std::atomic<int32_t> limit_;  // tasks from this index on are not taken
  std::vector<char> done_;      // under lock_
};

// The engine's threads that are running a worker's body at the moment (0
// once every crew has been joined).
int32_t BusyWorkerThreads();
// The threads that wait for the workers at the moment: in the join of a
// crew, or in OrderedTasks::Await for a task another thread has under way.
// A calculation's thread that is not among them is at work; the benchmarks
// count the time in which at most one thread is (the serial part of a run).
int32_t WaitingCallers();

// Has the threads for a run of up to `workers` workers (the calling thread
// being one of them, at most EngineThreads()) started ahead of the crews
// that will want them, without waiting for them: a run that knows how many
// workers its work pays for asks at its start, so that its first crews do
// not wait for threads to start. Threads once started are kept.
void PrepareEngineThreads(int32_t workers);
// The engine's threads started and ready for work (they are never ended).
int32_t ReadyEngineThreads();

// Runs body(worker, i) once for every i of 0..count−1, spread over up to
// `workers` threads (worker 0..workers−1 names the thread, for scratch state
// of its own; the calling thread is worker 0 and takes its share), and
// returns when all are done, raising a worker's fatal error on the calling
// thread. With one worker, or when no thread can be started, the calling
// thread runs them all itself, in order.
void ParallelFor(int32_t count, int32_t workers, const std::function<void(int32_t worker, int32_t i)>& body);

// A stretch of bytes of a fresh block that is to be filled.
struct FreshBytes {
  void* data;
  int64_t bytes;
};

// Has the pages of the stretches (fresh blocks, or parts of them, that the
// caller fills next, on several threads) taken on the engine's workers,
// with their bytes as they were (platform::MemPrefault): a huge page, or a
// quarter megabyte of small pages, to a task. The system zeroes a fresh
// page where it is first written, and on a virtual machine that costs more
// than filling it; taken here, the pages of a large block cost one thread's
// share each, at once, instead of holding up whichever thread meets them in
// the fill while the others wait at its end. Stretches of less than a
// quarter megabyte are left to the fill.
// The pages are taken beside other work, in one ParallelFor: the pages'
// tasks first, then body(worker, i) for i = 0..count−1, on up to `workers`
// threads for the work beside and one more for each task of the pages. The
// stretches must not be the ones the work writes (the pages are taken
// while it runs).
void PrefaultBeside(std::initializer_list<FreshBytes> stretches, int32_t count, int32_t workers,
                    const std::function<void(int32_t worker, int32_t i)>& body);

// The workers ParallelFor would use for count tasks: min(EngineThreads(), count), at least 1.
int32_t WorkersFor(int32_t count);

// The workers that pay for themselves on count tasks of the given time in
// all (nanoseconds on one thread, as the caller estimates it): one for each
// kWorkPerWorker of it, at least 1 and at most WorkersFor(count). Below that
// much work per thread, starting the threads, handing the work over and the
// waits of a busy machine cost more than they save.
// The tests that hold the threads to the serial bytes set the work per
// worker to 0 through the engine's seam (engine/seams.h), so that any work
// is spread.
// On a machine whose processors other processes keep busy, a thread waits
// its turn for a processor, a few milliseconds, at each step where the run
// waits for all its threads, and the run that waits for the slowest one
// takes longer on several threads than on one unless each brings far more
// work: the work per worker is then weighted by up to kBusyMachineWeight,
// rising with the share of the machine's processors others kept busy of
// late beyond a quarter (platform/cpu_load.h). There a run is spread only
// where that pays for kLeastBusyWorkers at least: a thread woken then
// shares the processor of the one that woke it until the system moves it
// to another, a few milliseconds on, and two or three threads that each
// get half a processor do no more than one that has one to itself.
inline constexpr double kWorkPerWorker = 2e6;
inline constexpr double kBusyMachineWeight = 4.0;
inline constexpr int32_t kLeastBusyWorkers = 4;
int32_t WorkersForWork(int32_t count, double nanoseconds);

// The rule of WorkersForWork: of at most `most` workers, those that the
// work pays for at perWorker nanoseconds each (all of them where perWorker
// is 0 or less), weighted by busyWeight (1: a quiet machine).
int32_t PaidWorkers(int32_t most, double nanoseconds, double perWorker, double busyWeight);

}  // namespace ek
