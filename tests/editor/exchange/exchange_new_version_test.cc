// PO and XLIFF on a new version of the English (tests/fixtures/new_version): the PO
// export marks exactly the messages msgmerge marks fuzzy, with the same previous
// source, and keeps the removed strings as msgmerge does; XLIFF asks for review of
// the same strings; importing an entry no longer to review clears its mark.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "editor/exchange/gettext_po_file.h"
#include "exchange_support.h"
#include "new_version.h"

namespace exchange_testing {
namespace {

namespace fs = std::filesystem;
using cli_testing::Holds;
using cli_testing::Lines;

// What a PO file says of each message, read by gettext's own library.
struct PoMessage {
  std::string msgid, msgstr;
  bool fuzzy = false, obsolete = false;
  std::string previousContext, previousId;
  bool operator==(const PoMessage&) const = default;
};
std::map<std::string, PoMessage> ReadPo(const std::string& path) {
  std::map<std::string, PoMessage> messages;
  editor::exchange::PoErrors errors;
  editor::exchange::PoFile file(po_file_read(path.c_str(), errors.Handler()));
  EXPECT_FALSE(errors.Any()) << errors.First();
  if (!file) return messages;
  editor::exchange::PoIterator iterator(po_message_iterator(file.get(), nullptr));
  while (po_message_t message = po_next_message(iterator.get())) {
    auto text = [](const char* value) { return std::string(value ? value : ""); };
    if (!po_message_msgctxt(message)) continue;  // the header
    messages[text(po_message_msgctxt(message))] = {
        text(po_message_msgid(message)), text(po_message_msgstr(message)), po_message_is_fuzzy(message) != 0,
        po_message_is_obsolete(message) != 0, text(po_message_prev_msgctxt(message)), text(po_message_prev_msgid(message))};
  }
  return messages;
}

std::set<std::string> Ids(const std::map<std::string, PoMessage>& messages, bool PoMessage::*flag) {
  std::set<std::string> ids;
  for (const auto& [context, message] : messages) {
    if (message.*flag) ids.insert(context.substr(context.find('/') + 1));
  }
  return ids;
}

class ExchangeNewVersion : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path fixture = new_version::FixtureDir(PK_SOURCE_DIR_DEFAULT);
    new_version::LayOut(fixture, folders.Dir());
    // The same German before the new English came, as a translator's PO had it.
    fs::create_directories(folders.Dir() / "before");
    new_version::LayOut(fixture, folders.Dir() / "before", false);
    folders.WriteLanguage("Empty", {});
  }
  void Ok(const std::vector<std::string>& arguments, bool tool = false) {
    const auto run = tool ? RunTool(folders, arguments) : folders.Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << arguments[0] << ": " << run.standardError << run.standardOutput;
  }

  LanguageFolders folders{std::initializer_list<const char*>{}};
};

TEST_F(ExchangeNewVersion, ThePoExportMarksWhatMsgmergeMarks) {
  Ok({"export", "English", "German", "de.po"});
  Ok({"msgfmt", "--check", "-o", "/dev/null", "de.po"}, true);
  // msgmerge's way: the old translation merged with a template of the new English.
  Ok({"--dir", "before", "export", "English", "German", "old.po"});
  Ok({"export", "English", "Empty", "new.pot"});
  Ok({"msgmerge", "--quiet", "--previous", "old.po", "new.pot", "-o", "merged.po"}, true);

  const auto ours = ReadPo(folders.Path("de.po"));
  const auto merged = ReadPo(folders.Path("merged.po"));
  EXPECT_EQ(Ids(ours, &PoMessage::fuzzy), new_version::kChanged);
  EXPECT_EQ(Ids(merged, &PoMessage::fuzzy), new_version::kChanged) << "the fixture is what msgmerge sees";
  EXPECT_EQ(Ids(ours, &PoMessage::obsolete), new_version::kRemoved);
  EXPECT_EQ(Ids(merged, &PoMessage::obsolete), new_version::kRemoved);
  for (const auto& [context, message] : merged) {
    SCOPED_TRACE(context);
    const auto mine = ours.find(context);
    ASSERT_NE(mine, ours.end());
    // Fuzzy, previous source, obsolete entries: as msgmerge writes them.
    EXPECT_EQ(std::tie(mine->second.fuzzy, mine->second.obsolete, mine->second.previousContext, mine->second.previousId),
              std::tie(message.fuzzy, message.obsolete, message.previousContext, message.previousId));
    if (message.fuzzy || message.obsolete) {
      EXPECT_EQ(mine->second.msgstr, message.msgstr);
    }
  }
  std::set<std::string> added;
  for (const auto& [context, message] : ours) {
    if (message.msgstr.empty() && !message.fuzzy) added.insert(context.substr(context.find('/') + 1));
  }
  EXPECT_EQ(added, new_version::kAdded);
}

TEST_F(ExchangeNewVersion, XliffAsksForReviewOfTheStaleStrings) {
  Ok({"export", "English", "German", "de.xlf"});
  const std::string xliff = ReadFile(folders.Path("de.xlf"));
  std::set<std::string> toReview;
  for (std::size_t at = 0; (at = xliff.find("<trans-unit id=\"", at)) != std::string::npos; ++at) {
    const std::size_t end = xliff.find("</trans-unit>", at);
    const std::string unit = xliff.substr(at, end - at);
    if (Holds(unit, "state=\"needs-review-translation\"")) {
      toReview.insert(unit.substr(16, unit.find('"', 16) - 16));
      EXPECT_FALSE(Holds(unit, "approved=\"yes\"")) << unit;
    }
  }
  EXPECT_EQ(toReview, new_version::kChanged);
  EXPECT_PRED2(Holds, xliff, "<note>Translated from an earlier source: Exported rows</note>");
}

TEST_F(ExchangeNewVersion, AnEntryNoLongerToReviewClearsItsMarkOnImport) {
  auto stale = [&] {
    std::set<std::string> ids;
    for (const std::string& line : Lines(folders.Run({"check", "--only=stale", "--quiet", "English", "German"}).standardOutput)) {
      const std::size_t kind = line.find(": stale: ");
      ids.insert(line.substr(kind + 9, line.find(':', kind + 9) - kind - 9));
    }
    return ids;
  };
  // The XLIFF back as a reviewer left it: one unit reviewed, the rest still to review.
  Ok({"export", "English", "German", "de.xlf"});
  std::string xliff = ReadFile(folders.Path("de.xlf"));
  const std::size_t unit = xliff.find("<trans-unit id=\"dsgShowGrid\"");
  const std::size_t state = xliff.find("needs-review-translation", unit);
  xliff.replace(state, std::string("needs-review-translation").size(), "translated");
  const std::size_t target = xliff.find("Das Raster zeigen", unit);
  xliff.replace(target, std::string("Das Raster zeigen").size(), "Das Raster ausblenden");
  folders.Write("reviewed.xlf", xliff);
  Ok({"import", "German", "reviewed.xlf"});
  std::set<std::string> expected = new_version::kChanged;
  expected.erase("dsgShowGrid");
  EXPECT_EQ(stale(), expected);

  // The PO with every fuzzy mark taken away by gettext's msgattrib: nothing stale.
  Ok({"export", "English", "German", "de.po"});
  Ok({"msgattrib", "--clear-fuzzy", "--clear-previous", "-o", "cleared.po", "de.po"}, true);
  Ok({"import", "German", "cleared.po"});
  EXPECT_EQ(stale(), std::set<std::string>());
  EXPECT_PRED2(Holds, ReadFile(folders.Path("German/.parlivo-sources")), "vltrcDesgn\tdsgShowGrid\tHide the grid\n");
}

}  // namespace
}  // namespace exchange_testing
