/*
 * Turns a Windows error code into an exception whose text is fetched at construction. The
 * RaiseLastOSError without argument reads the thread's last error, so it must directly follow the
 * failed call.
 */
#include "base/OSError.h"

#include <memory>

#include "base/WideText.h"

namespace {

struct TLocalFree {
  void operator()(wchar_t* p) const { LocalFree(p); }
};

}  // namespace

std::string SysErrorMessage(DWORD errorCode) {
  wchar_t* buffer = nullptr;
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // FormatMessageW allocated the buffer, so LocalFree must release it, also if the conversion
  // below throws; on failure it stays null and nothing is freed.
  std::unique_ptr<wchar_t, TLocalFree> owned(buffer);
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' '))
    --length;
  if (length == 0) return "System error " + std::to_string(errorCode);
  return WideToUtf8(std::wstring_view(buffer, length));
}

EOSError::EOSError(DWORD errorCode) : Exception(SysErrorMessage(errorCode)), FErrorCode(errorCode) {}

void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(DWORD errorCode) { throw EOSError(errorCode); }
