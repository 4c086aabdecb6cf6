// RowOrder::Sort: a sort by keys that touches each row once per stretch of text it
// shares with another row, so that ties (empty translations, a few distinct texts)
// cost no more than distinct values.
//
// Each row gets a key from 24 bytes of one order field. Rows are sorted by those
// keys; a run of rows whose keys tie is keyed again, by the next 24 bytes when the
// texts go on, by the next field when they end, and by row id after the last field.
// Every run is independent of every other, so runs are shared out to worker threads.
#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "editor/table/row_order.h"
#include "editor/table/row_prefetch.h"
#include "platform/parallel_for.h"

namespace editor {
namespace {

constexpr std::size_t kStretch = 24;

// One row in the sort, keyed by 24 bytes of one of its order fields: the field's
// folded text from an offset on, big-endian and zero-padded, and how many of those
// bytes the text has. Comparing (key, length) compares that stretch of the folded
// texts as CompareOrderText does.
//
// Texts equal once folded are ordered by their bytes, that is by where their
// capitals are: the first 24 bytes' capitals are kept in the case key, so that
// only texts with capitals further on are read again to break such a tie.
struct SortItem {
  std::uint64_t key[3];
  RowId row;
  std::uint32_t info;  // length << 26 | capitals beyond the first stretch << 25 | case key

  std::uint32_t Length() const { return info >> 26; }
  bool CapitalsBeyond() const { return (info >> 25) & 1; }
  // Bit 23 - i clear for a capital at byte i: a capital sorts before its small letter.
  std::uint32_t CaseKey() const { return info & 0xFFFFFF; }
};

bool KeyLess(const SortItem& a, const SortItem& b) {
  if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
  if (a.key[1] != b.key[1]) return a.key[1] < b.key[1];
  if (a.key[2] != b.key[2]) return a.key[2] < b.key[2];
  if (a.Length() != b.Length()) return a.Length() < b.Length();
  return a.row < b.row;
}

bool SameKey(const SortItem& a, const SortItem& b) {
  return a.key[0] == b.key[0] && a.key[1] == b.key[1] && a.key[2] == b.key[2] && a.Length() == b.Length();
}

std::uint64_t ToBigEndian(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) return word;
  return __builtin_bswap64(word);
}

// Keys `item` by the stretch of `text` from `offset` on, eight bytes at a time: ASCII
// capitals fold to small letters, and are noted in the case key for offset 0.
void PutStretch(SortItem& item, std::string_view text, std::size_t offset) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  unsigned char bytes[kStretch] = {};
  const std::size_t count = text.size() > offset ? std::min(kStretch, text.size() - offset) : 0;
  if (count > 0) std::memcpy(bytes, text.data() + offset, count);
  std::uint32_t capitals = 0;
  for (std::size_t w = 0; w < 3; ++w) {
    std::uint64_t word;
    std::memcpy(&word, bytes + 8 * w, 8);
    const std::uint64_t low = word & ~kHighs;
    const std::uint64_t upper = (low + kOnes * (0x80 - 'A')) & ~(low + kOnes * (0x80 - 'Z' - 1)) & ~word & kHighs;
    item.key[w] = ToBigEndian(word | (upper >> 2));
    // Bit 7 - i of the byte for a capital at byte i (bytes 0 to 7 as stored).
    const std::uint64_t flags = std::endian::native == std::endian::little ? upper >> 7 : ToBigEndian(upper) >> 7;
    capitals = capitals << 8 | static_cast<std::uint32_t>((flags * 0x8040201008040201ull) >> 56);
  }
  std::uint32_t rest = offset == 0 ? (~capitals & 0xFFFFFF) : (item.info & 0x3FFFFFF) | (capitals ? 1u << 25 : 0);
  item.info = static_cast<std::uint32_t>(count) << 26 | rest;
}

// A worker's own buffers.
struct Scratch {
  std::vector<SortItem> items;
  std::vector<std::uint8_t> values;
};

// Orders `items` by their keys, rows of equal keys by id, so that they stay in the
// order they are stored, which keeps the next reads of their fields close. Keys of
// a few distinct values (file names, the empty texts of a new language) take a
// stable counting sort, O(n); others a comparison sort of the keys.
void SortByKey(std::span<SortItem> items, Scratch& scratch) {
  constexpr std::size_t kFewValues = 32;
  SortItem distinct[kFewValues];
  std::size_t distinctCount = 0;
  bool ordered = true;
  std::vector<std::uint8_t>& valueOf = scratch.values;
  valueOf.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && KeyLess(items[i], items[i - 1])) ordered = false;
    std::size_t k = 0;
    while (k < distinctCount && !SameKey(distinct[k], items[i])) ++k;
    if (k == distinctCount) {
      if (distinctCount == kFewValues) {
        std::sort(items.begin(), items.end(), KeyLess);
        return;
      }
      distinct[distinctCount++] = items[i];
    }
    valueOf[i] = static_cast<std::uint8_t>(k);
  }
  if (ordered) return;
  std::size_t byRank[kFewValues], rankOf[kFewValues];
  for (std::size_t k = 0; k < distinctCount; ++k) byRank[k] = k;
  std::sort(byRank, byRank + distinctCount, [&](std::size_t a, std::size_t b) { return KeyLess(distinct[a], distinct[b]); });
  for (std::size_t rank = 0; rank < distinctCount; ++rank) rankOf[byRank[rank]] = rank;
  std::size_t starts[kFewValues + 1] = {};
  for (std::size_t i = 0; i < items.size(); ++i) ++starts[rankOf[valueOf[i]] + 1];
  for (std::size_t k = 0; k < distinctCount; ++k) starts[k + 1] += starts[k];
  scratch.items.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) scratch.items[starts[rankOf[valueOf[i]]]++] = items[i];
  std::copy(scratch.items.begin(), scratch.items.end(), items.begin());
}

// A run of rows still tied, to be keyed by one stretch of one field.
struct Run {
  std::size_t begin, end;  // in the items
  std::size_t field;       // index into the order's fields; past the last: by id
  std::size_t offset;      // of the stretch in the field's text
  bool keyed;              // the keys for this stretch are in place already
};

class TieSorter {
 public:
  // `helpers`: threads that may be started to key a large run.
  TieSorter(const RowStore& rows, const std::vector<std::size_t>& fields, std::vector<SortItem>& items,
            std::size_t helpers)
      : rows_(rows), fields_(fields), items_(items), helpers_(helpers) {}

  std::string_view Text(RowId row, std::size_t field) const { return rows_.Get(row, field).value_or(std::string_view()); }

  // Keys the items of [begin, end) by the stretch at `offset` of order field `field`.
  void Key(std::size_t begin, std::size_t end, std::size_t field, std::size_t offset) const {
    // The rows lie all over the store: fetch a few ahead.
    const std::size_t column = fields_[field];
    for (std::size_t i = begin; i < end; ++i) {
      PrefetchAhead(rows_, i, end, [&](std::size_t k) { return items_[k].row; });
      PutStretch(items_[i], Text(items_[i].row, column), offset);
    }
  }

  // Key in one piece for the calling thread and each of `helpers`.
  void KeyInParallel(std::size_t begin, std::size_t end, std::size_t field, std::size_t offset) const {
    platform::ParallelFor(end - begin, helpers_ + 1, [&](std::size_t, std::size_t from, std::size_t to) {
      Key(begin + from, begin + to, field, offset);
    });
  }

  // Puts `run` in order as far as its stretch decides, and hands each run of rows
  // still tied after it (more than one row) to `tied`.
  template <typename Tied>
  void Settle(const Run& run, Scratch& scratch, const Tied& tied) const {
    std::span<SortItem> span(items_.data() + run.begin, run.end - run.begin);
    if (run.field == fields_.size()) {
      auto byId = [](const SortItem& a, const SortItem& b) { return a.row < b.row; };
      if (!std::is_sorted(span.begin(), span.end(), byId)) std::sort(span.begin(), span.end(), byId);
      return;
    }
    if (!run.keyed) {
      constexpr std::size_t kParallelFrom = 1 << 18;
      if (helpers_ > 0 && span.size() >= kParallelFrom) {
        KeyInParallel(run.begin, run.end, run.field, run.offset);
      } else {
        Key(run.begin, run.end, run.field, run.offset);
      }
    }
    SortByKey(span, scratch);
    for (std::size_t begin = 0; begin < span.size();) {
      std::size_t end = begin + 1;
      while (end < span.size() && SameKey(span[begin], span[end])) ++end;
      if (end - begin > 1) {
        const std::size_t at = run.begin + begin;
        if (span[begin].Length() == kStretch) {
          tied(Run{at, run.begin + end, run.field, run.offset + kStretch, false});  // the texts go on
        } else {
          BreakCaseTies(span.subspan(begin, end - begin), fields_[run.field], [&](std::size_t from, std::size_t to) {
            tied(Run{at + from, at + to, run.field + 1, 0, false});
          });
        }
      }
      begin = end;
    }
  }

 private:
  // Orders rows whose texts in `column` are equal once folded by their bytes, and
  // hands on each run of equal texts (more than one row) to `tied`.
  template <typename Tied>
  void BreakCaseTies(std::span<SortItem> tie, std::size_t column, const Tied& tied) const {
    bool beyond = false, oneCase = true;
    for (const SortItem& item : tie) {
      beyond = beyond || item.CapitalsBeyond();
      oneCase = oneCase && item.CaseKey() == tie[0].CaseKey();
    }
    if (!beyond && oneCase) {
      tied(0, tie.size());
      return;
    }
    auto less = [&](const SortItem& a, const SortItem& b) {
      if (!beyond) return a.CaseKey() != b.CaseKey() ? a.CaseKey() < b.CaseKey() : a.row < b.row;
      int order = Text(a.row, column).compare(Text(b.row, column));
      return order != 0 ? order < 0 : a.row < b.row;
    };
    auto same = [&](const SortItem& a, const SortItem& b) {
      return beyond ? Text(a.row, column) == Text(b.row, column) : a.CaseKey() == b.CaseKey();
    };
    std::sort(tie.begin(), tie.end(), less);
    for (std::size_t from = 0; from < tie.size();) {
      std::size_t to = from + 1;
      while (to < tie.size() && same(tie[from], tie[to])) ++to;
      if (to - from > 1) tied(from, to);
      from = to;
    }
  }

  const RowStore& rows_;
  const std::vector<std::size_t>& fields_;
  std::vector<SortItem>& items_;
  std::size_t helpers_;
};

// Runs shared out to threads: each takes a run, settles it, keeps the small runs
// that come of it to itself and puts the large ones back for any thread to take.
class RunPool {
 public:
  RunPool(const TieSorter& sorter, std::vector<Run> runs) : sorter_(sorter), shared_(std::move(runs)) {}

  // Works until every run is settled; called on every thread, the caller's too.
  void Work() {
    Scratch scratch;
    std::vector<Run> own;
    try {
      for (;;) {
        Run run;
        if (!own.empty()) {
          run = own.back();
          own.pop_back();
        } else if (!Take(run)) {
          return;
        }
        sorter_.Settle(run, scratch, [&](const Run& tied) {
          if (tied.end - tied.begin >= kShareFrom) {
            Give(tied);
          } else {
            own.push_back(tied);
          }
        });
        if (own.empty()) Done();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      shared_.clear();
      busy_ = 0;
      stop_ = true;
      wake_.notify_all();
    }
  }

  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  static constexpr std::size_t kShareFrom = 4096;

  // False once no run is left and no thread can make more.
  bool Take(Run& run) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [&] { return stop_ || !shared_.empty() || busy_ == 0; });
    if (stop_ || shared_.empty()) {
      wake_.notify_all();
      return false;
    }
    run = shared_.back();
    shared_.pop_back();
    ++busy_;
    return true;
  }

  void Give(const Run& run) {
    std::lock_guard<std::mutex> lock(mutex_);
    shared_.push_back(run);
    wake_.notify_one();
  }

  void Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (busy_ > 0 && --busy_ == 0 && shared_.empty()) wake_.notify_all();
  }

  const TieSorter& sorter_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Run> shared_;
  std::size_t busy_ = 0;  // threads settling a run taken from the shared ones
  bool stop_ = false;
  std::exception_ptr failure_;
};

}  // namespace

void RowOrder::Sort(std::vector<RowId>& rows) const {
  // Read the rows in the order they are stored, for the caches' sake; with no
  // order fields that is the order. Ids are distinct and below the slot count, so
  // marking them puts them in order in linear time.
  if (rows.size() < 2) return;
  {
    std::vector<bool> present(rows_->SlotCount());
    std::size_t marked = 0;
    for (RowId row : rows) {
      if (row < present.size() && !present[row]) ++marked, present[row] = true;
    }
    if (marked == rows.size()) {
      std::size_t next = 0;
      for (RowId row = 0; row < present.size(); ++row) {
        if (present[row]) rows[next++] = row;
      }
    } else {
      std::sort(rows.begin(), rows.end());
    }
  }
  if (fields_.empty()) return;

  std::vector<SortItem> items(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) items[i] = SortItem{{0, 0, 0}, rows[i], 0};
  // Large sorts use threads: the first stretch is keyed in parallel pieces, and the
  // rows are then dealt into runs by the first two bytes of their keys (a stable
  // counting sort) for the threads to take up.
  constexpr std::size_t kThreadsFrom = 1 << 16;
  const std::size_t helpers = items.size() >= kThreadsFrom ? platform::PiecesFor(items.size(), 1 << 14, 7) - 1 : 0;
  TieSorter sorter(*rows_, fields_, items, helpers);
  std::vector<Run> runs;
  if (helpers == 0) {
    runs.push_back(Run{0, items.size(), 0, 0, false});
  } else {
    sorter.KeyInParallel(0, items.size(), 0, 0);
    std::vector<std::size_t> starts((1 << 16) + 1);
    for (const SortItem& item : items) ++starts[(item.key[0] >> 48) + 1];
    for (std::size_t b = 0; b < (1 << 16); ++b) {
      if (starts[b + 1] > 1) runs.push_back(Run{starts[b], starts[b] + starts[b + 1], 0, 0, true});
      starts[b + 1] += starts[b];
    }
    if (runs.size() != 1 || runs.front().end - runs.front().begin < items.size()) {  // all in one: nothing to deal
      std::vector<SortItem> dealt(items.size());
      for (const SortItem& item : items) dealt[starts[item.key[0] >> 48]++] = item;
      items.swap(dealt);
    }
  }

  RunPool pool(sorter, std::move(runs));
  platform::OnWorkers(helpers + 1, [&pool](std::size_t) { pool.Work(); });
  pool.RethrowFailure();
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = items[i].row;
}

}  // namespace editor
