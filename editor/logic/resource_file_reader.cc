#include "editor/logic/resource_file_reader.h"

#include <charconv>
#include <cstring>

#include "editor/logic/line_scan.h"
#include "editor/logic/resource_line.h"
#include "platform/files.h"
#include "text/utf8.h"

namespace editor {
namespace {

struct Mark {
  std::string_view bytes;
  const char* encoding;
};

// UTF-32LE before UTF-16LE: its mark begins with UTF-16LE's.
constexpr Mark kWideMarks[] = {
    {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
    {std::string_view("\xFF\xFE", 2), "UTF-16LE"},
    {std::string_view("\xFE\xFF", 2), "UTF-16BE"},
};
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::uint32_t Unit(const unsigned char* p, std::size_t size, bool bigEndian) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < size; ++k) value |= std::uint32_t{p[bigEndian ? size - 1 - k : k]} << (8 * k);
  return value;
}

// The lines of a text that yields at least one line, else nothing.
bool YieldsLines(std::string_view text) { return !text.empty() && text[0] != '\0'; }

// The code page number of CodePage="..." in the Resources line, as written.
std::string CodePageOf(std::string_view line) {
  std::size_t at = line.find("CodePage");
  if (at == std::string_view::npos) return std::string();
  std::size_t position = at + 1;
  return NextQuotedValue(line, position);
}

class ValueReader {
 public:
  ValueReader(ResourceFileStrings& file) : file_(file) {
    int number = 0;
    const std::string& written = file.codePage;
    auto [end, error] = std::from_chars(written.data(), written.data() + written.size(), number);
    if (error == std::errc() && end == written.data() + written.size() && number > 0) {
      std::string name = text::CodePageName(number);
      // A value that is not UTF-8 cannot be read as UTF-8 either.
      if (name != "UTF-8" && text::KnowsCodePage(name)) codePage_ = name;
    }
  }

  // The identifier or text as Text; false when it is to be dropped. `strict` tells
  // whether it is standard UTF-8 under a UTF-8 code page, held as it is.
  bool Read(std::string_view raw, std::string_view& out, bool& strict) {
    strict = text::CodePageIsUtf8() && text::IsStrictUtf8(raw);
    if (strict) {
      out = raw;
      return true;
    }
    bool wellFormed = false;
    text::Text converted = text::Utf8ToText(raw, &wellFormed);
    if (!wellFormed) {
      if (codePage_.empty()) {
        ++file_.dropped;
        out = std::string_view();
        return false;
      }
      converted = text::FromUtf16(text::ToUtf16(raw, codePage_));
      ++file_.readInCodePage;
    }
    if (converted == raw) {
      out = raw;
    } else {
      file_.converted.push_back(std::move(converted));
      out = file_.converted.back();
    }
    return true;
  }

 private:
  ResourceFileStrings& file_;
  std::string codePage_;
};

}  // namespace

std::string WideToUtf8(std::string_view bytes, std::string_view encoding) {
  const bool wide32 = encoding.starts_with("UTF-32");
  const bool bigEndian = encoding.ends_with("BE");
  const std::size_t size = wide32 ? 4 : 2;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / size;
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t c = Unit(p + i * size, size, bigEndian);
    if (!wide32 && c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
      std::uint32_t low = Unit(p + (i + 1) * size, size, bigEndian);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    text::AppendUtf8(out, c);
  }
  if (bytes.size() % size != 0) text::AppendUtf8(out, 0xFFFD);
  return out;
}

namespace {

// The whole file, as platform::ReadWholeFile reads it, in system room.
std::string_view ReadInto(const std::string& path, SystemRoomPtr& room) {
  platform::InputFile file(path);
  // The extra byte lets the final read see the end.
  std::size_t expected = file.SizeHint();
  std::size_t size = expected > 0 ? expected + 1 : 65536;
  room = MakeSystemRoom(size);
  std::size_t filled = 0;
  for (;;) {
    if (filled == size) {
      SystemRoomPtr grown = MakeSystemRoom(2 * size);
      std::memcpy(grown.get(), room.get(), filled);
      room = std::move(grown);
      size *= 2;
    }
    std::size_t got = file.Read(room.get() + filled, size - filled);
    if (got == 0) break;
    filled += got;
  }
  return std::string_view(room.get(), filled);
}

void Parse(ResourceFileStrings& owner, std::string_view bytes) {
  ResourceFileStrings* const file = &owner;

  // A marked text is converted as a whole; without one, each value on its own.
  std::string_view text;
  bool wholeStrict = false;  // the text is standard UTF-8 under a UTF-8 code page
  for (const Mark& mark : kWideMarks) {
    if (!bytes.starts_with(mark.bytes)) continue;
    file->markedEncoding = mark.encoding;
    file->decoded = text::Utf8ToText(WideToUtf8(bytes.substr(mark.bytes.size()), mark.encoding));
    text = file->decoded;
    break;
  }
  if (file->markedEncoding.empty() && bytes.starts_with(kUtf8Mark)) {
    std::string_view rest = bytes.substr(kUtf8Mark.size());
    if (text::CodePageIsUtf8() && text::IsStrictUtf8(rest)) {
      text = rest;
      wholeStrict = true;
    } else {
      file->decoded = text::Utf8ToText(rest);
      text = file->decoded;
    }
  }
  const bool convertValues = !YieldsLines(text);
  if (convertValues) {
    text = bytes;
    file->markedEncoding.clear();
  }

  // The scan starts after the first line that contains "Resources", within the
  // text up to its first NUL.
  if (const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size())) {
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  }
  const std::size_t found = text.find("Resources");
  if (found == std::string_view::npos) return;
  const std::size_t lineStart = text.find_last_of("\r\n", found) + 1;  // npos + 1 is 0
  const char* const lineEnd = FindLineEnd(text.data() + found, text.data() + text.size());
  file->codePage = CodePageOf(text.substr(lineStart, static_cast<std::size_t>(lineEnd - text.data()) - lineStart));
  std::unique_ptr<ValueReader> reader;
  if (convertValues) {
    // Raw lines that are standard UTF-8 throughout convert to themselves, every
    // value with them (quotes are ASCII, so no value starts or ends inside a
    // character): one pass over the text instead of one per value.
    const std::string_view rest = text.substr(static_cast<std::size_t>(lineEnd - text.data()));
    wholeStrict = text::CodePageIsUtf8() && text::IsStrictUtf8(rest);
    if (!wholeStrict) reader = std::make_unique<ValueReader>(*file);
  }

  file->strings.reserve(text.size() / 64);
  ScanQuotedLines(lineEnd, text.data() + text.size(), [&](const char* const* quotes, int count) {
    std::string_view id(quotes[0] + 1, static_cast<std::size_t>(quotes[1] - quotes[0] - 1));
    if (id.empty()) return;
    std::string_view value;
    if (count == 4) value = std::string_view(quotes[2] + 1, static_cast<std::size_t>(quotes[3] - quotes[2] - 1));
    bool strict = wholeStrict;
    if (reader) {
      bool idStrict = false, valueStrict = false;
      if (!reader->Read(id, id, idStrict) || id.empty()) return;
      reader->Read(value, value, valueStrict);
      strict = idStrict && valueStrict;
    }
    file->strings.push_back({id, value, strict});
  });
}

}  // namespace

std::unique_ptr<ResourceFileStrings> ReadResourceStrings(const std::string& path) {
  auto file = std::make_unique<ResourceFileStrings>();
  Parse(*file, ReadInto(path, file->read));
  return file;
}

std::unique_ptr<ResourceFileStrings> ParseResourceStrings(std::string read) {
  auto file = std::make_unique<ResourceFileStrings>();
  file->bytes = std::move(read);
  Parse(*file, file->bytes);
  return file;
}

}  // namespace editor
