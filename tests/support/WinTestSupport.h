#pragma once
// What the Windows tests share: an application of each test's own, a message pump with a time
// limit, and a watcher that reads and closes the real error boxes.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "forms/Forms.h"

// On a display without a window manager, Wine waits two seconds for the manager that never comes
// each time a window it handed to one is hidden. Keeps this program's windows away from a window
// manager (a setting of Wine's for this program alone, read when its first window is made): the
// windows behave the same, without the wait. Every program linked with this support does it as
// it starts.
void UseUnmanagedWindows();

// A known deviation of Wine's from Windows, accepted by name where the check still runs, as Wine's
// own tests accept a deviation of Windows' with broken(): true when the program runs under Wine
// and `deviates` holds; always false on Windows, where the check holds as written.
//   EXPECT_TRUE(Topmost(window) == expected || WineDeviation(...what Wine does instead...));
bool WineDeviation(bool deviates);

// Each test gets an application of its own (Application points to it), so that one test's main
// form, WM_QUIT or title does not reach the next.
class TAppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<TApplication> FApp;

 private:
  TApplication* FSaved = nullptr;
};

// Runs the message loop through ProcessMessages until `done` holds or `timeoutMs` has passed;
// returns whether `done` held.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000);

// Watches, from a thread of its own, for message boxes with the given caption in this process:
// reads each box's text from the box itself, keeps it open for `holdMs`, then presses its OK
// button. Counts how many such boxes were ever open at once.
class TBoxWatcher {
 public:
  TBoxWatcher(const std::string& caption, int holdMs = 0);
  ~TBoxWatcher();
  std::vector<std::string> Texts();
  int MostOpenAtOnce() const { return FMostOpen; }
  // Whether a box is open right now.
  bool Open() const { return FOpen; }

 private:
  void Watch();
  std::wstring FCaption;
  int FHoldMs;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FOpen{false};
  std::atomic<int> FMostOpen{0};
  std::mutex FLock;
  std::vector<std::string> FTexts;
  std::thread FThread;
};

// What the process holds of the system's resources: kernel handles, GDI objects and committed
// memory. Windows reports each through its documented calls; Wine 8 stubs GetGuiResources and
// GetProcessHandleCount, so there the same counts come from what Wine does implement: the system's
// handle list (filtered to this process) and Wine's per-process GDI handle table.
struct TProcessResources {
  long Handles = 0;
  long GdiObjects = 0;
  size_t CommittedBytes = 0;
};
TProcessResources CurrentProcessResources();
