// The one interface through which both programs show message boxes, so that tests
// can see what would have been shown and answer it.
#pragma once

#include <string>

namespace platform {

enum class MessageIcon { None, Error, Stop, Question, Warning, Information };
// SaveDiscardCancel asks what to do with work not yet saved; it answers Save, Discard
// or Cancel.
enum class MessageButtons { Ok, OkCancel, SaveDiscardCancel };
enum class MessageResult { Ok, Cancel, Save, Discard };

struct MessageBoxRequest {
  std::string text;
  std::string title;
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
  MessageResult defaultButton = MessageResult::Ok;
  bool taskModal = false;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box and returns the button chosen.
  virtual MessageResult Show(const MessageBoxRequest& request) = 0;
};

}  // namespace platform
