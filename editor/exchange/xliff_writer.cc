/*
 * Builds an XLIFF document from a language pair as a pugixml tree and returns its bytes. One pass
 * over the strings opens a file element whenever the resource file changes and adds a unit with
 * source, target, notes and location to the current body. Texts from the pair go through Escaped
 * on their way into the tree, which refuses control characters and names the string, because the
 * final save writes values exactly as they stand.
 */
#include "editor/exchange/xliff_writer.h"

#include <pugixml.hpp>

#include <sstream>

#include "editor/exchange/exchange_failures.h"
#include "editor/exchange/language_codes.h"
#include "editor/exchange/xml_pieces.h"

namespace editor::exchange {
namespace {

// The document is saved without pugixml's own escaping (xml_pieces.h).
std::string Escaped(std::string_view plain, const PairString& where) {
  // Zero is a hit as well, so the test is for 0 and up: a NUL would otherwise cut the text short
  // at the c_str() calls below. A vertical tab is reported as "control character 11".
  if (const int control = ForbiddenControl(plain); control >= 0) {
    throw ETranslationFileError(where.resFile + "/" + where.resId + ": the text holds the control character " +
                                std::to_string(control) + ", which XLIFF cannot carry");
  }
  return EscapedXmlText(plain);
}

std::string LanguageAttribute(const std::string& name) {
  std::string code = XmlLanguageCode(name);
  // A language outside the catalogue still needs a tag: a private-use one.
  return code.empty() ? "x-" + name : code;
}

pugi::xml_node AddText(pugi::xml_node parent, const char* name, const std::string& escaped) {
  pugi::xml_node node = parent.append_child(name);
  // An empty text gets no child node, so the element is written empty.
  if (!escaped.empty()) node.append_child(pugi::node_pcdata).set_value(escaped.c_str());
  return node;
}

}  // namespace

std::string FormatXliff(const TranslationPair& pair) {
  static const PairString kNoString;
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node xliff = doc.append_child("xliff");
  xliff.append_attribute("version") = "1.2";
  xliff.append_attribute("xmlns") = "urn:oasis:names:tc:xliff:document:1.2";

  const std::string sourceLanguage = Escaped(LanguageAttribute(pair.original), kNoString);
  const std::string targetLanguage = Escaped(LanguageAttribute(pair.translated), kNoString);
  pugi::xml_node body;
  const std::string* currentFile = nullptr;
  for (const PairString& string : pair.strings) {
    // Only the previous string's file is compared, so a file's strings must stand together: files
    // A, A, B, A give three file elements, two of them for A.
    if (currentFile == nullptr || *currentFile != string.resFile) {
      currentFile = &string.resFile;
      pugi::xml_node file = xliff.append_child("file");
      file.append_attribute("original") = Escaped(string.resFile + ".XML", string).c_str();
      file.append_attribute("source-language") = sourceLanguage.c_str();
      file.append_attribute("target-language") = targetLanguage.c_str();
      file.append_attribute("datatype") = "plaintext";
      pugi::xml_node tool = file.append_child("header").append_child("tool");
      tool.append_attribute("tool-id") = "parlivo-cli";
      tool.append_attribute("tool-name") = "parlivo-cli";
      body = file.append_child("body");
    }
    pugi::xml_node unit = body.append_child("trans-unit");
    unit.append_attribute("id") = Escaped(string.resId, string).c_str();
    unit.append_attribute("xml:space") = "preserve";
    // A missing and an empty target both count as untranslated here; the state below tells them
    // apart, "new" against "needs-translation".
    const bool translated = string.target && !string.target->empty();
    if (translated && !string.previousSource) unit.append_attribute("approved") = "yes";
    AddText(unit, "source", Escaped(string.source, string));
    // The target element is there even when empty, since it carries the state, and it goes in
    // before the notes as XLIFF's order of elements asks.
    pugi::xml_node target = unit.append_child("target");
    if (translated) target.append_child(pugi::node_pcdata).set_value(Escaped(*string.target, string).c_str());
    target.append_attribute("state") = translated ? (string.previousSource ? "needs-review-translation" : "translated")
                                       : string.target ? "needs-translation" : "new";
    if (translated && string.previousSource) {
      AddText(unit, "note", Escaped("Translated from an earlier source: " + *string.previousSource, string));
    }
    if (!string.target) {
      AddText(unit, "note",
              Escaped("Not in " + ReferencePath(pair.translated, string.resFile) + " yet", string));
    }
    pugi::xml_node location = unit.append_child("context-group");
    location.append_attribute("purpose") = "location";
    AddText(location, "context", Escaped(ReferencePath(pair.original, string.resFile), string))
        .append_attribute("context-type") = "sourcefile";
    if (string.sourceLine > 0) {
      AddText(location, "context", std::to_string(string.sourceLine)).append_attribute("context-type") =
          "linenumber";
    }
  }
  std::ostringstream out;
  // Escaping here too would turn the "&amp;" of an escaped text into "&amp;amp;".
  doc.save(out, "  ", pugi::format_indent | pugi::format_no_escapes, pugi::encoding_utf8);
  return out.str();
}

}  // namespace editor::exchange
