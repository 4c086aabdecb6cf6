/*
 * Reads back what parlivo-cli and the translation tools leave on disk. Resource files are read in
 * two ways over one list of names: as raw bytes, which show a change of spelling, and through
 * pugixml, which gives the decoded texts. A file that does not parse fails the test without
 * stopping it. Nothing is cached, so a caller keeps its own snapshot from before an import.
 */
#include "exchange_support.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace exchange_testing {
namespace {

// A resource file not listed here would go unchecked by both readers.
constexpr const char* kFiles[] = {"vltrcClass", "vltrcDesgn", "vltrcExports", "vltrcInsp"};

// Joins all text and CDATA pieces directly under the node. An absent node gives an empty string,
// so a missing target reads like an empty one.
std::string TextOf(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  }
  return text;
}

}  // namespace

// Binary mode keeps CR LF as it is. A file that cannot be opened reads as empty, without a
// failure.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> LanguageBytes(const LanguageFolders& folders, const std::string& language) {
  std::map<std::string, std::string> bytes;
  for (const char* file : kFiles) bytes[file] = ReadFile(folders.Path(language + "/" + file + ".XML"));
  return bytes;
}

std::map<Key, std::string> PlainTexts(const LanguageFolders& folders, const std::string& language) {
  std::map<Key, std::string> texts;
  for (const char* file : kFiles) {
    pugi::xml_document doc;
    const std::string path = folders.Path(language + "/" + file + ".XML");
    // A literal line break in an attribute reads as a space; only one written as &#xA; stays a
    // break.
    EXPECT_TRUE(doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_wconv_attribute)) << path;
    for (pugi::xml_node string : doc.child("Resources").children("StrRes")) {
      texts[{file, string.attribute("Name").value()}] = string.attribute("Text").value();
    }
  }
  return texts;
}

testing_support::ProgramRun RunTool(const LanguageFolders& folders, const std::vector<std::string>& arguments) {
  // env looks the program up on PATH.
  std::vector<std::string> argv{"/usr/bin/env"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return testing_support::RunProgram(argv, folders.Dir().string());
}

std::vector<TsMessage> ReadTs(const std::string& path) {
  pugi::xml_document doc;
  // Keeps texts made of whitespace alone, which the default would drop.
  EXPECT_TRUE(doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata)) << path;
  std::vector<TsMessage> messages;
  for (pugi::xml_node context : doc.child("TS").children("context")) {
    for (pugi::xml_node message : context.children("message")) {
      TsMessage m;
      m.key = message.attribute("id") ? message.attribute("id").value() : TextOf(message.child("comment"));
      m.source = TextOf(message.child("source"));
      m.translation = TextOf(message.child("translation"));
      messages.push_back(m);
    }
  }
  return messages;
}

std::vector<std::pair<std::string, std::string>> XliffUnits(const std::string& path) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata)) << path;
  std::vector<std::pair<std::string, std::string>> units;
  for (pugi::xpath_node unit : doc.select_nodes("//trans-unit")) {
    if (std::string(unit.node().attribute("restype").value()).find("header") != std::string::npos) continue;
    units.emplace_back(TextOf(unit.node().child("source")), TextOf(unit.node().child("target")));
  }
  return units;
}

}  // namespace exchange_testing
