// The Windows program's clocks: real forms from the program's stream, real windows, the registry of
// the test's Wine prefix, and their one timer on the message loop.
#include <gtest/gtest.h>

#include <vector>

#include "app/win/Startup.h"
#include "app/win/WinClocks.h"
#include "base/Handles.h"
#include "tests/app/ClockWindowFixture.h"

namespace {

class WinClocksTest : public ClockWindowTest {};

RECT WindowRect(const TForm1& form) {
  RECT r{};
  GetWindowRect(form.Handle(), &r);
  return r;
}

bool KeyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str() + 1, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

// The start opens the first clock as the application's main form and every stored further one,
// each at its place and in its zone, each ticking from the set's one timer, not its own Timer1.
TEST_F(WinClocksTest, TheStartOpensEveryStoredClockEachTickingFromTheOneTimer) {
  WriteIntSetting(kSettingsKey, kPosLeft, 600);
  WriteIntSetting(kSettingsKey, kPosTop, 300);
  WriteIntSetting(ClockKey(3), kPosLeft, 200);
  WriteIntSetting(ClockKey(3), kPosTop, 300);
  WriteStringSetting(ClockKey(3), kTimeZone, "Asia/Tokyo");
  TWinClocks clocks;
  clocks.Start();
  ASSERT_NE(Form1, nullptr);
  TForm1* third = clocks.Form(3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(clocks.Form(2), nullptr);
  EXPECT_TRUE(IsWindowVisible(third->Handle())) << "a further clock is shown at once";
  EXPECT_EQ(WindowRect(*third).left, 200);
  EXPECT_EQ(WindowRect(*Form1).left, 600);
  EXPECT_EQ(third->Dial().City(), "Tokyo");
  EXPECT_EQ(Form1->Dial().City(), "");

  for (TForm1* form : {Form1, third}) {
    EXPECT_FALSE(form->Timer1->Enabled()) << "no timer of its own";
    EXPECT_TRUE(clocks.Set().Ticker().Armed(form)) << "its first tick asked of the set";
  }
  // A new second's frame (its second hand moved) in both windows.
  const auto pixels = [](TForm1& form) {
    TFrameTarget& dib = *form.LayeredForm1->Dib();
    return std::vector<TColor32>(dib.Bits(), dib.Bits() + size_t(dib.Width()) * size_t(dib.Height()));
  };
  const std::vector<TColor32> firstBefore = pixels(*Form1), thirdBefore = pixels(*third);
  EXPECT_TRUE(PumpUntil([&] { return pixels(*Form1) != firstBefore && pixels(*third) != thirdBefore; }))
      << "both clocks tick";
}

// "New Clock" opens a further clock beside the one it was chosen on, its values under its own key;
// "Remove Clock" hides it at once, deletes its key and frees its form from the message loop;
// "Close" on any clock ends the loop.
TEST_F(WinClocksTest, NewClockOpensAWindowBesideAndRemoveClockFreesItAndItsKey) {
  WriteIntSetting(kSettingsKey, kPosLeft, 600);
  WriteIntSetting(kSettingsKey, kPosTop, 300);
  TWinClocks clocks;
  clocks.Start();
  Form1->NewClock1->Click();
  TForm1* second = clocks.Form(2);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(IsWindowVisible(second->Handle()));
  const RECT first = WindowRect(*Form1), beside = WindowRect(*second);
  EXPECT_EQ(beside.right, first.left) << "to its left";
  EXPECT_EQ(beside.top, first.top);
  EXPECT_EQ(ReadIntSetting(ClockKey(2), kPosLeft), beside.left);
  EXPECT_TRUE(SettingExists(ClockKey(2), kTimeZone));

  Form1->PopupMenu1->OnPopup(Form1->PopupMenu1);
  EXPECT_FALSE(Form1->RemoveClock1->Enabled()) << "the first clock stays";
  second->PopupMenu1->OnPopup(second->PopupMenu1);
  EXPECT_TRUE(second->RemoveClock1->Enabled());

  const int components = Application->ComponentCount();
  const HWND window = second->Handle();
  second->RemoveClock1->Click();
  EXPECT_FALSE(IsWindowVisible(window)) << "off the screen at once";
  EXPECT_FALSE(KeyExists(ClockKey(2))) << "its values forgotten";
  EXPECT_EQ(clocks.Form(2), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return Application->ComponentCount() == components - 1; })) << "its form freed";
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(KeyExists(ClockKey(2))) << "not stored again as it went";

  Form1->NewClock1->Click();
  ASSERT_NE(clocks.Form(2), nullptr) << "the number free again";
  clocks.Form(2)->est1->Click();
  EXPECT_TRUE(PumpUntil([] { return Application->Terminated(); })) << "Close on a further clock ends the program";
}

// Another start of the program brings every clock into view: each comes above the other windows.
TEST_F(WinClocksTest, AnotherStartBringsEveryClockIntoView) {
  for (const int number : {1, 2}) {
    WriteBoolSetting(ClockKey(number), kOnDesktop, false);
    WriteIntSetting(ClockKey(number), kPosLeft, 300 * number);
    WriteIntSetting(ClockKey(number), kPosTop, 300);
  }
  TWinClocks clocks;
  clocks.Start();
  Form1->Show();  // as the application's message loop shows its main form
  TForm1* second = clocks.Form(2);
  ASSERT_NE(second, nullptr);
  TWindowHandle cover(CreateWindowExW(0, L"STATIC", L"cover", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 1200, nullptr, nullptr,
                                      nullptr, nullptr));
  ASSERT_TRUE(Above(cover.Get(), Form1->Handle()));
  ASSERT_TRUE(Above(cover.Get(), second->Handle()));
  SendMessageW(Application->Handle(), ShowClockMessage(), 0, 0);
  EXPECT_TRUE(Above(Form1->Handle(), cover.Get()));
  EXPECT_TRUE(Above(second->Handle(), cover.Get()));
}

// What the system tells the program reaches every clock: the time set shows at once on each, and
// a locked session puts every clock to sleep, their one timer stopped.
TEST_F(WinClocksTest, TheSessionsMessagesReachEveryClock) {
  WriteIntSetting(ClockKey(2), kPosLeft, 300);
  TWinClocks clocks;
  clocks.Start();
  TForm1* second = clocks.Form(2);
  ASSERT_NE(second, nullptr);
  const TTimeOfDay now{8, 9, 10, 250};
  for (TForm1* form : {Form1, second}) form->Dial().LocalTime = [now] { return now; };
  SendMessageW(Application->Handle(), WM_TIMECHANGE, 0, 0);
  for (TForm1* form : {Form1, second}) {
    EXPECT_TRUE(PushedFrameIs(*form, 96, now)) << "the time now, at once";
    EXPECT_TRUE(clocks.Set().Ticker().Armed(form));
  }
  SendMessageW(Application->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
  for (TForm1* form : {Form1, second}) EXPECT_FALSE(clocks.Set().Ticker().Armed(form)) << "asleep";
  SendMessageW(Application->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
  for (TForm1* form : {Form1, second}) EXPECT_TRUE(clocks.Set().Ticker().Armed(form)) << "awake again";
}
