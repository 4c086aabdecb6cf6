#include "editor/journal/step_recorder.h"

#include "editor/table/resource_table.h"

namespace editor::journal {

namespace {

std::optional<std::size_t> FieldOf(const TResourceTable& table, const char* name) {
  try {
    return table.FieldIndex(name);
  } catch (const std::exception&) {
    return std::nullopt;  // a table file without a key field: its rows cannot be found again
  }
}

}  // namespace

// The table keeps its fields from its opening to its close, and a run opens it once.
StepRecorder::StepRecorder(const TResourceTable& table, std::function<void(Step)> made)
    : made_(std::move(made)), fileField_(FieldOf(table, "ResFile")), idField_(FieldOf(table, "ResID")) {}

void StepRecorder::BeginGroup(StepKind kind) {
  if (depth_++ == 0) group_ = Step{kind, {}};
}

void StepRecorder::EndGroup() {
  if (depth_ == 0 || --depth_ > 0) return;
  Step step = std::move(group_);
  group_ = Step{};
  if (!step.changes.empty()) made_(std::move(step));
}

void StepRecorder::KeyOf(const RowImage& values, RowChange& change) const {
  if (fileField_ && *fileField_ < values.size()) change.file = values[*fileField_].value_or("");
  if (idField_ && *idField_ < values.size()) change.id = values[*idField_].value_or("");
}

void StepRecorder::Made(RowChange change, StepKind kind) {
  if (depth_ > 0) {
    group_.changes.push_back(std::move(change));
    return;
  }
  Step step{kind, {}};
  step.changes.push_back(std::move(change));
  made_(std::move(step));
}

void StepRecorder::RowEdited(const RowImage& before, const RowImage& after) {
  RowChange change;
  change.kind = RowChange::Kind::Edit;
  KeyOf(before, change);
  for (std::size_t f = 0; f < before.size() && f < after.size(); ++f) {
    if (before[f] != after[f]) change.cells.push_back({static_cast<std::uint16_t>(f), before[f], after[f]});
  }
  if (change.cells.empty()) return;
  Made(std::move(change), StepKind::Edit);
}

void StepRecorder::RowAdded(const RowImage& values) {
  RowChange change;
  change.kind = RowChange::Kind::Addition;
  KeyOf(values, change);
  change.values.assign(values.begin(), values.end());
  Made(std::move(change), StepKind::Changes);
}

void StepRecorder::RowDeleted(const RowImage& values, std::size_t position) {
  RowChange change;
  change.kind = RowChange::Kind::Deletion;
  KeyOf(values, change);
  change.position = position;
  change.values.assign(values.begin(), values.end());
  Made(std::move(change), StepKind::Deletion);
}

}  // namespace editor::journal
