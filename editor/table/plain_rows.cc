#include "editor/table/plain_rows.h"

#include <array>
#include <charconv>
#include <cstring>

#include "editor/table/stored_text.h"
#include "text/utf8.h"

namespace editor {
namespace {

// What a byte ends or is, looked up rather than compared byte by byte.
enum : unsigned char { kBlank = 1, kEndsElementName = 2, kEndsAttributeName = 4 };

constexpr std::array<unsigned char, 256> kByteClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (unsigned char blank : {' ', '\t', '\r', '\n'}) classes[blank] = kBlank | kEndsElementName | kEndsAttributeName;
  for (unsigned char end : {'/', '>'}) classes[end] = kEndsElementName | kEndsAttributeName;
  classes['='] = kEndsAttributeName;
  return classes;
}();

bool Is(char c, unsigned char byteClass) { return (kByteClasses[static_cast<unsigned char>(c)] & byteClass) != 0; }
bool IsBlank(char c) { return Is(c, kBlank); }

// A name pugixml reads as an attribute name: a letter, "_", ":" or a byte beyond
// ASCII, then also digits, "-" and ".".
bool IsAttributeName(std::string_view name) {
  auto start = [](unsigned char c) {
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == ':' || c >= 0x80;
  };
  if (name.empty() || !start(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    if (!start(b) && !(b >= '0' && b <= '9') && b != '-' && b != '.') return false;
  }
  return true;
}

bool IsNamespaceDeclaration(std::string_view name) {
  return name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':');
}

}  // namespace

bool PlainRows::Read(std::string_view piece) {
  attributes_.clear();
  starts_.clear();
  decoded_.clear();
  pieceSize_ = piece.size();
  const char* p = piece.data();
  const char* end = p + piece.size();
  while (true) {
    while (p < end && IsBlank(*p)) ++p;
    if (p == end) break;
    if (*p != '<') return false;
    while (p < end && !Is(*p, kEndsElementName)) ++p;  // the element's name
    starts_.push_back(attributes_.size());
    for (std::size_t index = 0;; ++index) {
      while (p < end && IsBlank(*p)) ++p;
      if (p + 1 < end && p[0] == '/' && p[1] == '>') {
        p += 2;
        break;
      }
      const char* name = p;
      while (p < end && !Is(*p, kEndsAttributeName)) ++p;
      std::string_view attribute(name, p - name);
      while (p < end && IsBlank(*p)) ++p;
      if (!IsPlainName(attribute, index) || p >= end || *p != '=') return false;
      ++p;
      while (p < end && IsBlank(*p)) ++p;
      if (p >= end || (*p != '\'' && *p != '"')) return false;
      const char* close = static_cast<const char*>(std::memchr(p + 1, *p, end - p - 1));
      if (close == nullptr) return false;
      std::string_view raw(p + 1, close - p - 1);
      p = close + 1;
      if (p < end && !Is(*p, kEndsElementName)) return false;  // attributes need blanks between
      std::string_view value;
      if (!Decode(raw, value)) return false;
      attributes_.push_back({attribute, value});
    }
  }
  if (!starts_.empty()) starts_.push_back(attributes_.size());
  // References give valid UTF-8 by themselves (surrogates are refused above).
  validUtf8_ = text::IsStrictUtf8(piece);
  return true;
}

// Rows repeat their attribute names in one order: a name met before at the same
// place in a row was checked then.
bool PlainRows::IsPlainName(std::string_view name, std::size_t index) {
  if (index < checkedNames_.size() && checkedNames_[index] == name) return true;
  if (!IsAttributeName(name) || IsNamespaceDeclaration(name)) return false;
  if (index < kCheckedNames) {
    if (checkedNames_.size() <= index) checkedNames_.resize(index + 1);
    checkedNames_[index] = name;
  }
  return true;
}

bool PlainRows::Decode(std::string_view raw, std::string_view& value) {
  std::size_t amp = raw.find('&');
  if (amp == std::string_view::npos) {
    value = raw;
    return true;
  }
  // Room for the whole piece before the first value goes in: replacing references
  // never lengthens a value, so the views into decoded_ stay valid.
  if (decoded_.capacity() < pieceSize_) decoded_.reserve(pieceSize_);
  std::size_t start = decoded_.size();
  std::size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] != '&') {
      std::size_t next = std::min(raw.find('&', i), raw.size());
      decoded_.append(raw.substr(i, next - i));
      i = next;
      continue;
    }
    std::size_t semicolon = raw.find(';', i);
    if (semicolon == std::string_view::npos) return false;
    std::string_view reference = raw.substr(i + 1, semicolon - i - 1);
    if (reference == "lt") {
      decoded_.push_back('<');
    } else if (reference == "gt") {
      decoded_.push_back('>');
    } else if (reference == "amp") {
      decoded_.push_back('&');
    } else if (reference == "apos") {
      decoded_.push_back('\'');
    } else if (reference == "quot") {
      decoded_.push_back('"');
    } else if (!AppendNumeric(reference)) {
      return false;
    }
    i = semicolon + 1;
  }
  value = std::string_view(decoded_).substr(start);
  return true;
}

// "#123" or "#x7B": a code point from 1 to U+10FFFF, surrogates excluded; pugixml
// reads the others its own way.
bool PlainRows::AppendNumeric(std::string_view reference) {
  if (reference.size() < 2 || reference[0] != '#') return false;
  bool hex = reference[1] == 'x';
  std::string_view digits = reference.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 7) return false;
  unsigned long code = 0;
  auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
  if (error != std::errc() || last != digits.data() + digits.size()) return false;
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  text::AppendUtf8(decoded_, static_cast<char32_t>(code));
  return true;
}

}  // namespace editor
