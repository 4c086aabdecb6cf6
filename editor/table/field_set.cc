/*
 * Resolves field names to indices, the form in which rows are addressed. IndexOf brings a name
 * given as Text to stored form where needed and passes it to Find, which scans in order and
 * compares through SameFieldName, so the first of two equal names wins.
 */
#include "editor/table/field_set.h"

#include <algorithm>

#include "editor/table/stored_text.h"
#include "platform/failures.h"

namespace editor {
namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameFieldName(std::string_view a, std::string_view b) {
  // Only ASCII letters fold and each folds to one byte, so names of different byte length cannot
  // be equal; the check also keeps b[i] in range.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

FieldSet FieldSet::ResourceFields() {
  return FieldSet({{"ResFile", 40}, {"ResID", 40}, {"Original", 250}, {"Translated", 250}});
}

std::optional<std::size_t> FieldSet::Find(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (SameFieldName(fields_[i].name, name)) return i;
  }
  return std::nullopt;
}

std::size_t FieldSet::IndexOf(std::string_view textName) const {
  // Field names are ASCII as a rule; only others need converting before the match.
  bool ascii =
      std::all_of(textName.begin(), textName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::optional<std::size_t> index = ascii ? Find(textName) : Find(TextToStored(textName));
  if (!index) throw platform::EDatabaseError("Field '" + std::string(textName) + "' not found");
  return *index;
}

}  // namespace editor
