/*
 * Splits a range of items into contiguous stretches and runs one callback on each of them at once.
 * ForStretches starts a thread for each piece after the first, runs piece 0 itself, takes over the
 * pieces no thread could be started for, then joins. Failures wait in one slot per piece, so the
 * lowest failing piece decides what is thrown.
 */
#include "editor/table/parallel_stretches.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace editor {
namespace {

// Below this many items a stretch takes well under a millisecond.
constexpr std::size_t kItemsPerStretch = 16384;

}  // namespace

std::size_t StretchesFor(std::size_t items, std::size_t most) {
  const std::size_t cores = std::thread::hardware_concurrency();
  if (cores < 2) return 1;
  // With 100000 items on 4 cores this gives 100000 / 16384 = 6, held to 3 by cores - 1.
  return std::clamp<std::size_t>(items / kItemsPerStretch, 1, std::min(cores - 1, std::max<std::size_t>(most, 1)));
}

void ForStretches(std::size_t count, std::size_t pieces,
                  const std::function<void(std::size_t piece, std::size_t begin, std::size_t end)>& work) {
  pieces = std::clamp<std::size_t>(pieces, 1, std::max<std::size_t>(count, 1));
  // Ten items in three pieces begin at 0, 3, 6 and end at 10.
  auto begin = [&](std::size_t piece) { return count * piece / pieces; };
  std::vector<std::exception_ptr> failures(pieces);
  auto run = [&](std::size_t piece) {
    try {
      work(piece, begin(piece), begin(piece + 1));
    } catch (...) {
      failures[piece] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::size_t started = 1;  // piece 0 is the calling thread's
  for (; started < pieces; ++started) {
    try {
      threads.emplace_back(run, started);
    } catch (const std::system_error&) {
      break;
    }
  }
  run(0);
  for (std::size_t piece = started; piece < pieces; ++piece) run(piece);  // those no thread took
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace editor
