// The workspace memory file read back: every entry as written, in the table
// layout the memory writes and in the text layout of earlier files (escapes and
// CR LF copies included, in small files and large ones); and each kind of damage
// refused with its place, wherever in the file it sits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <map>
#include <set>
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

// The bytes earlier versions wrote for `entries`: the text layout, one escaped
// line a pair, sorted, repeats once.
std::string TextLayoutFile(const std::vector<MemoryEntry>& entries) {
  std::set<std::string> lines;
  for (const MemoryEntry& e : entries) {
    std::string line;
    for (const std::string* field : {&e.sourceLanguage, &e.targetLanguage, &e.origin, &e.original, &e.translation}) {
      if (field != &e.sourceLanguage) line += '\t';
      for (char c : *field) {
        switch (c) {
          case '\\': line += "\\\\"; break;
          case '\t': line += "\\t"; break;
          case '\n': line += "\\n"; break;
          case '\r': line += "\\r"; break;
          default: line += c;
        }
      }
    }
    lines.insert(line);
  }
  std::string bytes = "Parlivo translation memory 1\n";
  for (const std::string& line : lines) bytes += line + '\n';
  return bytes;
}

Fields FieldsOf(const MemoryEntry& e) { return {e.sourceLanguage, e.targetLanguage, e.origin, e.original, e.translation}; }

// Texts of interface strings, now and then with the characters the text layout
// escapes, a backslash at either end, an empty field or UTF-8.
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

std::vector<MemoryEntry> RandomEntries(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<MemoryEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    entries.push_back({random() % 4 ? "en" : "", "de", random() % 16 ? "glossary.tmx" : "a\tb.tmx",
                       RandomText(random) + std::to_string(random() % 1000), RandomText(random)});
  }
  return entries;
}

// A memory of `count` random pairs in the text layout, and its entries in the
// order of its lines, repeats once.
std::pair<std::string, std::vector<Fields>> RandomMemory(std::size_t count, unsigned seed) {
  const std::vector<MemoryEntry> entries = RandomEntries(count, seed);
  std::map<std::string, Fields> byLine;  // in the order the file sorts its lines
  for (const MemoryEntry& e : entries) byLine[TextLayoutFile({e})] = FieldsOf(e);
  std::vector<Fields> expected;
  for (const auto& [line, fields] : byLine) expected.push_back(fields);
  return {TextLayoutFile(entries), expected};
}

// The entries the memory writes for `entries`: sorted, repeats once.
std::vector<Fields> SortedOnce(const std::vector<MemoryEntry>& entries) {
  std::set<Fields> sorted;
  for (const MemoryEntry& e : entries) sorted.insert(FieldsOf(e));
  return {sorted.begin(), sorted.end()};
}

TEST_F(MemoryFileTest, EveryEntryComesBackAsTheMemoryWroteIt) {
  for (const std::size_t count : {0u, 1u, 7u, 60000u}) {
    std::vector<MemoryEntry> entries = RandomEntries(count, static_cast<unsigned>(count) + 1);
    const std::string bytes = FormatMemoryFile(MemoryFile(""), entries);
    EXPECT_EQ(FormattedEntryCount(bytes), SortedOnce(entries).size());
    Write(bytes);
    EXPECT_EQ(Load(), SortedOnce(entries)) << count << " pairs";
    // The same pairs in another order, some twice, give the same bytes.
    std::reverse(entries.begin(), entries.end());
    const std::vector<MemoryEntry> twice(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count / 2));
    entries.insert(entries.end(), twice.begin(), twice.end());
    EXPECT_TRUE(FormatMemoryFile(MemoryFile(""), entries) == bytes) << count << " pairs";
  }
}

// Bytes the earlier version wrote for five pairs, one of them twice.
constexpr std::string_view kTextLayoutFixture =
    "Parlivo translation memory 1\n"
    "\tde\tx.tmx\t\\\\\tBack\\\\slash\n"
    "en\tde\tglossary.tmx\t&amp;Open...\tÖ&amp;ffnen...\n"
    "en\tde\tglossary.tmx\tTab\\there\\r\t\n"
    "en\tzh-CN\ta\\tb.tmx\tLine\\\\nBreak\t换行\\n符\n";

TEST_F(MemoryFileTest, AFileOfTheEarlierLayoutIsReadAndKeptWhenTheMemoryIsWrittenAgain) {
  const std::vector<Fields> earlier = {
      {"", "de", "x.tmx", "\\", "Back\\slash"},
      {"en", "de", "glossary.tmx", "&amp;Open...", "Ö&amp;ffnen..."},
      {"en", "de", "glossary.tmx", "Tab\there\r", ""},
      {"en", "zh-CN", "a\tb.tmx", "Line\\nBreak", "换行\n符"},
  };
  Write(std::string(kTextLayoutFixture));
  EXPECT_EQ(Load(), earlier);
  // An import writes the kept pairs and the new ones in the table layout.
  const std::vector<MemoryEntry> added = {{"en", "de", "new.tmx", "Quit", "Beenden"},
                                          {"en", "de", "glossary.tmx", "&amp;Open...", "Ö&amp;ffnen..."}};
  const std::string bytes = FormatMemoryFile(MemoryFile(path), added);
  EXPECT_TRUE(bytes.starts_with(std::string_view("Parlivo translation memory 2\n\0\0\0", 32)));
  Write(bytes);
  std::vector<Fields> expected = earlier;
  expected.insert(expected.begin() + 3, {"en", "de", "new.tmx", "Quit", "Beenden"});
  EXPECT_EQ(Load(), expected);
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
  const std::string notAMemory = ":1: not a translation memory file: its first line is not \"Parlivo translation memory 2\"";
  const std::vector<std::pair<std::string, std::string>> firstLines = {
      {"Parlivo translation memory 3\n",
       ":1: a translation memory file of layout 3, which this version cannot read (it reads layouts 1 and 2)"},
      {"Parlivo translation memory\n", notAMemory},
      {"Parlivo translation memory 1 \n", notAMemory},
      {"<?xml version=\"1.0\"?>\n", notAMemory},
      {"", notAMemory},
  };
  for (const auto& [firstLine, message] : firstLines) {
    Write(firstLine + bytes.substr(starts[1]));
    EXPECT_EQ(Refusal(), path + message) << firstLine;
  }
  Write("");
  EXPECT_EQ(Refusal(), path + notAMemory);
}

TEST_F(MemoryFileTest, ADamagedTableIsRefusedWithWhatIsWrong) {
  const std::string good = FormatMemoryFile(
      MemoryFile(""), {{"en", "de", "a.tmx", "Open", "Öffnen"}, {"en", "de", "a.tmx", "Quit", "Beenden"},
                       {"en", "fr", "b.tmx", "Quit", "Quitter"}});
  ASSERT_EQ(good.size(), 40u + 4 * 16 + 60);
  const auto with = [&](std::size_t at, std::string_view bytes) {
    std::string damaged = good;
    damaged.replace(at, bytes.size(), bytes);
    return damaged;
  };
  const auto bound = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const struct {
    std::string bytes;
    std::string message;
  } damages[] = {
      {good.substr(0, 30), "the file is cut short: its header takes 40 bytes, the file has 30"},
      {good.substr(0, 40), "the file is cut short: the table of its 3 entries runs past its end (40 bytes)"},
      {good.substr(0, 100), "the file is cut short: the table of its 3 entries runs past its end (100 bytes)"},
      {with(32, std::string("\0\0\0\0\0\1\0\0", 8)),
       "the file is cut short: the table of its 1,099,511,627,776 entries runs past its end (164 bytes)"},
      {good.substr(0, good.size() - 1),
       "the file is cut short: the table says its texts take 60 bytes, the file holds 59 after the table"},
      {good + "\n", "the file is padded: the table says its texts take 60 bytes, the file holds 61 after the table"},
      {with(29, "x"), "the header is damaged: its first line is not followed by three zero bytes"},
      {"Parlivo translation memory 2\r\n" + good.substr(29),
       "the header is damaged: its first line is not followed by three zero bytes"},
      {with(40, bound(1)), "the table is damaged: its first bound is 1, not 0"},
      {with(40 + 4 * 7, bound(0)), "the table is damaged: field 2 of entry 2 ends before it starts"},
      {with(40 + 4 * 15, bound(59)), "the file is padded: the table says its texts take 59 bytes, the file holds 60 "
                                     "after the table"},
      {with(40 + 4 * 15, bound(61)), "the file is cut short: the table says its texts take 61 bytes, the file holds "
                                     "60 after the table"},
  };
  for (const auto& damage : damages) {
    Write(damage.bytes);
    EXPECT_EQ(Refusal(), path + ": " + damage.message);
  }
  Write(good);
  EXPECT_EQ(Refusal(), "read as 3 entries");

  // Not a file to read whole: refused as any input is.
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  try {
    MemoryFile fifo(path);
    ADD_FAILURE() << "a named pipe was read";
  } catch (const platform::Exception& failure) {
    EXPECT_NE(std::string(failure.what()).find("It is not a regular file"), std::string::npos) << failure.what();
  }
}

}  // namespace
}  // namespace editor::memory
