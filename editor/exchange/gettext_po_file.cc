#include "editor/exchange/gettext_po_file.h"

#include <algorithm>
#include <string_view>

namespace editor::exchange {
namespace {

PoErrors* active = nullptr;

}  // namespace

void PoFileFree::operator()(po_file_t file) const {
  for (const char* const* domain = po_file_domains(file); *domain != nullptr; ++domain) {
    po_message_iterator_t messages = po_message_iterator(file, *domain);
    while (po_message_t message = po_next_message(messages)) {
      po_message_set_msgctxt(message, nullptr);
      po_message_set_prev_msgctxt(message, nullptr);
    }
    po_message_iterator_free(messages);
  }
  po_file_free(file);
}

struct PoErrorSink {
  static void Record(int severity, const char* filename, std::size_t lineno, const char* text) {
    if (active == nullptr || severity == PO_SEVERITY_WARNING || active->any_) return;
    active->any_ = true;
    if (filename != nullptr) {
      active->file_ = filename;
      active->line_ = lineno;
    }
    std::string_view what = text != nullptr ? text : "unknown error";
    while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.remove_suffix(1);
    active->text_ = what;
  }

  // The library asks that a fatal error not return; it comes only after the
  // errors it sums up (the "found N fatal errors" line), and returning lets the
  // library finish and free what it holds, so the first error is what is kept.
  static void XError(int severity, po_message_t, const char* filename, std::size_t lineno, std::size_t, int,
                     const char* text) {
    Record(severity, filename, lineno, text);
  }
  static void XError2(int severity, po_message_t, const char* filename1, std::size_t lineno1, std::size_t, int,
                      const char* text1, po_message_t, const char*, std::size_t, std::size_t, int, const char*) {
    Record(severity, filename1, lineno1, text1);
  }
};

namespace {

const po_xerror_handler kHandler = {PoErrorSink::XError, PoErrorSink::XError2};

}  // namespace

PoErrors::PoErrors() { active = this; }
PoErrors::~PoErrors() {
  if (active == this) active = nullptr;
}

po_xerror_handler_t PoErrors::Handler() const { return &kHandler; }

std::string PoErrors::First(std::size_t lastLine) const {
  if (file_.empty()) return text_;
  std::string message = file_;
  if (line_ != kNoLine) message += ":" + std::to_string(std::max<std::size_t>(1, std::min(line_, lastLine)));
  return message + ": " + text_;
}

}  // namespace editor::exchange

// libgettextpo's parser drops the strings of tokens it rejects without freeing them
// (a syntax error, an empty file); that memory is the library's, gone with the
// process, and not ours to free. The library has no frame pointers, so its own
// allocators (xmalloc, xrealloc, ...) are the only frames LeakSanitizer sees of it:
// allocations inside the library are left unreported. Our side holds what the API
// hands over in owners that free it (PoFile, PoIterator), contexts included.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgettextpo.so\n"; }
