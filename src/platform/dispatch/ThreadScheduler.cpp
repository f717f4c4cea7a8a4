/*
 * Sets up three kinds of queue: the main queue, a task heap that the main thread drains when the
 * installed waker tells it to; serial queues, each a lane of one shared SerialPool; and the global
 * queue, a fixed set of threads sharing one heap. The pool and the global queue share one
 * WorkerGate, so stopWorkers can stop their tasks from starting. Every sync goes through
 * runAndWait, and every blocking call first makes the caller's owed wake-ups, because a wake held
 * for a batch would never go out while its worker blocks. pumpMain lets a caller wait for a
 * condition, draining the main queue meanwhile when it is on the main thread.
 */
#include "platform/dispatch/ThreadScheduler.h"

#include "platform/dispatch/DelayBound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <system_error>
#include <vector>

namespace dispatch {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The global queue, while the current thread runs a task for it.
thread_local const void* currentQueue = nullptr;

// Runs the task on the queue and blocks the calling thread until it has run.
void runAndWait(QueueBackend& queue, const Task& task)
{
    // The task reaches done on this stack by reference, so the function must not return before the
    // task has set count.
    SemaphoreState done;
    queue.enqueue(
        [&] {
            task();
            std::lock_guard lock(done.mutex);
            done.count = 1;
            done.condition.notify_all();
        },
        0, nullptr);
    // A pool worker in a batch holds back the main queue's wake-up until the batch ends, which
    // cannot happen while this thread blocks; making it now lets the task run.
    SerialPool::wakeOwedNow();
    std::unique_lock lock(done.mutex);
    done.condition.wait(lock, [&] { return done.count > 0; });
}

}  // namespace

// Tasks ordered by due time, then by arrival.
class ThreadScheduler::TaskHeap {
public:
    struct Entry {
        Task task;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    using Key = std::pair<SteadyClock::time_point, std::uint64_t>;

    // The sequence number breaks ties, so tasks with the same due time run in arrival order; the
    // notify comes after the lock is released.
    void push(Task task, double delay, std::shared_ptr<std::atomic<bool>> cancelled)
    {
        {
            std::lock_guard lock(mutex);
            const auto due = SteadyClock::now() + boundedDelay(delay);
            entries.emplace(Key{due, sequence++}, Entry{std::move(task), std::move(cancelled)});
        }
        condition.notify_one();
    }

    // Takes the first due task, or tells how long until one is due (lock held by caller).
    std::optional<Entry> takeDue(SteadyClock::duration* untilNext)
    {
        // Cancelled entries are dropped as they are reached and the loop goes on; an empty heap
        // answers the maximum duration, which callers read as nothing queued.
        const auto current = SteadyClock::now();
        while (!entries.empty()) {
            auto it = entries.begin();
            if (it->first.first > current) {
                if (untilNext) *untilNext = it->first.first - current;
                return std::nullopt;
            }
            Entry entry = std::move(it->second);
            entries.erase(it);
            if (entry.cancelled && entry.cancelled->load()) continue;
            return entry;
        }
        if (untilNext) *untilNext = SteadyClock::duration::max();
        return std::nullopt;
    }

    // Blocks until a task is due or stop() says so when nothing waits.
    std::optional<Entry> waitForDue(const bool& stopWhenEmpty)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            SteadyClock::duration untilNext{};
            if (auto entry = takeDue(&untilNext)) return entry;
            // The flag is read under the heap mutex, which is also the one the destructor holds to
            // set it; tasks due later still run, and the loop stops only once entries is empty.
            if (entries.empty() && stopWhenEmpty) return std::nullopt;
            if (untilNext == SteadyClock::duration::max())
                condition.wait(lock);
            else
                condition.wait_for(lock, untilNext);
        }
    }

    std::mutex mutex;
    std::condition_variable condition;
    std::map<Key, Entry> entries;
    std::uint64_t sequence = 0;
};

namespace {

// Runs the heap's due tasks until the heap is orphaned and empty, or the gate closes.
void serve(ThreadScheduler::TaskHeap& heap, const bool& orphaned, WorkerGate& gate)
{
    // When the gate refuses entry, the task already taken from the heap is dropped without
    // running.
    while (auto entry = heap.waitForDue(orphaned)) {
        if (!gate.enter()) return;
        entry->task();
        gate.leave();
    }
}

}  // namespace

// A serial queue's tasks run on the shared pool.
class ThreadScheduler::SerialQueue : public QueueBackend {
public:
    SerialQueue(std::string label, std::shared_ptr<SerialPool> pool)
        : label_(std::move(label)), pool_(std::move(pool)), lane_(pool_->makeLane())
    {
    }

    void enqueue(Task task, double delay, std::shared_ptr<std::atomic<bool>> cancelled) override
    {
        pool_->enqueue(lane_, std::move(task), delay, std::move(cancelled));
    }

    void sync(const Task& task) override
    {
        // A sync from the lane's own task would wait for a task behind the one running, so it is
        // reported first.
        if (isCurrent()) reportDeadlock("sync into queue '" + label_ + "' from its own task");
        runAndWait(*this, task);
    }

    bool isCurrent() const override { return SerialPool::isRunning(*lane_); }

private:
    const std::string label_;
    const std::shared_ptr<SerialPool> pool_;
    const std::shared_ptr<SerialPool::Lane> lane_;
};

class ThreadScheduler::MainQueue : public QueueBackend {
public:
    void enqueue(Task task, double delay, std::shared_ptr<std::atomic<bool>> cancelled) override
    {
        heap.push(std::move(task), delay, std::move(cancelled));
        MainWaker wake;
        {
            std::lock_guard lock(wakerMutex);
            wake = waker;
        }
        if (!wake) return;
        // A delayed task wakes the main thread with its delay; an immediate one goes through
        // wakeAfterBatch keyed by this queue, so pool lanes that each post to main in one batch
        // cost a single wake(0).
        if (delay > 0)
            wake(delay);
        else
            SerialPool::wakeAfterBatch(this, [wake] { wake(0); });
    }

    void sync(const Task& task) override
    {
        if (isCurrent()) {
            reportDeadlock("sync into the main queue from the main thread");
        }
        runAndWait(*this, task);
    }

    // The id starts as the thread that made the scheduler; setMainThread replaces it.
    bool isCurrent() const override { return std::this_thread::get_id() == thread.load(); }

    // Runs every due task without the heap lock, so tasks may post to main again. It answers -1
    // when nothing is queued, else the seconds until the next task: one due in 250 ms gives 0.25.
    double drain()
    {
        for (;;) {
            std::optional<TaskHeap::Entry> entry;
            SteadyClock::duration untilNext{};
            {
                std::lock_guard lock(heap.mutex);
                entry = heap.takeDue(&untilNext);
            }
            if (!entry) {
                if (untilNext == SteadyClock::duration::max()) return -1;
                return std::chrono::duration<double>(untilNext).count();
            }
            entry->task();
        }
    }

    TaskHeap heap;
    std::atomic<std::thread::id> thread{std::this_thread::get_id()};
    std::mutex wakerMutex;
    MainWaker waker;
};

// The global queue: a few workers sharing one heap.
class ThreadScheduler::ConcurrentQueue : public QueueBackend {
public:
    // The workers are made now, while the launch can still say why it cannot go on; it
    // goes on with as many as the system gives, at least one.
    explicit ConcurrentQueue(std::shared_ptr<WorkerGate> gate) : state_(std::make_shared<State>())
    {
        state_->gate = std::move(gate);
        // A machine reporting 1 thread (or 0, unknown) gets 2 workers; one reporting 16 gets 8.
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
        try {
            for (unsigned i = 0; i < count; ++i)
                workers_.emplace_back([state = state_] {
                    currentQueue = state.get();
                    serve(state->heap, state->orphaned, *state->gate);
                });
        } catch (const std::system_error&) {
            // With at least one worker made, the queue goes on with fewer than count.
            if (workers_.empty()) throw;
        }
    }

    // Setting orphaned under the heap mutex lets a waiting worker see it on waking; detached
    // workers keep State alive through their shared_ptr and end once the heap is empty.
    ~ConcurrentQueue() override
    {
        {
            std::lock_guard lock(state_->heap.mutex);
            state_->orphaned = true;
        }
        state_->heap.condition.notify_all();
        for (auto& worker : workers_) worker.detach();
    }

    void enqueue(Task task, double delay, std::shared_ptr<std::atomic<bool>> cancelled) override
    {
        state_->heap.push(std::move(task), delay, std::move(cancelled));
    }

    void sync(const Task& task) override
    {
        // A task already on a global worker runs the task inline instead of taking a second worker
        // and waiting.
        if (isCurrent()) {
            task();
            return;
        }
        runAndWait(*this, task);
    }

    bool isCurrent() const override { return currentQueue == state_.get(); }

private:
    struct State {
        TaskHeap heap;
        bool orphaned = false;
        std::shared_ptr<WorkerGate> gate;
    };
    std::shared_ptr<State> state_;
    std::vector<std::thread> workers_;
};

// The SerialPool and ConcurrentQueue constructors start threads and rethrow std::system_error when
// they get none, which ends construction here.
ThreadScheduler::ThreadScheduler()
    : start_(SteadyClock::now()),
      gate_(std::make_shared<WorkerGate>()),
      main_(std::make_shared<MainQueue>()),
      serialPool_(std::make_shared<SerialPool>(gate_)),
      global_(std::make_shared<ConcurrentQueue>(gate_))
{
}

bool ThreadScheduler::stopWorkers(double timeoutSeconds) { return gate_->close(timeoutSeconds); }

ThreadScheduler::~ThreadScheduler() = default;

void ThreadScheduler::setMainWaker(MainWaker waker)
{
    std::lock_guard lock(main_->wakerMutex);
    main_->waker = std::move(waker);
}

double ThreadScheduler::drainMain() { return main_->drain(); }

void ThreadScheduler::setMainThread(std::thread::id id) { main_->thread.store(id); }

std::shared_ptr<QueueBackend> ThreadScheduler::makeQueue(const std::string& label, QueueKind kind)
{
    switch (kind) {
    case QueueKind::main: return main_;
    case QueueKind::concurrent: return global_;
    case QueueKind::serial: break;
    }
    // Each serial request makes a new queue with a lane of its own, while main and concurrent
    // return one shared instance each.
    return std::make_shared<SerialQueue>(label, serialPool_);
}

// Seconds since this scheduler was made, on the steady clock, so wall-clock changes do not move
// it.
double ThreadScheduler::now() { return std::chrono::duration<double>(SteadyClock::now() - start_).count(); }

double ThreadScheduler::wallClock()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::tm ThreadScheduler::localTime()
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    // localtime_r fills the caller's struct instead of shared static storage.
    localtime_r(&seconds, &parts);
    return parts;
}

void ThreadScheduler::sleepFor(double seconds)
{
    SerialPool::wakeOwedNow();
    // Owed wake-ups go out before the sleep, for the same reason as in runAndWait.
    if (seconds > 0) std::this_thread::sleep_for(boundedDelay(seconds));
}

bool ThreadScheduler::wait(SemaphoreState& semaphore, double timeoutSeconds)
{
    SerialPool::wakeOwedNow();
    std::unique_lock lock(semaphore.mutex);
    const auto ready = [&] { return semaphore.count > 0; };
    // Infinity and NaN both wait without a deadline.
    if (!std::isfinite(timeoutSeconds)) {
        semaphore.condition.wait(lock, ready);
    } else if (!semaphore.condition.wait_for(lock, boundedDelay(timeoutSeconds), ready)) {
        return false;
    }
    // Each successful wait consumes one count.
    --semaphore.count;
    return true;
}

bool ThreadScheduler::pumpMain(const std::function<bool()>& done, double seconds, double pollSeconds)
{
    const auto deadline = SteadyClock::now() + boundedDelay(seconds);
    // Only the main thread drains; any other caller just polls done at the poll interval.
    const bool onMain = main_->isCurrent();
    SerialPool::wakeOwedNow();
    for (;;) {
        if (done()) return true;
        const double untilNext = onMain ? main_->drain() : -1;
        if (done()) return true;
        const auto current = SteadyClock::now();
        if (current >= deadline) return false;
        // The pause is the least of the poll interval, the time left and the wait for the next
        // main task: poll 0.01 s, 0.5 s left and a task due in 3 ms give 3 ms.
        auto pause = std::min(boundedDelay(pollSeconds), deadline - current);
        if (untilNext >= 0) pause = std::min(pause, boundedDelay(untilNext));
        if (!onMain) {
            std::this_thread::sleep_for(pause);
            continue;
        }
        // New main-queue work wakes the wait at once.
        auto& heap = main_->heap;
        std::unique_lock lock(heap.mutex);
        // Checking that the first entry is due makes a push of an immediate task end the wait at
        // once, while a push for later lets it run on.
        heap.condition.wait_for(lock, pause, [&] {
            return !heap.entries.empty() && heap.entries.begin()->first.first <= SteadyClock::now();
        });
    }
}

bool ThreadScheduler::runMainUntil(const std::function<bool()>& done, double seconds)
{
    return pumpMain(done, seconds, 0.01);
}

// Polls every 50 ms, where runMainUntil polls every 10 ms.
bool ThreadScheduler::waitRealTime(const std::function<bool()>& done, double seconds)
{
    return pumpMain(done, seconds, 0.05);
}

}  // namespace dispatch
