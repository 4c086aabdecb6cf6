/*
 * Replaces the global operator new and delete to keep a running count of heap bytes and its peak.
 * The operators here all go through Allocate or Release, which share two atomic counters. Both
 * count malloc's usable size, not the size asked for, so a block is subtracted as it was added.
 */
#include "live_heap.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace bench_heap {

std::atomic<std::size_t> liveBytes = 0;
std::atomic<std::size_t> peakBytes = 0;

void* Allocate(std::size_t size) {
  // Zero bytes become one, so null can only mean failure.
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  std::size_t live = liveBytes.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                     malloc_usable_size(block);
  std::size_t peak = peakBytes.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop also ends once another thread has stored a peak at
  // least as high.
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return block;
}

void Release(void* block) {
  if (!block) return;
  // Must come before the free: the block's size can't be asked afterwards.
  liveBytes.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace bench_heap

using bench_heap::Allocate;
using bench_heap::Release;

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
