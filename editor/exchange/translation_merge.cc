#include "editor/exchange/translation_merge.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "editor/exchange/exchange_failures.h"
#include "editor/exchange/language_codes.h"
#include "editor/plain_text/xml_references.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/language_rewrite.h"
#include "editor/logic/resource_export.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/resource_line.h"
#include "editor/logic/resource_string_lines.h"
#include "platform/files.h"
#include "text/text_list.h"
#include "text/utf8.h"

namespace editor::exchange {

using plain_text::DecodeReferences;
using plain_text::EncodeReferences;
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void RequireLanguage(const TranslationFile& file, std::string_view language) {
  const std::string where = file.path + ":" + std::to_string(file.languageLine > 0 ? file.languageLine : 1) + ": ";
  if (!file.languageName.empty() && !SameName(file.languageName, language)) {
    throw ETranslationFileError(where + "the file translates into " + file.languageName + ", not into " +
                                std::string(language));
  }
  if (file.languageName.empty() && !CodeFitsLanguage(file.languageCode, language)) {
    throw ETranslationFileError(where + "the file translates into \"" + file.languageCode + "\", not into " +
                                std::string(language) + " (\"" + LanguageCode(language) + "\")");
  }
}

// Writing the language again writes every string from the table. A string the
// import did not change must come out as the file holds it now; one the table could
// not hold as it stands (a character the code page lacks, a text beyond its field)
// would be changed behind the user's back, so nothing is written then.
void RequireUntouchedSurvive(TResourceTable& table, std::string_view appDir, std::string_view language,
                             const std::set<std::pair<std::string, std::string>>& changed) {
  for (std::string_view name : ResourceFiles) {
    const std::string path = ResourceFilePath(appDir, language, name);
    std::map<text::Text, std::pair<int, std::string>> lastOfId;
    for (StringLine& string : ReadStringLines(path)) lastOfId[string.id] = {string.line, std::move(string.value)};
    for (const auto& [id, place] : lastOfId) {
      if (changed.count({std::string(name), text::TextToUtf8(id)})) continue;
      // Bytes that are no UTF-8 the import reads as it can; Save writes them as UTF-8.
      if (!text::IsStrictUtf8(place.second)) continue;
      if (!table.FindRow(name, id)) continue;
      if (text::TextToUtf8(table.FieldText("Translated")) == place.second) continue;
      throw platform::EConvertError(path + ":" + std::to_string(place.first) + ": " + std::string(name) + "/" +
                                    text::TextToUtf8(id) +
                                    " would not be written back as it stands (a character the code page " +
                                    text::CodePage() + " lacks, or longer than its field); nothing written");
    }
  }
}

using Key = std::pair<std::string, std::string>;  // resource file, identifier; UTF-8

class Merger {
 public:
  // `original` holds the original language's strings, or is null when none may be
  // added.
  Merger(TResourceTable& table, TResourceTable* original, std::string_view appDir, std::string_view language,
         const TranslationFile& file, const MergeOptions& options)
      : table_(table), original_(original), appDir_(appDir), language_(language), file_(file), options_(options),
        width_(table.FieldWidth(table.FieldIndex("Translated"))) {}

  void Merge(MergeResult& result) {
    for (const ImportedString& string : file_.strings) MergeOne(string, result);
  }
  const std::set<Key>& Changed() const { return changedKeys_; }

 private:
  void Report(MergeResult& result, const ImportedString& string, Severity severity, std::string kind,
              std::string message) {
    result.findings.push_back(Finding{file_.path, string.line, severity, std::move(kind), std::move(message)});
  }

  static std::string KeyName(const std::string& resFile, const std::string& resId) { return resFile + "/" + resId; }

  // The key that the entry's reference leads to, when the referenced line's text
  // is the entry's source text.
  std::optional<Key> KeyByReference(const ImportedString& string) {
    if (string.referenceFile.empty() || string.referenceLine <= 0) return std::nullopt;
    const std::size_t slash = string.referenceFile.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string folder = string.referenceFile.substr(0, slash);
    std::string fileName = string.referenceFile.substr(slash + 1);
    if (!fileName.ends_with(".XML")) return std::nullopt;
    fileName.resize(fileName.size() - 4);
    // References come from the file being imported: only names inside the language
    // folders are followed.
    if (!IsPlainPathPart(folder) || !IsPlainPathPart(fileName)) return std::nullopt;
    const std::string path = ResourceFilePath(appDir_, folder, fileName);
    auto cached = linesOfFile_.find(path);
    if (cached == linesOfFile_.end()) cached = linesOfFile_.emplace(path, StringsByLine(ReadStringLines(path))).first;
    const auto line = cached->second.find(string.referenceLine);
    if (line == cached->second.end()) return std::nullopt;
    if (DecodeReferences(line->second.value) != string.source) return std::nullopt;
    return std::make_pair(fileName, text::TextToUtf8(line->second.id));
  }

  // The key a bare identifier for a reference leads to (xliff2po writes a unit's id
  // so when the unit names no source line): the one string of the four files in
  // `table` with that identifier. An identifier that two files hold leads nowhere.
  static std::optional<Key> KeyByIdentifier(const ImportedString& string, TResourceTable& table) {
    const std::string& id = string.referenceFile;
    if (id.empty() || string.referenceLine > 0 || id.find_first_of("/\\:. ") != std::string::npos) {
      return std::nullopt;
    }
    std::optional<Key> found;
    for (std::string_view file : ResourceFiles) {
      if (!table.FindRow(file, text::Utf8ToText(id))) continue;
      if (found) return std::nullopt;
      found = std::make_pair(std::string(file), id);
    }
    return found;
  }

  // Whether `table` holds the string; it is then the table's current row.
  static bool Holds(TResourceTable& table, const Key& key) {
    return !key.first.empty() && table.FindRow(text::Utf8ToText(key.first), text::Utf8ToText(key.second));
  }
  bool IsString(const Key& key) { return Holds(table_, key); }
  bool IsOriginalString(const Key& key) { return original_ != nullptr && Holds(*original_, key); }

  // The string the entry is for, and whether it is one the language lacks and the
  // original holds: by the entry's key, else by its reference, first among the
  // language's strings, then among the original's. When none is found, the key the
  // entry names, or the one its reference leads to, for the messages.
  std::pair<Key, bool> Place(const ImportedString& string) {
    const Key named{string.resFile, string.resId};
    if (IsString(named)) return {named, false};
    std::optional<Key> referred = KeyByReference(string);
    if (!referred) referred = KeyByIdentifier(string, table_);
    if (referred && IsString(*referred)) return {*referred, false};
    if (IsOriginalString(named)) return {named, true};
    if (!referred && original_ != nullptr) referred = KeyByIdentifier(string, *original_);
    if (referred && IsOriginalString(*referred)) return {*referred, true};
    return {referred ? *referred : named, false};
  }

  // A new row for a string of one of the four files; the row is then current.
  void AddString(const Key& key) {
    if (key.second.empty() || std::find(ResourceFiles.begin(), ResourceFiles.end(), key.first) == ResourceFiles.end()) {
      return;
    }
    table_.BeginInsert();
    table_.SetFieldText("ResFile", text::Utf8ToText(key.first));
    table_.SetFieldText("ResID", text::Utf8ToText(key.second));
    table_.PostRow();
  }

  void MergeOne(const ImportedString& string, MergeResult& result) {
    if (string.target.empty()) {
      ++result.untranslated;
      return;
    }
    const auto [key, adding] = Place(string);
    const std::string name = KeyName(key.first, key.second);
    if (string.plural) {
      Report(result, string, Severity::Warning, "plural",
             name + ": plural forms have no place in a resource file; left out");
      return;
    }
    if (string.fuzzy && !options_.fuzzy) {
      Report(result, string, Severity::Warning, "fuzzy", name + ": fuzzy translation left out (--fuzzy takes it)");
      return;
    }
    if (!adding && !IsString(key) && options_.addMissing) AddString(key);
    if (!adding && !IsString(key)) {
      const std::string languages = language_ + (original_ ? "'s or " + options_.original : std::string()) + "'s";
      Report(result, string, Severity::Error, "unknown-string",
             (key.first.empty() ? "\"" + string.source + "\" names no string" : name + " is no string") + " of " +
                 languages + " resource files; not added");
      return;
    }
    if (!merged_.insert(key).second) {
      Report(result, string, Severity::Error, "duplicate", name + ": translated twice; the first translation is kept");
      return;
    }
    if (!adding && DecodeReferences(text::TextToUtf8(table_.FieldText("Translated"))) == string.target) {
      ++result.unchanged;
      if (!string.fuzzy) result.reviewed.push_back(MergedString{key.first, key.second});
      return;
    }
    const std::string encoded = EncodeReferences(string.target);
    const text::Text translation = text::Utf8ToText(encoded);
    if (text::TextToUtf8(translation) != encoded) {
      Report(result, string, Severity::Error, "code-page",
             name + ": the translation holds characters that the code page " + text::CodePage() +
                 " cannot hold; left out");
      return;
    }
    if (translation.size() > width_) {
      Report(result, string, Severity::Error, "too-long",
             name + ": the translation takes " + std::to_string(translation.size()) + " bytes, the field " +
                 std::to_string(width_) + "; left out");
      return;
    }
    if (adding) {
      // The key as the original's table holds it, cut as the field cuts it; the
      // export writes the row in key order, where Save writes it.
      Holds(*original_, key);
      const text::Text file = original_->FieldText("ResFile");
      const text::Text id = original_->FieldText("ResID");
      table_.BeginInsert();
      table_.SetFieldText("ResFile", file);
      table_.SetFieldText("ResID", id);
      ++result.added;
    } else {
      table_.BeginEdit();
    }
    table_.SetFieldText("Translated", translation);
    table_.PostRow();
    result.changed.push_back(MergedString{key.first, key.second});
    if (!string.fuzzy) result.reviewed.push_back(MergedString{key.first, key.second});
    changedKeys_.insert(key);
  }

  TResourceTable& table_;
  TResourceTable* original_;
  std::string appDir_;
  std::string language_;
  const TranslationFile& file_;
  const MergeOptions& options_;
  std::size_t width_;
  std::map<std::string, std::map<int, StringLine>> linesOfFile_;
  std::set<Key> merged_;
  std::set<Key> changedKeys_;
};

}  // namespace

MergeResult MergeTranslationFile(TResourceTable& table, std::string_view appDir, std::string_view language,
                                 const TranslationFile& file, const MergeOptions& options) {
  RequireLanguage(file, language);
  table.Close();
  table.CreateEmpty();
  ImportLanguage(table, appDir, language, "Translated");
  const LanguageFileForm form = CurrentFileForm(appDir, language);

  // The original's strings, which the file may add to the language's.
  std::optional<TResourceTable> original;
  if (!options.original.empty() && options.original != language) {
    original.emplace();
    original->CreateEmpty();
    ImportLanguage(*original, appDir, options.original, "Original");
  }

  MergeResult result;
  Merger merger(table, original ? &*original : nullptr, appDir, language, file, options);
  merger.Merge(result);
  if (!result.changed.empty()) RequireUntouchedSurvive(table, appDir, language, merger.Changed());
  if (!result.changed.empty() && !options.dryRun) {
    RequireWritable(appDir, language);
    ExportLanguage(table, appDir, language, form.codePage, form.withBom);
    result.written = true;
  }
  return result;
}

}  // namespace editor::exchange
