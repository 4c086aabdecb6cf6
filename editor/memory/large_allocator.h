// An allocator for the memory's large lists: blocks of a mebibyte or more are
// mapped from the system on their own and unmapped when freed, so that a memory
// built on one thread and freed on another gives its room back at once, without
// leaving it in the allocator's pools of the thread that built it (where the
// window's next language would not find it). Smaller blocks are operator new's.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <vector>

namespace editor::memory {

inline constexpr std::size_t kMappedBlockBytes = std::size_t{1} << 20;

template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kMappedBlockBytes) return static_cast<T*>(::operator new(bytes));
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(mapped);
  }
  void deallocate(T* at, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kMappedBlockBytes) {
      ::operator delete(at);
      return;
    }
    // The pages first, which other threads' page faults need not wait for, then
    // the mapping, which is quick once it is empty.
    ::madvise(at, bytes, MADV_DONTNEED);
    ::munmap(at, bytes);
  }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;
using LargeBytes = LargeVector<char>;

}  // namespace editor::memory
