#include "editor/journal/step_applier.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "editor/logic/suspended_views.h"
#include "editor/table/resource_table.h"

namespace editor::journal {
namespace {

class Applier {
 public:
  Applier(TResourceTable& table, const std::function<void()>& reveal, ExtraField* extra)
      : table_(table), reveal_(reveal), extra_(extra) {
    for (std::size_t f = 0; f < table_.FieldCount(); ++f) names_.push_back(table_.FieldName(f));
    try {
      fileField_ = table_.FieldIndex("ResFile");
      idField_ = table_.FieldIndex("ResID");
    } catch (const std::exception&) {
      // A table without its key fields cannot find rows again: every change misses.
    }
  }

  // Makes the change; false when its row is not there, which leaves the table as it
  // was.
  bool Apply(const RowChange& change, Direction direction) {
    if (!fileField_ || !idField_) return false;
    switch (change.kind) {
      case RowChange::Kind::Edit:
        return Edit(change, direction);
      case RowChange::Kind::Addition:
        return direction == Direction::Forward ? Put(change.values) : Remove(change.file, change.id);
      case RowChange::Kind::Deletion:
        return direction == Direction::Forward ? Remove(change.file, change.id) : Put(change.values);
    }
    return false;
  }

  // Whether the row the change edits or removes going `direction` is in the table;
  // a row put back needs none.
  bool Reachable(const RowChange& change, Direction direction) {
    if (!fileField_ || !idField_) return false;
    const bool puts = change.kind != RowChange::Kind::Edit &&
                      (change.kind == RowChange::Kind::Addition) == (direction == Direction::Forward);
    if (puts) return true;
    const auto key = change.kind == RowChange::Kind::Edit ? KeyBefore(change, direction)
                                                          : std::pair<std::string_view, std::string_view>(change.file, change.id);
    return Find(key.first, key.second);
  }

  bool Revealed() const { return revealed_; }

  // Makes the row with the key current, lifting the filter when it may hide it:
  // through `reveal`, and whatever that leaves in force too, so that a row hidden by
  // any condition is found.
  bool Find(std::string_view file, std::string_view id) {
    if (table_.FindRow(file, id)) return true;
    if (!table_.Filtered()) return false;
    if (reveal_) reveal_();
    if (table_.Filtered()) table_.SetFiltered(false);
    revealed_ = true;
    return table_.FindRow(file, id);
  }

 private:
  // The key of an edit's row after the edit (or before it, going back).
  std::pair<std::string_view, std::string_view> KeyAfter(const RowChange& change) const {
    std::pair<std::string_view, std::string_view> key{change.file, change.id};
    for (const CellChange& cell : change.cells) {
      if (cell.field == *fileField_) key.first = cell.after ? std::string_view(*cell.after) : std::string_view();
      if (cell.field == *idField_) key.second = cell.after ? std::string_view(*cell.after) : std::string_view();
    }
    return key;
  }

  // The key of the row an edit finds: before the edit going forward, after it going back.
  std::pair<std::string_view, std::string_view> KeyBefore(const RowChange& change, Direction direction) const {
    return direction == Direction::Forward ? std::pair<std::string_view, std::string_view>(change.file, change.id)
                                           : KeyAfter(change);
  }

  bool ValidFields(const RowChange& change) const {
    for (const CellChange& cell : change.cells) {
      if (cell.field > names_.size()) return false;  // names_.size(): the extra field
    }
    return true;
  }

  bool Edit(const RowChange& change, Direction direction) {
    const auto key = KeyBefore(change, direction);
    if (!ValidFields(change)) return false;
    if (!Find(key.first, key.second)) return false;
    auto value = [direction](const CellChange& cell) -> const Value& {
      return direction == Direction::Forward ? cell.after : cell.before;
    };
    // The table posts what differs; a null comes back as a null.
    table_.BeginEdit();
    for (const CellChange& cell : change.cells) {
      if (cell.field == names_.size()) continue;  // the extra field, once the row is posted
      if (const Value& v = value(cell)) {
        table_.SetFieldText(names_[cell.field], *v);
      } else {
        table_.SetFieldNull(names_[cell.field]);
      }
    }
    table_.PostRow();
    if (extra_) {
      const auto keyNow = direction == Direction::Forward ? KeyAfter(change)
                                                          : std::pair<std::string_view, std::string_view>(change.file, change.id);
      for (const CellChange& cell : change.cells) {
        if (cell.field == names_.size()) extra_->Set(keyNow.first, keyNow.second, value(cell));
      }
    }
    return true;
  }

  // A row comes back as a row of its own, even when another row has its key (a table
  // file with a key twice, or an import that brought the key back meanwhile): two
  // rows with one key lose nothing, one row overwritten by another would.
  bool Put(const std::vector<Value>& values) {
    if (values.size() != names_.size()) return false;
    Insert(RowImage(values.begin(), values.end()));
    return true;
  }

  bool Remove(std::string_view file, std::string_view id) {
    if (!Find(file, id)) return false;
    table_.DeleteRow();
    return true;
  }

  void Insert(const RowImage& values) {
    table_.BeginInsert();
    for (std::size_t f = 0; f < values.size(); ++f) {
      if (values[f]) table_.SetFieldText(names_[f], *values[f]);
    }
    table_.PostRow();
  }

  TResourceTable& table_;
  const std::function<void()>& reveal_;
  ExtraField* extra_;
  std::vector<std::string> names_;  // the table's field names, by index
  std::optional<std::size_t> fileField_, idField_;
  bool revealed_ = false;
};

}  // namespace

namespace {

Direction Opposite(Direction direction) {
  return direction == Direction::Forward ? Direction::Backward : Direction::Forward;
}

// `change(i)` gives change i of `count`, valid until the next call.
template <typename Change>
ApplyOutcome ApplyChanges(TResourceTable& table, std::size_t count, const Change& change, Direction direction,
                          const std::function<void()>& reveal, ExtraField* extra) {
  ApplyOutcome outcome;
  if (count == 0) return outcome;
  Applier applier(table, reveal, extra);
  auto inOrder = [&](std::size_t k) -> const RowChange& {
    return change(direction == Direction::Forward ? k : count - 1 - k);
  };
  auto applyAll = [&] {
    std::size_t k = 0;
    while (k < count && applier.Apply(inOrder(k), direction)) ++k;
    if (k == count) {
      outcome.applied = count;
      return;
    }
    // A row is not there: what was made is taken back, last first, so that the step
    // changes all or nothing; then the rows missed are counted.
    while (k-- > 0) applier.Apply(inOrder(k), Opposite(direction));
    for (std::size_t j = 0; j < count; ++j) {
      if (!applier.Reachable(inOrder(j), direction)) ++outcome.missed;
    }
    outcome.missed = std::max<std::size_t>(outcome.missed, 1);
  };
  if (count == 1) {
    applyAll();
  } else {
    {
      SuspendedViews suspended(table);
      applyAll();
    }
    // The grid shows the first row the step changed.
    if (outcome.missed == 0) applier.Find(change(0).file, change(0).id);
  }
  outcome.revealed = applier.Revealed();
  return outcome;
}

}  // namespace

ApplyOutcome ApplyStep(TResourceTable& table, const Step& step, Direction direction,
                       const std::function<void()>& reveal, ExtraField* extra) {
  return ApplyChanges(
      table, step.changes.size(), [&](std::size_t i) -> const RowChange& { return step.changes[i]; }, direction,
      reveal, extra);
}

ApplyOutcome ApplyStep(TResourceTable& table, const StepReader& step, Direction direction,
                       const std::function<void()>& reveal, ExtraField* extra) {
  RowChange scratch;
  return ApplyChanges(
      table, step.Count(),
      [&](std::size_t i) -> const RowChange& {
        step.Read(i, scratch);
        return scratch;
      },
      direction, reveal, extra);
}

}  // namespace editor::journal
