/*
 * Gives each test a temporary folder of language folders, filled from the samples or from strings
 * in the test, and runs the real program inside it. The constructor makes the folder, the write
 * methods add files below it, Run starts the program there, and the destructor removes it.
 * Commands can therefore name languages by relative paths.
 */
#include "cli_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace cli_testing {

fs::path SamplesDir() {
  // The environment wins over the path compiled in.
  const char* source = std::getenv("PK_SOURCE_DIR");
  return fs::path(source ? source : PK_SOURCE_DIR_DEFAULT) / "samples";
}

LanguageFolders::LanguageFolders(std::initializer_list<const char*> languages) {
  // mkdtemp replaces the six X in place, so the pattern must be a writable string.
  std::string pattern = (fs::temp_directory_path() / "parlivo_cli_XXXXXX").string();
  dir_ = ::mkdtemp(pattern.data());
  for (const char* language : languages) fs::copy(SamplesDir() / language, dir_ / language, fs::copy_options::recursive);
}

LanguageFolders::~LanguageFolders() {
  std::error_code ignored;
  // A test may have taken away write permission, which would stop the removal. The error_code
  // forms keep the destructor from throwing.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(dir_, ignored);
}

void LanguageFolders::Write(const std::string& relative, const std::string& bytes) const {
  fs::create_directories((dir_ / relative).parent_path());
  std::ofstream(dir_ / relative, std::ios::binary) << bytes;
}

void LanguageFolders::WriteResourceFile(const std::string& language, const std::string& file,
                                        const std::vector<std::pair<std::string, std::string>>& strings) const {
  std::string bytes = "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n";
  for (const auto& [name, text] : strings) bytes += "  <StrRes Name=\"" + name + "\" Text=\"" + text + "\"/>\r\n";
  bytes += "</Resources>\r\n";
  Write(language + "/" + file + ".XML", bytes);
}

void LanguageFolders::WriteLanguage(const std::string& language,
                                    const std::vector<std::pair<std::string, std::string>>& strings) const {
  WriteResourceFile(language, "vltrcClass", strings);
  for (const char* file : {"vltrcDesgn", "vltrcExports", "vltrcInsp"}) WriteResourceFile(language, file, {});
}

testing_support::ProgramRun LanguageFolders::Run(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{PARLIVO_CLI_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return testing_support::RunProgram(argv, dir_.string());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final line end adds no empty line, and an empty text gives no lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace cli_testing
