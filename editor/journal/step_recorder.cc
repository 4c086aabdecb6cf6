/*
 * Turns reported row changes into encoded steps and hands each finished one to `made_`. A change
 * reported outside a group fills a local encoder that is finished at once, while one inside a
 * group goes into the shared `group_`, which the outermost EndGroup finishes. Keys come from the
 * row images, through two field indexes looked up once at construction.
 */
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
StepRecorder::StepRecorder(const TResourceTable& table, std::function<void(std::string)> made)
    : made_(std::move(made)), fileField_(FieldOf(table, "ResFile")), idField_(FieldOf(table, "ResID")) {}

void StepRecorder::BeginGroup(StepKind kind, std::size_t expectedBytes) {
  if (depth_++ > 0) return;
  group_.emplace(kind);
  group_->Reserve(expectedBytes);
}

void StepRecorder::EndGroup() {
  // A surplus call at depth 0 stops at the first test, so the depth never goes below zero.
  if (depth_ == 0 || --depth_ > 0) return;
  std::optional<StepEncoder> group = std::move(group_);
  // A moved-from optional still holds a value, so it is emptied here, before `made_` runs.
  group_.reset();
  if (group && group->Count() > 0) made_(group->Finish());
}

std::string_view StepRecorder::Key(const RowImage& values, const std::optional<std::size_t>& field) const {
  if (!field || *field >= values.size() || !values[*field]) return {};
  return *values[*field];
}

StepEncoder& StepRecorder::EncoderFor(std::optional<StepEncoder>& single, StepKind kind) {
  // A depth above 0 means BeginGroup has filled `group_`; `kind` is ignored then, since the group
  // has its own.
  if (depth_ > 0) return *group_;
  return single.emplace(kind);
}

void StepRecorder::Finished(std::optional<StepEncoder>& single) {
  if (single && single->Count() > 0) made_(single->Finish());
}

void StepRecorder::RowEdited(RowImage before, RowImage after) {
  std::optional<StepEncoder> single;
  // The key is the one before the edit, which matters when the edit changes a key field itself.
  EncoderFor(single, StepKind::Edit).AddEdit(Key(before, fileField_), Key(before, idField_), before, after);
  Finished(single);
}

void StepRecorder::RowAdded(const RowImage& values) {
  std::optional<StepEncoder> single;
  EncoderFor(single, StepKind::Changes)
      .AddRow(RowChange::Kind::Addition, Key(values, fileField_), Key(values, idField_), 0, values);
  Finished(single);
}

void StepRecorder::RowDeleted(const RowImage& values, std::size_t position) {
  std::optional<StepEncoder> single;
  EncoderFor(single, StepKind::Deletion)
      .AddRow(RowChange::Kind::Deletion, Key(values, fileField_), Key(values, idField_), position, values);
  Finished(single);
}

}  // namespace editor::journal
