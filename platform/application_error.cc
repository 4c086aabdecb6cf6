/*
 * Builds the failure texts shown to the user; ShowApplicationError gathers kind, address and
 * message from the exception and puts them in a box.
 */
#include "platform/application_error.h"

#include <cstdio>

#include "platform/failures.h"

namespace platform {

std::string ApplicationErrorText(std::string_view kind, std::string_view module,
                                 std::uint32_t address, std::string_view message) {
  // Eight digits and the closing NUL; a 32-bit value never needs more.
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(address));
  std::string text = "Exception " + std::string(kind) + " in module " + std::string(module) + " at " +
                     std::string(hex) + ".\n" + std::string(message);
  if (!message.empty() && message.back() != '.') text += '.';
  text += '\n';
  return text;
}

void ShowApplicationError(MessageBoxes& boxes, const std::exception& failure,
                          std::string_view module) {
  MessageBoxRequest request;
  request.text = ApplicationErrorText(KindNameOf(failure), module, CodeAddressOf(failure), failure.what());
  request.title = "Application Error";
  request.buttons = MessageButtons::Ok;
  request.icon = MessageIcon::Stop;
  request.taskModal = true;
  boxes.Show(request);
}

std::string DefaultHandlerText(std::string_view message) {
  std::string text(message);
  // The unsigned casts make bytes from 128 up compare as greater than the full stop, so a message
  // ending in a non-ASCII character gets one. A final "?" (63) does too, but "!" (33) does not, as
  // "." is 46.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

}  // namespace platform
