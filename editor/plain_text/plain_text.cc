#include "editor/plain_text/plain_text.h"

#include <algorithm>
#include <array>

#include "editor/plain_text/xml_references.h"
#include "text/utf8.h"

namespace editor::plain_text {
namespace {

// What a stretch of the stored text is: bytes that read as themselves (kept in
// any part, even in part), a spelling kept only whole (a reference, a raw blank,
// a line break), or a loose character, never kept.
enum class Kind : unsigned char { Literal, Spelled, Loose };

struct Piece {
  std::size_t storedBegin, storedEnd, plainBegin, plainEnd;
  Kind kind;
};

// Bytes that start something other than a literal stretch.
constexpr auto kSpecial = [] {
  std::array<bool, 256> special{};
  for (int byte = 0; byte < 0x20; ++byte) special[byte] = true;
  special[0x7F] = special['&'] = special['<'] = special['"'] = true;
  return special;
}();

bool IsSpecial(char c) { return kSpecial[static_cast<unsigned char>(c)]; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Reads `stored` into `plain`, noting its pieces and loose characters when asked.
void Read(std::string_view stored, std::string& plain, std::vector<Piece>* pieces, std::vector<std::size_t>* loose) {
  std::size_t pos = 0;
  auto add = [&](std::size_t storedBegin, std::size_t plainBegin, Kind kind) {
    if (pieces) pieces->push_back({storedBegin, pos, plainBegin, plain.size(), kind});
    if (kind == Kind::Loose && loose) loose->push_back(plainBegin);
  };
  while (pos < stored.size()) {
    const std::size_t storedBegin = pos, plainBegin = plain.size();
    const char c = stored[pos];
    if (!IsSpecial(c)) {
      while (pos < stored.size() && !IsSpecial(stored[pos])) ++pos;
      plain.append(stored, storedBegin, pos - storedBegin);
      add(storedBegin, plainBegin, Kind::Literal);
    } else if (c == '&') {
      const auto reference = ReadReference(stored.substr(pos), XmlVersion::Xml11);
      if (!reference) {
        ++pos;
        plain += '&';
        add(storedBegin, plainBegin, Kind::Loose);
        continue;
      }
      pos += reference->length;
      if (reference->c == U'\r' || reference->c == U'\n') {
        if (reference->c == U'\r') {
          const auto next = ReadReference(stored.substr(pos), XmlVersion::Xml11);
          if (next && next->c == U'\n') pos += next->length;
        }
        plain += '\n';
      } else {
        text::AppendUtf8(plain, reference->c);
      }
      add(storedBegin, plainBegin, Kind::Spelled);
    } else if (c == '\t' || c == '\n' || c == '\r') {
      // Attribute value normalisation: a raw one is a blank (CR LF one blank).
      ++pos;
      if (c == '\r' && pos < stored.size() && stored[pos] == '\n') ++pos;
      plain += ' ';
      add(storedBegin, plainBegin, Kind::Spelled);
    } else {
      ++pos;  // a raw "<", '"' or control character
      plain += c;
      add(storedBegin, plainBegin, Kind::Loose);
    }
  }
}

void AppendStored(std::string& out, std::string_view plain, LineBreak breaks) {
  const std::string_view lineBreak = StoredLineBreak(breaks);
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < plain.size(); ++pos) {
    if (plain[pos] != '\n' && plain[pos] != '\r' && plain[pos] != '\0') continue;
    AppendEncoded(out, plain.substr(start, pos - start));
    if (plain[pos] != '\0') out += lineBreak;  // a NUL no stored text can hold: left out
    if (plain[pos] == '\r' && pos + 1 < plain.size() && plain[pos + 1] == '\n') ++pos;
    start = pos + 1;
  }
  AppendEncoded(out, plain.substr(start));
}

bool EndsWithCarriageReturn(std::string_view stored) {
  const std::size_t amp = stored.rfind('&');
  if (amp == std::string_view::npos) return false;
  const auto reference = ReadReference(stored.substr(amp), XmlVersion::Xml11);
  return reference && reference->length == stored.size() - amp && reference->c == U'\r';
}

// Appends `right` to `out`; where a carriage return at the end of `out` would meet
// a line feed at the start of `right` and read as one CR LF line break, the first
// becomes a CR LF of its own, so that the two line breaks stay two.
void Join(std::string& out, std::string_view right) {
  if (!right.empty() && right[0] == '&' && EndsWithCarriageReturn(out)) {
    const auto reference = ReadReference(right, XmlVersion::Xml11);
    if (reference && reference->c == U'\n') out += "&#10;";
  }
  out.append(right);
}

}  // namespace

std::string_view StoredLineBreak(LineBreak form) {
  switch (form) {
    case LineBreak::Lf: return "&#10;";
    case LineBreak::Cr: return "&#13;";
    case LineBreak::CrLf: break;
  }
  return "&#13;&#10;";
}

PlainText ToPlain(std::string_view stored) {
  PlainText result;
  ToPlain(stored, result);
  return result;
}

void ToPlain(std::string_view stored, PlainText& into) {
  into.text.clear();
  into.loose.clear();
  into.text.reserve(stored.size());
  Read(stored, into.text, nullptr, &into.loose);
}

std::string_view PlainView(std::string_view stored, PlainText& scratch) {
  if (std::none_of(stored.begin(), stored.end(), IsSpecial)) return stored;
  ToPlain(stored, scratch);
  return scratch.text;
}

std::string ToStored(std::string_view plain, LineBreak breaks) {
  std::string out;
  out.reserve(plain.size() + plain.size() / 8);
  AppendStored(out, plain, breaks);
  return out;
}

std::string ToStored(std::string_view plain, std::string_view before, LineBreak breaks) {
  // Room kept from call to call (a replace over many texts makes many).
  thread_local std::string old;
  thread_local std::vector<Piece> pieces;
  old.clear();
  pieces.clear();
  Read(before, old, &pieces, nullptr);
  const std::size_t shorter = std::min(old.size(), plain.size());
  const std::size_t same =
      static_cast<std::size_t>(std::mismatch(old.begin(), old.begin() + shorter, plain.begin()).first - old.begin());
  const std::size_t sameEnd = static_cast<std::size_t>(
      std::mismatch(old.rbegin(), old.rbegin() + (shorter - same), plain.rbegin()).first - old.rbegin());

  // The start kept: whole pieces within the common start, and a literal one in part.
  std::size_t keptPlain = 0, keptStored = 0;
  for (const Piece& piece : pieces) {
    if (piece.kind == Kind::Loose) break;
    if (piece.plainEnd <= same) {
      keptPlain = piece.plainEnd;
      keptStored = piece.storedEnd;
      continue;
    }
    if (piece.kind == Kind::Literal && piece.plainBegin < same) {
      std::size_t cut = same;
      while (cut > piece.plainBegin && IsContinuation(old[cut])) --cut;
      keptPlain = cut;
      keptStored = piece.storedBegin + (cut - piece.plainBegin);
    }
    break;
  }
  // The end kept, the same way from the other side.
  const std::size_t boundary = old.size() - sameEnd;
  std::size_t endPlain = old.size(), endStored = before.size();
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    if (piece->kind == Kind::Loose || piece->plainEnd <= keptPlain) break;
    if (piece->plainBegin >= boundary) {
      endPlain = piece->plainBegin;
      endStored = piece->storedBegin;
      continue;
    }
    if (piece->kind == Kind::Literal && piece->plainEnd > boundary) {
      std::size_t cut = std::max(boundary, keptPlain);
      while (cut < piece->plainEnd && IsContinuation(old[cut])) ++cut;
      endPlain = cut;
      endStored = piece->storedBegin + (cut - piece->plainBegin);
    }
    break;
  }
  // A typed CR whose LF would be the kept end's first line break: one line break,
  // written anew.
  const std::size_t middleEnd = plain.size() - (old.size() - endPlain);
  if (middleEnd > keptPlain && plain[middleEnd - 1] == '\r' && endPlain < old.size() && old[endPlain] == '\n') {
    for (const Piece& piece : pieces) {
      if (piece.plainBegin != endPlain) continue;
      endPlain = piece.plainEnd;
      endStored = piece.storedEnd;
      break;
    }
  }
  const std::size_t endLength = old.size() - endPlain;
  thread_local std::string middle;
  middle.clear();
  AppendStored(middle, plain.substr(keptPlain, plain.size() - endLength - keptPlain), breaks);
  std::string out;
  out.reserve(before.size() + plain.size());
  out.append(before.substr(0, keptStored));
  Join(out, middle);
  Join(out, before.substr(endStored));
  return out;
}

std::size_t PlainLengthOfStoredStart(std::string_view stored, std::size_t storedLength) {
  std::string plain;
  std::vector<Piece> pieces;
  Read(stored, plain, &pieces, nullptr);
  std::size_t length = 0;
  for (const Piece& piece : pieces) {
    if (piece.storedEnd <= storedLength) {
      length = piece.plainEnd;
      continue;
    }
    if (piece.kind == Kind::Literal && piece.storedBegin < storedLength) {
      length = piece.plainBegin + (storedLength - piece.storedBegin);
      while (length > piece.plainBegin && IsContinuation(plain[length])) --length;
    }
    break;
  }
  return length;
}

std::optional<LineBreak> LineBreakOf(std::string_view stored) {
  for (std::size_t pos = stored.find('&'); pos != std::string_view::npos; pos = stored.find('&', pos + 1)) {
    const auto reference = ReadReference(stored.substr(pos), XmlVersion::Xml11);
    if (!reference) continue;
    if (reference->c == U'\n') return LineBreak::Lf;
    if (reference->c != U'\r') continue;
    const auto next = ReadReference(stored.substr(pos + reference->length), XmlVersion::Xml11);
    return next && next->c == U'\n' ? LineBreak::CrLf : LineBreak::Cr;
  }
  return std::nullopt;
}

LineBreak LineBreakFor(std::string_view original, std::string_view translated) {
  if (auto own = LineBreakOf(translated)) return *own;
  return LineBreakOf(original).value_or(LineBreak::CrLf);
}

}  // namespace editor::plain_text
