#pragma once
// The clock's behaviour against small stand-ins for its ports: a window that records what it is
// asked and holds a place, monitors and timers of its own (or asks a program's one ticker for its
// ticks, as the shells' windows do); settings in memory; an autostart entry in memory. The drawing,
// the frame composition and the menu are the real ones, read from the real form stream, so the
// frames are those the shells push.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/core/ClockController.h"
#include "app/core/ClockMenu.h"
#include "app/core/ClockTicker.h"
#include "app/dial/OffscreenClock.h"
#include "assets/Form1Stream.h"
#include "base/SettingMessages.h"

// A window that keeps what it is told. Bounds are its place and the frame's size; the display
// has the monitors and scale the test gives it.
class TFakeWindow : public TClockWindowPort {
 public:
  explicit TFakeWindow(TOffscreenLayeredFrame& frame) : FFrame(frame) {}

  void ActivateFrame() override {
    Log.push_back("ActivateFrame");
    const TSize face{FFrame.Bitmap().Width(), FFrame.Bitmap().Height()};
    if (FFrame.Size() != face) FFrame.Resize(face);
  }
  TPoint Position() const override { return Place; }
  TRect Bounds() const override {
    const TSize size = FFrame.Size();
    return {Place.X, Place.Y, Place.X + size.Width, Place.Y + size.Height};
  }
  void MoveTo(TPoint place) override { Place = place; }
  void Resize(TPoint place, int side) override {
    Log.push_back("Resize " + std::to_string(side));
    FFrame.Resize({side, side});
    Place = place;
  }
  void SetStayOnTop(bool on) override { Log.push_back(on ? "SetStayOnTop(true)" : "SetStayOnTop(false)"); }
  void SetOnDesktop(bool on) override { Log.push_back(on ? "SetOnDesktop(true)" : "SetOnDesktop(false)"); }
  void Raise() override { Log.push_back("Raise"); }
  void SetVisible(bool on) override {
    Log.push_back(on ? "SetVisible(true)" : "SetVisible(false)");
    Visible = on;
  }
  void SetMovable(bool on) override { Movable = on; }
  void SetClickThrough(bool on) override { ClickThrough = on; }
  void SetHoverText(const std::string& text) override { HoverText = text; }
  std::string LongDate() const override { return Today; }
  std::string LongDateOf(const TWallTime& date) const override {
    return std::to_string(date.Year) + "-" + std::to_string(date.Month) + "-" + std::to_string(date.Day) + " (" +
           std::to_string(date.Weekday) + ")";
  }
  int Dpi() const override { return DisplayDpi; }
  std::vector<TMonitor> Monitors() const override {
    std::vector<TMonitor> monitors;
    for (size_t i = 0; i < MonitorRects.size(); ++i)
      monitors.push_back(
          {i < MonitorNames.size() ? MonitorNames[i] : "monitor" + std::to_string(i + 1), MonitorRects[i], i == 0});
    return monitors;
  }
  TRect PrimaryWorkArea() const override { return WorkArea.value_or(MonitorRects.at(0)); }
  void ShowError(const std::string& message) override { Errors.push_back(message); }
  void OpenWebPage(const std::string& address) override { Opened.push_back(address); }
  void Quit() override { Quitting = true; }
  void StartTimer(TClockTimer timer, unsigned milliseconds) override {
    if (timer == TClockTimer::Tick && Ticker) return Ticker->Arm(this, milliseconds, RunTick);
    Timers[timer] = milliseconds;
    ArmedAt[timer] = Steady;
  }
  void StopTimer(TClockTimer timer) override {
    if (timer == TClockTimer::Tick && Ticker) return Ticker->Disarm(this);
    Timers.erase(timer);
  }
  uint64_t SteadyMilliseconds() const override { return Steady; }

  // What the test sets up.
  // The monitors, the primary one first, and their identities ("monitor1", "monitor2", ... where
  // none is given).
  std::vector<TRect> MonitorRects{{0, 0, 1280, 1024}};
  std::vector<std::string> MonitorNames;
  // The primary monitor's work area; none: the whole first monitor.
  std::optional<TRect> WorkArea;
  int DisplayDpi = 96;
  std::string Today = "Wednesday, 16 December 2026";
  uint64_t Steady = 1'000'000;  // the steady clock, which the test moves on
  // A program's one ticker, which then has the ticks (RunTick runs one), as the shells hand theirs
  // to it; none: the tick is a timer of the window's own.
  TClockTicker* Ticker = nullptr;
  std::function<void()> RunTick;

  // What the window holds or was asked.
  TPoint Place;
  std::vector<std::string> Log;  // placement, activation and resizing, in order
  std::vector<std::string> Errors, Opened;
  std::map<TClockTimer, unsigned> Timers;   // the armed ones
  std::map<TClockTimer, uint64_t> ArmedAt;  // when, on the steady clock
  // Whether the armed timer has come due by the steady clock; it is then no longer armed, as its
  // run is about to happen.
  bool Due(TClockTimer timer) {
    const auto armed = Timers.find(timer);
    if (armed == Timers.end() || Steady < ArmedAt[timer] + armed->second) return false;
    Timers.erase(armed);
    return true;
  }
  bool Quitting = false;
  bool Movable = true;
  bool ClickThrough = false;
  bool Visible = true;
  std::string HoverText;

 private:
  TOffscreenLayeredFrame& FFrame;
};

// Settings in memory. A text where the clock expects a number, or a number where it expects a
// text, stands for a value of the wrong type: reading it raises the message the real stores raise.
class TMemorySettings : public TSettingsPort {
 public:
  using TValue = std::variant<int32_t, std::string>;

  std::optional<std::string> ReadProblem() const override { return Problem; }
  bool Exists(const std::string& name) const override { return Values.contains(name); }
  bool ReadBool(const std::string& name) const override { return ReadInt(name) != 0; }
  int32_t ReadInt(const std::string& name) const override {
    auto found = Values.find(name);
    if (found == Values.end()) return 0;
    if (auto number = std::get_if<int32_t>(&found->second)) return *number;
    throw Exception(InvalidDataTypeMessage(name));
  }
  std::string ReadString(const std::string& name) const override {
    auto found = Values.find(name);
    if (found == Values.end()) return {};
    if (auto text = std::get_if<std::string>(&found->second)) return *text;
    throw Exception(InvalidDataTypeMessage(name));
  }
  bool WriteBool(const std::string& name, bool value) override { return WriteInt(name, value ? 1 : 0); }
  bool WriteInt(const std::string& name, int32_t value) override {
    if (WriteFailure) throw Exception(*WriteFailure + " " + name);
    Values[name] = value;
    Written.push_back(name);
    return true;
  }
  bool WriteString(const std::string& name, const std::string& value) override {
    if (WriteFailure) throw Exception(*WriteFailure + " " + name);
    Values[name] = value;
    Written.push_back(name);
    return true;
  }

  std::map<std::string, TValue, std::less<>> Values;
  std::vector<std::string> Written;  // the names, in the order written
  std::optional<std::string> Problem;
  // Set: every write raises it, followed by the value's name, as a store that cannot be written
  // raises its error (the real file's cases are in tests/settings).
  std::optional<std::string> WriteFailure;
};

class TMemoryAutostart : public TAutostartPort {
 public:
  bool Exists() const override { return Entry.has_value(); }
  void Add() override { Entry = "this program"; }
  void Remove() override { Entry.reset(); }
  std::optional<std::string> Entry;
};

// The clock, its menu and the stand-ins, wired as a shell wires them; started by the test. A clock
// of a set (app/core/ClockSet.h) takes the store's settings of its number and the set's ticker.
struct TClockUnderTest {
  explicit TClockUnderTest(int dpi = kBaseDpi) : TClockUnderTest(nullptr, nullptr, 1, dpi) {}
  TClockUnderTest(TSettingsPort* settings, TClockSetPort* set, int number, int dpi = kBaseDpi)
      : Clock(Form1Stream(), dpi),
        Controller(Clock, Clock.Frame(), Menu, Window, settings ? *settings : Settings, Autostart, set, number) {
    Menu.Read(ReadFormStream(Form1Stream()), [this](std::string_view name) { return Controller.Handler(name); });
    Clock.SetTime({10, 10, 10, 0});
    Window.DisplayDpi = dpi;
    Window.RunTick = [this] { Controller.Tick(); };
  }

  // The start as the shell runs it: an error goes to the error box.
  void Create() {
    try {
      Controller.Start();
    } catch (const std::exception& error) {
      Window.ShowError(error.what());
    }
  }
  // The intro, a run of its timer after another while the clock arms it again.
  void RunIntro() {
    for (int run = 0; run < 100; ++run) {
      Controller.IntroStep();
      if (!Window.Timers.contains(TClockTimer::Intro)) return;
    }
  }
  TMenuItem& Item(const char* name) { return ItemNamed(Menu, name); }
  // The checked item among the named ones; "none" when none is.
  std::string Checked(std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (Item(name).Checked()) return name;
    return "none";
  }
  std::string CheckedHandColor() { return Checked({"Black1", "Gray1", "White1", "Green1", "Blue1"}); }
  std::string CheckedTransparency() { return Checked({"N01", "N201", "N401", "N601", "N801"}); }

  TOffscreenClock Clock;
  TClockMenu Menu;
  TFakeWindow Window{Clock.Frame()};
  TMemorySettings Settings;  // the clock's own, unless a store gave it others
  TMemoryAutostart Autostart;
  TClockController Controller;
};
