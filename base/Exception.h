#pragma once
// The program's errors: every error the clock raises carries a message that the application shows
// as it stands. Portable; the system's own errors are EOSError (base/OSError.h, Windows).
#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// What cannot be held in memory: an image too large for it.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};
