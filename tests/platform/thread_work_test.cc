#include "platform/ordered_work.h"
#include "platform/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform {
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

// Pieces cover every item once, in order within each, however many are asked for.
TEST(ParallelForTest, CoversEveryItemOnceInPiecesInOrder) {
  for (const auto& [count, pieces] : std::vector<std::pair<std::size_t, std::size_t>>{
           {0, 1}, {1, 4}, {7, 3}, {7, 7}, {5, 9}, {100000, 8}, {100001, 13}}) {
    std::vector<std::atomic<int>> seen(count);
    std::vector<std::size_t> starts(pieces + 1, 0);
    ParallelFor(count, pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
      starts[piece] = begin;
      for (std::size_t i = begin; i < end; ++i) ++seen[i];
    });
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i], 1) << count << " " << pieces << " " << i;
    for (std::size_t p = 1; p < std::min(pieces, std::max<std::size_t>(count, 1)); ++p) {
      EXPECT_LE(starts[p - 1], starts[p]) << count << " " << pieces;
    }
  }
}

// A failing piece fails the pass, after every piece has run; passes from several
// threads at once, one of them running a pass within its pieces, all complete.
TEST(ParallelForTest, FailuresWaitForTheOtherPiecesAndPassesMayRunAtOnce) {
  std::atomic<int> ran = 0;
  EXPECT_THROW(ParallelFor(8000, 8,
                            [&](std::size_t piece, std::size_t, std::size_t) {
                              ++ran;
                              if (piece == 3) throw std::runtime_error("piece 3");
                            }),
               std::runtime_error);
  EXPECT_EQ(ran, 8);
  std::vector<std::thread> callers;
  std::vector<long> sums(6, 0);
  for (std::size_t c = 0; c < sums.size(); ++c) {
    callers.emplace_back([&, c] {
      for (int round = 0; round < 20; ++round) {
        std::atomic<long> sum = 0;
        ParallelFor(10000, 5, [&](std::size_t, std::size_t begin, std::size_t end) {
          if (c == 0) {  // a pass within a piece
            ParallelFor(end - begin, 3, [&](std::size_t, std::size_t b, std::size_t e) {
              for (std::size_t i = begin + b; i < begin + e; ++i) sum += static_cast<long>(i);
            });
          } else {
            for (std::size_t i = begin; i < end; ++i) sum += static_cast<long>(i);
          }
        });
        sums[c] += sum;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (long sum : sums) EXPECT_EQ(sum, 20L * 9999 * 10000 / 2);
}

// Workers that share the items out among themselves each run once and, together,
// take every item once; a pass is worth as many pieces as its items allow, within
// the cores and the most asked for.
TEST(ParallelForTest, WorkersRunOnceEachAndPiecesStayWithinTheCores) {
  std::vector<std::atomic<int>> ran(6), taken(50000);
  std::atomic<std::size_t> next = 0;
  OnWorkers(ran.size(), [&](std::size_t worker) {
    ++ran[worker];
    for (std::size_t i; (i = next.fetch_add(100)) < taken.size();) {
      for (std::size_t k = i; k < std::min(taken.size(), i + 100); ++k) ++taken[k];
    }
  });
  for (const std::atomic<int>& once : ran) EXPECT_EQ(once, 1);
  for (const std::atomic<int>& once : taken) ASSERT_EQ(once, 1);
  EXPECT_GE(Cores(), 1u);
  EXPECT_EQ(PiecesFor(0), 1u);
  EXPECT_EQ(PiecesFor(4095), 1u);
  EXPECT_EQ(PiecesFor(1u << 30, 10, 3), std::min<std::size_t>(3, Cores()));
  EXPECT_EQ(PiecesFor(1u << 30, 1, 1u << 20), Cores());
  EXPECT_EQ(PiecesFor(30, 10, 0), 1u);
}

}  // namespace
}  // namespace platform
