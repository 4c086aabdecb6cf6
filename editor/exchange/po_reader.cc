#include "editor/exchange/po_reader.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "editor/exchange/exchange_failures.h"
#include "editor/exchange/gettext_po_file.h"
#include "editor/exchange/po_writer.h"
#include "platform/files.h"

namespace editor::exchange {
namespace {

std::string HeaderField(const char* header, const char* field) {
  if (header == nullptr) return std::string();
  char* value = po_header_field(header, field);
  if (value == nullptr) return std::string();
  std::string result(value);
  std::free(value);
  return result;
}

std::string CharsetOf(const std::string& contentType) {
  const std::size_t at = contentType.find("charset=");
  if (at == std::string::npos) return std::string();
  std::string charset = contentType.substr(at + 8);
  const std::size_t end = charset.find_first_of(" ;\t");
  if (end != std::string::npos) charset.resize(end);
  return charset;
}

bool IsUtf8Name(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  // "CHARSET" is the template's placeholder: gettext reads such a file as ASCII,
  // which UTF-8 contains.
  return name.empty() || name == "UTF-8" || name == "UTF8" || name == "CHARSET" || name == "ASCII" ||
         name == "US-ASCII";
}

// Converts the PO's texts from its charset into UTF-8.
class ToUtf8 {
 public:
  ToUtf8(const std::string& path, int line, const std::string& charset) {
    if (IsUtf8Name(charset)) return;
    cd_ = iconv_open("UTF-8", charset.c_str());
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw ETranslationFileError(path + ":" + std::to_string(line) + ": the charset \"" + charset +
                                  "\" of the header is not known");
    }
    path_ = path;
    charset_ = charset;
  }
  ~ToUtf8() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  ToUtf8(const ToUtf8&) = delete;
  ToUtf8& operator=(const ToUtf8&) = delete;

  std::string operator()(const char* text, int line) const {
    std::string in = text != nullptr ? text : "";
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return in;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 16, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    if (iconv(cd_, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) {
      const std::string place = line > 0 ? ":" + std::to_string(line) : std::string();
      throw ETranslationFileError(path_ + place + ": a text is not valid " + charset_);
    }
    out.resize(out.size() - toLeft);
    return out;
  }

 private:
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  std::string path_;
  std::string charset_;
};

// The library tells no message's place in the file. Every message, obsolete ones
// too, has exactly one msgid keyword, in file order, so the n-th one belongs to
// the n-th message; the message starts at its msgctxt's line when one stands
// before it. The file is cut into tokens as the library's reader cuts it: blank
// space between them, strings in quotes, a "#" comment to the end of its line
// unless it is "#~ " (an obsolete message's words follow), and keywords.
//
// Lines are counted as the library counts them in its own messages: a line ends at
// LF only. A carriage return is blank space to it, so a bare one neither ends a
// line nor separates anything but tokens; and a backslash right before an LF joins
// the two lines wherever it stands, in a string, a comment or a keyword.
std::vector<int> MessageLines(std::string_view bytes) {
  // The text as the library reads it, the joins taken out; `joins` holds where in
  // it each one was, so that its line still counts.
  std::string joined;
  std::vector<std::size_t> joins;
  joined.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\\' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
      joins.push_back(joined.size());
      ++at;
    } else {
      joined += bytes[at];
    }
  }
  std::vector<int> lines;
  int context = 0;  // the msgctxt line since the last msgid, if any
  int breaks = 0;   // the LFs passed in `joined`
  std::size_t joinsPassed = 0;
  auto lineAt = [&](std::size_t at) {
    while (joinsPassed < joins.size() && joins[joinsPassed] <= at) ++joinsPassed;
    return 1 + breaks + static_cast<int>(joinsPassed);
  };
  const std::string_view blank = " \t\r\f\v";
  auto isWordByte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (std::size_t at = 0; at < joined.size();) {
    const char c = joined[at];
    if (c == '\n') {
      ++breaks;
      ++at;
    } else if (blank.find(c) != std::string_view::npos) {
      ++at;
    } else if (c == '#' && joined.compare(at, 2, "#~") == 0 && joined.compare(at, 3, "#~|") != 0) {
      at += 2;  // an obsolete message's words ("#~| msgid" is its previous text: a comment)
    } else if (c == '#') {
      at = std::min(joined.find('\n', at), joined.size());
    } else if (c == '"') {
      // A string ends at its closing quote, or at the line's end, which the
      // library refuses.
      for (++at; at < joined.size() && joined[at] != '"' && joined[at] != '\n'; ++at) {
        if (joined[at] == '\\' && at + 1 < joined.size() && joined[at + 1] != '\n') ++at;
      }
      if (at < joined.size() && joined[at] == '"') ++at;
    } else if (isWordByte(c)) {
      const std::size_t start = at;
      while (at < joined.size() && isWordByte(joined[at])) ++at;
      const std::string_view word = std::string_view(joined).substr(start, at - start);
      if (word == "msgctxt") context = lineAt(start);
      if (word == "msgid") {
        lines.push_back(context > 0 ? context : lineAt(start));
        context = 0;
      }
    } else {
      ++at;
    }
  }
  return lines;
}

// The file's last line as the library counts them: 1 for an empty file.
std::size_t LastLine(std::string_view bytes) {
  const std::size_t breaks = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  return std::max<std::size_t>(1, breaks + (bytes.empty() || bytes.back() == '\n' ? 0 : 1));
}

// The domain's header entry (owned by the file), or null. Looked up among the
// messages rather than through po_file_domain_header, whose copy the caller
// would have to free although it is declared const.
const char* HeaderOf(po_file_t file, const char* domain) {
  PoIterator messages(po_message_iterator(file, domain));
  while (po_message_t message = po_next_message(messages.get())) {
    if (!po_message_is_obsolete(message) && po_message_msgctxt(message) == nullptr &&
        *po_message_msgid(message) == '\0') {
      return po_message_msgstr(message);
    }
  }
  return nullptr;
}

// The messages of every domain, obsolete ones and headers included.
std::size_t MessageCount(po_file_t file) {
  std::size_t count = 0;
  for (const char* const* domain = po_file_domains(file); *domain != nullptr; ++domain) {
    PoIterator messages(po_message_iterator(file, *domain));
    while (po_next_message(messages.get()) != nullptr) ++count;
  }
  return count;
}

}  // namespace

TranslationFile ReadPo(const std::string& path) {
  // Read once for the places of the messages, which the library does not tell.
  const std::string bytes = platform::ReadWholeFile(path);
  PoErrors errors;
  PoFile file(po_file_read(path.c_str(), errors.Handler()));
  if (errors.Any()) throw ETranslationFileError(errors.First(LastLine(bytes)));
  if (!file) throw ETranslationFileError(path + ": cannot be read as PO: " + platform::SystemErrorText(errno));

  TranslationFile result;
  result.path = path;
  result.format = ExchangeFormat::Po;
  // Should the scan have cut the file otherwise than the library did (it knows
  // no message's line then), no message gets a place rather than another's.
  std::vector<int> messageLines = MessageLines(bytes);
  if (messageLines.size() != MessageCount(file.get())) messageLines.assign(MessageCount(file.get()), 0);
  std::size_t index = 0;  // messages seen, obsolete ones and headers included
  bool anyMessage = false;

  for (const char* const* domain = po_file_domains(file.get()); *domain != nullptr; ++domain) {
    const char* header = HeaderOf(file.get(), *domain);
    const int headerLine = messageLines.empty() || messageLines.front() == 0 ? 1 : messageLines.front();
    if (header != nullptr && result.languageCode.empty() && result.languageName.empty()) {
      result.languageCode = HeaderField(header, "Language");
      result.languageName = HeaderField(header, "X-Parlivo-Translated");
      result.sourceLanguageName = HeaderField(header, "X-Parlivo-Original");
      result.languageLine = headerLine;
    }
    const ToUtf8 convert(path, headerLine, CharsetOf(HeaderField(header, "Content-Type")));

    PoIterator messages(po_message_iterator(file.get(), *domain));
    while (po_message_t message = po_next_message(messages.get())) {
      anyMessage = true;
      const int line = messageLines[index];
      ++index;
      const char* context = po_message_msgctxt(message);
      const char* msgid = po_message_msgid(message);
      if (po_message_is_obsolete(message)) continue;
      if (context == nullptr && *msgid == '\0') continue;  // the header

      ImportedString string;
      string.line = line;
      if (context != nullptr) SplitMessageContext(convert(context, line), string.resFile, string.resId);
      string.source = convert(msgid, line);
      string.plural = po_message_msgid_plural(message) != nullptr;
      string.target = convert(string.plural ? po_message_msgstr_plural(message, 0) : po_message_msgstr(message), line);
      string.fuzzy = po_message_is_fuzzy(message) != 0;
      if (po_filepos_t position = po_message_filepos(message, 0)) {
        string.referenceFile = convert(po_filepos_file(position), line);
        const std::size_t start = po_filepos_start_line(position);
        if (start != static_cast<std::size_t>(-1) && start < 1000000000) string.referenceLine = static_cast<int>(start);
      }
      result.strings.push_back(std::move(string));
    }
  }
  if (!anyMessage) throw ETranslationFileError(path + ":1: not a PO file: it holds no message");
  return result;
}

}  // namespace editor::exchange
