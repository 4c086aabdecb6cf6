/*
 * Buffers pass by move between callers and one mutex-guarded list, and held_ stays the sum of the
 * listed sizes.
 */
#include "editor/table/store/kept_room.h"

#include <utility>

namespace editor {
namespace {

// Smaller room is as cheap to make as to find.
constexpr std::size_t kWorthKeeping = 1 << 16;

}  // namespace

KeptRoom::Room KeptRoom::Take(std::size_t bytes, std::size_t most) {
  {
    const std::lock_guard lock(mutex_);
    for (std::size_t k = kept_.size(); k-- > 0;) {
      // The first fit from the back wins, not the tightest; an oversized one stays listed for
      // other callers.
      if (kept_[k].size < bytes || kept_[k].size > most) continue;
      Room room = std::move(kept_[k]);
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(k));
      held_ -= room.size;
      return room;
    }
  }
  // The lock is already released here, so a slow allocation holds up no other thread.
  return Room{MakeSystemRoom(bytes), bytes};
}

void KeptRoom::Keep(Room room) {
  if (room.size < kWorthKeeping) return;
  const std::lock_guard lock(mutex_);
  // Returning destroys the by-value parameter, which frees the buffer after the lock is released.
  if (held_ + room.size > most_) return;
  held_ += room.size;
  kept_.push_back(std::move(room));
}

std::size_t KeptRoom::Held() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

}  // namespace editor
