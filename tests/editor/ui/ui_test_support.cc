/*
 * Gives a window test its own temporary program folder with copies of sample languages, starts the
 * main form on it, and reads grid cells by string id. The message box pointer is shared by the
 * whole test process and must be set before ApplicationBoxes is called.
 */
#include "ui_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include <QAbstractItemView>

namespace editor::testing_support {
namespace fs = std::filesystem;

namespace {
platform::RecordingMessageBoxes* applicationBoxes = nullptr;
std::atomic<int> folderCount{0};
}  // namespace

void SetApplicationBoxes(platform::RecordingMessageBoxes* boxes) { applicationBoxes = boxes; }
platform::RecordingMessageBoxes& ApplicationBoxes() { return *applicationBoxes; }

fs::path SamplesDir() {
  const char* source = std::getenv("PK_SOURCE_DIR");
  return fs::path(source ? source : PK_SOURCE_DIR_DEFAULT) / "samples";
}

ProgramFolder::ProgramFolder(std::initializer_list<const char*> languages) {
  // Process id and counter keep folders apart between processes and within one: process 812 gets
  // parlivo_812_0, then parlivo_812_1. An old folder of the same name is removed first.
  dir_ = fs::path(::testing::TempDir()) /
         ("parlivo_" + std::to_string(::getpid()) + "_" + std::to_string(folderCount++));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  for (const char* language : languages) {
    fs::copy(SamplesDir() / language, dir_ / language, fs::copy_options::recursive);
  }
}

ProgramFolder::~ProgramFolder() {
  // The error_code overloads keep a failed cleanup from throwing out of the destructor. Owner
  // permissions are added back to the folder itself, since without them its entries could not be
  // removed.
  std::error_code ignored;
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(dir_, ignored);
}

std::string ProgramFolder::Read(const std::string& relative) const {
  std::ifstream in(dir_ / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ProgramFolder::Write(const std::string& relative, const std::string& bytes) const {
  fs::create_directories((dir_ / relative).parent_path());
  std::ofstream(dir_ / relative, std::ios::binary) << bytes;
}

std::unique_ptr<TMainForm> ProgramFolder::Start(platform::MessageBoxes& boxes) const {
  return std::make_unique<TMainForm>(ProgramPath(), boxes);
}

int GridRowOf(QAbstractItemView* grid, const std::string& id) {
  QAbstractItemModel* model = grid->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, 1).data().toString().toStdString() == id) return row;
  }
  ADD_FAILURE() << "no row " << id << " in the grid";
  return 0;
}

// For an unknown id GridRowOf records the failure and this returns the text of row 0.
std::string GridTranslated(QAbstractItemView* grid, const std::string& id) {
  return grid->model()->index(GridRowOf(grid, id), 3).data().toString().toStdString();
}

}  // namespace editor::testing_support
