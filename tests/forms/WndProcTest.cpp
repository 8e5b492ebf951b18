// The pool of window procedures bound to objects, and the catch boundary's sink.
#include <set>
#include <string>

#include "forms/Timers.h"
#include "tests/forms/FormsTestSupport.h"

namespace {

// --- Window procedures bound to objects --------------------------------------------------------

TEST(ObjectInstance, EachProcedureCallsItsOwnMethodUntilThePoolIsUsedUp) {
  std::vector<WNDPROC> procs;
  std::vector<int> calls(kObjectInstanceCount, 0);
  for (int i = 0; i < kObjectInstanceCount; ++i)
    procs.push_back(MakeObjectInstance([&calls, i](TMessage& m) {
      ++calls[size_t(i)];
      m.Result = LRESULT(m.WParam) * 100 + i;
    }));
  EXPECT_EQ(std::set<WNDPROC>(procs.begin(), procs.end()).size(), procs.size());
  EXPECT_THROW(MakeObjectInstance([](TMessage&) {}), Exception);

  TUtilWindow window([](TMessage&) { return false; });
  for (int i = 0; i < kObjectInstanceCount; ++i)
    EXPECT_EQ(CallWindowProcW(procs[size_t(i)], window.Handle(), WM_APP, 7, 0), 700 + i);
  EXPECT_EQ(calls, std::vector<int>(kObjectInstanceCount, 1));

  // A freed procedure no longer reaches its method, and its place can be taken again.
  FreeObjectInstance(procs[5]);
  EXPECT_EQ(CallWindowProcW(procs[5], window.Handle(), WM_APP, 7, 0), 0);
  EXPECT_EQ(calls[5], 1);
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
  auto old =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window.Handle(), GWLP_WNDPROC)), proc);
  // A pointer-sized value survives the trip both ways.
  LPARAM big = LPARAM(sizeof(LPARAM) == 8 ? 0x123456789ALL : 0x12345678L);
  EXPECT_EQ(SendMessageW(window.Handle(), WM_APP, 0, big), big + 1);
  EXPECT_EQ(seen, std::vector<UINT>{WM_APP});
  SetWindowLongPtrW(window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  FreeObjectInstance(proc);
}

// --- The catch boundary ------------------------------------------------------------------------

// An error caught around a handler goes to the sink the boundary was given, with no application
// involved: a timer whose handler fails, its tick fetched by the test's own loop.
TEST(GuardedCall, AnErrorGoesToTheSinkItWasGiven) {
  std::vector<std::string> caught;
  TErrorSink previous = SetGuardedErrorSink([&](const std::exception& error) { caught.push_back(error.what()); });
  {
    TTimer timer(nullptr);
    timer.SetInterval(10);
    timer.SetOnTimer([&](TObject*) {
      timer.SetEnabled(false);
      throw Exception("the tick failed");
    });
    for (const DWORD start = GetTickCount(); caught.empty() && GetTickCount() - start < 3000;) {
      MSG msg;
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
      else
        Sleep(5);
    }
  }
  GuardedCall([] { throw 42; });
  SetGuardedErrorSink(std::move(previous));
  EXPECT_EQ(caught, (std::vector<std::string>{"the tick failed", "An unknown error occurred"}));
}

}  // namespace
