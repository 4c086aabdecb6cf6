#include "platform/ordered_work.h"

#include "platform/parallel_for.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

class Crew {
 public:
  Crew(std::size_t count, std::size_t slots, const OrderedStep& produce)
      : count_(count), slots_(slots), produce_(produce), made_(slots, false), failures_(slots) {}

  // Stops the workers and waits for them, however the calling thread leaves.
  ~Crew() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    slotFreed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Starts up to `wanted` workers; fewer when the system refuses more threads.
  std::size_t Start(std::size_t wanted) {
    for (std::size_t i = 0; i < wanted; ++i) {
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return workers_.size();
  }

  // Waits for item `index`, made in its slot; rethrows what making it threw. An
  // item no worker has taken up yet is made here rather than waited for, so the
  // calling thread never idles while workers are still starting or busy.
  void Await(std::size_t index) {
    std::size_t slot = index % slots_;
    std::exception_ptr failure;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (next_ == index) {
        ++next_;
        lock.unlock();
        produce_(slot, index);  // a failure goes straight to the caller
        return;
      }
      itemMade_.wait(lock, [&] { return made_[slot]; });
      made_[slot] = false;
      failure = std::exchange(failures_[slot], nullptr);
    }
    if (failure) std::rethrow_exception(failure);
  }

  // Item `index` is taken: its slot may hold the item `slots` further on.
  void Taken(std::size_t index) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      taken_ = index + 1;
    }
    slotFreed_.notify_all();
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      slotFreed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < taken_ + slots_; });
      if (stop_ || next_ >= count_) return;
      std::size_t index = next_++;
      std::size_t slot = index % slots_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        produce_(slot, index);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failures_[slot] = failure;
      made_[slot] = true;
      itemMade_.notify_all();
    }
  }

  const std::size_t count_, slots_;
  const OrderedStep& produce_;
  std::mutex mutex_;
  std::condition_variable itemMade_, slotFreed_;
  std::size_t next_ = 0;   // the next item a worker makes
  std::size_t taken_ = 0;  // items the calling thread has taken
  std::vector<bool> made_;
  std::vector<std::exception_ptr> failures_;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

std::size_t OrderedWorkers(std::size_t count, std::size_t most) {
  const std::size_t cores = Cores();
  if (cores < 2) return 0;
  // With fewer than four items a worker, the slots (one per worker and two more)
  // would hold most of the whole at once.
  return std::min({cores - 1, most, count / 4});
}

void RunInOrder(std::size_t count, std::size_t workers, std::size_t slots, const OrderedStep& produce,
                const OrderedStep& consume) {
  slots = std::max<std::size_t>(slots, 1);
  if (workers > 0 && count > 1) {
    Crew crew(count, slots, produce);
    if (crew.Start(workers) > 0) {
      for (std::size_t index = 0; index < count; ++index) {
        crew.Await(index);
        consume(index % slots, index);
        crew.Taken(index);
      }
      return;
    }
  }
  for (std::size_t index = 0; index < count; ++index) {
    produce(0, index);
    consume(0, index);
  }
}

}  // namespace platform
