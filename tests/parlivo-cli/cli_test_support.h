// Runs the real parlivo-cli binary on a temporary folder of language folders.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "run_program.h"

namespace cli_testing {

// The samples folder of the source tree (PK_SOURCE_DIR, which ctest sets).
std::filesystem::path SamplesDir();

class LanguageFolders {
 public:
  // A fresh folder holding copies of the named sample languages.
  explicit LanguageFolders(std::initializer_list<const char*> languages = {"English", "Chinese"});
  ~LanguageFolders();
  LanguageFolders(const LanguageFolders&) = delete;
  LanguageFolders& operator=(const LanguageFolders&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  std::string Path(const std::string& relative) const { return (dir_ / relative).string(); }
  void Write(const std::string& relative, const std::string& bytes) const;
  // A resource file of `language` holding these StrRes lines (Name, Text as stored).
  void WriteResourceFile(const std::string& language, const std::string& file,
                         const std::vector<std::pair<std::string, std::string>>& strings) const;
  // A language folder with all four files, `strings` in the first and the other three empty.
  void WriteLanguage(const std::string& language,
                     const std::vector<std::pair<std::string, std::string>>& strings) const;

  // Runs parlivo-cli with `arguments` in this folder.
  testing_support::ProgramRun Run(const std::vector<std::string>& arguments) const;

 private:
  std::filesystem::path dir_;
};

// True when `text` holds `part` (for EXPECT_PRED2, which then shows both).
inline bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace cli_testing
