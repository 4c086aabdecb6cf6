// accelerator: a caption's accelerator mark ("&File", "文件(&F)") must survive the
// translation, once. "&&" is a literal ampersand; an "&" before a blank or a
// punctuation mark ("Find & Replace") is an ampersand in a message, not a mark.
#include <vector>

#include "editor/checks/characters.h"
#include "editor/checks/pair_checks.h"

namespace editor::checks {
namespace {

// Returns the character after each mark, in text order and with repeats. It works on decoded
// characters, so a stored "&amp;File" gives F. An "&" at the very end marks nothing.
std::vector<char32_t> Marks(std::u32string_view chars) {
  std::vector<char32_t> marks;
  for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
    if (chars[i] != U'&') continue;
    if (chars[i + 1] == U'&') {
      // Skips the second "&" of the pair, which would otherwise mark the letter after it: "&&File"
      // has no mark, "&&&File" has one, F.
      ++i;
    } else if (IsLetterOrDigit(chars[i + 1])) {
      marks.push_back(chars[i + 1]);
    }
  }
  return marks;
}

std::string Listed(const std::vector<char32_t>& marks) {
  std::string list;
  for (char32_t mark : marks) list += (list.empty() ? "&" : ", &") + ToUtf8(std::u32string(1, mark));
  return list;
}

}  // namespace

void CheckAccelerators(const ReadPair& pair, Findings& findings) {
  // The flags come from reading the texts and spare most captions without an "&" both scans.
  if (!pair.original.hasAmpersand && !pair.translated.hasAmpersand) return;
  const std::vector<char32_t> original = Marks(pair.original.chars);
  const std::vector<char32_t> translated = Marks(pair.translated.chars);
  // Only the numbers are compared, since a translation may choose another letter: "&File" and
  // "&Datei" agree. Past this line at least one side has a mark.
  if (original.size() == translated.size()) return;
  auto add = [&](Severity severity, std::string message) {
    findings.push_back({CheckKind::Accelerator, severity, std::move(message)});
  };
  if (original.size() == 1 && translated.size() > 1) {
    add(Severity::Error, "the translation has " + std::to_string(translated.size()) + " accelerators (" +
                             Listed(translated) + ") where the original has one (" + Listed(original) + ")");
  } else if (translated.empty()) {
    // front() needs a mark in the original, which holds because the counts differ and the
    // translation has none.
    const std::string letter = ToUtf8(std::u32string(1, original.front()));
    add(Severity::Warning, "the accelerator " + Listed(original) + " of the original is lost: mark a letter with &amp;" +
                               (pair.cjk ? " or end with (&amp;" + letter + ")" : std::string()));
  } else if (original.empty()) {
    add(Severity::Warning, "the translation has an accelerator (" + Listed(translated) +
                               ") the original does not have; a literal ampersand is &amp;&amp;");
  } else {
    // Left over are originals with two or more marks against a different number, not zero, such as
    // 2 against 1 or 3.
    add(Severity::Warning, "the original has " + std::to_string(original.size()) + " accelerators (" + Listed(original) +
                               "), the translation " + std::to_string(translated.size()) + " (" + Listed(translated) + ")");
  }
}

}  // namespace editor::checks
