// Ownership and error collection around GNU gettext's libgettextpo, shared by the
// PO reader and writer.
#pragma once

#include <gettext-po.h>

#include <memory>
#include <string>

namespace editor::exchange {

// Frees the file. The library's own free leaves the messages' contexts behind, so
// they are released first.
struct PoFileFree {
  void operator()(po_file_t file) const;
};
using PoFile = std::unique_ptr<std::remove_pointer_t<po_file_t>, PoFileFree>;

struct PoIteratorFree {
  void operator()(po_message_iterator_t iterator) const { po_message_iterator_free(iterator); }
};
using PoIterator = std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, PoIteratorFree>;

// The library reports problems through a handler of plain function pointers; this
// collects the first error with its place, so that the caller can raise it once the
// library has returned (an exception must not pass through the library's C frames).
// Not reentrant: one collection at a time per process, which the single-threaded
// command line is.
class PoErrors {
 public:
  PoErrors();
  ~PoErrors();
  PoErrors(const PoErrors&) = delete;
  PoErrors& operator=(const PoErrors&) = delete;

  po_xerror_handler_t Handler() const;
  bool Any() const { return any_; }
  // "file:line: message" of the first error (the library's own wording).
  std::string First() const { return First(kNoLine); }
  // The same with the line no later than `lastLine`, the file's last: at an end
  // it did not expect, the library names the line after it.
  std::string First(std::size_t lastLine) const;

 private:
  friend struct PoErrorSink;
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
  bool any_ = false;
  std::string file_;  // empty when the library named none
  std::size_t line_ = kNoLine;
  std::string text_;
};

}  // namespace editor::exchange
