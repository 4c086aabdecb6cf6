// numbers: the translation keeps the original's numbers ("3 pages", "Page 1 of 10"),
// in any order, full-width digits as their equals; the digits of Format items
// ("%0:s", "%5d") are arguments, not numbers, and are left aside. A number only
// the translation has is often right (Japanese writes "one file" as "1つ"): only
// numbers lost or changed are reported.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/checks/pair_checks.h"

namespace editor::checks {
namespace {

// The numbers of `chars` outside its Format items, sorted.
std::vector<std::string> NumbersOf(std::u32string_view chars, const FormatSpecifiers& format) {
  // Where the Format items lie: each specifier found after the one before.
  std::vector<std::pair<std::size_t, std::size_t>> items;
  std::size_t from = 0;
  for (const FormatUse& use : format.uses) {
    const std::u32string specifier(use.specifier.begin(), use.specifier.end());  // ASCII
    const std::size_t at = chars.find(specifier, from);
    if (at == std::u32string_view::npos) continue;
    items.emplace_back(at, at + specifier.size());
    from = at + specifier.size();
  }
  std::vector<std::string> numbers;
  std::string number;
  std::size_t item = 0;
  for (std::size_t i = 0; i <= chars.size(); ++i) {
    while (item < items.size() && items[item].second <= i) ++item;
    const bool inItem = item < items.size() && items[item].first <= i && i < items[item].second;
    char32_t c = i < chars.size() ? chars[i] : U' ';
    if (c >= 0xFF10 && c <= 0xFF19) c = c - 0xFF10 + U'0';
    if (!inItem && c >= U'0' && c <= U'9') {
      number += static_cast<char>(c);
    } else if (!number.empty()) {
      numbers.push_back(std::move(number));
      number.clear();
    }
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string Listed(const std::vector<std::string>& numbers) {
  std::string out;
  for (const std::string& number : numbers) out += (out.empty() ? "" : ", ") + number;
  return out;
}

}  // namespace

void CheckNumbers(const ReadPair& pair, Findings& findings) {
  const std::vector<std::string> original = NumbersOf(pair.original.chars, pair.originalFormat);
  const std::vector<std::string> translated = NumbersOf(pair.translated.chars, pair.translatedFormat);
  if (original.empty() || original == translated) return;
  std::vector<std::string> lost, added;
  std::set_difference(original.begin(), original.end(), translated.begin(), translated.end(), std::back_inserter(lost));
  if (lost.empty()) return;
  std::set_difference(translated.begin(), translated.end(), original.begin(), original.end(), std::back_inserter(added));
  std::string message = "the translation lacks the original's " + Listed(lost);
  if (!added.empty()) message += " (it has " + Listed(added) + " instead)";
  findings.push_back({CheckKind::Numbers, Severity::Warning, std::move(message)});
}

}  // namespace editor::checks
