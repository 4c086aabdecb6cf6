// Room a row store gave up (the slabs it freed), kept for its next blocks: an
// import writes hundreds of megabytes of new blocks, and fresh pages cost more to
// clear than the blocks cost to write.
//
// Bounded: it keeps no more bytes than it was made to keep, and nothing once it is
// destroyed, which its store (and any merge the store is preparing) does when done
// with it. Any thread may take and keep room at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "editor/table/system_room.h"

namespace editor {

class KeptRoom {
 public:
  struct Room {
    SystemRoomPtr bytes;
    std::size_t size = 0;
  };

  explicit KeptRoom(std::size_t most) : most_(most) {}

  // A buffer of at least `bytes` and at most `most` bytes: a kept one when there is
  // one (the latest kept first: its pages are the likeliest to be cached still),
  // else a new one of exactly `bytes`.
  Room Take(std::size_t bytes, std::size_t most = SIZE_MAX);
  // Keeps `room` when it is worth keeping and there is room for it, else frees it.
  void Keep(Room room);
  std::size_t Held() const;

 private:
  const std::size_t most_;
  mutable std::mutex mutex_;
  std::vector<Room> kept_;
  std::size_t held_ = 0;
};

}  // namespace editor
