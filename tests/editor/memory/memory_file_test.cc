// The workspace memory file read back: every entry as written, escapes and CR LF
// copies included, over files large enough to be read in many stretches; and
// each kind of damage refused with its line, wherever in the file it sits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <map>
#include <tuple>

#include "editor/memory/memory_failures.h"
#include "editor/memory/memory_file.h"
#include "platform/files.h"

namespace editor::memory {
namespace {

namespace fs = std::filesystem;
using Fields = std::tuple<std::string, std::string, std::string, std::string, std::string>;

class MemoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("memory_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    path = (dir / "Parlivo.TM").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  std::vector<Fields> Load() const {
    std::vector<Fields> out;
    const MemoryFile file(path);
    for (const MemoryFile::Entry& e : file.Entries()) {
      out.emplace_back(e.SourceLanguage(), e.TargetLanguage(), e.Origin(), e.Original(), e.Translation());
    }
    return out;
  }

  // What the load refused the file with, or how many entries it read.
  std::string Refusal() const {
    try {
      return "read as " + std::to_string(MemoryFile(path).Entries().size()) + " entries";
    } catch (const EMemoryFileError& failure) {
      return failure.what();
    }
  }

  fs::path dir;
  std::string path;
};

// Texts of interface strings, now and then with the characters the file escapes,
// a backslash at either end, an empty field or UTF-8.
std::string RandomText(std::mt19937& random) {
  static const std::vector<std::string> parts = {"Open", "&amp;Save", " as", "...", "\\", "\t", "\n", "\r",
                                                 "\\n", "Öffnen", "打开", "{0}", "", "%s", "\r\n"};
  std::string text;
  const int count = static_cast<int>(random() % 6);
  for (int i = 0; i < count; ++i) {
    text += random() % 8 == 0 ? parts[random() % parts.size()] : parts[random() % 4];
  }
  return text;
}

// A memory of `count` random pairs, written and expected back sorted, repeats once.
std::pair<std::string, std::vector<Fields>> RandomMemory(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<MemoryEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    entries.push_back({random() % 4 ? "en" : "", "de", random() % 16 ? "glossary.tmx" : "a\tb.tmx",
                       RandomText(random) + std::to_string(random() % 1000), RandomText(random)});
  }
  const std::string bytes = FormatMemoryFile(MemoryFile(""), entries);
  std::map<std::string, Fields> byLine;  // in the order the file sorts its lines
  for (const MemoryEntry& e : entries) {
    const std::string one = FormatMemoryFile(MemoryFile(""), {e});
    byLine[one] = {e.sourceLanguage, e.targetLanguage, e.origin, e.original, e.translation};
  }
  std::vector<Fields> expected;
  for (const auto& [line, fields] : byLine) expected.push_back(fields);
  return {bytes, expected};
}

TEST_F(MemoryFileTest, EveryEntryComesBackAsWrittenWhateverTheLineEnds) {
  for (const std::size_t count : {0u, 1u, 7u, 60000u}) {
    auto [bytes, expected] = RandomMemory(count, static_cast<unsigned>(count));
    Write(bytes);
    EXPECT_EQ(Load(), expected) << count << " pairs";
    // A copy that took CR LF line ends, and one that lost its last line end.
    std::string crlf;
    for (char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Write(crlf);
    EXPECT_EQ(Load(), expected) << count << " pairs, CR LF";
    bytes.pop_back();
    Write(bytes);
    EXPECT_EQ(Load(), expected) << count << " pairs, no last line end";
  }
  fs::remove(path);
  EXPECT_TRUE(Load().empty());  // no file yet: an empty memory
}

TEST_F(MemoryFileTest, DamageIsRefusedWithItsLineAnywhereInALargeFile) {
  const std::string bytes = RandomMemory(60000, 5).first;
  std::vector<std::size_t> starts;  // where each line starts
  for (std::size_t at = 0; at < bytes.size(); at = bytes.find('\n', at) + 1) starts.push_back(at);
  const std::size_t lines = starts.size();
  struct Damage {
    std::string line;
    std::string message;
  };
  const std::vector<Damage> damages = {
      {"en\tde\tQuit\tBeenden", "the line has 4 fields separated by tabs, not 5"},
      {"en\tde\tx\tQuit\tBeen\tden", "the line has more than 5 fields separated by tabs"},
      {"", "an empty line; every line holds one pair"},
      {"\r", "an empty line; every line holds one pair"},
      {"en\tde\tx\tQuit\tBe\\enden", "a backslash starts no escape (\\\\ \\t \\n \\r) in field 5"},
      {"en\tde\tx\tQu\\it\tBeenden", "a backslash starts no escape (\\\\ \\t \\n \\r) in field 4"},
      {"en\tde\tx\tQuit\tBeenden\\", "a backslash starts no escape (\\\\ \\t \\n \\r) in field 5"},
  };
  for (const std::size_t line : {std::size_t{2}, lines / 3, lines / 2 + 1, lines - 1, lines}) {
    for (const Damage& damage : damages) {
      const std::size_t begin = starts[line - 1];
      const std::size_t end = line < lines ? starts[line] - 1 : bytes.size() - 1;
      Write(bytes.substr(0, begin) + damage.line + bytes.substr(end));
      EXPECT_EQ(Refusal(), path + ":" + std::to_string(line) + ": " + damage.message) << "line " << line;
    }
  }
  Write("Parlivo translation memory 2\n" + bytes.substr(starts[1]));
  EXPECT_EQ(Refusal(), path + ":1: not a translation memory file: its first line is not \"Parlivo translation memory 1\"");
}

}  // namespace
}  // namespace editor::memory
