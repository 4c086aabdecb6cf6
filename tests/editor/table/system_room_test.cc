// Room from the system: kept when given back, within its bound, and taken again by
// the next taker, cut to what it asks for.
#include "editor/table/system_room.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace editor {
namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

TEST(SystemRoomTest, RoomGivenBackIsTakenAgainCutToTheNewSize) {
  const std::size_t before = KeptSystemRoom();
  char* room = TakeSystemRoom(8 * kMegabyte);
  std::memset(room, 'a', 8 * kMegabyte);
  GiveBackSystemRoom(room, 8 * kMegabyte);
  EXPECT_EQ(KeptSystemRoom(), before + 8 * kMegabyte);

  // Half the size or more: the kept room, its tail given back to the system.
  char* again = TakeSystemRoom(5 * kMegabyte + 3);
  EXPECT_EQ(again, room);
  EXPECT_EQ(KeptSystemRoom(), before);
  std::memset(again, 'b', 5 * kMegabyte + 3);
  GiveBackSystemRoom(again, 5 * kMegabyte + 3);
  EXPECT_GE(KeptSystemRoom(), before + 5 * kMegabyte);

  // Larger than any kept room: fresh room.
  char* large = TakeSystemRoom(11 * kMegabyte);
  EXPECT_NE(large, again);
  GiveBackSystemRoom(large, 11 * kMegabyte);
  // Of the kept rooms, the smallest that fits; none more than twice the size.
  char* small = TakeSystemRoom(kSystemRoomFrom);
  EXPECT_EQ(small, again);
  char* fresh = TakeSystemRoom(kSystemRoomFrom);
  EXPECT_NE(fresh, large);
  GiveBackSystemRoom(small, kSystemRoomFrom);
  GiveBackSystemRoom(fresh, kSystemRoomFrom);
}

TEST(SystemRoomTest, NoMoreIsKeptThanTheBoundAndSmallRoomIsTheHeaps) {
  std::vector<char*> rooms;
  for (int i = 0; i < 3; ++i) rooms.push_back(TakeSystemRoom(kMostKeptSystemRoom / 2));
  for (char* room : rooms) GiveBackSystemRoom(room, kMostKeptSystemRoom / 2);
  EXPECT_LE(KeptSystemRoom(), kMostKeptSystemRoom);

  const std::size_t kept = KeptSystemRoom();
  char* small = TakeSystemRoom(kSystemRoomFrom - 1);
  small[kSystemRoomFrom - 2] = 'x';
  GiveBackSystemRoom(small, kSystemRoomFrom - 1);
  EXPECT_EQ(KeptSystemRoom(), kept);

  std::vector<int, SystemRoomAllocator<int>> many(3 * kMegabyte, 7);
  many.push_back(8);
  EXPECT_EQ(many[3 * kMegabyte - 1] + many.back(), 15);
}

}  // namespace
}  // namespace editor
