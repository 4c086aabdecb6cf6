/*
 * Converts text between a process-wide code page and 16-bit characters, and finds where characters
 * end so that text can be cut between them. SetCodePage classifies a name through Describe and
 * stores the result in State(), which the overloads without a code page, CharLengthAt and
 * CutToWidth then consult. UTF-8 is converted by hand-written loops; other code pages go through
 * iconv descriptors cached per thread, with little-endian UTF-16 on the other side. Bad input is
 * replaced by a substitute instead of failing; only setting an unsupported code page throws.
 */
#include "text/code_page.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <map>
#include <memory>

#include "platform/failures.h"
#include "text/utf8.h"

namespace text {
namespace {

// How the characters of a code page are told apart, for cuts and for stepping.
enum class Layout { SingleByte, Utf8, DoubleByte, Probe };

// The defaults make UTF-8 the code page until SetCodePage runs. The lead ranges count only for
// DoubleByte, and a lead2Low of 0 means there is no second range.
struct CodePageState {
  std::string name = "UTF-8";
  Layout layout = Layout::Utf8;
  unsigned char leadLow = 0, leadHigh = 0;   // double-byte lead range
  unsigned char lead2Low = 0, lead2High = 0; // CP932 has a second lead range
};

// No lock guards this state, so the code page may be switched only while no other thread is using
// it.
CodePageState& State() {
  static CodePageState state;
  return state;
}

// Changes ASCII letters only, so the current locale cannot affect how code page names compare.
std::string Upper(std::string_view name) {
  std::string result(name);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool IsUtf8Name(const std::string& upper) { return upper == "UTF-8" || upper == "UTF8"; }

// Only classifies the name; whether iconv knows it is checked by SetCodePage. An unlisted name
// gets Probe, which asks iconv for character lengths.
CodePageState Describe(std::string_view name) {
  CodePageState state;
  std::string upper = Upper(name);
  state.name = IsUtf8Name(upper) ? "UTF-8" : std::string(name);
  if (IsUtf8Name(upper)) {
    state.layout = Layout::Utf8;
  } else if (upper == "CP932" || upper == "SHIFT_JIS" || upper == "SJIS" || upper == "WINDOWS-31J") {
    state.layout = Layout::DoubleByte;
    // The gap 0xA0-0xDF holds the single-byte half-width katakana, so 0xB1 counts as one byte
    // while 0x82 starts a pair.
    state.leadLow = 0x81, state.leadHigh = 0x9F, state.lead2Low = 0xE0, state.lead2High = 0xFC;
  } else if (upper == "CP936" || upper == "GBK" || upper == "CP949" || upper == "UHC" ||
             upper == "EUC-KR" || upper == "CP950" || upper == "BIG5" || upper == "BIG5-HKSCS" ||
             upper == "GB2312") {
    state.layout = Layout::DoubleByte;
    state.leadLow = 0x81, state.leadHigh = 0xFE;
  } else if (upper.starts_with("CP12") || upper == "CP874" || upper.starts_with("ISO-8859") ||
             upper.starts_with("ISO8859") || upper.starts_with("KOI8") || upper.starts_with("WINDOWS-12")) {
    state.layout = Layout::SingleByte;
  } else {
    state.layout = Layout::Probe;
  }
  return state;
}

// One cached iconv descriptor per direction and code page; reset before each use.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const {
    // Returns the descriptor to its initial state, since an earlier conversion may have stopped
    // midway. Call it only when ok() holds.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

Converter& ConverterFor(const std::string& to, const std::string& from) {
  // An iconv descriptor carries conversion state, so threads must not share one. Failed opens are
  // cached too, which is why callers test ok() each time.
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> cache;
  auto& slot = cache[{to, from}];
  if (!slot) slot = std::make_unique<Converter>(to, from);
  return *slot;
}

// Runs iconv over `in`, calling onBad(consumed) for each spot it cannot convert; the
// callback appends a substitute to `out` and says how many input bytes to skip.
template <typename OnBad>
void Convert(iconv_t cd, std::string_view in, std::string& out, OnBad&& onBad) {
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  out.resize(in.size() * 2 + 16);
  std::size_t filled = 0;
  while (inLeft > 0) {
    // Recomputed on each round, because a resize may have moved the buffer.
    char* outPtr = out.data() + filled;
    std::size_t outLeft = out.size() - filled;
    std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    filled = out.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      // iconv has already advanced inPtr past what it converted, so the next round resumes there
      // with more room.
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: substitute and step over the offending input.
    std::size_t skip = onBad(std::string_view(inPtr, inLeft), out, filled);
    // Keeps the unsigned inLeft from wrapping when the callback asks to skip more than remains.
    if (skip > inLeft) skip = inLeft;
    inPtr += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(filled);
}

// Writes at `filled`, not at the end, because Convert keeps `out` larger than its content. Growing
// first makes the replace overwrite spare bytes, and advancing `filled` lets iconv continue after
// the substitute.
void AppendAt(std::string& out, std::size_t& filled, std::string_view bytes) {
  if (out.size() < filled + bytes.size()) out.resize((filled + bytes.size()) * 2);
  out.replace(filled, bytes.size(), bytes);
  filled += bytes.size();
}

// Standard UTF-8 -> 16-bit characters, U+FFFD for each byte that starts no valid sequence.
std::u16string StrictUtf8ToUtf16(std::string_view bytes) {
  std::u16string chars;
  chars.reserve(bytes.size());
  std::size_t i = 0, n = bytes.size();
  // The bounds check makes a sequence cut off by the end of the text fall through to U+FFFD.
  auto cont = [&](std::size_t k) {
    return k < n && (static_cast<unsigned char>(bytes[k]) & 0xC0) == 0x80;
  };
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      chars.push_back(b);
      ++i;
    } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, "é". Leads C0 and C1 are excluded above because
      // they could only encode ASCII in overlong form.
      chars.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (bytes[i + 1] & 0x3F)));
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      unsigned v = ((b & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
      // Refuses overlong forms and surrogates. Only the lead is stepped over, so ED A0 80 yields
      // three U+FFFD, one per byte.
      if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)) {
        chars.push_back(0xFFFD);
        ++i;
        continue;
      }
      chars.push_back(static_cast<char16_t>(v));
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      unsigned v = ((b & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) | ((bytes[i + 2] & 0x3F) << 6) |
                   (bytes[i + 3] & 0x3F);
      if (v < 0x10000 || v > 0x10FFFF) {
        chars.push_back(0xFFFD);
        ++i;
        continue;
      }
      // U+1F600 leaves 0xF600, whose upper bits give D83D and whose lower ten give DE00.
      v -= 0x10000;
      chars.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      chars.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
      i += 4;
    } else {
      chars.push_back(0xFFFD);
      ++i;
    }
  }
  return chars;
}

// 16-bit characters -> standard UTF-8, "?" for a lone surrogate.
std::string Utf16ToStrictUtf8(std::u16string_view chars) {
  std::string out;
  out.reserve(chars.size() * 3);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char16_t c = chars[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      bool pair = c <= 0xDBFF && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF;
      if (!pair) {
        out.push_back('?');
        continue;
      }
    }
    // Lone surrogates were handled above, so a high surrogate here is sure to have its low half
    // next.
    std::size_t take = (c >= 0xD800 && c <= 0xDBFF) ? 2 : 1;
    out += EncodeUtf8(chars.substr(i, take));
    i += take - 1;
  }
  return out;
}

// Offers iconv one byte, then two, up to four, until it accepts them. EINVAL means an incomplete
// character, so another byte is tried; any other error counts the byte as a character of its own.
// In EUC-JP, A4 A2 fails with EINVAL at one byte and succeeds at two.
std::size_t ProbeCharLength(std::string_view text, std::size_t pos) {
  Converter& converter = ConverterFor("UTF-16LE", State().name);
  if (!converter.ok()) return 1;
  for (std::size_t n = 1; n <= 4 && pos + n <= text.size(); ++n) {
    char* in = const_cast<char*>(text.data() + pos);
    std::size_t inLeft = n;
    char buffer[16];
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) return n;
    if (errno != EINVAL) return 1;
  }
  return 1;
}

}  // namespace

void InitCodePageFromLocale() {
  // Must come first: nl_langinfo answers for the locale currently set.
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  std::string name = codeset ? codeset : "";
  if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII") name = "UTF-8";
  try {
    SetCodePage(name);
  } catch (const platform::Exception&) {
    // Cannot fail in turn, since UTF-8 skips the iconv check.
    SetCodePage("UTF-8");
  }
}

void SetCodePage(std::string_view name) {
  CodePageState state = Describe(name);
  // Checked before State() is assigned, so a failed call leaves the previous code page in force.
  if (state.layout != Layout::Utf8 && !ConverterFor("UTF-16LE", state.name).ok()) {
    throw platform::EConvertError("Code page \"" + std::string(name) + "\" is not supported");
  }
  State() = state;
}

// The reference follows later SetCodePage calls; copy the string to keep the present name.
const std::string& CodePage() { return State().name; }

bool CodePageIsUtf8() { return State().layout == Layout::Utf8; }

std::string CodePageName(int windowsCodePage) {
  if (windowsCodePage == 65001) return "UTF-8";
  return "CP" + std::to_string(windowsCodePage);
}

bool KnowsCodePage(std::string_view name) {
  std::string upper = Upper(name);
  if (IsUtf8Name(upper)) return true;
  return ConverterFor("UTF-16LE", std::string(name)).ok();
}

std::u16string ToUtf16(std::string_view text) { return ToUtf16(text, State().name); }

std::u16string ToUtf16(std::string_view text, std::string_view codePage) {
  std::string name(codePage);
  if (IsUtf8Name(Upper(name))) return StrictUtf8ToUtf16(text);
  Converter& converter = ConverterFor("UTF-16LE", name);
  std::string bytes;
  if (converter.ok()) {
    Convert(converter.get(), text, bytes, [](std::string_view, std::string& out, std::size_t& filled) {
      AppendAt(out, filled, std::string_view("\xFD\xFF", 2));  // U+FFFD, little-endian
      // Skipping a single byte lets a valid character right after the bad byte still be converted.
      return std::size_t{1};
    });
  } else {
    // Without a converter, each input byte becomes one U+FFFD.
    for (std::size_t i = 0; i < text.size(); ++i) bytes.append("\xFD\xFF", 2);
  }
  std::u16string chars(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // Assembled from bytes, so the host's byte order does not matter; the unsigned casts prevent
    // sign extension.
    chars[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return chars;
}

Text FromUtf16(std::u16string_view chars) { return FromUtf16(chars, State().name); }

Text FromUtf16(std::u16string_view chars, std::string_view codePage) {
  std::string name(codePage);
  if (IsUtf8Name(Upper(name))) return Utf16ToStrictUtf8(chars);
  std::string bytes(chars.size() * 2, '\0');
  for (std::size_t i = 0; i < chars.size(); ++i) {
    bytes[2 * i] = static_cast<char>(chars[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(chars[i] >> 8);
  }
  Converter& converter = ConverterFor(name, "UTF-16LE");
  // Here the count is per 16-bit unit, so a surrogate pair gives two "?".
  if (!converter.ok()) return std::string(chars.size(), '?');
  Text out;
  Convert(converter.get(), bytes, out, [](std::string_view rest, std::string& buffer, std::size_t& filled) {
    AppendAt(buffer, filled, "?");
    // Step over a whole surrogate pair at once, so that it gives one substitute.
    if (rest.size() >= 4) {
      unsigned first = static_cast<unsigned char>(rest[0]) | (static_cast<unsigned char>(rest[1]) << 8);
      unsigned second = static_cast<unsigned char>(rest[2]) | (static_cast<unsigned char>(rest[3]) << 8);
      if (first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF) return std::size_t{4};
    }
    return std::size_t{2};
  });
  return out;
}

std::size_t CharLengthAt(std::string_view text, std::size_t pos) {
  // At or past the end the length is 0, so a stepping loop must test the position itself.
  if (pos >= text.size()) return 0;
  const CodePageState& state = State();
  unsigned char b = static_cast<unsigned char>(text[pos]);
  std::size_t left = text.size() - pos;
  switch (state.layout) {
    case Layout::SingleByte:
      return 1;
    case Layout::Utf8: {
      // Goes by the lead and the continuation bytes alone, without refusing overlong forms or
      // surrogates. A stray continuation byte or a truncated sequence counts as one byte.
      std::size_t want = b >= 0xF0 && b <= 0xF7 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (want > left) return 1;
      for (std::size_t k = 1; k < want; ++k) {
        if ((static_cast<unsigned char>(text[pos + k]) & 0xC0) != 0x80) return 1;
      }
      return want;
    }
    case Layout::DoubleByte: {
      bool lead = (b >= state.leadLow && b <= state.leadHigh) ||
                  (state.lead2Low != 0 && b >= state.lead2Low && b <= state.lead2High);
      // The second byte is not examined; a lead at the very end counts as one byte.
      return lead && left >= 2 ? 2 : 1;
    }
    case Layout::Probe:
      return b < 0x80 ? 1 : ProbeCharLength(text, pos);
  }
  return 1;
}

std::string_view CutToWidth(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  if (State().layout == Layout::SingleByte) return text.substr(0, maxBytes);
  // Walks from the start because in a double-byte code page a trail byte can look like a lead, so
  // the cut point alone does not tell. For "aé" in UTF-8 (61 C3 A9) and a limit of 2, the step to
  // 3 is refused and "a" remains.
  std::size_t pos = 0;
  while (pos < maxBytes) {
    std::size_t length = CharLengthAt(text, pos);
    if (pos + length > maxBytes) break;
    pos += length;
  }
  return text.substr(0, pos);
}

// The old name is copied before the switch. If SetCodePage throws, the destructor does not run,
// and the code page is unchanged anyway.
ScopedCodePage::ScopedCodePage(std::string_view name) : previous_(CodePage()) { SetCodePage(name); }

// Nested objects must end in reverse order of creation, or an outer one's name is restored too
// early.
ScopedCodePage::~ScopedCodePage() { SetCodePage(previous_); }

}  // namespace text
