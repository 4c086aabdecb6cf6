/*
 * Hands out large buffers as whole mapped pages and small ones from the heap. Large rooms given
 * back go onto one process-wide list under a mutex, where the next request looks before it maps
 * fresh pages. The byte count alone decides which way a buffer came, so taking and giving back
 * must use the same number.
 */
#include "editor/table/system_room.h"

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <vector>

namespace editor {
namespace {

struct Kept {
  char* room;
  std::size_t size;  // whole pages
};

std::size_t Pages(std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with pages of 4096 bytes, 5000 becomes 8192 and 8192 stays as it is.
  return (bytes + page - 1) / page * page;
}

// Kept room outlives every static that might give room back: never destroyed.
struct KeptRooms {
  std::mutex mutex;
  std::vector<Kept> kept;
  std::size_t held = 0;
};
KeptRooms& Rooms() {
  static KeptRooms* rooms = new KeptRooms;
  return *rooms;
}

// The smallest kept room of `size` to twice that, cut to `size`.
char* TakeKept(std::size_t size) {
  KeptRooms& rooms = Rooms();
  const std::lock_guard lock(rooms.mutex);
  std::size_t best = rooms.kept.size();
  for (std::size_t k = 0; k < rooms.kept.size(); ++k) {
    const std::size_t s = rooms.kept[k].size;
    // Best fit with an upper bound: for 4 MB an 8 MB room will do but a 12 MB one will not, so a
    // small request does not use up a much larger room.
    if (s >= size && s / 2 <= size && (best == rooms.kept.size() || s < rooms.kept[best].size)) best = k;
  }
  if (best == rooms.kept.size()) return nullptr;
  const Kept found = rooms.kept[best];
  rooms.kept.erase(rooms.kept.begin() + static_cast<std::ptrdiff_t>(best));
  rooms.held -= found.size;
  // Both sizes are whole pages, so the surplus can be unmapped by itself. It has left the list
  // too, which is why `held` dropped by the full size.
  if (found.size > size) ::munmap(found.room + size, found.size - size);
  return found.room;
}

}  // namespace

char* TakeSystemRoom(std::size_t bytes) {
  if (bytes < kSystemRoomFrom) return new char[bytes];
  const std::size_t size = Pages(bytes);
  if (char* kept = TakeKept(size)) return kept;
  void* room = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(room);
}

void GiveBackSystemRoom(char* room, std::size_t bytes) {
  if (room == nullptr) return;
  if (bytes < kSystemRoomFrom) {
    delete[] room;
    return;
  }
  const std::size_t size = Pages(bytes);
  {
    KeptRooms& rooms = Rooms();
    const std::lock_guard lock(rooms.mutex);
    // A room that would pass the limit is not listed; the block ends first, so the unmapping runs
    // without the lock.
    if (rooms.held + size <= kMostKeptSystemRoom) {
      rooms.kept.push_back({room, size});
      rooms.held += size;
      return;
    }
  }
  ::munmap(room, size);
}

std::size_t KeptSystemRoom() {
  KeptRooms& rooms = Rooms();
  const std::lock_guard lock(rooms.mutex);
  return rooms.held;
}

}  // namespace editor
