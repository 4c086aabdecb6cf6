// Message boxes for a program without a window: each box is written to a stream
// (standard error for Kestrix), the title on a line of its own when it is not empty,
// then the text. Every box is answered with its default button.
#pragma once

#include <ostream>

#include "platform/message_box.h"

namespace platform {

class StreamMessageBoxes : public MessageBoxes {
 public:
  explicit StreamMessageBoxes(std::ostream& out) : out_(out) {}
  MessageResult Show(const MessageBoxRequest& request) override;

 private:
  std::ostream& out_;
};

}  // namespace platform
