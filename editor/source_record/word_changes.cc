/*
 * Cuts both texts into pieces that are views of the caller's strings, fills a table with the
 * longest common run left at each pair of positions, then walks it from the front to mark each
 * piece as kept or changed. Joining the pieces of either result list gives back that whole text.
 */
#include "editor/source_record/word_changes.h"

#include <cstdint>

namespace editor::sources {
namespace {

// Bounds the table, which grows with the product of both counts: 4000 pieces a side already take
// 4001 * 4001 four-byte cells, about 64 MB.
constexpr std::size_t kMostPieces = 4000;

// Bytes from 0x80 up count as word bytes, so a multi-byte UTF-8 character is never cut in two.
bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80 || c == '_';
}

std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i + 1;
    if (IsWordByte(static_cast<unsigned char>(text[i]))) {
      while (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end]))) ++end;
    }
    pieces.push_back(text.substr(i, end - i));
    i = end;
  }
  return pieces;
}

// Appends a piece, joining it to the last one when both are changed or both stay.
void Append(std::vector<TextPiece>& out, std::string_view text, bool changed) {
  if (!out.empty() && out.back().changed == changed) {
    out.back().text += text;
  } else {
    out.push_back({std::string(text), changed});
  }
}

}  // namespace

WordChanges CompareWords(std::string_view before, std::string_view after) {
  WordChanges changes;
  const std::vector<std::string_view> a = Split(before), b = Split(after);
  if (a.size() > kMostPieces || b.size() > kMostPieces) {
    if (!before.empty()) changes.before.push_back({std::string(before), before != after});
    if (!after.empty()) changes.after.push_back({std::string(after), before != after});
    return changes;
  }
  // lengths[i][j]: the longest common run of pieces of a[i..] and b[j..].
  const std::size_t width = b.size() + 1;
  std::vector<std::uint32_t> lengths((a.size() + 1) * width, 0);
  // Filled from the ends backwards, since a cell needs its right and lower neighbours; the extra
  // last row and column stay 0 for an exhausted text.
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      lengths[i * width + j] = a[i] == b[j] ? lengths[(i + 1) * width + j + 1] + 1
                                            : std::max(lengths[(i + 1) * width + j], lengths[i * width + j + 1]);
    }
  }
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      Append(changes.before, a[i++], false);
      Append(changes.after, b[j++], false);
    } else if (j < b.size() && (i == a.size() || lengths[i * width + j + 1] >= lengths[(i + 1) * width + j])) {
      Append(changes.after, b[j++], true);
    } else {
      Append(changes.before, a[i++], true);
    }
  }
  return changes;
}

}  // namespace editor::sources
