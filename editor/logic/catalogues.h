// The editor's two fixed catalogues: the four resource files every language has, and
// the 32 languages with their Windows code pages.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "text/text_list.h"

namespace editor {

// In import order.
inline constexpr std::array<std::string_view, 4> ResourceFiles = {"vltrcClass", "vltrcDesgn", "vltrcExports",
                                                                  "vltrcInsp"};

// "Name=code page" entries; the name is also the language's folder.
inline constexpr std::array<std::string_view, 32> LanguageTable = {
    "Arabic=1256",   "Brazil=1252",     "Bulgarian=1251", "Catalon=1250",  "Chinese=936",    "Croatian=1250",
    "Czech=1250",    "Danish=1252",     "Dutch=1252",     "English=1252",  "Farsi=1256",     "French=1252",
    "German=1252",   "Greek=1253",      "Hungarian=1250", "Indonesian=1252", "Italian=1252", "Japanese=932",
    "Latvian=1257",  "Polish=1250",     "Portuguese=1252", "Romanian=1250", "Russian=1251",  "Serbian=1251",
    "Slovak=1250",   "Slovene=1250",    "Spanish=1252",   "Swedish=1252",  "Swiss=1252",     "Taiwan=950",
    "Turkish=1254",  "Ukrainian=1251"};

inline constexpr std::string_view kAllFiles = "<All>";

// The language list FLanguages holds: the 32 entries in table order.
text::TextList LanguageEntries();

// The 32 language names in table order, without their code pages.
text::TextList LanguageNames();

// True when `name` can stand as one folder or file name beside the program: not
// empty, not "." or "..", without "/" or a byte 0. Language names and ResFile values
// become path parts, and anything else would reach outside the language folders.
bool IsPlainPathPart(std::string_view name);

// The folder beside the program where a language's resource file lies:
// appDir + language + "/" + name + ".XML" (appDir ends with "/").
std::string ResourceFilePath(std::string_view appDir, std::string_view language, std::string_view name);

}  // namespace editor
