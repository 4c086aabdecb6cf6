#include "editor/exchange/xliff_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/exchange/exchange_failures.h"
#include "editor/exchange/po_writer.h"
#include "editor/exchange/xml_pieces.h"

namespace editor::exchange {
namespace {

// Inline elements lose their tags but keep their text in document order: "Press <g id="1">OK</g>"
// gives "Press OK". Comments and processing instructions add nothing.
void AppendText(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
    else if (child.type() == pugi::node_element) AppendText(child, out);
  }
}

std::string TextOf(const pugi::xml_node& node) {
  std::string text;
  AppendText(node, text);
  return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Letter case is ignored, so "vltrcClass.xml" passes as well; only the last four characters are
// copied and raised.
bool EndsWithXml(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  return tail == ".XML";
}

class XliffReader {
 public:
  XliffReader(const std::string& path, std::string_view bytes) : path_(path), bytes_(bytes) {}

  TranslationFile Read() {
    pugi::xml_document doc;
    // The whitespace flag keeps text nodes made of blanks alone, which the default drops; without
    // it a source or target of a single space would come out empty. pugixml detects the encoding
    // and hands the text out as UTF-8.
    const pugi::xml_parse_result parsed = doc.load_buffer(
        bytes_.data(), bytes_.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
    if (!parsed) Fail(parsed.offset, std::string("not well-formed XML: ") + parsed.description());
    const pugi::xml_node root = doc.document_element();
    if (!root) Fail(0, "not well-formed XML: no root element");
    if (LocalName(root) != "xliff") {
      Fail(root, "not an XLIFF document: the root element is <" + std::string(root.name()) + ">, not <xliff>");
    }
    const std::string_view version = root.attribute("version").value();
    // Only a version beginning with "2" is refused; a missing or other version is read by the 1.2
    // rules.
    if (StartsWith(version, "2")) Fail(root, "XLIFF " + std::string(version) + " is not read; XLIFF 1.2 is");

    TranslationFile file;
    file.path = path_;
    file.format = ExchangeFormat::Xliff;
    bool anyFile = false;
    for (pugi::xml_node child : root.children()) {
      if (child.type() != pugi::node_element || LocalName(child) != "file") continue;
      anyFile = true;
      ReadFile(child, file);
    }
    if (!anyFile) Fail(root, "the XLIFF document holds no <file>");
    return file;
  }

 private:
  void ReadFile(const pugi::xml_node& node, TranslationFile& out) {
    const pugi::xml_attribute original = node.attribute("original");
    if (!original) Fail(node, "<file> without its \"original\" attribute");
    if (out.sourceLanguageCode.empty()) out.sourceLanguageCode = node.attribute("source-language").value();
    if (const char* language = node.attribute("target-language").value(); *language != '\0') {
      if (out.languageCode.empty()) {
        out.languageCode = language;
        out.languageLine = LineOf(node);
      } else if (out.languageCode != language) {
        Fail(node, "<file> for \"" + std::string(language) + "\" after one for \"" + out.languageCode +
                       "\": one document, one target language");
      }
    }
    std::string resFile = original.value();
    // Folders go first, with either kind of slash, then the extension: "English/vltrcClass.XML"
    // becomes "vltrcClass".
    if (const std::size_t slash = resFile.find_last_of("/\\"); slash != std::string::npos) resFile.erase(0, slash + 1);
    if (EndsWithXml(resFile)) resFile.resize(resFile.size() - 4);
    const pugi::xml_node body = Child(node, "body");
    if (!body) Fail(node, "<file> without <body>");
    // Kept whole, folder and extension included, and set before the units are read, because a
    // unit's location may fall back on it.
    original_ = original.value();
    ReadUnits(body, resFile, /*plural=*/false, out);
  }

  void ReadUnits(const pugi::xml_node& parent, const std::string& resFile, bool plural, TranslationFile& out) {
    for (pugi::xml_node child : parent.children()) {
      if (child.type() != pugi::node_element) continue;
      const std::string_view name = LocalName(child);
      if (name == "group") {
        // The plural mark passes down to nested groups but not to the groups beside this one.
        // Marked units are still read, which lets the merge report them.
        const bool plurals = plural || std::strcmp(child.attribute("restype").value(), "x-gettext-plurals") == 0;
        ReadUnits(child, resFile, plurals, out);
      } else if (name == "trans-unit") {
        ReadUnit(child, resFile, plural, out);
      }
    }
  }

  void ReadUnit(const pugi::xml_node& unit, const std::string& resFile, bool plural, TranslationFile& out) {
    const pugi::xml_attribute id = unit.attribute("id");
    if (!id) Fail(unit, "<trans-unit> without its \"id\" attribute");
    const pugi::xml_node source = Child(unit, "source");
    if (!source) Fail(unit, "<trans-unit id=\"" + std::string(id.value()) + "\"> without <source>");
    // The checks for id and source come first, so even a unit not meant for translation must have
    // both.
    if (std::strcmp(unit.attribute("translate").value(), "no") == 0) return;
    // A gettext header carried over by a converter is no string.
    if (StartsWith(unit.attribute("restype").value(), "x-gettext-domain-header")) return;

    ImportedString string;
    string.resFile = resFile;
    const pugi::xml_attribute resname = unit.attribute("resname");
    // A resname wins over the id whenever the attribute is there, even when it is empty. A gettext
    // context found further down can still replace both parts of the key.
    string.resId = resname ? resname.value() : id.value();
    string.source = TextOf(source);
    string.plural = plural;
    string.line = LineOf(unit);
    // Without a <target> the translation stays empty, which the merge counts as untranslated.
    if (const pugi::xml_node target = Child(unit, "target")) {
      string.target = TextOf(target);
      const std::string_view state = target.attribute("state").value();
      const bool notApproved = std::strcmp(unit.attribute("approved").value(), "no") == 0;
      // States such as "needs-translation" make the entry fuzzy, "translated" and "final" do not.
      // An absent approved attribute reads as empty text, so only an explicit "no" counts.
      string.fuzzy = notApproved || state == "new" || StartsWith(state, "needs-");
    }
    bool locationTaken = false;  // the first location group with a source file counts
    for (pugi::xml_node group : unit.children()) {
      if (group.type() != pugi::node_element || LocalName(group) != "context-group") continue;
      const bool location = !locationTaken && std::strcmp(group.attribute("purpose").value(), "location") == 0;
      for (pugi::xml_node context : group.children()) {
        if (context.type() != pugi::node_element || LocalName(context) != "context") continue;
        const std::string_view type = context.attribute("context-type").value();
        // Converters from PO keep the gettext context here; it names the string.
        if (type == "x-gettext-msgctxt") {
          std::string resFile, resId;
          // This comes before the location test, so a context names the string in whatever group
          // it stands. One that does not split into file and identifier leaves the key as it was.
          if (SplitMessageContext(TextOf(context), resFile, resId)) {
            string.resFile = resFile;
            string.resId = resId;
          }
        }
        if (!location) continue;
        if (type == "sourcefile") string.referenceFile = TextOf(context);
        // Text that is no number gives 0, which the merge takes as no line.
        if (type == "linenumber") string.referenceLine = std::atoi(TextOf(context).c_str());
      }
      // A location group with only a line number does not end the search: its line stays unless a
      // later location group overwrites it.
      locationTaken = locationTaken || (location && !string.referenceFile.empty());
    }
    // A location without a file of its own lies in the <file> (lconvert writes it so).
    if (string.referenceFile.empty() && string.referenceLine > 0) string.referenceFile = original_;
    out.strings.push_back(std::move(string));
  }

  // Line numbers by a search among the line breaks, found once, so that a large
  // document costs no more than its size.
  int LineOf(std::ptrdiff_t offset) const {
    // Filled on the first call. For "a\nb\nc" the list is 1, 3 and the closing 5.
    if (lineBreaks_.empty() && !bytes_.empty()) {
      for (std::size_t at = bytes_.find('\n'); at != std::string_view::npos; at = bytes_.find('\n', at + 1)) {
        lineBreaks_.push_back(at);
      }
      lineBreaks_.push_back(bytes_.size());  // ends the list, so that it is never empty again
    }
    const std::size_t end = std::min<std::size_t>(offset < 0 ? 0 : static_cast<std::size_t>(offset), bytes_.size());
    return 1 + static_cast<int>(std::lower_bound(lineBreaks_.begin(), lineBreaks_.end(), end) - lineBreaks_.begin());
  }
  int LineOf(const pugi::xml_node& node) const { return LineOf(node.offset_debug()); }

  [[noreturn]] void Fail(std::ptrdiff_t offset, const std::string& what) const {
    throw ETranslationFileError(path_ + ":" + std::to_string(LineOf(offset)) + ": " + what);
  }
  [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) const { Fail(node.offset_debug(), what); }

  const std::string& path_;
  std::string_view bytes_;
  std::string original_;  // of the <file> being read
  // Mutable because the const LineOf fills it when a line is first asked for.
  mutable std::vector<std::size_t> lineBreaks_;
};

}  // namespace

// The reader refers to the caller's path and bytes without copying them, which is enough as it
// lives only for this expression; the result holds its own strings.
TranslationFile ReadXliff(const std::string& path, std::string_view bytes) { return XliffReader(path, bytes).Read(); }

}  // namespace editor::exchange
