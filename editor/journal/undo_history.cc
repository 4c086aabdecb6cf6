/*
 * Keeps encoded steps as slices of string buffers, described by the parallel arrays `ends_` and
 * `bufferOf_`, with `done_` dividing done steps from undone ones. A push first cuts off everything
 * beyond `done_` and then appends, while undo and redo just move the mark and read a slice. The
 * views handed out point into the buffers, so a push can invalidate them.
 */
#include "editor/journal/undo_history.h"

namespace editor::journal {

void UndoHistory::Push(const Step& step) { PushEncoded(EncodeStep(step)); }

std::size_t UndoHistory::BeginOf(std::size_t index) const {
  // With two steps ending at 10 and 25 in one buffer, the second begins at 10; the first step of a
  // buffer begins at 0.
  return index > 0 && bufferOf_[index - 1] == bufferOf_[index] ? ends_[index - 1] : 0;
}

std::string_view UndoHistory::BytesOf(std::size_t index) const {
  const std::size_t begin = BeginOf(index);
  return std::string_view(buffers_[bufferOf_[index]]).substr(begin, ends_[index] - begin);
}

void UndoHistory::PushEncoded(std::string bytes) {
  if (done_ < ends_.size()) {
    // Ends of 10, 25 and 40 in one buffer with `done_` at 1 leave that buffer cut to 10 bytes.
    buffers_.resize(done_ == 0 ? 0 : bufferOf_[done_ - 1] + 1);
    if (done_ > 0) buffers_.back().resize(ends_[done_ - 1]);
    ends_.resize(done_);
    bufferOf_.resize(done_);
  }
  // A step goes after the last one in its buffer, unless either is large: a large
  // one's buffer is the step's own bytes, taken over whole.
  const bool large = bytes.size() >= kOwnBuffer;
  // Small steps may together outgrow `kOwnBuffer`; the test for a beginning at 0 tells them from
  // one large step.
  const bool lastIsOwn = done_ > 0 && BeginOf(done_ - 1) == 0 && ends_[done_ - 1] >= kOwnBuffer;
  if (large || lastIsOwn || buffers_.empty()) {
    buffers_.push_back(std::move(bytes));
  } else {
    buffers_.back() += bytes;
  }
  ends_.push_back(buffers_.back().size());
  bufferOf_.push_back(static_cast<std::uint32_t>(buffers_.size() - 1));
  ++done_;
}

std::string_view UndoHistory::LastDone() const { return done_ == 0 ? std::string_view() : BytesOf(done_ - 1); }

std::optional<std::string_view> UndoHistory::NextUndo() const {
  if (done_ == 0) return std::nullopt;
  return BytesOf(done_ - 1);
}

std::optional<std::string_view> UndoHistory::NextRedo() const {
  if (done_ == ends_.size()) return std::nullopt;
  return BytesOf(done_);
}

void UndoHistory::MarkUndone() {
  if (done_ > 0) --done_;
}

void UndoHistory::MarkRedone() {
  if (done_ < ends_.size()) ++done_;
}

std::optional<Step> UndoHistory::Undo() {
  std::optional<std::string_view> bytes = NextUndo();
  // This changes `done_` alone, so the view taken above can still be decoded.
  MarkUndone();
  return bytes ? DecodeStep(*bytes) : std::nullopt;
}

std::optional<Step> UndoHistory::Redo() {
  std::optional<std::string_view> bytes = NextRedo();
  MarkRedone();
  return bytes ? DecodeStep(*bytes) : std::nullopt;
}

std::size_t UndoHistory::HeldBytes() const {
  std::size_t bytes = ends_.size() * (sizeof(std::size_t) + sizeof(std::uint32_t));
  for (const std::string& buffer : buffers_) bytes += buffer.size();
  return bytes;
}

}  // namespace editor::journal
