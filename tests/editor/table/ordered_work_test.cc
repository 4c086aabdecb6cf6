#include "editor/table/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace editor {
namespace {

struct Shape {
  std::size_t count, workers, slots;
};

// Every item is taken once, in order, with what was made for it, and no more than
// `slots` items are ever made ahead of the one being taken.
TEST(RunInOrderTest, TakesEveryItemInOrderWithinItsSlots) {
  static const Shape kShapes[] = {{0, 4, 8}, {1, 4, 8}, {2, 0, 1}, {50, 1, 1}, {50, 3, 2},
                                  {500, 6, 12}, {500, 16, 4}, {7, 20, 3}};
  for (const Shape& shape : kShapes) {
    std::vector<std::size_t> made(shape.slots);
    std::vector<std::size_t> taken;
    std::atomic<std::size_t> madeCount = 0;
    std::size_t mostAhead = 0;
    RunInOrder(
        shape.count, shape.workers, shape.slots,
        [&](std::size_t slot, std::size_t index) {
          made[slot] = index * 7;
          ++madeCount;
        },
        [&](std::size_t slot, std::size_t index) {
          EXPECT_EQ(made[slot], index * 7);
          mostAhead = std::max(mostAhead, madeCount.load() - taken.size());
          taken.push_back(index);
        });
    ASSERT_EQ(taken.size(), shape.count) << shape.count << "/" << shape.workers << "/" << shape.slots;
    for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
    EXPECT_LE(mostAhead, shape.slots);
  }
}

TEST(RunInOrderTest, AFailureToMakeAnItemIsRaisedAtItsTurn) {
  for (std::size_t workers : {0, 4}) {
    std::vector<std::size_t> taken;
    try {
      RunInOrder(
          100, workers, 8,
          [](std::size_t, std::size_t index) {
            if (index == 40) throw std::runtime_error("piece 40");
          },
          [&](std::size_t, std::size_t index) { taken.push_back(index); });
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "piece 40");
    }
    EXPECT_EQ(taken.size(), 40u) << workers;  // everything before it, nothing after it
  }
}

TEST(RunInOrderTest, AFailureWhileTakingStopsTheWorkers) {
  std::atomic<std::size_t> made = 0;
  EXPECT_THROW(RunInOrder(
                   100000, 4, 8, [&](std::size_t, std::size_t) { ++made; },
                   [](std::size_t, std::size_t index) {
                     if (index == 10) throw std::runtime_error("disk full");
                   }),
               std::runtime_error);
  EXPECT_LE(made.load(), 10u + 1u + 8u);  // at most a full set of slots beyond the failed item
}

}  // namespace
}  // namespace editor
