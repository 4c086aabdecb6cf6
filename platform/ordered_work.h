// An ordered pipeline: numbered items of work made on worker threads and taken in
// number order, for work whose results must be taken one after the other in order
// (a file read or written piece by piece). Passes whose pieces need no order use
// ParallelFor (parallel_for.h). RunInOrder runs
// `produce(slot, index)` for index 0 .. count-1 on worker threads and
// `consume(slot, index)` on the calling thread in index order. Item `index` is made
// in slot `index % slots`; at most `slots` items are made ahead of the one being
// taken, so memory stays bounded however many items there are.
//
// An exception from `produce` is rethrown when its item's turn comes; one from
// `consume` stops the workers; either way RunInOrder returns only once every
// worker has finished. With no worker threads (one core, or a thread that cannot
// be started) the items are made and taken on the calling thread alone.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

using OrderedStep = std::function<void(std::size_t slot, std::size_t index)>;

// The worker threads to use for `count` items, besides the calling thread: one for
// every four items, at most `most`, and together with the caller at most Cores();
// none on a single core.
std::size_t OrderedWorkers(std::size_t count, std::size_t most = 6);

// The slots to give RunInOrder for that many workers: enough for each to run ahead.
inline std::size_t OrderedSlots(std::size_t workers) { return workers == 0 ? 1 : workers + 2; }

void RunInOrder(std::size_t count, std::size_t workers, std::size_t slots, const OrderedStep& produce,
                const OrderedStep& consume);

}  // namespace platform
