#include "editor/journal/undo_history.h"

namespace editor::journal {

void UndoHistory::Push(const Step& step) { PushEncoded(EncodeStep(step)); }

void UndoHistory::PushEncoded(std::string_view bytes) {
  if (done_ < ends_.size()) {
    bytes_.resize(done_ == 0 ? 0 : ends_[done_ - 1]);
    ends_.resize(done_);
  }
  bytes_ += bytes;
  ends_.push_back(bytes_.size());
  ++done_;
}

std::optional<Step> UndoHistory::StepAt(std::size_t index) const {
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return DecodeStep(std::string_view(bytes_).substr(begin, ends_[index] - begin));
}

std::optional<Step> UndoHistory::Undo() {
  if (done_ == 0) return std::nullopt;
  --done_;
  return StepAt(done_);
}

std::optional<Step> UndoHistory::Redo() {
  if (done_ == ends_.size()) return std::nullopt;
  return StepAt(done_++);
}

}  // namespace editor::journal
