/*
 * Reads TMX documents into language pairs and writes the units of one language pair as TMX.
 * TmxReader parses the bytes, checks the outer elements and turns each unit into pairs from its
 * source language to its other variants. A broken document ends in EMemoryFileError with the path
 * and line, while a unit or variant that cannot be used adds a warning and reading goes on.
 * FormatTmx goes the other way and builds a tree whose segment and origin texts are escaped before
 * they enter it.
 */
#include "editor/memory/tmx_file.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

#include "editor/exchange/xml_pieces.h"
#include "editor/memory/memory_failures.h"
#include "platform/files.h"

namespace editor::memory {
namespace {

using exchange::Child;
using exchange::LocalName;

// Joins the text at any depth in document order, so "Press <hi>OK</hi> now" gives "Press OK now".
// The content of a sub element is left out, as it is a text of its own and not part of the
// sentence around it.
void AppendSegmentText(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out += child.value();
    } else if (child.type() == pugi::node_element && LocalName(child) != "sub") {
      AppendSegmentText(child, out);
    }
  }
}

// Setting bit 0x20 makes ASCII letters compare without case, and a hyphen equals an underscore:
// "EN-us" matches "en_US". Sizes must agree, so "en" does not match "en-US".
bool SameCode(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20) || ((x == '-' || x == '_') && (y == '-' || y == '_'));
         });
}

std::string LanguageOf(const pugi::xml_node& tuv) {
  pugi::xml_attribute lang = tuv.attribute("xml:lang");
  // Falls back to the plain attribute; with neither present the language is an empty string.
  if (!lang) lang = tuv.attribute("lang");
  return lang.value();
}

class TmxReader {
 public:
  // Keeps a view of `bytes`, which must outlive the reader: LineOf searches them for line breaks
  // after parsing too.
  TmxReader(const std::string& path, std::string_view bytes) : path_(path), bytes_(bytes) {}

  TmxContents Read() {
    pugi::xml_document doc;
    // parse_ws_pcdata keeps text nodes made of white space alone. Without it the space between two
    // inline elements would be lost and their words would run together.
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes_.data(), bytes_.size(),
                                                          pugi::parse_default | pugi::parse_ws_pcdata,
                                                          pugi::encoding_auto);
    if (!parsed) Fail(parsed.offset, std::string("not well-formed XML: ") + parsed.description());
    const pugi::xml_node root = doc.document_element();
    if (!root) Fail(0, "not well-formed XML: no root element");
    if (LocalName(root) != "tmx") {
      Fail(root.offset_debug(), "not a TMX document: the root element is <" + std::string(root.name()) +
                                    ">, not <tmx>");
    }
    const pugi::xml_node header = Child(root, "header");
    const std::string headerSource = header.attribute("srclang").value();
    const pugi::xml_node body = Child(root, "body");
    if (!body) Fail(root.offset_debug(), "the TMX document has no <body>");
    TmxContents contents;
    for (pugi::xml_node tu : body.children()) {
      if (tu.type() != pugi::node_element || LocalName(tu) != "tu") continue;
      ReadUnit(tu, headerSource, contents);
    }
    return contents;
  }

 private:
  void ReadUnit(const pugi::xml_node& tu, const std::string& headerSource, TmxContents& contents) {
    const int line = LineOf(tu.offset_debug());
    // The unit's own srclang goes before the header's.
    std::string sourceLanguage = tu.attribute("srclang") ? tu.attribute("srclang").value() : headerSource;
    std::vector<std::pair<std::string, std::string>> variants;  // language, text
    for (pugi::xml_node tuv : tu.children()) {
      if (tuv.type() != pugi::node_element || LocalName(tuv) != "tuv") continue;
      std::string text;
      // A variant without a seg gets an empty text here and is sorted out below, so that it can be
      // named in a warning.
      AppendSegmentText(Child(tuv, "seg"), text);
      variants.emplace_back(LanguageOf(tuv), std::move(text));
    }
    if (variants.empty()) return;
    // "*all*" lets any variant be the source, so the first one in the document is taken.
    if (sourceLanguage == "*all*") sourceLanguage = variants.front().first;
    const auto source = std::find_if(variants.begin(), variants.end(),
                                     [&](const auto& variant) { return SameCode(variant.first, sourceLanguage); });
    const std::string where = path_ + ":" + std::to_string(line) + ": ";
    if (source == variants.end() || source->second.empty()) {
      contents.warnings.push_back(where + "the unit has no " +
                                  (source == variants.end() ? "variant" : "text") + " in its source language \"" +
                                  sourceLanguage + "\"; passed over");
      return;
    }
    // A unit with en, de and fr whose source is en gives two pairs, en to de and en to fr, both
    // with the unit's line.
    for (const auto& [language, text] : variants) {
      // Compares addresses, not codes: just the source variant itself is skipped, and a second
      // variant in the same language still gives a pair.
      if (&language == &source->first) continue;
      if (text.empty()) {
        contents.warnings.push_back(where + "the variant in \"" + language + "\" has no text; passed over");
        continue;
      }
      contents.pairs.push_back(TmxPair{source->first, language, source->second, text, line});
    }
  }

  int LineOf(std::ptrdiff_t offset) const {
    // A negative offset, pugixml's sign for an unknown position, counts as the start, and one past
    // the end as the end.
    const std::size_t end = std::min<std::size_t>(offset < 0 ? 0 : static_cast<std::size_t>(offset), bytes_.size());
    if (lineBreaks_.empty()) {
      for (std::size_t at = bytes_.find('\n'); at != std::string_view::npos; at = bytes_.find('\n', at + 1)) {
        lineBreaks_.push_back(at);
      }
      // The end of the bytes closes the list, so it is not empty even for a text without line
      // breaks and is built just once.
      lineBreaks_.push_back(bytes_.size());
    }
    return 1 + static_cast<int>(std::lower_bound(lineBreaks_.begin(), lineBreaks_.end(), end) - lineBreaks_.begin());
  }

  [[noreturn]] void Fail(std::ptrdiff_t offset, const std::string& what) const {
    throw EMemoryFileError(path_ + ":" + std::to_string(LineOf(offset)) + ": " + what);
  }

  std::string path_;
  std::string_view bytes_;
  mutable std::vector<std::size_t> lineBreaks_;
};

// Saved without pugixml's own escaping (xml_pieces.h).
std::string Escaped(std::string_view plain, std::size_t unit) {
  // ForbiddenControl gives a negative number when nothing is forbidden. Units are counted from 0
  // here but from 1 in the message.
  if (const int control = exchange::ForbiddenControl(plain); control >= 0) {
    throw EMemoryFileError("unit " + std::to_string(unit + 1) + ": the text holds the control character " +
                           std::to_string(control) + ", which TMX cannot carry");
  }
  return exchange::EscapedXmlText(plain);
}

void AddVariant(pugi::xml_node tu, std::string_view language, const std::string& escaped) {
  pugi::xml_node tuv = tu.append_child("tuv");
  // Copied to a std::string because pugixml takes a null-terminated text, which a string_view need
  // not be.
  tuv.append_attribute("xml:lang") = std::string(language).c_str();
  pugi::xml_node seg = tuv.append_child("seg");
  if (!escaped.empty()) seg.append_child(pugi::node_pcdata).set_value(escaped.c_str());
}

}  // namespace

TmxContents ParseTmx(const std::string& path, std::string_view bytes) { return TmxReader(path, bytes).Read(); }

TmxContents ReadTmx(const std::string& path) {
  const std::string bytes = platform::ReadWholeFile(path);
  return ParseTmx(path, bytes);
}

std::string FormatTmx(std::string_view sourceLanguage, std::string_view targetLanguage,
                      const std::vector<TmxUnit>& units) {
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node tmx = doc.append_child("tmx");
  tmx.append_attribute("version") = "1.4";
  pugi::xml_node header = tmx.append_child("header");
  header.append_attribute("creationtool") = "Parlivo";
  header.append_attribute("creationtoolversion") = "1";
  header.append_attribute("datatype") = "plaintext";
  header.append_attribute("segtype") = "sentence";
  header.append_attribute("adminlang") = "en";
  header.append_attribute("srclang") = std::string(sourceLanguage).c_str();
  header.append_attribute("o-tmf") = "Parlivo";
  pugi::xml_node body = tmx.append_child("body");
  for (std::size_t i = 0; i < units.size(); ++i) {
    pugi::xml_node tu = body.append_child("tu");
    // The props go in before the variants, the order TMX asks for within a unit.
    for (const std::string& origin : units[i].origins) {
      pugi::xml_node prop = tu.append_child("prop");
      prop.append_attribute("type") = "x-origin";
      prop.append_child(pugi::node_pcdata).set_value(Escaped(origin, i).c_str());
    }
    AddVariant(tu, sourceLanguage, Escaped(units[i].source, i));
    AddVariant(tu, targetLanguage, Escaped(units[i].target, i));
  }
  std::ostringstream out;
  // The texts are escaped already; without format_no_escapes pugixml would escape them again and
  // "&amp;" would be saved as "&amp;amp;".
  doc.save(out, "  ", pugi::format_indent | pugi::format_no_escapes, pugi::encoding_utf8);
  return out.str();
}

}  // namespace editor::memory
