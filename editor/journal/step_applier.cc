#include "editor/journal/step_applier.h"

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

  void Apply(const RowChange& change, Direction direction, ApplyOutcome& outcome) {
    bool done = false;
    if (fileField_ && idField_) {
      switch (change.kind) {
        case RowChange::Kind::Edit:
          done = Edit(change, direction);
          break;
        case RowChange::Kind::Addition:
          done = direction == Direction::Forward ? Put(change.values) : Remove(change.file, change.id);
          break;
        case RowChange::Kind::Deletion:
          done = direction == Direction::Forward ? Remove(change.file, change.id) : Put(change.values);
          break;
      }
    }
    ++(done ? outcome.applied : outcome.missed);
    outcome.revealed = outcome.revealed || revealed_;
  }

  // Makes the row with the key current, lifting the filter when it may hide it.
  bool Find(std::string_view file, std::string_view id) {
    if (table_.FindRow(file, id)) return true;
    if (!table_.Filtered()) return false;
    if (reveal_) {
      reveal_();
    } else {
      table_.SetFiltered(false);
    }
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

  bool Edit(const RowChange& change, Direction direction) {
    const auto key = direction == Direction::Forward
                         ? std::pair<std::string_view, std::string_view>(change.file, change.id)
                         : KeyAfter(change);
    for (const CellChange& cell : change.cells) {
      if (cell.field > names_.size()) return false;
    }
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

// `change(i)` gives change i of `count`, valid until the next call.
template <typename Change>
ApplyOutcome ApplyChanges(TResourceTable& table, std::size_t count, const Change& change, Direction direction,
                          const std::function<void()>& reveal, ExtraField* extra) {
  ApplyOutcome outcome;
  Applier applier(table, reveal, extra);
  if (count <= 1) {
    if (count == 1) applier.Apply(change(0), direction, outcome);
    return outcome;
  }
  {
    SuspendedViews suspended(table);
    for (std::size_t k = 0; k < count; ++k) {
      applier.Apply(change(direction == Direction::Forward ? k : count - 1 - k), direction, outcome);
    }
  }
  // The grid shows the first row the step changed.
  const RowChange& first = change(0);
  applier.Find(first.file, first.id);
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
