// TMX 1.4b, the exchange format of translation memories, read and written with
// pugixml. Texts travel as plain text (the resource files' "&amp;File" as "&File").
//
// Read: every <tu> of the <body> gives one pair per variant (<tuv>) in another
// language than the unit's source language (its srclang, else the header's; for
// "*all*", the first variant's). A segment's text is its characters with those
// of inline codes (<ph>, <bpt>, <ept>, <it>, <ut>, <hi>) kept and sub-flows
// (<sub>) left out. TMX 1.1's "lang" stands for "xml:lang". A unit without a
// variant in its source language, or with an empty one, is passed over with a
// warning; so is a variant without text.
//
// Written: UTF-8 with an XML declaration, one <tu> per pair in the order given,
// each pair's origins as <prop type="x-origin"> ("vltrcClass/clsBand"), so that
// translate-toolkit, xmllint and CAT tools read every pair as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace editor::memory {

struct TmxPair {
  std::string sourceLanguage;  // as the file names it: "en", "zh-CN"
  std::string targetLanguage;
  std::string source;  // plain UTF-8
  std::string target;
  int line = 0;  // of the <tu>
};

struct TmxContents {
  std::vector<TmxPair> pairs;
  std::vector<std::string> warnings;  // "path:line: ..." for units passed over
};

// Reads the TMX file at `path`; a file that is no TMX document fails with
// EMemoryFileError "path:line: ...", one that cannot be opened as
// platform::ReadWholeFile fails.
TmxContents ReadTmx(const std::string& path);
// The same from bytes read already.
TmxContents ParseTmx(const std::string& path, std::string_view bytes);

struct TmxUnit {
  std::string source;  // plain UTF-8
  std::string target;
  std::vector<std::string> origins;
};

// The TMX document of `units` from `sourceLanguage` to `targetLanguage` (codes as
// "en", "zh-CN"). A text holding a character XML cannot carry (a control
// character other than tab, LF, CR) fails with EMemoryFileError naming the unit.
std::string FormatTmx(std::string_view sourceLanguage, std::string_view targetLanguage,
                      const std::vector<TmxUnit>& units);

}  // namespace editor::memory
