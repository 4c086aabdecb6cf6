// The undo history: the steps made since the start of the run (or since the last
// normal close, after a recovery), with a mark between the steps that are done and
// those that were undone and can be redone.
//
// Steps are held in their byte form, back to back in buffers, with an offset and a
// buffer number each: memory grows with what the steps changed (a few bytes beyond
// their texts), not with the size of the table, and there is no limit on the number
// of steps. A large step (a bulk command over the table) is taken over as its own
// buffer instead of being copied. A new step drops the steps after the mark, as
// editors do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/journal/change_record.h"

namespace editor::journal {

class UndoHistory {
 public:
  // Records a step that was just made; the undone steps after the mark are dropped.
  void Push(const Step& step);
  // The same for a step already in its byte form (EncodeStep).
  void PushEncoded(std::string bytes);
  // The byte form of the last step done; empty when none is.
  std::string_view LastDone() const;
  // The step to undo, moving the mark back over it; none when nothing is done.
  std::optional<Step> Undo();
  // The step to redo, moving the mark on over it; none when nothing was undone.
  std::optional<Step> Redo();
  // The byte form of the step an undo (a redo) would take, valid until the next
  // Push; the mark stays where it is. None when nothing is done (undone).
  std::optional<std::string_view> NextUndo() const;
  std::optional<std::string_view> NextRedo() const;
  // Moves the mark back (on) over that step, once it was taken back (made again).
  // Nothing when there is none.
  void MarkUndone();
  void MarkRedone();

  std::size_t DoneCount() const { return done_; }
  std::size_t UndoneCount() const { return ends_.size() - done_; }
  // Bytes held for the steps (their byte form and offsets).
  std::size_t HeldBytes() const;

 private:
  static constexpr std::size_t kOwnBuffer = std::size_t{1} << 20;  // a step this large gets a buffer of its own

  std::string_view BytesOf(std::size_t index) const;
  std::size_t BeginOf(std::size_t index) const;

  std::vector<std::string> buffers_;
  std::vector<std::size_t> ends_;          // the end of each step in its buffer
  std::vector<std::uint32_t> bufferOf_;    // the buffer of each step
  std::size_t done_ = 0;
};

}  // namespace editor::journal
