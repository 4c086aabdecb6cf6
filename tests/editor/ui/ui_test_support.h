// A program folder for window tests: a temporary folder holding the language folders
// and standing in for the folder of the Parlivo program.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "editor/ui/ParlivoMainForm.h"
#include "platform/recording_message_boxes.h"

class QAbstractItemView;

namespace editor::testing_support {

// The boxes the application object shows failures in.
void SetApplicationBoxes(platform::RecordingMessageBoxes* boxes);
platform::RecordingMessageBoxes& ApplicationBoxes();

class ProgramFolder {
 public:
  // A fresh folder; with `languages` the sample folders of those languages are copied in.
  explicit ProgramFolder(std::initializer_list<const char*> languages = {"English", "Chinese"});
  ~ProgramFolder();

  const std::filesystem::path& Dir() const { return dir_; }
  std::string ProgramPath() const { return (dir_ / "Parlivo").string(); }
  std::string TablePath() const { return (dir_ / "Parlivo.XML").string(); }
  std::string SettingsPath() const { return (dir_ / "Parlivo.INI").string(); }
  std::string Path(const std::string& relative) const { return (dir_ / relative).string(); }
  std::string Read(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& bytes) const;

  // Starts the window on this folder; failures of the start propagate.
  std::unique_ptr<TMainForm> Start(platform::MessageBoxes& boxes) const;

 private:
  std::filesystem::path dir_;
};

// The grid row that shows the string `id` in its ResID column (a test failure, and
// 0, when none does), and what its Translated column shows there (the current row's
// pending edit included).
int GridRowOf(QAbstractItemView* grid, const std::string& id);
std::string GridTranslated(QAbstractItemView* grid, const std::string& id);

// The samples folder of the source tree.
std::filesystem::path SamplesDir();

}  // namespace editor::testing_support
