/*
 * Turns a language pair into the bytes of a PO file. The messages are built in memory with
 * libgettextpo, written by the library to a temporary file and read back from there. The header
 * goes in first, then the pair's strings in their order, then the obsolete messages.
 * MessageContext makes the key each string travels under, and SplitMessageContext takes it apart
 * again for the PO reader.
 */
#include "editor/exchange/po_writer.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "editor/exchange/exchange_failures.h"
#include "editor/exchange/gettext_po_file.h"
#include "editor/exchange/language_codes.h"
#include "platform/files.h"

namespace editor::exchange {
namespace {

// The header's revision date is the translation's own: the newest of its files,
// so that exporting the same files twice gives the same bytes.
std::string RevisionDate(long long modified) {
  const std::time_t when = static_cast<std::time_t>(modified);
  std::tm utc{};
  // Broken down as UTC, which the fixed "+0000" below states, so the machine's time zone does not
  // alter the output. A time of 0 gives "1970-01-01 00:00+0000".
  gmtime_r(&when, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M+0000", &utc);
  return buffer;
}

// Each field must end in a newline, since header fields are looked up line by line. The reader
// takes Language and both X-Parlivo fields back; the names still identify a language for which
// LanguageCode returns nothing.
std::string Header(const TranslationPair& pair) {
  return "Project-Id-Version: Vellumtide resources\n"
         "Report-Msgid-Bugs-To: \n"
         "PO-Revision-Date: " + RevisionDate(pair.translatedModified) + "\n"
         "Last-Translator: \n"
         "Language-Team: " + pair.translated + "\n"
         "Language: " + LanguageCode(pair.translated) + "\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\n"
         "Content-Transfer-Encoding: 8bit\n"
         "X-Generator: parlivo-cli\n"
         "X-Parlivo-Original: " + pair.original + "\n"
         "X-Parlivo-Translated: " + pair.translated + "\n";
}

// libgettextpo writes to a named file only: a private temporary one, read back.
class TemporaryFile {
 public:
  TemporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/parlivo-po-XXXXXX";
    // mkstemp creates the file and puts its real name over the X's in path_. The descriptor is
    // closed at once because the library opens the file by name.
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) throw platform::EFCreateError("Cannot create file \"" + path_ + "\". " + platform::SystemErrorText(errno));
    ::close(fd);
  }
  ~TemporaryFile() { ::unlink(path_.c_str()); }
  // A copy would unlink the same path a second time.
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::string MessageContext(std::string_view resFile, std::string_view resId) {
  return std::string(resFile) + "/" + std::string(resId);
}

// Cuts at the first slash only: "a.xml/12/3" gives "a.xml" and "12/3". Without a slash, or with
// one at the very front, both outputs keep what they held, so the reader's string stays without a
// key. An empty resId is accepted.
bool SplitMessageContext(std::string_view context, std::string& resFile, std::string& resId) {
  const std::size_t slash = context.find('/');
  if (slash == std::string_view::npos || slash == 0) return false;
  resFile = context.substr(0, slash);
  resId = context.substr(slash + 1);
  return true;
}

std::string FormatPo(const TranslationPair& pair) {
  PoFile file(po_file_create());
  {
    // A null domain means the library's default one. The iterator stands at the end of the empty
    // list and moves past each insertion, so messages keep the order they are inserted in; from
    // then on the file owns them.
    PoIterator messages(po_message_iterator(file.get(), nullptr));
    po_message_t header = po_message_create();
    // An empty msgid without a context is what marks the header. A string with an empty source
    // still has its context and is not mistaken for it.
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, Header(pair).c_str());
    po_message_insert(messages.get(), header);
    for (const PairString& string : pair.strings) {
      po_message_t message = po_message_create();
      po_message_set_msgctxt(message, MessageContext(string.resFile, string.resId).c_str());
      po_message_set_msgid(message, string.source.c_str());
      po_message_set_msgstr(message, string.target ? string.target->c_str() : "");
      if (string.previousSource) {
        // As msgmerge marks a message whose msgid changed: fuzzy, the old msgid kept.
        po_message_set_fuzzy(message, 1);
        po_message_set_prev_msgctxt(message, MessageContext(string.resFile, string.resId).c_str());
        po_message_set_prev_msgid(message, string.previousSource->c_str());
      }
      // Only a missing target gets the note; one that is present but empty is written with the
      // same empty msgstr and no comment.
      if (!string.target) {
        po_message_set_extracted_comments(
            message, ("Not in " + ReferencePath(pair.translated, string.resFile) + " yet").c_str());
      }
      // The library takes -1 as "no line number", so an unknown line leaves a reference to the
      // file alone.
      po_message_add_filepos(message, ReferencePath(pair.original, string.resFile).c_str(),
                             string.sourceLine > 0 ? static_cast<std::size_t>(string.sourceLine)
                                                   : static_cast<std::size_t>(-1));
      po_message_insert(messages.get(), message);
    }
    // A string the source lost goes on as msgmerge keeps it: an obsolete message
    // with the source it was translated from, which no tool takes for a live one.
    for (const PairString& string : pair.translatedOnly) {
      // An obsolete message needs both the old source as its msgid and a translation worth
      // keeping; strings without either are dropped.
      if (!string.previousSource || !string.target || string.target->empty()) continue;
      po_message_t message = po_message_create();
      po_message_set_msgctxt(message, MessageContext(string.resFile, string.resId).c_str());
      po_message_set_msgid(message, string.previousSource->c_str());
      po_message_set_msgstr(message, string.target->c_str());
      po_message_set_obsolete(message, 1);
      po_message_insert(messages.get(), message);
    }
  }
  // Its destructor removes the file on the throw below as well as on return, and on return only
  // after the bytes have been read.
  TemporaryFile temporary;
  PoErrors errors;
  po_file_write(file.get(), temporary.Path().c_str(), errors.Handler());
  if (errors.Any()) throw ETranslationFileError(errors.First());
  return platform::ReadWholeFile(temporary.Path());
}

}  // namespace editor::exchange
