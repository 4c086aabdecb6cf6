// The window's layout between runs (editor/layout, in Parlivo.LAYOUT beside the
// program): the window's size and place and whether it is maximised, the grid's
// column widths, the text pane's height and whether it is shown.
//
// Restore() runs once the start-up sequence is done and before the window shows: a
// saved place that lies off every screen comes back onto one; without a file the
// window keeps the size, place and column widths it is built with; a damaged file
// gives those for what could not be read and says so in the note panel. Save() runs
// last in the close and never throws: a file that cannot be written is said on
// standard error and leaves the table file, the settings file and the close as
// they are. When the window grows or shrinks, the Original and Translated columns
// take or give the room, in proportion to their widths.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "editor/layout/window_layout.h"

namespace editor {

class TMainForm;

// How the layout reaches the text pane under the grid (a splitter's lower part);
// the pane's wiring fills it in and hands it to ConnectPane.
struct PaneLayoutHooks {
  std::function<int()> height;   // the pane's height now, in pixels
  std::function<bool()> shown;   // whether it is shown
  // Puts the remembered height (none: the pane's own default) and shown state back.
  std::function<void(std::optional<int> height, bool shown)> restore;
};

class LayoutWiring : public QObject {
  Q_OBJECT

 public:
  LayoutWiring(TMainForm& form, std::string path);
  ~LayoutWiring() override;

  void Restore();
  void Save() noexcept;
  // The pane's side; restored at once from what Restore() read. Until it is connected,
  // Save() writes back the pane's values as they were read.
  void ConnectPane(PaneLayoutHooks pane);
  // The same for whether the suggestions beside the pane's texts are shown.
  void ConnectSuggestions(std::function<bool()> shown, std::function<void(bool)> restore);

  // The layout as it would be saved now.
  layout::WindowLayout Current() const;
  const std::string& Path() const { return path_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<int> ColumnWidths() const;
  void SetColumnWidths(const std::vector<int>& widths);

  TMainForm& form_;
  std::string path_;
  layout::WindowLayout read_;
  std::optional<PaneLayoutHooks> pane_;
  std::function<bool()> suggestionsShown_;
  int laidForWidth_ = 0;  // the window width the column widths are laid out for
};

}  // namespace editor
