// The undo history: the steps made since the start of the run (or since the last
// normal close, after a recovery), with a mark between the steps that are done and
// those that were undone and can be redone.
//
// Steps are held in their byte form, back to back in one buffer, with one offset
// each: memory grows with what the steps changed (a few bytes beyond their texts),
// not with the size of the table, and there is no limit on the number of steps.
// A new step drops the steps after the mark, as editors do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "editor/journal/change_record.h"

namespace editor::journal {

class UndoHistory {
 public:
  // Records a step that was just made; the undone steps after the mark are dropped.
  void Push(const Step& step);
  // The same for a step already in its byte form (EncodeStep).
  void PushEncoded(std::string_view bytes);
  // The step to undo, moving the mark back over it; none when nothing is done.
  std::optional<Step> Undo();
  // The step to redo, moving the mark on over it; none when nothing was undone.
  std::optional<Step> Redo();

  std::size_t DoneCount() const { return done_; }
  std::size_t UndoneCount() const { return ends_.size() - done_; }
  // Bytes held for the steps (their byte form and offsets).
  std::size_t HeldBytes() const { return bytes_.size() + ends_.size() * sizeof(std::size_t); }

 private:
  std::optional<Step> StepAt(std::size_t index) const;

  std::string bytes_;
  std::vector<std::size_t> ends_;  // the end of each step in bytes_
  std::size_t done_ = 0;
};

}  // namespace editor::journal
