// Text and its code page.
//
// Text is a std::string of bytes in the process's ANSI code page, a process-wide
// setting read from the locale at start-up (the C/POSIX locale counts as UTF-8) and
// switchable for tests. Code pages are named as iconv names them: "UTF-8",
// "CP1252", "CP936", ...
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

using Text = std::string;

// setlocale(LC_ALL, "") and then the locale's codeset becomes the code page.
void InitCodePageFromLocale();
// Sets the process's code page. Fails with EConvertError for a name iconv lacks.
void SetCodePage(std::string_view name);
const std::string& CodePage();
bool CodePageIsUtf8();

// The iconv name of a Windows code page number: 65001 -> "UTF-8", 1252 -> "CP1252".
std::string CodePageName(int windowsCodePage);

// True when the system can convert from and to the code page of that iconv name.
bool KnowsCodePage(std::string_view name);

// Text -> 16-bit characters. A byte sequence that is not valid in the code page
// becomes U+FFFD. Never fails.
std::u16string ToUtf16(std::string_view text);
std::u16string ToUtf16(std::string_view text, std::string_view codePage);

// 16-bit characters -> Text. A character the code page lacks (a lone surrogate too)
// becomes "?". Never fails.
Text FromUtf16(std::u16string_view chars);
Text FromUtf16(std::u16string_view chars, std::string_view codePage);

// Number of bytes of the character that starts at `pos` in the process's code page
// (at least 1, at most what is left of the text).
std::size_t CharLengthAt(std::string_view text, std::size_t pos);

// The longest prefix of `text` of at most `maxBytes` bytes that does not split a
// character of the process's code page.
std::string_view CutToWidth(std::string_view text, std::size_t maxBytes);

// Switches the process's code page for the lifetime of the object (tests).
class ScopedCodePage {
 public:
  explicit ScopedCodePage(std::string_view name);
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;
  ~ScopedCodePage();

 private:
  std::string previous_;
};

}  // namespace text
