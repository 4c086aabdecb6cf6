#include "editor/table/store/prepared_strings.h"

#include <algorithm>
#include <cstring>

#include "editor/table/store/key_index.h"
#include "editor/table/store/row_codec.h"
#include "editor/table/stored_text.h"
#include "platform/parallel_for.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace editor {
namespace {

// The value an assignment of `text` stores (AssignedValue), without a copy when the
// text can be held as it is.
std::string_view HeldForm(std::string_view text, std::size_t width, bool strict, std::string& scratch) {
  if (strict && text.size() <= width && text::CodePageIsUtf8()) return text;
  if (text.size() <= width && (text.empty() || std::memchr(text.data(), '\0', text.size()) == nullptr) &&
      (IsAsciiText(text) || (text::CodePageIsUtf8() && text::IsStrictUtf8(text)))) {
    return text;
  }
  scratch = AssignedValue(text, width);
  return scratch;
}

// Hash and index of each item, (hash << 32) | index, in the order of the hashes,
// equal hashes in index order: a radix sort, four passes of eight bits, over
// packed pairs so that every pass reads in order.
template <typename Item>
std::vector<std::uint64_t> OrderByHash(const std::vector<Item>& items) {
  std::vector<std::uint64_t> order(items.size()), other(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = (std::uint64_t{items[i].hash} << 32) | i;
  for (int shift = 32; shift < 64; shift += 8) {
    std::size_t counts[257] = {};
    for (std::uint64_t pair : order) ++counts[((pair >> shift) & 255) + 1];
    for (std::size_t k = 1; k < 257; ++k) counts[k] += counts[k - 1];
    for (std::uint64_t pair : order) other[counts[(pair >> shift) & 255]++] = pair;
    order.swap(other);
  }
  return order;
}

}  // namespace

PreparedStrings::PreparedStrings(std::string_view file, std::span<const MergedString> strings)
    : file_(file), strings_(strings) {}

PreparedStrings::PreparedStrings(std::shared_ptr<const MergePlan> plan, std::size_t file,
                                 std::span<const MergedString> strings)
    : plan_(std::move(plan)), fileIndex_(file), file_(plan_->files[file]), strings_(strings) {
  const MergeWidths& widths = plan_->widths;
  fileKey_ = plan_->fileKeys[file];
  if (strings.size() < 2) return;
  const std::span<const MergedString> bulk = strings.first(strings.size() - 1);
  const std::uint64_t fileHash = HashKeyFile(fileKey_);
  items_.resize(bulk.size());
  std::string idScratch, valueScratch;
  for (std::size_t i = 0; i < bulk.size(); ++i) {
    const MergedString& s = bulk[i];
    std::string_view id = HeldForm(s.id, widths.id, s.strictUtf8, idScratch);
    std::string_view value = HeldForm(s.value, widths.value, s.strictUtf8, valueScratch);
    std::uint32_t held = kNoId;
    if (id.data() == idScratch.data() || value.data() == valueScratch.data()) {
      if (id.data() == idScratch.data()) id = scratch_.emplace_back(std::move(idScratch));
      if (value.data() == valueScratch.data()) value = scratch_.emplace_back(std::move(valueScratch));
      held = static_cast<std::uint32_t>(held_.size());
      held_.push_back(Held{id, value});
    }
    items_[i] = Item{HashKeyId(fileHash, id), static_cast<std::uint32_t>(i), held};
  }
  byHash_ = OrderByHash(items_);
  // Strings of one key have one hash, so they lie together in hash order.
  std::vector<std::uint32_t> firsts;
  for (std::size_t run = 0; run < byHash_.size();) {
    const std::uint64_t hash = byHash_[run] >> 32;
    std::size_t end = run + 1;
    while (end < byHash_.size() && (byHash_[end] >> 32) == hash) ++end;
    if (end - run > 1) {
      firsts.clear();
      for (std::size_t k = run; k < end; ++k) {
        Item& item = items_[static_cast<std::uint32_t>(byHash_[k])];
        auto same =
            std::find_if(firsts.begin(), firsts.end(), [&](std::uint32_t f) { return Id(f) == Id(item.leader); });
        if (same == firsts.end()) {
          firsts.push_back(item.leader);
        } else {
          item.leader = *same;
        }
      }
    }
    run = end;
  }
  // The first file's merge waited for its reading: its rows are encoded there, on
  // several threads, beside the room the merge makes.
  if (plan_->encodeAhead && file > 0) EncodeNewRows(1);
}

void PreparedStrings::EncodeNewRows(std::size_t pieces) {
  if (!plan_ || !plan_->encodeAhead || HasNewRows()) return;
  const MergePlan::Layout& layout = plan_->layout;
  auto fill = [&](std::vector<FieldValue>& values, std::size_t i) {
    values[layout.file] = std::string_view(fileKey_);
    values[layout.id] = Id(i);
    values[layout.value] = Value(i);
  };
  std::vector<FieldValue> values(layout.fields);
  blockOffset_.assign(items_.size(), 0);
  std::size_t total = 0, text = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].leader != i) continue;
    fill(values, i);
    blockOffset_[i] = total;
    std::size_t valueBytes = 0;
    total += row_codec::EncodedSize(values, &valueBytes);
    text += valueBytes;
  }
  blocks_ = plan_->room->Take(total);
  // The blocks lie apart, so pieces of them are written at once.
  platform::ParallelFor(items_.size(), pieces, [&](std::size_t, std::size_t begin, std::size_t end) {
    std::vector<FieldValue> own(layout.fields);
    for (std::size_t i = begin; i < end; ++i) {
      if (items_[i].leader != i) continue;
      fill(own, i);
      row_codec::EncodeAt(blocks_.bytes.get() + blockOffset_[i], own);
    }
  });
  blocksSize_ = total;
  blocksTextBytes_ = text;
}

}  // namespace editor
