// Failure kinds of both programs. Every failure is an exception whose class name is
// its kind; the message is the exact text the user is shown, and the code address
// identifies the place that raised it (the "%p" of "Exception %s in module %s at %p.").
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace platform {

class Exception : public std::exception {
 public:
  // The default arguments take the file and line of the expression that raises.
  explicit Exception(std::string message, const char* file = __builtin_FILE(), int line = __builtin_LINE());

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  // The kind's class name, such as "EFOpenError".
  virtual const char* KindName() const noexcept { return "Exception"; }
  // Eight hexadecimal digits' worth of address derived from the raising source line.
  std::uint32_t CodeAddress() const noexcept { return address_; }

 private:
  std::string message_;
  std::uint32_t address_;
};

#define PK_FAILURE_KIND(Name)                                           \
  class Name : public Exception {                                       \
   public:                                                              \
    using Exception::Exception;                                         \
    const char* KindName() const noexcept override { return #Name; }    \
  }

PK_FAILURE_KIND(EFOpenError);     // a file cannot be opened for reading
PK_FAILURE_KIND(EFCreateError);   // a file cannot be created or replaced
PK_FAILURE_KIND(EReadError);      // reading an opened file failed
PK_FAILURE_KIND(EWriteError);     // a write failed or came out short
PK_FAILURE_KIND(EDatabaseError);  // the working table refused an operation
PK_FAILURE_KIND(EOleException);   // the record set refused a file or an expression
PK_FAILURE_KIND(EConvertError);   // a text could not be converted

#undef PK_FAILURE_KIND

// Kind name for any exception: our own kinds by name, std::bad_alloc as
// "EOutOfMemory", anything else as "Exception".
const char* KindNameOf(const std::exception& failure) noexcept;

// Code address for any exception: our own kinds' address, a fixed one otherwise.
std::uint32_t CodeAddressOf(const std::exception& failure) noexcept;

}  // namespace platform
