// The clean sample languages, read as the editor reads them, raise no finding
// against English (but information: they translate "Left" and "Top" two ways, as
// languages do); the translation in progress raises the ones it was made with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "check_cases.h"
#include "editor/checks/table_checks.h"
#include "editor/logic/resource_import.h"

namespace editor::checks {
namespace {

std::string SamplesDir() {
  const char* source = std::getenv("PK_SOURCE_DIR");
  return (std::filesystem::path(source ? source : PK_SOURCE_DIR_DEFAULT) / "samples").string() + "/";
}

std::string Listed(const std::vector<RowFindings>& rows) {
  std::string text;
  for (const RowFindings& row : rows) text += row.resFile + "/" + row.resId + ": " + Described(row.findings);
  return text;
}

TEST(SampleLanguages, CleanTranslationsRaiseNoFinding) {
  for (const char* language : {"German", "French", "Russian", "Japanese", "Chinese"}) {
    TResourceTable table;
    table.CreateEmpty();
    ImportLanguage(table, SamplesDir(), "English", "Original");
    ImportLanguage(table, SamplesDir(), language, "Translated");
    ASSERT_GT(table.RowCount(), 250) << language;
    std::vector<RowFindings> found = CheckTable(table);
    for (RowFindings& row : found) {
      std::erase_if(row.findings, [](const Finding& finding) { return finding.severity == Severity::Information; });
    }
    std::erase_if(found, [](const RowFindings& row) { return row.findings.empty(); });
    EXPECT_TRUE(found.empty()) << language << ":\n" << Listed(found);
  }
}

}  // namespace
}  // namespace editor::checks
