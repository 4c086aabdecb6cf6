// What the exchange tests share: the resource files read by an XML parser of their
// own (the oracle for what a text means), the field's tools run as a shell runs
// them, and whole language folders compared byte for byte.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli_test_support.h"

namespace exchange_testing {

using cli_testing::LanguageFolders;
using Key = std::pair<std::string, std::string>;  // resource file, identifier

// The four files of `language` in the folders, by file name, as bytes.
std::map<std::string, std::string> LanguageBytes(const LanguageFolders& folders, const std::string& language);

// Every string of `language` with its text as an XML parser reads the attribute
// (references decoded), by (resource file, identifier).
std::map<Key, std::string> PlainTexts(const LanguageFolders& folders, const std::string& language);

// Runs a program found on PATH (or by its path) in the folders' folder.
testing_support::ProgramRun RunTool(const LanguageFolders& folders, const std::vector<std::string>& arguments);

inline const char* kLconvert = "/usr/lib/qt6/bin/lconvert";

std::string ReadFile(const std::string& path);

// The (source, translation) pairs of a Qt Linguist TS file, with each message's
// context (the PO msgctxt lconvert keeps as the comment, or the XLIFF unit id).
struct TsMessage {
  std::string key;
  std::string source;
  std::string translation;
};
std::vector<TsMessage> ReadTs(const std::string& path);

// The (source, target) pairs of every trans-unit of an XLIFF file, header units left out.
std::vector<std::pair<std::string, std::string>> XliffUnits(const std::string& path);

}  // namespace exchange_testing
