// The translation memory on any bytes. The first byte picks the part:
//   TMX       read as a TMX file: pairs or EMemoryFileError naming the file and a
//             line, nothing else
//   memory    read as the workspace memory file: entries or EMemoryFileError
//   texts     lines as originals of a memory (from a file and as rows, some rows
//             translated anew), the last as a new original: units lie inside
//             their text in order, the search finds what the full scan finds, and
//             adapting a near repeat never fails
#include <string>
#include <vector>

#include "editor/memory/adaptation.h"
#include "editor/memory/memory_failures.h"
#include "editor/memory/memory_file.h"
#include "editor/memory/tmx_file.h"
#include "editor/memory/tokens.h"
#include "editor/memory/translation_memory.h"
#include "fuzz_check.h"

namespace {

void Texts(std::string_view bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= bytes.size() && lines.size() < 64;) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  editor::memory::TranslationMemory memory;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) memory.Add(lines[i], "t" + std::to_string(i % 3), {"f", lines[i]});
  // The same lines as rows of a table, every third translated anew as a post does.
  for (std::uint32_t row = 0; row + 1 < lines.size(); ++row) {
    std::uint32_t pair = memory.AddRow(lines[row], "r" + std::to_string(row % 2), row);
    if (row % 3 != 0 || pair == editor::memory::TranslationMemory::kNoPair) continue;
    const editor::memory::TranslationMemory::PairView held = memory.PairTexts(pair);
    FUZZ_CHECK(held.original == lines[row] && held.translation == "r" + std::to_string(row % 2));
    memory.RemoveRow(pair, row);
    memory.AddRow(lines[row], "t" + std::to_string(row % 3), row);
  }
  const std::string& query = lines.back();
  const editor::memory::TokenizedText text = editor::memory::Tokenize(query);
  std::uint32_t last = 0;
  for (const editor::memory::Token& token : text.tokens) {
    FUZZ_CHECK(token.begin >= last && token.begin < token.end && token.end <= query.size());
    last = token.end;
  }
  for (int minPercent : {1, 50, 90}) {
    const editor::memory::SuggestionQuery q{query, 5, minPercent};
    const auto fast = memory.Suggestions(q), full = memory.FullScanSuggestions(q);
    FUZZ_CHECK(fast.size() == full.size());
    for (std::size_t i = 0; i < fast.size(); ++i) {
      FUZZ_CHECK(fast[i].original == full[i].original && fast[i].translation == full[i].translation &&
                 fast[i].percent == full[i].percent);
      for (const editor::memory::Span& span : fast[i].differingInOriginal) {
        FUZZ_CHECK(span.begin < span.end && span.end <= fast[i].original.size());
      }
    }
  }
  for (const std::string& line : lines) editor::memory::Adapt(query, line, line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = fuzz::Bytes(data + 1, size - 1);
  static const fuzz::MemoryFile file("memory");
  try {
    switch (data[0] % 3) {
      case 0:
        editor::memory::ParseTmx("fuzz.tmx", bytes);
        break;
      case 1: {
        file.Rewrite(bytes);
        const editor::memory::MemoryFile memory(file.Path());
        for (const auto& entry : memory.Entries()) FUZZ_CHECK(entry.Original().size() <= bytes.size());
        break;
      }
      default:
        Texts(bytes);
    }
  } catch (const editor::memory::EMemoryFileError& failure) {
    FUZZ_CHECK(data[0] % 3 != 2);
    const std::string_view message = failure.what();
    FUZZ_CHECK(message.starts_with("fuzz.tmx:") || message.starts_with(file.Path() + ":"));
  }
  return 0;
}
