/*
 * Prints message boxes as text lines and returns without waiting for an answer.
 */
#include "platform/stream_message_boxes.h"

namespace platform {

MessageResult StreamMessageBoxes::Show(const MessageBoxRequest& request) {
  if (!request.title.empty()) out_ << request.title << '\n';
  out_ << request.text;
  // The empty test comes first because back() needs at least one character.
  if (request.text.empty() || request.text.back() != '\n') out_ << '\n';
  out_.flush();
  return request.defaultButton;
}

}  // namespace platform
