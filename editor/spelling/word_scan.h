// The words of a plain text (plain_text.h) that spelling looks at. Left out, as no
// dictionary can know them: Format items ("%s", "%0:d", "%-8.2f"), accelerator
// marks (the "&" of "&Datei" is dropped, the word checked), entities written
// loosely ("&nbsp;"), identifiers (CamelCase "MyReport", "iPhone"; words holding
// digits or underscores; words in capitals, "PDF"), single letters, and whole
// tokens that are URLs, e-mail addresses, paths or file names ("http://x",
// "a@b.c", "C:\dir", "report.xml"). Apostrophes and hyphens inside a word belong
// to it ("l'homme", "E-Mail").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace editor::spelling {

struct Word {
  std::size_t begin, end;  // byte offsets in the plain text, accelerator marks included
  std::string text;        // UTF-8, without accelerator marks
};

void ScanWords(std::string_view plain, std::vector<Word>& into);

// A word's form for comparing regardless of letter case.
std::u16string FoldedWord(std::string_view word);

}  // namespace editor::spelling
