#include "platform/parallel_for.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Threads kept for the passes of the whole process, so that a pass costs no thread
// starts.
// A pass is a job whose pieces the threads and its caller take one at a time; the
// caller waits until every piece it handed out is done. Jobs from several threads
// at once share the threads.
class PassThreads {
 public:
  static PassThreads& Shared() {
    static PassThreads threads;
    return threads;
  }

  void Run(std::size_t pieces, const std::function<void(std::size_t)>& run) {
    Job job(run, pieces);
    std::unique_lock lock(mutex_);
    if (!threads_.empty()) {
      jobs_.push_back(&job);
      work_.notify_all();
    }
    for (;;) {
      if (job.next == pieces) break;
      const std::size_t piece = job.next++;
      lock.unlock();
      run(piece);
      lock.lock();
      ++job.done;
    }
    // No thread may look at the job once it is gone from the queue.
    std::erase(jobs_, &job);
    job.finished.wait(lock, [&] { return job.done == pieces; });
  }

 private:
  struct Job {
    Job(const std::function<void(std::size_t)>& work, std::size_t count) : run(work), pieces(count) {}
    const std::function<void(std::size_t)>& run;
    const std::size_t pieces;
    std::size_t next = 0;  // the next piece to take
    std::size_t done = 0;
    std::condition_variable finished;
  };

  PassThreads() {
    for (std::size_t i = 1; i < Cores(); ++i) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // fewer threads, or none: callers do the rest themselves
      }
    }
  }

  ~PassThreads() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      Job& job = *jobs_.front();
      if (job.next == job.pieces) {
        jobs_.pop_front();  // every piece is taken: the caller waits for the last
        continue;
      }
      const std::size_t piece = job.next++;
      lock.unlock();
      job.run(piece);
      lock.lock();
      if (++job.done == job.pieces) job.finished.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<Job*> jobs_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

}  // namespace

std::size_t Cores() {
  static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return cores;
}

std::size_t PiecesFor(std::size_t items, std::size_t itemsPerPiece, std::size_t most) {
  return std::clamp<std::size_t>(items / std::max<std::size_t>(itemsPerPiece, 1), 1,
                                 std::min(Cores(), std::max<std::size_t>(most, 1)));
}

void ParallelFor(std::size_t count, std::size_t pieces,
                 const std::function<void(std::size_t piece, std::size_t begin, std::size_t end)>& work) {
  pieces = std::clamp<std::size_t>(pieces, 1, std::max<std::size_t>(count, 1));
  auto begin = [&](std::size_t piece) { return count * piece / pieces; };
  std::vector<std::exception_ptr> failures(pieces);
  const std::function<void(std::size_t)> run = [&](std::size_t piece) {
    try {
      work(piece, begin(piece), begin(piece + 1));
    } catch (...) {
      failures[piece] = std::current_exception();
    }
  };
  if (pieces == 1) {
    run(0);
  } else {
    PassThreads::Shared().Run(pieces, run);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void OnWorkers(std::size_t workers, const std::function<void(std::size_t worker)>& work) {
  ParallelFor(workers, workers, [&](std::size_t worker, std::size_t, std::size_t) { work(worker); });
}

}  // namespace platform
