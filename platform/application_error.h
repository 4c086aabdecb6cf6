// The texts with which failures reach the user.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "platform/message_box.h"

namespace platform {

// "Exception <kind> in module <module> at <address>.\n<message>[.]\n": the full stop
// after the message unless it is empty or already ends with one; the address as
// eight upper-case hexadecimal digits.
std::string ApplicationErrorText(std::string_view kind, std::string_view module,
                                 std::uint32_t address, std::string_view message);

// The "Application Error" box for a failure that ends the program: stop icon, OK,
// task-modal. `module` is the program's file name.
void ShowApplicationError(MessageBoxes& boxes, const std::exception& failure,
                          std::string_view module);

// The message as the application's default handler shows it: a full stop is added
// when the last character comes after "." in character order.
std::string DefaultHandlerText(std::string_view message);

}  // namespace platform
