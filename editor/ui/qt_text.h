// Text (bytes in the process's code page) to and from QString, through the code page
// layer so that the grid shows what the working table holds.
#pragma once

#include <QString>

#include "text/code_page.h"

namespace editor {

inline QString ToQString(std::string_view text) {
  // ASCII needs no conversion, and most of what the editor shows is ASCII.
  bool ascii = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  std::u16string chars = text::ToUtf16(text);
  return QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size()));
}

// A caption kept as UTF-8 in the code (not Text, whatever the code page).
inline QString FromUtf8Caption(std::string_view caption) {
  return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

inline text::Text FromQString(const QString& string) {
  return text::FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(string.utf16()),
                                             static_cast<std::size_t>(string.size())));
}

}  // namespace editor
