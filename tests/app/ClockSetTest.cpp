// The program's clocks through their set: the start opening every stored clock, "New Clock",
// "Remove Clock" and "Close" with what each stores and what the next start opens, the menu's items
// for them, where a new clock goes, and the one tick of all the clocks. The clocks are the real
// controllers over the stand-ins of ClockControllerFixture.h; the store and the platform are small
// ones in memory, and the platform's one timer fires when the test says.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/ClockRules.h"
#include "app/core/ClockSet.h"
#include "tests/app/ClockControllerFixture.h"

namespace {

// The settings of one number of the store, as the store hands them out: the values stay the store's.
class TSettingsOf : public TSettingsPort {
 public:
  explicit TSettingsOf(TMemorySettings& values) : FValues(values) {}
  bool Exists(const std::string& name) const override { return FValues.Exists(name); }
  bool ReadBool(const std::string& name) const override { return FValues.ReadBool(name); }
  int32_t ReadInt(const std::string& name) const override { return FValues.ReadInt(name); }
  std::string ReadString(const std::string& name) const override { return FValues.ReadString(name); }
  bool WriteBool(const std::string& name, bool value) override { return FValues.WriteBool(name, value); }
  bool WriteInt(const std::string& name, int32_t value) override { return FValues.WriteInt(name, value); }
  bool WriteString(const std::string& name, const std::string& value) override {
    return FValues.WriteString(name, value);
  }

 private:
  TMemorySettings& FValues;
};

// Each clock's values by number; a number with no value is not stored.
class TMemoryClockStore : public TClockStorePort {
 public:
  std::vector<int> StoredClocks() const override {
    std::vector<int> numbers;
    for (const auto& [number, settings] : Values)
      if (number >= 2 && !settings.Values.empty()) numbers.push_back(number);
    return numbers;
  }
  std::unique_ptr<TSettingsPort> Settings(int number) const override {
    return std::make_unique<TSettingsOf>(Values[number]);
  }
  bool Forget(int number) override {
    if (number < 2 || Refuses) return false;
    Values.erase(number);
    return true;
  }

  mutable std::map<int, TMemorySettings> Values;
  bool Refuses = false;  // the store cannot be changed
};

// The platform: each clock a TClockUnderTest over the store's settings of its number, started and
// shown as the shells do it, its first tick asked for after Timer1's interval; the one timer of the
// ticks, which the test fires.
class TMemoryPlatform : public TClockPlatformPort, public TTickTimerPort {
 public:
  explicit TMemoryPlatform(TMemoryClockStore& store) : FStore(store) {}

  TClockController& OpenClock(int number) override {
    if (Unmakeable.contains(number)) throw Exception("clock " + std::to_string(number) + " cannot be made");
    TOpen& open = Clocks[number];
    open.Settings = FStore.Settings(number);
    open.Clock = std::make_unique<TClockUnderTest>(open.Settings.get(), Set, number);
    TClockUnderTest& t = *open.Clock;
    t.Window.MonitorRects = Monitors;
    t.Window.Ticker = &Set->Ticker();
    t.Window.RunTick = [this, &t] {
      if (OnTick) OnTick();
      t.Controller.Tick();
    };
    t.Create();
    t.Controller.WindowShowing();
    t.Window.StartTimer(TClockTimer::Tick, 1000);
    return t.Controller;
  }
  void DiscardClock(TClockController& clock) override {
    Discarded.push_back(clock.Number());
    Clocks.at(clock.Number()).Clock->Window.Visible = false;
  }
  void ShowError(const std::string& message) override { Errors.push_back(message); }

  void StartTickTimer(unsigned milliseconds) override {
    TickDue = SteadyMilliseconds() + milliseconds;
    ++TickArmings;
  }
  void StopTickTimer() override { TickDue.reset(); }
  uint64_t SteadyMilliseconds() const override { return Microseconds / 1000; }
  // The timer fires, `late` milliseconds after it was due.
  void FireTick(unsigned late = 0) {
    Microseconds = (*TickDue + late) * 1000;
    TickDue.reset();
    if (OnTick) OnTick();
    Set->Ticker().Fired();
  }

  TClockUnderTest& Clock(int number) { return *Clocks.at(number).Clock; }
  // The numbers of the clocks made and not discarded.
  std::vector<int> Shown() const {
    std::vector<int> numbers;
    for (const auto& [number, open] : Clocks)
      if (std::find(Discarded.begin(), Discarded.end(), number) == Discarded.end()) numbers.push_back(number);
    return numbers;
  }

  TClockSet* Set = nullptr;
  std::vector<TRect> Monitors{{0, 0, 1280, 1024}};
  std::set<int> Unmakeable;
  std::vector<int> Discarded;
  std::vector<std::string> Errors;
  uint64_t Microseconds = 5'000'000'000;  // the steady clock
  std::optional<uint64_t> TickDue;        // when the armed timer fires, on the steady clock
  int TickArmings = 0;
  // Runs as the timer fires and before each clock's tick: the test moves the time on.
  std::function<void()> OnTick;

 private:
  struct TOpen {
    std::unique_ptr<TSettingsPort> Settings;
    std::unique_ptr<TClockUnderTest> Clock;
  };
  TMemoryClockStore& FStore;
  std::map<int, TOpen> Clocks;
};

// A program over a store: its platform and its set, not yet started.
struct TProgramUnderTest {
  explicit TProgramUnderTest(TMemoryClockStore& store) : Store(store), Platform(store) { Platform.Set = &Set; }
  TMemoryClockStore& Store;
  TMemoryPlatform Platform;
  TClockSet Set{Platform, Store, Platform};

  std::vector<int> OpenNumbers() const {
    std::vector<int> numbers;
    for (const TClockController* clock : Set.Clocks()) numbers.push_back(clock->Number());
    return numbers;
  }
};

using TValues = std::map<std::string, TMemorySettings::TValue, std::less<>>;

// The value stored under the name, as text: "absent" when there is none.
std::string StoredText(const TMemorySettings& settings, const std::string& name) {
  const auto found = settings.Values.find(name);
  if (found == settings.Values.end()) return "absent";
  if (const auto number = std::get_if<int32_t>(&found->second)) return std::to_string(*number);
  return '"' + std::get<std::string>(found->second) + '"';
}

}  // namespace

TEST(ClockSet, TheStartOpensTheFirstClockAndEveryStoredOneWhateverItsNumber) {
  TMemoryClockStore store;
  store.Values[1].Values = {{kPosLeft, 900}, {kPosTop, 10}};
  store.Values[3].Values = {{kPosLeft, 300}, {kPosTop, 20}, {kTimeZone, std::string("Asia/Tokyo")}};
  store.Values[7].Values = {{kPosLeft, 500}, {kPosTop, 30}, {kTimeZone, std::string("Mars/Olympus_Mons")}};
  store.Values[41].Values = {{kPosLeft, 700}, {kPosTop, 40}, {kHandColor, 2}};
  TProgramUnderTest p(store);
  p.Set.Start();
  EXPECT_EQ(p.OpenNumbers(), (std::vector<int>{1, 3, 7, 41}));
  EXPECT_EQ(p.Platform.Clock(1).Window.Place, (TPoint{900, 10}));
  EXPECT_EQ(p.Platform.Clock(41).Window.Place, (TPoint{700, 40}));
  EXPECT_EQ(p.Platform.Clock(41).Controller.Options().HandColor, 2);
  EXPECT_EQ(p.Platform.Clock(3).Controller.Options().TimeZone, "Asia/Tokyo");
  EXPECT_EQ(p.Platform.Clock(3).Clock.City(), "Tokyo");
  // An unknown zone is that clock's error alone, and it shows the local time.
  EXPECT_EQ(p.Platform.Clock(7).Window.Errors, std::vector<std::string>{"Ungültiger Wert für 'TimeZone'"});
  EXPECT_EQ(p.Platform.Clock(7).Controller.Options().TimeZone, "");
  EXPECT_TRUE(p.Platform.Clock(3).Window.Errors.empty());

  // A first start: the first clock alone, at the top right.
  TMemoryClockStore empty;
  TProgramUnderTest first(empty);
  first.Set.Start();
  EXPECT_EQ(first.OpenNumbers(), std::vector<int>{1});
  EXPECT_EQ(first.Platform.Clock(1).Window.Place, (TPoint{1280 - 196, 0}));
}

TEST(ClockSet, AtMostTwelveClocksOpenAndOneThatCannotBeMadeIsReported) {
  TMemoryClockStore store;
  for (int number = 2; number <= 15; ++number) store.Values[number].Values = {{kPosLeft, 10 * number}};
  TProgramUnderTest p(store);
  p.Platform.Unmakeable = {4};
  p.Set.Start();
  EXPECT_EQ(p.OpenNumbers(), (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(p.Platform.Errors, std::vector<std::string>{"clock 4 cannot be made"});
  EXPECT_EQ(store.StoredClocks().size(), 14u) << "those not opened stay stored";
}

// The new clock takes the options of the clock it was chosen on, but the zone, and a place beside
// it; its values are stored before it opens, so that a "Close" right after keeps it.
TEST(ClockSet, NewClockStoresAndOpensTheClicksClockOptionsInTheLocalTimeBesideIt) {
  TMemoryClockStore store;
  store.Values[1].Values = {
      {kPosLeft, 600},    {kPosTop, 200},  {kHandColor, 2},         {kTransparency, 3},
      {kGlass, 0},        {kStayOnTop, 1}, {kOnDesktop, 0},         {kSecondHand, 0},
      {kLockPosition, 1}, {kSize, 125},    {kHideForFullScreen, 1}, {kTimeZone, std::string("Asia/Tokyo")}};
  TProgramUnderTest p(store);
  p.Set.Start();
  TClockUnderTest& first = p.Platform.Clock(1);
  first.Item("NewClock1").Click();

  ASSERT_EQ(p.OpenNumbers(), (std::vector<int>{1, 2}));
  const int side = DrawingDpi(96, 125) * 196 / 96;
  TClockOptions expected = first.Controller.Options();
  expected.TimeZone = "";
  expected.Left = 600 - side;
  expected.Top = 200;
  TClockUnderTest& second = p.Platform.Clock(2);
  EXPECT_EQ(second.Controller.Options(), expected);
  EXPECT_EQ(second.Window.Place, (TPoint{600 - side, 200})) << "to the left of the first";
  EXPECT_EQ(second.Clock.City(), "") << "the local time";
  for (const char* name : {kPosLeft, kPosTop, kHandColor, kTransparency, kGlass, kStayOnTop, kOnDesktop, kSecondHand,
                           kLockPosition, kSize, kHideForFullScreen, kTimeZone})
    EXPECT_NE(StoredText(store.Values[2], name), "absent") << name << " stored for the new clock";
  EXPECT_EQ(StoredText(store.Values[2], kTimeZone), "\"\"");
  EXPECT_EQ(StoredText(store.Values[1], kTimeZone), "\"Asia/Tokyo\"") << "the first clock's values stay";

  // Again on the first: the place to its left is taken, and the next one goes to its right.
  first.Item("NewClock1").Click();
  EXPECT_EQ(p.Platform.Clock(3).Window.Place, (TPoint{600 + side, 200}));
}

TEST(ClockSet, NewClockIsDisabledAtTwelveClocksAndRemoveClockOnTheFirst) {
  TMemoryClockStore store;
  TProgramUnderTest p(store);
  p.Set.Start();
  TClockUnderTest& first = p.Platform.Clock(1);
  const auto enabled = [&](TClockUnderTest& t) {
    t.Controller.ShowOptionsInMenu();  // as the menu opens
    return std::pair{t.Item("NewClock1").Enabled(), t.Item("RemoveClock1").Enabled()};
  };
  EXPECT_EQ(enabled(first), std::pair(true, false)) << "one clock";
  for (int count = 2; count <= 12; ++count) {
    first.Item("NewClock1").Click();
    ASSERT_EQ(p.Set.Count(), count);
    EXPECT_EQ(enabled(p.Platform.Clock(count)), std::pair(count < 12, true)) << count << " clocks";
  }
  EXPECT_EQ(enabled(first), std::pair(false, false));
  first.Controller.NewClock();
  EXPECT_EQ(p.Set.Count(), 12) << "no thirteenth";
  first.Controller.RemoveClock();
  EXPECT_EQ(p.Set.Count(), 12) << "the first clock stays";

  // A clock of no set, as the tools and the lone window have it: neither.
  TClockUnderTest alone;
  alone.Create();
  EXPECT_EQ(enabled(alone), std::pair(false, false));
}

// A removed clock is gone with its values; the others keep their numbers and their values, and
// the next new clock takes the lowest number free.
TEST(ClockSet, RemoveClockForgetsItsValuesAndClosesItForGood) {
  TMemoryClockStore store;
  store.Values[2].Values = {{kPosLeft, 100}, {kPosTop, 100}, {kTimeZone, std::string("Europe/Berlin")}};
  store.Values[3].Values = {{kPosLeft, 300}, {kPosTop, 100}, {kTimeZone, std::string("Asia/Tokyo")}};
  TProgramUnderTest p(store);
  p.Set.Start();
  const TValues third = store.Values[3].Values;

  TClockUnderTest& second = p.Platform.Clock(2);
  second.Item("RemoveClock1").Click();
  EXPECT_EQ(p.OpenNumbers(), (std::vector<int>{1, 3}));
  EXPECT_EQ(p.Platform.Discarded, std::vector<int>{2});
  EXPECT_FALSE(second.Window.Visible) << "off the screen at once";
  EXPECT_FALSE(p.Set.Ticker().Armed(&second.Window)) << "no tick for it";
  EXPECT_FALSE(store.Values.contains(2)) << "its values forgotten";
  second.Controller.WindowClosing();  // as its window goes
  EXPECT_FALSE(store.Values.contains(2)) << "and not stored again";
  EXPECT_EQ(store.Values[3].Values, third) << "the others keep theirs";

  p.Platform.Clock(3).Item("NewClock1").Click();
  EXPECT_EQ(p.OpenNumbers(), (std::vector<int>{1, 2, 3})) << "the lowest number free";

  // A store that cannot be changed: the error is raised and the clock stays.
  store.Refuses = true;
  EXPECT_THROW(p.Platform.Clock(3).Item("RemoveClock1").Click(), Exception);
  EXPECT_EQ(p.OpenNumbers(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(store.Values.contains(3));
}

// "Close" on any clock ends the program: each clock stores its place as its window goes, and the
// next start opens every clock where it was, with its options and zone.
TEST(ClockSet, CloseEndsTheProgramAndTheNextStartOpensEveryClockAsItWas) {
  TMemoryClockStore store;
  {
    TProgramUnderTest p(store);
    p.Set.Start();
    p.Platform.Clock(1).Item("NewClock1").Click();
    p.Platform.Clock(1).Item("NewClock1").Click();
    p.Platform.Clock(2).Controller.ChooseTimeZone("Asia/Tokyo");
    p.Platform.Clock(3).Controller.ChooseTimeZone("America/New_York");
    p.Platform.Clock(3).Controller.ChooseHandColor(4);
    p.Platform.Clock(2).Window.Place = {40, 500};  // dragged, its drag's end not yet told
    p.Platform.Clock(3).Item("est1").Click();
    EXPECT_TRUE(p.Platform.Clock(3).Window.Quitting) << "the program's loop ends";
    for (TClockController* clock : p.Set.Clocks()) clock->WindowClosing();  // as the windows go
  }
  TProgramUnderTest next(store);
  next.Set.Start();
  ASSERT_EQ(next.OpenNumbers(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(next.Platform.Clock(2).Window.Place, (TPoint{40, 500}));
  EXPECT_EQ(next.Platform.Clock(2).Controller.Options().TimeZone, "Asia/Tokyo");
  EXPECT_EQ(next.Platform.Clock(3).Controller.Options().TimeZone, "America/New_York");
  EXPECT_EQ(next.Platform.Clock(3).Controller.Options().HandColor, 4);
  EXPECT_EQ(next.Platform.Clock(1).Controller.Options().TimeZone, "");
}

// Where a new clock goes, for a clock 100 pixels a side on a monitor of 1000 x 800 (and a second
// monitor to its right).
TEST(ClockSet, ANewClockGoesBesideTheClockOnItsMonitor) {
  const std::vector<TRect> monitors{{0, 0, 1000, 800}, {1000, 0, 2000, 800}};
  struct TCase {
    const char* Label;
    TRect Clock;
    std::vector<TRect> Taken;
    TPoint Expected;
  } cases[] = {
      {"to the left", {500, 300, 600, 400}, {}, {400, 300}},
      {"at the left edge: to the right", {0, 300, 100, 400}, {}, {100, 300}},
      {"the left taken: to the right", {500, 300, 600, 400}, {{400, 300, 500, 400}}, {600, 300}},
      {"both sides taken: below", {500, 300, 600, 400}, {{400, 300, 500, 400}, {600, 300, 700, 400}}, {500, 400}},
      {"the right edge of the first monitor is not the second's",
       {900, 0, 1000, 100},
       {{800, 0, 900, 100}},
       {900, 100}},
      {"everything taken: the first that lies on the monitor",
       {500, 300, 600, 400},
       {{400, 300, 500, 400}, {600, 300, 700, 400}, {500, 400, 600, 500}, {500, 200, 600, 300}},
       {400, 300}},
      {"a monitor too small for any side: overlapping, on it", {0, 0, 100, 100}, {}, {0, 25}},
      {"half off the screen: the monitor it meets", {1950, 300, 2050, 400}, {}, {1850, 300}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::vector<TRect> on =
        std::string(c.Label).starts_with("a monitor too small") ? std::vector<TRect>{{0, 0, 150, 150}} : monitors;
    EXPECT_EQ(PlaceBeside(c.Clock, on, c.Taken), c.Expected);
  }
}

namespace {

// Every clock's time at the instant: the local time is UTC's, so that the zones' times follow from
// the same instant.
void SetTime(TProgramUnderTest& p, uint64_t unixMilliseconds) {
  const TInstant instant{int64_t(unixMilliseconds / 1000), int(unixMilliseconds % 1000)};
  const int64_t secondOfDay = instant.Seconds % 86'400;
  const TTimeOfDay local{int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60),
                         instant.Millisecond};
  for (const int number : p.OpenNumbers()) {
    p.Platform.Clock(number).Clock.SetTime(local);
    p.Platform.Clock(number).Clock.SetInstant(instant);
  }
}

}  // namespace

// Three minutes of a program's ticks, its one timer firing up to 16 ms late as a real one may, each
// clock's tick taking 0.3 ms, the wall clock's milliseconds turning half a millisecond after the
// steady clock's: every wakeup draws every clock that is due, each on its own second or minute; the
// program wakes once a second while any clock shows a second hand, once a minute while none does.
// A clock in a zone 45 minutes off changes its minute on the same second as the others.
TEST(ClockSet, AllClocksTickInOneWakeupOnTheSecondOrOnTheMinute) {
  struct TCase {
    const char* Label;
    std::vector<TValues> Stored;  // the clocks' options, the first clock's first
    int Wakeups;                  // in the three minutes after the first tick
    std::vector<int> Frames;      // each clock's frames then
  } cases[] = {
      {"second hands shown",
       {{}, {{kTimeZone, std::string("Asia/Kathmandu")}}, {{kSecondHand, 0}}},
       180,
       {180, 180, 3}},
      {"no second hand",
       {{{kSecondHand, 0}}, {{kSecondHand, 0}, {kTimeZone, std::string("Asia/Kathmandu")}}},
       3,
       {3, 3}},
  };
  constexpr uint64_t kStart = 1'797'476'645'400;  // 2026-12-17 03:04:05.400 UTC
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TMemoryClockStore store;
    for (size_t i = 0; i < c.Stored.size(); ++i) {
      store.Values[int(i) + 1].Values = c.Stored[i];
      store.Values[int(i) + 1].Values[kPosLeft] = int32_t(200 * i);
    }
    TProgramUnderTest p(store);
    p.Set.Start();
    ASSERT_EQ(p.Set.Count(), int(c.Stored.size()));
    TMemoryPlatform& platform = p.Platform;
    const uint64_t startedAt = platform.Microseconds;
    const auto wallTime = [&] { return kStart + (platform.Microseconds - startedAt + 500) / 1000; };
    platform.OnTick = [&] {
      platform.Microseconds += 300;
      SetTime(p, wallTime());
    };
    const auto fire = [&](uint32_t& random) {
      random = random * 1'103'515'245u + 12'345u;
      platform.FireTick((random >> 16) % 17);
    };
    uint32_t random = 7;
    fire(random);  // the first tick, Timer1's interval after the start, at any phase
    std::vector<int> before;
    for (const TClockController* clock : p.Set.Clocks())
      before.push_back(p.Platform.Clock(clock->Number()).Clock.Frame().PushCount());
    const uint64_t from = platform.SteadyMilliseconds();
    int wakeups = 0, latest = 0;
    while (platform.TickDue && *platform.TickDue <= from + 180'000) {
      fire(random);
      ++wakeups;
      latest = std::max(latest, int(wallTime() % 1000));
    }
    EXPECT_EQ(wakeups, c.Wakeups);
    EXPECT_LT(latest, 50) << "each wakeup comes just after its second begins";
    std::vector<int> frames;
    for (size_t i = 0; i < before.size(); ++i)
      frames.push_back(p.Platform.Clock(int(i) + 1).Clock.Frame().PushCount() - before[i]);
    EXPECT_EQ(frames, c.Frames);
    const TTimeOfDay kathmandu = p.Platform.Clock(2).Clock.ShownTime();
    const TTimeOfDay local = p.Platform.Clock(1).Clock.ShownTime();
    EXPECT_EQ((kathmandu.Minute - local.Minute + 60) % 60, 45);
    EXPECT_EQ(kathmandu.Second, local.Second);
  }
}

// Concealment is each clock's where its window tells it (minimised) and every clock's where it is
// the session's (locked): the one timer serves the clocks in sight, and stops while none is.
TEST(ClockSet, TheOneTimerServesTheClocksInSightAndStopsWhileNoneIs) {
  TMemoryClockStore store;
  store.Values[2].Values = {{kPosLeft, 100}};
  store.Values[3].Values = {{kPosLeft, 300}};
  TProgramUnderTest p(store);
  p.Set.Start();
  TMemoryPlatform& platform = p.Platform;
  ASSERT_TRUE(platform.TickDue);
  platform.FireTick();  // all three ticked, and armed for the next second
  const int armings = platform.TickArmings;
  const auto pushes = [&](int number) { return platform.Clock(number).Clock.Frame().PushCount(); };

  platform.Clock(2).Controller.SetConcealed(TConcealment::Minimised, true);
  ASSERT_TRUE(platform.TickDue) << "the others still tick";
  const int second = pushes(2), third = pushes(3);
  platform.FireTick();
  EXPECT_EQ(pushes(2), second) << "nothing drawn for the minimised clock";
  EXPECT_EQ(pushes(3), third + 1);

  for (TClockController* clock : p.Set.Clocks()) clock->SetConcealed(TConcealment::Locked, true);
  EXPECT_FALSE(platform.TickDue) << "no wakeup while no clock can be seen";
  for (TClockController* clock : p.Set.Clocks()) clock->SetConcealed(TConcealment::Locked, false);
  ASSERT_TRUE(platform.TickDue);
  EXPECT_EQ(pushes(3), third + 2) << "the right time at once";
  EXPECT_EQ(pushes(2), second) << "still minimised";
  EXPECT_EQ(platform.TickArmings - armings, 2)
      << "armed once after the wakeup, once as the lock ended: never a clock's own";
}
