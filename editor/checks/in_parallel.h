// Runs one piece of work on several threads at once, for passes over many rows
// that split into independent stretches.
#pragma once

#include <cstddef>
#include <functional>

namespace editor::checks {

// How many threads a pass over `items` should use: one for small passes, where
// starting threads costs more than it saves, up to the cores there are.
std::size_t WorkersFor(std::size_t items);

// Runs `work` on `workers` threads, the calling thread one of them, and returns
// when all are done. An exception thrown by any of them is thrown again here
// (the first one), after every thread has finished.
void InParallel(std::size_t workers, const std::function<void()>& work);

}  // namespace editor::checks
