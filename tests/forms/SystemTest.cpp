// The smaller pieces: system errors, text conversion, the 32-bit DIB and the pool of window
// procedures bound to objects.
#include "FormsTestSupport.h"

#include <set>

#include "forms/Graphics.h"
#include "forms/OSError.h"
#include "forms/WideText.h"

namespace {

// --- EOSError ----------------------------------------------------------------------------------

TEST(OSError, AFailedCallRaisesTheSystemsMessageForItsCode) {
  // Creating a window and destroying it yields a handle that was once valid, so the next call on
  // it fails with a known code.
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  try {
    RECT r;
    // Raised directly after the failed call, since another API call in between could replace the
    // thread's last error.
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
  // The fallback prints the code in decimal: 0x20001234 is 536870912 + 4660 = 536875572.
  EXPECT_EQ(e.Message(), "System error 536875572");
  EXPECT_THROW(RaiseLastOSError(ERROR_ACCESS_DENIED), EOSError);
  EXPECT_EQ(SysErrorMessage(ERROR_ACCESS_DENIED), "Access denied.");
}

TEST(WideText, RoundTripsAndReplacesInvalidSequences) {
  // The last character lies outside the 16-bit range, so it takes four bytes in UTF-8 and a
  // surrogate pair in Windows wide text.
  const std::string text = "Ungültiger Datentyp für 'Glass' € 𝄞";
  EXPECT_EQ(Utf8ToWide(text), L"Ungültiger Datentyp für 'Glass' € \U0001D11E");
  EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
  // The byte FF never occurs in valid UTF-8. The literal is split because "b" would otherwise be
  // read as another hex digit of the escape.
  EXPECT_EQ(Utf8ToWide("a\xFF" "b"), L"a\xFFFD" L"b");
  EXPECT_EQ(Utf8ToWide(""), L"");
}

// --- TBitmap -----------------------------------------------------------------------------------

TEST(Bitmap, IsATopDown32BitDibSelectedIntoItsOwnContext) {
  TBitmap bitmap;
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Bits(), nullptr);
  ASSERT_NE(bitmap.CanvasHandle(), nullptr);

  bitmap.SetWidth(4);
  EXPECT_TRUE(bitmap.Empty()) << "4 x 0 has no pixels";
  bitmap.SetHeight(3);
  ASSERT_FALSE(bitmap.Empty());
  EXPECT_EQ(GetCurrentObject(bitmap.CanvasHandle(), OBJ_BITMAP), bitmap.Handle());
  DIBSECTION dib{};
  // GetObjectW fills a whole DIBSECTION only for a DIB section; for an ordinary bitmap it returns
  // the smaller size of BITMAP.
  ASSERT_EQ(GetObjectW(bitmap.Handle(), sizeof dib, &dib), int(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmWidth, 4);
  EXPECT_EQ(dib.dsBm.bmHeight, 3);
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
  // Row 1 starts 4 pixels after row 0, which shows both that rows run downwards in memory and that
  // there is no padding between them.
  EXPECT_EQ(bitmap.ScanLine(1), bitmap.Bits() + 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(bitmap.ScanLine(y)[x], 0u);

  // GDI and the rows see the same pixels: row 0 is the top.
  SetPixelV(bitmap.CanvasHandle(), 1, 0, RGB(0x11, 0x22, 0x33));
  // A COLORREF keeps red in the low byte, so RGB(0x11, 0x22, 0x33) is 0x332211, while the DIB
  // pixel holds red highest and reads 0x112233. The mask leaves the top byte out of the
  // comparison.
  EXPECT_EQ(bitmap.ScanLine(0)[1] & 0xFFFFFF, 0x112233u);
  bitmap.ScanLine(2)[3] = 0xFF445566;
  EXPECT_EQ(GetPixel(bitmap.CanvasHandle(), 3, 2), RGB(0x44, 0x55, 0x66));

  bitmap.SetSize(4, 3);
  EXPECT_EQ(bitmap.ScanLine(2)[3], 0xFF445566u) << "the same size keeps the pixels";
  // A real change of size gives zeroed pixels, checked at the far corner, and the new bitmap must
  // again be the one selected into the context.
  bitmap.SetSize(196, 196);
  EXPECT_EQ(bitmap.Width(), 196);
  EXPECT_EQ(bitmap.ScanLine(195)[195], 0u);
  EXPECT_EQ(GetCurrentObject(bitmap.CanvasHandle(), OBJ_BITMAP), bitmap.Handle());
  bitmap.SetSize(0, 196);
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Handle(), nullptr);
}

// --- Window procedures bound to objects --------------------------------------------------------

TEST(ObjectInstance, EachProcedureCallsItsOwnMethodUntilThePoolIsUsedUp) {
  std::vector<WNDPROC> procs;
  std::vector<int> calls(kObjectInstanceCount, 0);
  for (int i = 0; i < kObjectInstanceCount; ++i)
    procs.push_back(MakeObjectInstance([&calls, i](TMessage& m) {
      ++calls[size_t(i)];
      // The result names the method that ran: WParam 7 through procedure 5 gives 7 * 100 + 5 =
      // 705.
      m.Result = LRESULT(m.WParam) * 100 + i;
    }));
  EXPECT_EQ(std::set<WNDPROC>(procs.begin(), procs.end()).size(), procs.size());
  // The loop above has taken every place, so one more request must throw. This counts on nothing
  // else holding a place when the test starts.
  EXPECT_THROW(MakeObjectInstance([](TMessage&) {}), Exception);

  TUtilWindow window([](TMessage&) { return false; });
  for (int i = 0; i < kObjectInstanceCount; ++i)
    EXPECT_EQ(CallWindowProcW(procs[size_t(i)], window.Handle(), WM_APP, 7, 0), 700 + i);
  EXPECT_EQ(calls, std::vector<int>(kObjectInstanceCount, 1));

  // A freed procedure no longer reaches its method, and its place can be taken again.
  FreeObjectInstance(procs[5]);
  EXPECT_EQ(CallWindowProcW(procs[5], window.Handle(), WM_APP, 7, 0), 0);
  EXPECT_EQ(calls[5], 1);
  // The other procedures are still held, so this request can succeed only through the place just
  // freed.
  WNDPROC again = MakeObjectInstance([](TMessage& m) { m.Result = -1; });
  EXPECT_EQ(CallWindowProcW(again, window.Handle(), WM_APP, 0, 0), -1);
  FreeObjectInstance(again);
  for (int i = 0; i < kObjectInstanceCount; ++i)
    if (i != 5) FreeObjectInstance(procs[size_t(i)]);
}

TEST(ObjectInstance, ServesAsTheProcedureOfARealWindow) {
  TUtilWindow window([](TMessage&) { return false; });
  std::vector<UINT> seen;
  WNDPROC proc = MakeObjectInstance([&](TMessage& m) {
    seen.push_back(m.Msg);
    m.Result = m.Msg == WM_APP ? LRESULT(m.LParam) + 1 : 0;
  });
  // The old procedure is kept because it must go back before proc is freed; otherwise the window
  // would still call proc when it is destroyed at the end of the test.
  auto old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window.Handle(), GWLP_WNDPROC)), proc);
  // A pointer-sized value survives the trip both ways.
  LPARAM big = LPARAM(sizeof(LPARAM) == 8 ? 0x123456789ALL : 0x12345678L);
  // On a 64-bit build, cutting the value to 32 bits would turn 0x123456789A into 0x3456789A, so
  // the sum would not match.
  EXPECT_EQ(SendMessageW(window.Handle(), WM_APP, 0, big), big + 1);
  EXPECT_EQ(seen, std::vector<UINT>{WM_APP});
  SetWindowLongPtrW(window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  FreeObjectInstance(proc);
}

}  // namespace
