// A line too long to hold, read a piece at a time: each piece is cut where a UTF-8
// sequence ends (as the tool set's lenient decoding reads them), so that a piece
// decodes on its own exactly as it does within the whole line, and a multi-byte
// character is never split between two pieces.
#pragma once

#include <string>
#include <string_view>

namespace generator {

class Utf8Pieces {
 public:
  // Calls onPiece(std::string_view) with the whole sequences that `bytes`, after
  // what is kept from before, completes; keeps the start of a sequence that the
  // next bytes must complete (at most three bytes). Nothing more once Bad().
  template <typename OnPiece>
  void Add(std::string_view bytes, OnPiece&& onPiece) {
    // The kept sequence first, completed a byte at a time.
    while (!carry_.empty() && !bytes.empty() && !bad_) {
      carry_.push_back(bytes.front());
      bytes.remove_prefix(1);
      const std::size_t whole = WholeSequences(carry_);
      if (whole == 0 || bad_) continue;
      onPiece(std::string_view(carry_).substr(0, whole));
      // Bytes after the completed sequence came from `bytes`: take them again.
      const std::size_t again = carry_.size() - whole;
      bytes = std::string_view(bytes.data() - again, bytes.size() + again);
      carry_.clear();
    }
    if (bad_ || bytes.empty()) return;
    const std::size_t whole = WholeSequences(bytes);
    if (bad_) return;
    if (whole > 0) onPiece(bytes.substr(0, whole));
    carry_.assign(bytes.substr(whole));
  }

  // The end of the line: what is still kept goes as a last piece, to be judged by
  // its decoding (a sequence cut short by the end of the line is not well-formed).
  template <typename OnPiece>
  void End(OnPiece&& onPiece) {
    if (!carry_.empty() && !bad_) onPiece(std::string_view(carry_));
    carry_.clear();
  }

  // A byte stood where a continuation byte had to: the line is not well-formed.
  bool Bad() const { return bad_; }

 private:
  // The length of the longest start of `bytes` made of whole sequences; sets bad_
  // at a byte that cannot continue its sequence.
  std::size_t WholeSequences(std::string_view bytes);

  std::string carry_;
  bool bad_ = false;
};

}  // namespace generator
