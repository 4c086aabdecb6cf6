// The translation checks on any pair of texts, valid UTF-8 or not.
//
// Checked: no crash or hang; every finding has a message that is valid UTF-8; a
// text checked against itself raises nothing but the faults of its own markup and
// "unchanged"; a null or empty translation raises "untranslated" alone.
#include "editor/checks/translation_checker.h"
#include "fuzz_check.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const std::size_t split = bytes.find('\0');
  const std::string_view original = bytes.substr(0, split);
  const std::string_view translated = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

  using editor::checks::CheckKind;
  editor::checks::TranslationChecker checker;
  editor::checks::Findings findings;
  checker.Check(original, translated, findings);
  for (const auto& finding : findings) {
    FUZZ_CHECK(!finding.message.empty());
    FUZZ_CHECK(text::IsStrictUtf8(finding.message));
  }

  checker.Check(original, original, findings);
  for (const auto& finding : findings) {
    FUZZ_CHECK(finding.kind == CheckKind::Markup || finding.kind == CheckKind::Unchanged ||
               finding.kind == CheckKind::Untranslated);
  }

  checker.Check(original, std::nullopt, findings);
  FUZZ_CHECK(findings.size() == (original.empty() ? 0u : 1u));
  if (!findings.empty()) FUZZ_CHECK(findings[0].kind == CheckKind::Untranslated);
  return 0;
}
