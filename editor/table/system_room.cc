#include "editor/table/system_room.h"

#include <sys/mman.h>

#include <new>

namespace editor {

char* TakeSystemRoom(std::size_t bytes) {
  if (bytes < kSystemRoomFrom) return new char[bytes];
  void* room = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(room);
}

void GiveBackSystemRoom(char* room, std::size_t bytes) {
  if (room == nullptr) return;
  if (bytes < kSystemRoomFrom) {
    delete[] room;
  } else {
    ::munmap(room, bytes);
  }
}

}  // namespace editor
