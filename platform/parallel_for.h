// The one way to run a pass on threads.
//
// A pass splits its items into pieces that are independent of one another and only
// read what the other pieces may read too. ParallelFor runs each piece once, on
// threads kept for the process and on the calling thread, and returns when all are
// done. Its contract, for every pass in the programs:
//   Cores     Cores() threads run at once at most: one less than the cores are
//             kept, and the caller takes pieces too, until none is left.
//   No thread With one core, one piece, or when no thread could be started, every
//             piece runs on the calling thread, one after the other, in order. A
//             piece therefore never waits for another piece of its pass to start.
//   Nesting   A piece may run a pass of its own, and passes may be run from several
//             threads at once: each caller works on its own pass's pieces, so it
//             never waits for a thread to come free.
//   Failures  An exception from a piece is thrown again here (the first failing
//             piece's), after every piece has finished.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// The threads a pass may run on at once: the machine's cores, at least one.
std::size_t Cores();

// The pieces worth making of `items`: one for every `itemsPerPiece` (a piece of
// fewer items costs more to hand out than it saves), at least one, at most `most`
// and Cores(). The defaults suit items of well under a microsecond each.
std::size_t PiecesFor(std::size_t items, std::size_t itemsPerPiece = 4096, std::size_t most = 8);

// Runs `work(piece, begin, end)` for `pieces` pieces of about equal size that
// cover [0, count) in order.
void ParallelFor(std::size_t count, std::size_t pieces,
                 const std::function<void(std::size_t piece, std::size_t begin, std::size_t end)>& work);

// Runs `work(worker)` once for each of `workers`, as ParallelFor runs pieces: for
// workers that share the items out among themselves (each keeping state of its own).
void OnWorkers(std::size_t workers, const std::function<void(std::size_t worker)>& work);

}  // namespace platform
