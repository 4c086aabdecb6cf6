/*
 * Groups a table's translations by their exact stored original, so that a row can be told how else
 * its original is translated. Apart from that index, a count of letters tells whether mostly Latin
 * originals have mostly non-Latin translations. Both read the table through the same loop, so a
 * closed table yields an empty index and a false answer.
 */
#include "editor/checks/consistency.h"

#include <algorithm>

#include "editor/checks/attribute_text.h"
#include "editor/checks/characters.h"

namespace editor::checks {
namespace {

constexpr std::size_t kListed = 3;

// Calls `visit` with the Original and Translated texts (stored UTF-8) of every
// live row that has both, until it returns false.
template <typename Visit>
void ForEachPair(const TResourceTable& table, Visit visit) {
  if (!table.IsOpen()) return;
  const std::size_t original = table.FieldIndex("Original"), translated = table.FieldIndex("Translated");
  const RowReader& rows = table.Rows();
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (!rows.IsLive(row)) continue;
    const FieldValue a = rows.Get(row, original), b = rows.Get(row, translated);
    if (!a || !b) continue;
    if (!visit(std::string_view(*a), std::string_view(*b))) return;
  }
}

bool IsLatin(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c < 0x250); }

}  // namespace

void ConsistencyIndex::Build(const TResourceTable& table) {
  translations_.clear();
  ForEachPair(table, [&](std::string_view original, std::string_view translated) {
    Add(original, translated);
    return true;
  });
}

// Keeps each distinct translation once, in order of arrival. Nothing is taken out here, so a
// translation since changed in the table stays known until Build clears the index.
void ConsistencyIndex::Add(std::string_view original, std::string_view translated) {
  if (original.empty() || translated.empty()) return;
  std::vector<std::string>& known = translations_[std::string(original)];
  if (std::find(known.begin(), known.end(), translated) == known.end()) known.emplace_back(translated);
}

std::optional<Finding> ConsistencyIndex::FindingFor(std::string_view original, std::string_view translated) const {
  if (original.empty() || translated.empty()) return std::nullopt;
  const auto found = translations_.find(std::string(original));
  // One known translation gives no finding even if it differs from `translated`, so the row's own
  // text must have been added before.
  if (found == translations_.end() || found->second.size() < 2) return std::nullopt;
  std::string others;
  std::size_t listed = 0, more = 0;
  for (const std::string& other : found->second) {
    if (other == translated) continue;
    if (listed == kListed) {
      ++more;
      continue;
    }
    // Texts are compared as stored and decoded only for display. With five known, the row's own
    // among them, three are quoted and "and 1 more" follows.
    others += (listed++ ? ", \"" : "\"") + ToUtf8(ReadAttributeText(other).chars) + "\"";
  }
  if (listed == 0) return std::nullopt;
  if (more) others += " and " + std::to_string(more) + " more";
  return Finding{CheckKind::Inconsistent, Severity::Information, "the same original is also translated as " + others};
}

// Letters are counted, not rows, so long texts weigh more; a tie on either side gives false.
bool TranslationsInOtherScript(const TResourceTable& table) {
  constexpr std::size_t kRowsLooked = 4000;
  std::size_t looked = 0, latinOriginal = 0, otherOriginal = 0, latin = 0, other = 0;
  ForEachPair(table, [&](std::string_view original, std::string_view translated) {
    // Rows not translated yet go on without using up the limit.
    if (translated.empty() || translated == original) return true;
    for (char32_t c : ReadAttributeText(original).chars) {
      if (IsLetter(c)) ++(IsLatin(c) ? latinOriginal : otherOriginal);
    }
    for (char32_t c : ReadAttributeText(translated).chars) {
      if (IsLetter(c)) ++(IsLatin(c) ? latin : other);
    }
    return ++looked < kRowsLooked;
  });
  return latinOriginal > otherOriginal && other > latin;
}

}  // namespace editor::checks
