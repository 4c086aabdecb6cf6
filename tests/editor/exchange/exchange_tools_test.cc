// The exported files as the field's own tools read and write them: gettext's
// msgfmt, msgcat and msgmerge, Qt's lconvert, translate-toolkit's po2xliff and
// xliff2po. What they read must be every string, what they write must import.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "exchange_support.h"

namespace exchange_testing {
namespace {

using cli_testing::Holds;

// (source, translation) of every string of the pair, as an XML parser reads the
// resource files: what every tool must see.
using TextPairs = std::multiset<std::pair<std::string, std::string>>;

TextPairs PairTexts(const LanguageFolders& folders,
                                                             const std::string& original,
                                                             const std::string& translated,
                                                             std::map<Key, std::pair<std::string, std::string>>* byKey = nullptr) {
  const auto sources = PlainTexts(folders, original);
  const auto targets = PlainTexts(folders, translated);
  TextPairs texts;
  for (const auto& [key, source] : sources) {
    const auto target = targets.find(key);
    texts.emplace(source, target == targets.end() ? "" : target->second);
    if (byKey) (*byKey)[key] = {source, target == targets.end() ? "" : target->second};
  }
  return texts;
}

void Export(const LanguageFolders& folders, const std::string& original, const std::string& translated,
            const std::string& file) {
  const auto run = folders.Run({"export", original, translated, file});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
}

void RunOk(const LanguageFolders& folders, const std::vector<std::string>& arguments) {
  const auto run = RunTool(folders, arguments);
  ASSERT_EQ(run.exitCode, 0) << arguments[0] << ": " << run.standardError;
}

TEST(ExchangeTools, MsgfmtChecksEveryExportedPoWithoutAWord) {
  const char* pairs[][2] = {{"English", "Chinese"}, {"English", "German"}, {"English", "Japanese"},
                            {"English", "Russian"}, {"French", "English"}};
  for (const auto& pair : pairs) {
    LanguageFolders folders({pair[0], pair[1]});
    Export(folders, pair[0], pair[1], "out.po");
    const auto run = RunTool(folders, {"msgfmt", "--check", "-o", "/dev/null", "out.po"});
    EXPECT_EQ(run.exitCode, 0) << pair[1] << run.standardError;
    EXPECT_EQ(run.standardError, "") << pair[1];
  }
  // Empty and missing translations, quotes, line breaks and four-byte characters too.
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"a", "Say &quot;hi&quot;&#xA;now"}, {"b", "\xF0\x9F\x98\x80 %s"}, {"c", "C"}});
  folders.WriteLanguage("German", {{"a", "Sag &quot;hallo&quot;&#xA;jetzt"}, {"b", ""}});
  Export(folders, "English", "German", "out.po");
  const auto run = RunTool(folders, {"msgfmt", "--check", "-o", "/dev/null", "out.po"});
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
}

TEST(ExchangeTools, LconvertReadsEveryStringOfThePoAndTheXliff) {
  LanguageFolders folders({"English", "Chinese"});
  std::map<Key, std::pair<std::string, std::string>> expected;
  PairTexts(folders, "English", "Chinese", &expected);
  for (const char* file : {"out.po", "out.xlf"}) {
    SCOPED_TRACE(file);
    Export(folders, "English", "Chinese", file);
    RunOk(folders, {kLconvert, "-i", file, "-o", "out.ts"});
    const auto messages = ReadTs(folders.Path("out.ts"));
    EXPECT_EQ(messages.size(), expected.size());
    std::map<std::string, std::pair<std::string, std::string>> read;
    for (const auto& m : messages) read[m.key] = {m.source, m.translation};
    for (const auto& [key, texts] : expected) {
      // The PO keeps "file/id" as the context; the XLIFF the unit id.
      const std::string name = std::string(file) == "out.po" ? key.first + "/" + key.second : key.second;
      ASSERT_TRUE(read.count(name)) << name;
      EXPECT_EQ(read[name], texts) << name;
    }
  }
}

TEST(ExchangeTools, TranslateToolkitConvertsBothWaysWithTheSameStrings) {
  LanguageFolders folders({"English", "German"});
  const auto expected = PairTexts(folders, "English", "German");
  Export(folders, "English", "German", "out.xlf");
  RunOk(folders, {"xliff2po", "--progress=none", "out.xlf", "via.po"});
  RunOk(folders, {"po2xliff", "--progress=none", "via.po", "back.xlf"});
  const auto units = XliffUnits(folders.Path("back.xlf"));
  EXPECT_EQ(TextPairs(units.begin(), units.end()), expected);

  Export(folders, "English", "German", "out.po");
  RunOk(folders, {"po2xliff", "--progress=none", "out.po", "via.xlf"});
  const auto viaUnits = XliffUnits(folders.Path("via.xlf"));
  EXPECT_EQ(TextPairs(viaUnits.begin(), viaUnits.end()), expected);
}

TEST(ExchangeTools, FilesTheToolsWroteImport) {
  LanguageFolders folders({"English", "German"});
  const auto before = PlainTexts(folders, "German");
  Export(folders, "English", "German", "de.po");
  // A translator's tool changes every translation (ASCII letters to capitals, which
  // keeps every length), then the files go through the tools in turn.
  RunOk(folders, {"msgfilter", "--keep-header", "-i", "de.po", "-o", "upper.po", "tr", "a-z", "A-Z"});
  RunOk(folders, {"msgcat", "--width=24", "upper.po", "-o", "msgcat.po"});
  RunOk(folders, {"msgmerge", "--quiet", "upper.po", "de.po", "-o", "msgmerge.po"});
  // po2xliff keeps no msgctxt: the import follows its line references instead.
  RunOk(folders, {"po2xliff", "--progress=none", "upper.po", "po2xliff.xlf"});
  RunOk(folders, {"xliff2po", "--progress=none", "po2xliff.xlf", "xliff2po.po"});
  // lconvert keeps the msgctxt as a context of the unit.
  RunOk(folders, {kLconvert, "-i", "upper.po", "-o", "lconvert.xlf"});
  // Our own XLIFF through xliff2po keeps neither: each entry's reference is the
  // unit's id alone.
  Export(folders, "English", "German", "de.xlf");
  RunOk(folders, {"xliff2po", "--progress=none", "de.xlf", "ours.po"});
  RunOk(folders, {"msgfilter", "--keep-header", "-i", "ours.po", "-o", "ours-upper.po", "tr", "a-z", "A-Z"});
  std::map<Key, std::string> upper;
  int changed = 0;
  for (auto [key, text] : before) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    changed += text != before.at(key);
    upper[key] = text;
  }
  ASSERT_GT(changed, 250);
  for (const char* file : {"msgcat.po", "msgmerge.po", "po2xliff.xlf", "xliff2po.po", "lconvert.xlf", "ours-upper.po"}) {
    SCOPED_TRACE(file);
    const auto run = folders.Run({"import", "German", file});
    EXPECT_EQ(run.exitCode, 0) << run.standardOutput << run.standardError;
    EXPECT_PRED2(Holds, run.standardOutput,
                 "German: " + std::to_string(changed) + " strings changed, " + std::to_string(296 - changed) + " unchanged");
    EXPECT_EQ(PlainTexts(folders, "German"), upper);
    // And back: the first export restores every text.
    EXPECT_EQ(folders.Run({"import", "German", "de.po"}).exitCode, 0);
    EXPECT_EQ(PlainTexts(folders, "German"), before);
  }
}

}  // namespace
}  // namespace exchange_testing
