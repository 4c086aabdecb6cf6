// A language pair as the exchange formats carry it: every string of the source
// language with its translation, in the editor's key order, texts as plain UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor::exchange {

struct PairString {
  std::string resFile;  // UTF-8, as the table holds it ("vltrcClass")
  std::string resId;    // UTF-8, exactly as the resource file writes it
  std::string source;   // plain UTF-8: the source text with its references decoded
  // Plain UTF-8; none when the translated language's files lack the string, empty
  // when they hold it with an empty text.
  std::optional<std::string> target;
  // Plain UTF-8: the source the translation was made against, when the record knows
  // it and it is not the present one (a stale translation, to be reviewed; for a
  // string only the translated language has, the source it lost); none otherwise.
  std::optional<std::string> previousSource;
  // The string's line in the source language's file (in the translated language's
  // for a string only that one has); 0 unknown.
  int sourceLine = 0;
};

struct TranslationPair {
  std::string original;    // the language names, as given
  std::string translated;
  std::vector<PairString> strings;  // key order: ResFile, then ResID
  // Strings that only the translated language has: no source to translate from,
  // so the exchange files leave them out (and an import leaves them as they are).
  std::vector<PairString> translatedOnly;
  long long translatedModified = 0;  // newest modification time of the translated files (Unix seconds)
};

// The path of a language's resource file relative to the folder of the language
// folders, as references name it: "English/vltrcClass.XML".
std::string ReferencePath(std::string_view language, std::string_view resFile);

// Imports both languages from `appDir` (ends with "/") into a working table of its
// own, as the editor imports them, and lists the pair; the translated language's
// record of sources tells which translations are stale (a damaged record fails
// with ESourceRecordError). Fails as ImportLanguage
// fails (a missing folder or file: EFOpenError).
TranslationPair ReadTranslationPair(std::string_view appDir, std::string_view original,
                                    std::string_view translated);

}  // namespace editor::exchange
