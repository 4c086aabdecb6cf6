// Room for large buffers taken straight from the system's pages. The heap keeps
// what it is given back in the arena of the thread that freed it, for that arena
// alone: buffers of megabytes made on worker threads (files read for an import,
// blocks of rows) stayed there long after their import, each worker's arena holding
// its own.
//
// Room given back is kept for the next taker, on any thread, up to
// kMostKeptSystemRoom bytes in all (fresh pages cost more to clear than a file costs
// to read); the rest goes back to the system at once. That much may stay at rest
// after an import, for the life of the process.
//
// Smaller room (under kSystemRoomFrom bytes) comes from the heap, as it is cheaper
// to find there than to map. The size given back must be the size taken.
#pragma once

#include <cstddef>
#include <memory>

namespace editor {

inline constexpr std::size_t kSystemRoomFrom = std::size_t{4} << 20;
inline constexpr std::size_t kMostKeptSystemRoom = std::size_t{256} << 20;

// At least `bytes` of uninitialised room; throws std::bad_alloc when there is none.
char* TakeSystemRoom(std::size_t bytes);
void GiveBackSystemRoom(char* room, std::size_t bytes);
// The room kept for the next takers.
std::size_t KeptSystemRoom();

struct SystemRoomDeleter {
  std::size_t size = 0;
  void operator()(char* room) const { GiveBackSystemRoom(room, size); }
};
using SystemRoomPtr = std::unique_ptr<char[], SystemRoomDeleter>;

// For containers of many elements: each buffer is system room when it is large.
template <class T>
struct SystemRoomAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;
  SystemRoomAllocator() = default;
  template <class U>
  SystemRoomAllocator(const SystemRoomAllocator<U>&) {}
  T* allocate(std::size_t n) { return reinterpret_cast<T*>(TakeSystemRoom(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { GiveBackSystemRoom(reinterpret_cast<char*>(p), n * sizeof(T)); }
  template <class U>
  bool operator==(const SystemRoomAllocator<U>&) const {
    return true;
  }
};

inline SystemRoomPtr MakeSystemRoom(std::size_t bytes) {
  return SystemRoomPtr(TakeSystemRoom(bytes), SystemRoomDeleter{bytes});
}

}  // namespace editor
