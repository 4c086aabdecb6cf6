// Live heap bytes, counted by a replacement of the global operator new and delete
// for benchmarks that print peak memory. Link live_heap.cc into the benchmark.
#pragma once

#include <atomic>
#include <cstddef>

namespace bench_heap {

// Shared by all threads: passes run on several.
extern std::atomic<std::size_t> liveBytes;
// The most liveBytes was since it was last set.
extern std::atomic<std::size_t> peakBytes;

// malloc and free, counted (for libraries that take allocation functions).
void* Allocate(std::size_t size);
void Release(void* block);

}  // namespace bench_heap
