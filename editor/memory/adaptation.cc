/*
 * Fits a stored translation to an original that differs from the matched one in accelerator,
 * closing mark or enclosing brackets. CoreOf strips these three from a text. Adapt compares them
 * between the two originals and changes the translation only where they differ. Both peel in the
 * same order, accelerator, then mark, then brackets, because each can hide the next; Adapt puts
 * the mark back last.
 */
#include "editor/memory/adaptation.h"

#include <array>
#include <cctype>
#include <optional>

#include "editor/checks/characters.h"
#include "text/utf8.h"

namespace editor::memory {
namespace {

// The closing marks, longest first, so that "..." is not read as ".".
constexpr std::array<std::string_view, 6> kClosingMarks = {"...", "\xE2\x80\xA6", "\xE3\x80\x82", "\xEF\xBC\x9A",
                                                           ".", ":"};

std::string_view ClosingMarkOf(std::string_view text) {
  for (std::string_view mark : kClosingMarks) {
    // The text must be longer than the mark, so a lone ":" stays as body. The view returned points
    // into the constant table, not into `text`, and so outlives a temporary argument.
    if (text.size() > mark.size() && text.ends_with(mark)) return mark;
  }
  return {};
}

struct Brackets {
  std::string_view open, close;
};
// The order matters: Adapt takes index 1 for a Chinese or Japanese translation and index 0
// otherwise.
constexpr std::array<Brackets, 2> kBrackets = {{{"(", ")"}, {"\xEF\xBC\x88", "\xEF\xBC\x89"}}};

// The brackets around the whole of `text`, if any.
const Brackets* EnclosingBrackets(std::string_view text) {
  for (const Brackets& brackets : kBrackets) {
    // The size check keeps the lengths that callers subtract from going below zero.
    if (text.size() >= brackets.open.size() + brackets.close.size() && text.starts_with(brackets.open) &&
        text.ends_with(brackets.close)) {
      return &brackets;
    }
  }
  return nullptr;
}

std::string WithoutAccelerator(std::string_view stored, const Accelerator& accelerator) {
  std::string out(stored);
  // The offsets hold only for the very text the accelerator was tokenized from. A letter of 0
  // means there is none.
  if (accelerator.letter != 0) out.erase(accelerator.begin, accelerator.end - accelerator.begin);
  return out;
}

// Folds ASCII only, as std::tolower is undefined for values that do not fit an unsigned char.
char32_t Lower(char32_t c) { return c < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c; }

// The converted form of `mark` for a Chinese or Japanese translation.
std::string_view MarkFor(std::string_view mark, bool cjk) {
  if (!cjk) return mark;
  if (mark == ":") return "\xEF\xBC\x9A";
  if (mark == ".") return "\xE3\x80\x82";
  return mark;
}

// The byte where an "&amp;" for `letter` goes in `body`: before the first
// character that is that letter in either case outside a reference, preferring one
// that starts a word; npos when there is none.
std::size_t PlaceFor(std::string_view body, char32_t letter) {
  // The first match inside a word, used only if no word starts with the letter. For "Save as" and
  // "a", byte 1 is kept here, but byte 5 starts a word and is returned.
  std::size_t anywhere = std::string_view::npos;
  bool wordStart = true;
  for (std::size_t i = 0; i < body.size();) {
    if (body[i] == '&') {
      const std::size_t semicolon = body.find(';', i);
      // A reference is stepped over whole, so the letters of its name cannot match; an "&" without
      // a semicolon counts as one byte.
      i = semicolon == std::string_view::npos ? i + 1 : semicolon + 1;
      wordStart = true;
      continue;
    }
    std::u16string chars;
    std::size_t length = 1;
    const unsigned char lead = static_cast<unsigned char>(body[i]);
    if (lead >= 0xC0) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = lead;
    if (length > 1 && text::DecodeUtf8(body.substr(i, length), chars) && chars.size() == 1) c = chars[0];
    if (Lower(c) == Lower(letter)) {
      if (wordStart) return i;
      if (anywhere == std::string_view::npos) anywhere = i;
    }
    wordStart = !checks::IsLetterOrDigit(c);
    i += length;
  }
  return anywhere;
}

// The byte of the first letter or digit outside a reference; npos when none.
std::size_t FirstLetterOf(std::string_view body) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '&') {
      const std::size_t semicolon = body.find(';', i);
      if (semicolon == std::string_view::npos) continue;
      i = semicolon;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(body[i]);
    // A lead byte of a multi-byte character counts as a letter without being decoded.
    if (byte >= 0xC0 || std::isalnum(byte)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string CoreOf(std::string_view stored, const Accelerator& accelerator) {
  std::string core = WithoutAccelerator(stored, accelerator);
  core.resize(core.size() - ClosingMarkOf(core).size());
  if (const Brackets* brackets = EnclosingBrackets(core)) {
    core = core.substr(brackets->open.size(), core.size() - brackets->open.size() - brackets->close.size());
  }
  return core;
}

std::string Adapt(std::string_view newOriginal, std::string_view matchedOriginal, std::string_view translation) {
  const bool cjk = HasCjk(translation);
  const Accelerator wanted = Tokenize(newOriginal).accelerator;
  const Accelerator had = Tokenize(matchedOriginal).accelerator;

  std::string body(translation);
  // Equal letters, or none in both originals, leave the translation's accelerator alone. If only
  // the matched original had one, it is removed and none is put in.
  const bool moveAccelerator = Lower(wanted.letter) != Lower(had.letter);
  const Accelerator own = Tokenize(translation).accelerator;
  if (moveAccelerator) body = WithoutAccelerator(body, own);
  // Where the translation's own accelerator stood, followed through the brackets.
  std::optional<std::size_t> ownPlace;
  // Erasing starts at this byte, so the offset still marks the spot in the shortened body.
  if (own.letter != 0 && !own.bracketed) ownPlace = own.begin;

  std::string mark(ClosingMarkOf(body));
  body.resize(body.size() - mark.size());
  std::string_view wantedMark = ClosingMarkOf(std::string(WithoutAccelerator(newOriginal, wanted)));
  std::string_view hadMark = ClosingMarkOf(std::string(WithoutAccelerator(matchedOriginal, had)));
  // With equal marks the translation keeps its own, whatever it is. For "Name" matched and "Name:"
  // new, "Nom" becomes "Nom:".
  if (wantedMark != hadMark) mark = MarkFor(wantedMark, cjk);

  const auto bracketed = [](std::string_view original, const Accelerator& accelerator) {
    std::string core = WithoutAccelerator(original, accelerator);
    core.resize(core.size() - ClosingMarkOf(core).size());
    return EnclosingBrackets(core) != nullptr;
  };
  const bool wantBrackets = bracketed(newOriginal, wanted), hadBrackets = bracketed(matchedOriginal, had);
  if (wantBrackets != hadBrackets) {
    const Brackets* around = EnclosingBrackets(body);
    if (!wantBrackets && around) {
      body = body.substr(around->open.size(), body.size() - around->open.size() - around->close.size());
      // The offset is unsigned, so a place before the opening bracket's end becomes 0 instead of
      // wrapping round.
      if (ownPlace) ownPlace = *ownPlace >= around->open.size() ? *ownPlace - around->open.size() : 0;
    } else if (wantBrackets && !around) {
      const Brackets& brackets = kBrackets[cjk ? 1 : 0];
      body = std::string(brackets.open) + body + std::string(brackets.close);
      if (ownPlace) *ownPlace += brackets.open.size();
    }
  }

  if (moveAccelerator && wanted.letter != 0) {
    std::string letter;
    text::AppendUtf8(letter, wanted.letter < 0x80 ? static_cast<char32_t>(std::toupper(static_cast<int>(wanted.letter)))
                                                   : wanted.letter);
    // Places are tried in turn: a matching letter, the spot of the old accelerator, the first
    // letter or digit. A Chinese or Japanese text skips them all and gets the letter appended in
    // brackets.
    std::size_t place = cjk ? std::string_view::npos : PlaceFor(body, wanted.letter);
    if (place == std::string_view::npos && !cjk && ownPlace) place = *ownPlace;
    if (place == std::string_view::npos && !cjk) place = FirstLetterOf(body);
    // Taking off the mark or brackets may have left the remembered place past the end, where
    // insert would throw.
    if (place != std::string_view::npos && place <= body.size()) {
      body.insert(place, "&amp;");
    } else {
      body += "(&amp;" + letter + ")";
    }
  }
  // The mark goes on last, so it also follows an appended "(&amp;N)".
  return body + mark;
}

}  // namespace editor::memory
