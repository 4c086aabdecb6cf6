// One pass over many items split into stretches that run on threads at once.
//
// For passes whose items are independent and that only read what other stretches
// may read too (the table does not change while they run). The stretches run on
// threads kept for the process and on the calling thread, which takes stretches
// until none is left; with one stretch, or when no thread could be started, all
// run on the calling thread, one after the other. Passes may be run from several
// threads at once, and a stretch may run a pass of its own.
#pragma once

#include <cstddef>
#include <functional>

namespace editor {

// The stretches worth making of `items`: one for small passes, where starting
// threads costs more than it saves, up to `most` and one less than the cores.
std::size_t StretchesFor(std::size_t items, std::size_t most = 8);

// Runs `work(piece, begin, end)` for `pieces` stretches of about equal size that
// cover [0, count) in order, and returns when all are done. An exception from any
// is thrown again here (the first piece's that failed), after all have finished.
void ForStretches(std::size_t count, std::size_t pieces,
                  const std::function<void(std::size_t piece, std::size_t begin, std::size_t end)>& work);

}  // namespace editor
