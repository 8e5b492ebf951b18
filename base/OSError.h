#pragma once
// Errors reported by the operating system, with the system's own description.
#include <windows.h>

#include "base/Exception.h"

class EOSError : public Exception {
 public:
  explicit EOSError(DWORD errorCode);
  DWORD ErrorCode() const noexcept { return FErrorCode; }

 private:
  DWORD FErrorCode;
};

// The system's description of an error code in UTF-8, without the trailing line break; a
// generic text naming the code when the system has none.
std::string SysErrorMessage(DWORD errorCode);

// Raise EOSError for the calling thread's last error, or for the given code.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(DWORD errorCode);
