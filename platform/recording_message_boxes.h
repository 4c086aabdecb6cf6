// Message boxes for tests: every request is recorded, and each is answered with the
// next queued answer, or with its default button when none is queued.
#pragma once

#include <deque>
#include <vector>

#include "platform/message_box.h"

namespace platform {

class RecordingMessageBoxes : public MessageBoxes {
 public:
  MessageResult Show(const MessageBoxRequest& request) override {
    shown.push_back(request);
    if (answers.empty()) return request.defaultButton;
    MessageResult answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<MessageBoxRequest> shown;
  std::deque<MessageResult> answers;
};

}  // namespace platform
