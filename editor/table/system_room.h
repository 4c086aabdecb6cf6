// Room for large buffers taken straight from the system's pages, and given back to
// the system the moment it is freed. The heap keeps what it is given back in the
// arena of the thread that freed it, for that thread alone: buffers of megabytes
// made on worker threads (files read for an import, blocks of rows) stayed there
// long after their import, each worker's arena holding its own.
//
// Smaller room (under kSystemRoomFrom bytes) comes from the heap, as it is cheaper
// to find there than to map. The size freed must be the size taken.
#pragma once

#include <cstddef>
#include <memory>

namespace editor {

inline constexpr std::size_t kSystemRoomFrom = std::size_t{1} << 20;

// At least `bytes` of uninitialised room; throws std::bad_alloc when there is none.
char* TakeSystemRoom(std::size_t bytes);
void GiveBackSystemRoom(char* room, std::size_t bytes);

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
