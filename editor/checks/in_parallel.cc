#include "editor/checks/in_parallel.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace editor::checks {
namespace {

// Below this many rows a pass takes well under a millisecond on one thread.
constexpr std::size_t kItemsPerWorker = 32768;
constexpr std::size_t kMostWorkers = 8;

}  // namespace

std::size_t WorkersFor(std::size_t items) {
  const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>(items / kItemsPerWorker, 1, std::min(cores, kMostWorkers));
}

void InParallel(std::size_t workers, const std::function<void()>& work) {
  if (workers <= 1) {
    work();
    return;
  }
  std::mutex mutex;
  std::exception_ptr failure;
  auto guarded = [&] {
    try {
      work();
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  try {
    for (std::size_t i = 1; i < workers; ++i) threads.emplace_back(guarded);
  } catch (...) {
    // No thread to be had: the ones started and this one do the work.
  }
  guarded();
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace editor::checks
