// Turns what the working table reports (table_change_recorder.h) into steps: each
// posted edit or deletion on its own is one step; between BeginGroup and EndGroup,
// everything reported is gathered into one step of the group's kind (a bulk command
// is one step to undo, whatever it changed).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/journal/change_record.h"
#include "editor/table/table_change_recorder.h"

namespace editor {
class TResourceTable;
}

namespace editor::journal {

class StepRecorder : public TableChangeRecorder {
 public:
  // `made` receives each finished step in its byte form (EncodeStep). The table
  // must be open.
  StepRecorder(const TResourceTable& table, std::function<void(std::string)> made);

  // Groups may nest; the outermost one decides the kind, and its end hands on the
  // gathered step (none when nothing changed). `expectedBytes`: about what the
  // step will take in its byte form (a hint; 0 for not known).
  void BeginGroup(StepKind kind, std::size_t expectedBytes = 0);
  void EndGroup();

  void RowEdited(RowImage before, RowImage after) override;
  void RowAdded(const RowImage& values) override;
  void RowDeleted(const RowImage& values, std::size_t position) override;

 private:
  // The encoder a change goes to: the group's, or `single` for a step of its own.
  StepEncoder& EncoderFor(std::optional<StepEncoder>& single, StepKind kind);
  void Finished(std::optional<StepEncoder>& single);
  std::string_view Key(const RowImage& values, const std::optional<std::size_t>& field) const;

  std::function<void(std::string)> made_;
  std::optional<std::size_t> fileField_, idField_;
  int depth_ = 0;
  std::optional<StepEncoder> group_;
};

}  // namespace editor::journal
