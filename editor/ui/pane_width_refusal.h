// The text pane's refusal of a translation that does not fit its field: the
// stored text (what Save writes) takes more bytes than the Translated field holds,
// counted by plain_text::StoredBytes as the table counts them when it cuts. The
// edit is kept in the pane until it is shortened or taken back. No Qt.
#pragma once

#include <string>

#include "editor/plain_text/stored_width.h"
#include "platform/failures.h"

namespace editor {

class ETextTooLong : public platform::Exception {
 public:
  using Exception::Exception;
  const char* KindName() const noexcept override { return "ETextTooLong"; }
};

// "The translation takes 262 bytes of the 250 its field holds: shorten it by 12
// bytes, or press Esc to take the edit back."
std::string TooLongMessage(const plain_text::WidthUse& use);

// "37 / 250 bytes", or "262 / 250 bytes: 12 too many" when it does not fit.
std::string WidthCaption(const plain_text::WidthUse& use);

}  // namespace editor
