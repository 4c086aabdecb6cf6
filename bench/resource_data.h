// Synthetic language folders for the benchmarks: four resource files a language, in
// the format the editor writes, deterministic for a given seed. Identifiers and
// texts have realistic lengths (a line is about 95 bytes); the Chinese texts are CJK
// characters, the German ones carry umlauts, every 50th translation is blank, and
// the strings of a file come in no particular order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace bench_data {

// A small, fast, deterministic generator (splitmix64).
struct Rng {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
};

inline constexpr const char* kFiles[] = {"vltrcClass", "vltrcDesgn", "vltrcExports", "vltrcInsp"};
inline constexpr const char* kWords[] = {
    "page",    "count",  "owner",  "name",   "title",  "report",  "band",   "field",  "value",   "print",
    "preview", "export", "format", "margin", "column", "row",     "header", "footer", "summary", "group",
    "image",   "text",   "font",   "color",  "border", "width",   "height", "left",   "right",   "top",
    "bottom",  "memo",   "dialog", "cancel", "apply",  "default", "insert", "delete", "select",  "string"};
inline constexpr const char* kGerman[] = {"Seite",
                                          "Anzahl",
                                          "Besitzer",
                                          "Name",
                                          "Titel",
                                          "Bericht",
                                          "Feld",
                                          "Wert",
                                          "Drucken",
                                          "Vorschau",
                                          "Spalte",
                                          "Zeile",
                                          "Kopf",
                                          "Fu\xC3\x9F",
                                          "Gr\xC3\xB6\xC3\x9F"
                                          "e",
                                          "\xC3\x9C"
                                          "ber"};
inline constexpr const char* kHan[] = {"\xE9\xA1\xB5", "\xE6\x95\xB0", "\xE6\x8B\xA5", "\xE6\x9C\x89", "\xE5\x90\x8D",
                                       "\xE7\xA7\xB0", "\xE6\xA0\x87", "\xE9\xA2\x98", "\xE6\x8A\xA5", "\xE8\xA1\xA8",
                                       "\xE5\xAD\x97", "\xE6\xAE\xB5", "\xE6\x89\x93", "\xE5\x8D\xB0", "\xE9\xA2\x84",
                                       "\xE8\xA7\x88", "\xE8\xBE\xB9", "\xE8\xB7\x9D", "\xE5\x88\x97", "\xE8\xA1\x8C"};

// Writes `dir`/`language`/<file>.XML for the four resource files, `strings` lines
// each; the identifiers are the same for every language. Returns the bytes written.
std::size_t WriteLanguage(const std::filesystem::path& dir, const std::string& language, std::size_t strings,
                          bool withMark = false);

}  // namespace bench_data
