// Errors reported by the system, with the system's own text.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/OSError.h"

namespace {

TEST(OSError, AFailedCallRaisesTheSystemsMessageForItsCode) {
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  try {
    RECT r;
    if (!GetWindowRect(gone, &r)) RaiseLastOSError();
    FAIL() << "GetWindowRect of a destroyed window succeeded";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_STREQ(e.what(), "Invalid window handle.");
  }
}

TEST(OSError, ACodeWithoutSystemTextGetsAFallback) {
  EOSError e(0x20001234);  // a customer-defined code, which the system has no text for
  EXPECT_EQ(e.ErrorCode(), 0x20001234u);
  EXPECT_EQ(e.Message(), "System error 536875572");
  EXPECT_THROW(RaiseLastOSError(ERROR_ACCESS_DENIED), EOSError);
  EXPECT_EQ(SysErrorMessage(ERROR_ACCESS_DENIED), "Access denied.");
}

}  // namespace
