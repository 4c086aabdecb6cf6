// The spelling check of 10,000 typical UI strings (or the count given as the first
// argument): the German, French, Spanish and Russian sample translations against
// English, a quarter each, every string checked as the check kind does it (plain
// form, words, the Original's words, the dictionary), without suggestions. The
// floor, measured in the same run on the same words: hunspell's own spell() on
// every word the check looks at, in the dictionary's encoding, nothing around it.
// Loading the dictionaries is timed apart. Wall-clock seconds, the best of five
// rounds, each with spellers loaded afresh (nothing remembered from a round before).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/logic/resource_import.h"
#include "editor/plain_text/plain_text.h"
#include "editor/spelling/dictionaries.h"
#include "editor/spelling/speller.h"
#include "editor/spelling/spelling_check.h"
#include "editor/table/resource_table.h"
#include "text/code_page.h"

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Language {
  const char* name;
  std::vector<std::pair<std::string, std::string>> strings;  // original, translated (stored)
};

}  // namespace

int main(int argc, char** argv) {
  text::SetCodePage("UTF-8");
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000;
  const char* source = std::getenv("PK_SOURCE_DIR");
  const std::string samples = (std::filesystem::path(source ? source : PK_SOURCE_DIR_DEFAULT) / "samples").string() + "/";
  std::vector<Language> languages = {{"German", {}}, {"French", {}}, {"Spanish", {}}, {"Russian", {}}};
  for (Language& language : languages) {
    editor::TResourceTable table;
    table.CreateEmpty();
    editor::ImportLanguage(table, samples, "English", "Original");
    editor::ImportLanguage(table, samples, language.name, "Translated");
    std::vector<std::pair<std::string, std::string>> sample;
    for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
      if (!table.FieldText("Translated").empty()) sample.emplace_back(table.FieldText("Original"), table.FieldText("Translated"));
    }
    for (std::size_t i = 0; i < count / languages.size(); ++i) language.strings.push_back(sample[i % sample.size()]);
  }

  double load = 1e9, floor = 1e9, check = 1e9;
  std::size_t words = 0, unknown = 0;
  for (int round = 0; round < 5; ++round) {
    std::vector<std::unique_ptr<editor::spelling::Speller>> spellers;
    double start = Now();
    for (const Language& language : languages) {
      spellers.push_back(std::make_unique<editor::spelling::Speller>(*editor::spelling::FindDictionary(language.name)));
    }
    load = std::min(load, Now() - start);

    // The floor's words, made ready outside its timing.
    std::vector<std::vector<std::string>> dictionaryWords(languages.size());
    std::vector<editor::spelling::Word> scanned;
    for (std::size_t l = 0; l < languages.size(); ++l) {
      for (const auto& [original, translated] : languages[l].strings) {
        editor::spelling::ScanWords(editor::plain_text::ToPlain(translated).text, scanned);
        for (const auto& word : scanned) {
          std::string bytes;
          spellers[l]->ToDictionary(word.text, bytes);
          dictionaryWords[l].push_back(std::move(bytes));
        }
      }
    }
    start = Now();
    words = 0;
    for (std::size_t l = 0; l < languages.size(); ++l) {
      for (const std::string& word : dictionaryWords[l]) words += spellers[l]->KnowsAsIs(word) ? 1 : 0;
    }
    floor = std::min(floor, Now() - start);
    words = 0;
    for (const auto& list : dictionaryWords) words += list.size();

    std::vector<std::unique_ptr<editor::spelling::Speller>> fresh;
    for (const Language& language : languages) {
      fresh.push_back(std::make_unique<editor::spelling::Speller>(*editor::spelling::FindDictionary(language.name)));
    }
    start = Now();
    unknown = 0;
    for (std::size_t l = 0; l < languages.size(); ++l) {
      editor::spelling::SpellingCheck spelling(*fresh[l]);
      for (const auto& [original, translated] : languages[l].strings) {
        unknown += spelling.Check(original, translated, 0).size();
      }
    }
    check = std::min(check, Now() - start);
  }
  std::printf("%zu strings, %zu words, %zu unknown; dictionaries loaded in %.3f s\n", count, words, unknown, load);
  std::printf("floor (hunspell's spell() on every word)        %7.3f s\n", floor);
  std::printf("spelling check of every string                  %7.3f s  %5.2fx the floor  (goal 1 s: %s)\n", check,
              check / floor, check <= 1.0 ? "met" : "MISSED");
}
