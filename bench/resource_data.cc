/*
 * Writes one language's resource files with generated identifiers and texts. WriteLanguage builds
 * a file's lines in memory, shuffles them, and writes them between a header and a closing tag.
 * Identifiers, texts and order each have their own generator, so the draws for a text, which vary
 * with the language, never shift the identifiers or the order.
 */
#include "resource_data.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace bench_data {
namespace {

// Draws the length once, then each part: 4 to 25 characters for Chinese, 3 to 11 words for German,
// 3 to 12 for any other language.
std::string Text(Rng& rng, const std::string& language) {
  std::string text;
  if (language == "Chinese") {
    for (std::size_t c = 0, chars = 4 + rng.Below(22); c < chars; ++c) text += kHan[rng.Below(20)];
  } else if (language == "German") {
    for (std::size_t w = 0, words = 3 + rng.Below(9); w < words; ++w)
      text += (w ? " " : "") + std::string(kGerman[rng.Below(16)]);
  } else {
    for (std::size_t w = 0, words = 3 + rng.Below(10); w < words; ++w)
      text += (w ? " " : "") + std::string(kWords[rng.Below(40)]);
    // Already escaped, as the text goes into the XML attribute unchanged.
    if (rng.Below(10) == 0) text += " &amp; more";
  }
  return text;
}

}  // namespace

std::size_t WriteLanguage(const std::filesystem::path& dir, const std::string& language, std::size_t strings,
                          bool withMark) {
  std::filesystem::create_directories(dir / language);
  std::size_t written = 0;
  for (std::size_t f = 0; f < 4; ++f) {
    // The identifiers depend on the file only; the texts on the language too.
    Rng ids{1000 + f};
    Rng texts{std::hash<std::string>()(language) ^ (77 * f)};
    std::vector<std::string> lines(strings);
    for (std::size_t i = 0; i < strings; ++i) {
      std::string id = ids.Below(3) == 0 ? "rs" : "pr";
      for (std::size_t w = 0, words = 1 + ids.Below(3); w < words; ++w) {
        std::string word = kWords[ids.Below(40)];
        // Works on lower-case ASCII only, which all of kWords is: "page" becomes "Page".
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
        id += word;
      }
      // The index makes the identifier unique within its file, even when the same words are drawn
      // twice.
      id += std::to_string(i);
      std::string text = (language != "English" && i % 50 == 0) ? std::string() : Text(texts, language);
      lines[i] = "  <StrRes Name=\"" + id + "\" Text=\"" + text + "\"/>\r\n";
    }
    // Files list their strings in no particular order (the same for every language).
    Rng shuffle{5 + f};
    // Swaps each line, from the last down, with one at or before its place.
    for (std::size_t i = lines.size(); i > 1; --i) std::swap(lines[i - 1], lines[shuffle.Below(i)]);
    std::string bytes = withMark ? "\xEF\xBB\xBF" : "";
    bytes += "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"";
    bytes += language == "Chinese" ? "936" : "1252";
    bytes += "\">\r\n";
    for (const std::string& line : lines) bytes += line;
    bytes += "</Resources>\r\n";
    // Binary mode keeps the line ends as written, so the file's size matches the bytes counted.
    std::ofstream out(dir / language / (std::string(kFiles[f]) + ".XML"), std::ios::binary);
    out << bytes;
    written += bytes.size();
  }
  return written;
}

}  // namespace bench_data
