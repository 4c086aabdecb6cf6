// A translator's own words for a language, kept in the workspace beside the
// language's resource files: <dir>/<Language>/words.txt, UTF-8, one word a line
// (blank lines and lines starting with "#" are ignored), written only by
// appending, so that nothing a translator or version control put there is lost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace editor::spelling {

// "<dirPrefix><language>/words.txt"; `dirPrefix` is "" or ends with "/".
std::string PersonalWordsPath(std::string_view dirPrefix, std::string_view language);

struct PersonalWords {
  std::vector<std::string> words;
  // What could not be read, one clear line each ("words.txt:4: not UTF-8, left
  // out"); a missing file is no trouble.
  std::vector<std::string> trouble;
};

// Never throws for the file's sake: a file that cannot be read gives its trouble.
PersonalWords ReadPersonalWords(const std::string& path);

// Appends `word` as a line (after a line break, when the file does not end with
// one), creating the file. A word that is empty, holds a blank or a line break, or
// is no valid UTF-8 fails with EConvertError; a file that cannot be written with
// EFCreateError or EWriteError naming it.
void AppendPersonalWord(const std::string& path, std::string_view word);

}  // namespace editor::spelling
