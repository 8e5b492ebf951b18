#include "app/win/ClockWindow.h"

#include <shellapi.h>
#include <wtsapi32.h>

#include <vector>

#include "app/core/ClockRules.h"
#include "app/core/ClockSet.h"
#include "app/win/ClickBackKey.h"
#include "app/win/Startup.h"
#include "base/WideText.h"

TForm1* Form1 = nullptr;

namespace {

// The message the shell sends the clock's application desktop toolbar.
UINT AppBarMessage() {
  static const UINT message = RegisterWindowMessageW(L"LumidalAppBar");
  return message;
}

// The message Explorer broadcasts when it starts (again), with a new desktop and taskbar.
UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

// The dpi of the window's monitor: GetDpiForWindow where the system has it (Windows 10 1607 and
// later, looked up so that the program still starts on Windows 7), else the screen's logical one.
int WindowDpi(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr && window != nullptr)
    if (const UINT dpi = getDpiForWindow(window)) return int(dpi);
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi;
}

// The desktop's icon view: the "SysListView32" in "SHELLDLL_DefView", which sits in "Progman" or,
// on Windows 8 and later often, in one of the top-level "WorkerW" windows. A step that finds
// nothing ends the search: handed on as a parent, its null would search all top-level windows.
HWND FindDesktopIconView() {
  HWND shellView = nullptr;
  if (HWND progman = FindWindowA("Progman", nullptr))
    shellView = FindWindowExA(progman, nullptr, "SHELLDLL_DefView", nullptr);
  for (HWND worker = nullptr; shellView == nullptr && (worker = FindWindowExA(nullptr, worker, "WorkerW", nullptr));)
    shellView = FindWindowExA(worker, nullptr, "SHELLDLL_DefView", nullptr);
  return shellView ? FindWindowExA(shellView, nullptr, "SysListView32", nullptr) : nullptr;
}

HWND ParentWindow(HWND window) {
  HWND parent = GetAncestor(window, GA_PARENT);
  return parent == GetDesktopWindow() ? nullptr : parent;
}

// The console's display state, as Windows reports it to a window registered for it: 0 off, 1 on,
// 2 dimmed.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// The monitor's device path ("\\?\DISPLAY#GSM5B08#...#{e6f07b5f-...}"), which names the monitor
// itself and stays the same across starts and replugs; the adapter's output ("\\.\DISPLAY2"), which
// Windows may hand to another monitor, where the system gives no path.
std::string MonitorDevicePath(const MONITORINFOEXW& info) {
  DISPLAY_DEVICEW device{};
  device.cb = sizeof device;
  for (DWORD i = 0; EnumDisplayDevicesW(info.szDevice, i, &device, EDD_GET_DEVICE_INTERFACE_NAME); ++i) {
    if ((device.StateFlags & DISPLAY_DEVICE_ACTIVE) && device.DeviceID[0] != 0) return WideToUtf8(device.DeviceID);
    device.cb = sizeof device;
  }
  return WideToUtf8(info.szDevice);
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT r, LPARAM list) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  const bool known = GetMonitorInfoW(monitor, &info) != FALSE;
  reinterpret_cast<std::vector<TMonitor>*>(list)->push_back({known ? MonitorDevicePath(info) : std::string(),
                                                             {r->left, r->top, r->right, r->bottom},
                                                             known && (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

}  // namespace

// --- The clock's window, display and program on Win32 (TClockWindowPort) ----------------------------

void TForm1::ActivateFrame() {
  // Windows hit-tests a layered window by its pixels' alpha: the face's clear interior takes
  // presses only with an alpha of its own.
  LayeredForm1->SetHitDisc(true);
  LayeredForm1->SetActive(true);
}

TRect TForm1::Bounds() const {
  RECT r;
  if (Handle() == nullptr || !GetWindowRect(Handle(), &r)) return {};
  return {r.left, r.top, r.right, r.bottom};
}

void TForm1::Resize(TPoint place, int side) {
  POINT p{place.X, place.Y};
  // A window sunk into the desktop has its bounds in its parent's coordinates.
  if (HWND parent = Handle() ? ParentWindow(Handle()) : nullptr) MapWindowPoints(nullptr, parent, &p, 1);
  SetBounds(p.x, p.y, side, side);
}

void TForm1::SetStayOnTop(bool on) {
  SetWindowPos(Handle(), on ? HWND_TOPMOST : HWND_NOTOPMOST, Left(), Top(), Width(), Height(),
               SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void TForm1::SetOnDesktop(bool on) {
  if (!on) {
    SetParent(Handle(), nullptr);
    return;
  }
  // Without an icon view the clock stays a top-level window; the choice stays checked.
  if (HWND iconView = FindDesktopIconView()) SetParent(Handle(), iconView);
}

void TForm1::Raise() { SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }

void TForm1::SetVisible(bool on) { ShowWindow(Handle(), on ? SW_SHOWNOACTIVATE : SW_HIDE); }

void TForm1::SetMovable(bool on) { LayeredForm1->SetDraggable(on); }

void TForm1::SetClickThrough(bool on) {
  FClickThrough = on;
  if (on && FClickBack == 0) {
    FClickBack = TClickBackKey::Instance().Listen([this](bool) { ApplyPassThrough(); });
  } else if (!on && FClickBack != 0) {
    TClickBackKey::Instance().Forget(FClickBack);
    FClickBack = 0;
  }
  ApplyPassThrough();
}

// A layered window with WS_EX_TRANSPARENT takes no mouse input: every press and move goes to the
// window beneath, and the hover date with them.
void TForm1::ApplyPassThrough() {
  const bool through = FClickThrough && !TClickBackKey::Instance().Held();
  const HWND window = Handle();
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  const LONG_PTR wanted = through ? style | WS_EX_TRANSPARENT : style & ~LONG_PTR(WS_EX_TRANSPARENT);
  if (wanted != style) SetWindowLongPtrW(window, GWL_EXSTYLE, wanted);
  if (through) FHoverTip.Hide();
}

int TForm1::Dpi() const { return WindowDpi(const_cast<TForm1*>(this)->HandleNeeded()); }

std::vector<TMonitor> TForm1::Monitors() const {
  std::vector<TMonitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

TRect TForm1::PrimaryWorkArea() const {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info))
    return {0, 0, Screen->Width(), Screen->Height()};
  return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

namespace {

// The date (today's when none is given) in the user's locale, its long format.
std::string LongDateText(const SYSTEMTIME* date) {
  wchar_t text[128] = {};
  if (GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE, date, nullptr, text, int(std::size(text)), nullptr) == 0)
    return {};
  return WideToUtf8(text);
}

}  // namespace

std::string TForm1::LongDate() const { return LongDateText(nullptr); }

std::string TForm1::LongDateOf(const TWallTime& date) const {
  SYSTEMTIME day{};
  day.wYear = WORD(date.Year);
  day.wMonth = WORD(date.Month);
  day.wDayOfWeek = WORD(date.Weekday);
  day.wDay = WORD(date.Day);
  return LongDateText(&day);
}

void TForm1::ShowError(const std::string& message) { Application->HandleException(Exception(message)); }

void TForm1::OpenWebPage(const std::string& address) {
  ShellExecuteA(Handle(), "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The ticks come from the set's one timer; the intro and the view run on timers of the form's.
void TForm1::StartTimer(TClockTimer timer, unsigned milliseconds) {
  if (timer == TClockTimer::Tick) {
    FSet.Ticker().Arm(this, milliseconds, [this] { GuardedCall([this] { Controller().Tick(); }); });
    return;
  }
  TTimer& t = Timer(timer);
  t.SetEnabled(false);
  t.SetInterval(milliseconds);
  t.SetEnabled(true);
}

void TForm1::StopTimer(TClockTimer timer) {
  if (timer == TClockTimer::Tick)
    FSet.Ticker().Disarm(this);
  else
    Timer(timer).SetEnabled(false);
}

TTimer& TForm1::Timer(TClockTimer timer) const { return timer == TClockTimer::Intro ? *Timer2 : *ViewTimer; }

// --- The form -----------------------------------------------------------------------------------

TForm1::TForm1(TComponent* AOwner, TClockSet& set, int number)
    : TForm(AOwner), FSet(set), FNumber(number), FSettings(ClockKey(number)), FAutostart(Application->ExeName()) {
  PublishField("LayeredForm1", LayeredForm1);
  PublishField("Timer1", Timer1);
  PublishField("PopupMenu1", PopupMenu1);
  PublishField("est1", est1);
  PublishField("N1", N1);
  PublishField("Autostart1", Autostart1);
  PublishField("Options1", Options1);
  PublishField("Bitmap32List1", Bitmap32List1);
  PublishField("GlassEffect1", GlassEffect1);
  PublishField("Timer2", Timer2);
  PublishField("StayOnTop1", StayOnTop1);
  PublishField("N2", N2);
  PublishField("OnDesktop1", OnDesktop1);
  PublishField("ransparenz1", ransparenz1);
  PublishField("N01", N01);
  PublishField("N201", N201);
  PublishField("N401", N401);
  PublishField("N601", N601);
  PublishField("N801", N801);
  PublishField("Lumidal1", Lumidal1);
  PublishField("N3", N3);
  PublishField("Hand1", Hand1);
  PublishField("Black1", Black1);
  PublishField("White1", White1);
  PublishField("Gray1", Gray1);
  PublishField("Green1", Green1);
  PublishField("Blue1", Blue1);
  PublishField("N4", N4);
  PublishField("SecondHand1", SecondHand1);
  PublishField("LockPosition1", LockPosition1);
  PublishField("ClickThrough1", ClickThrough1);
  PublishField("HideForFullScreen1", HideForFullScreen1);
  PublishField("Size1", Size1);
  PublishField("N751", N751);
  PublishField("N1001", N1001);
  PublishField("N1251", N1251);
  PublishField("N1501", N1501);
  PublishField("N2001", N2001);
  PublishField("TimeZone1", TimeZone1);
  PublishField("Local1", Local1);
  PublishField("N5", N5);
  PublishField("NewClock1", NewClock1);
  PublishField("RemoveClock1", RemoveClock1);

  PublishMethod("FormCreate", &TForm1::FormCreate);
  PublishMethod("FormDestroy", &TForm1::FormDestroy);
  PublishMethod("FormShow", &TForm1::FormShow);
  for (const TClockHandler& handler : kClockHandlers)
    PublishMethod(handler.Name,
                  TNotifyEvent([this, run = handler.Run](TObject* sender) { run(Controller(), sender); }));
  PublishMethod("LayeredForm1Paint", &TForm1::LayeredForm1Paint);

  ViewTimer = new TTimer(this);
  ViewTimer->SetEnabled(false);
  ViewTimer->SetInterval(kViewMilliseconds);
  ViewTimer->SetOnTimer([this](TObject*) { Controller().EndView(); });
}

TForm1::~TForm1() {
  if (Application != nullptr) Application->UnhookMainWindow(this);
  FSet.Ticker().Disarm(this);
  UnwatchSession();
  if (FClickBack != 0) TClickBackKey::Instance().Forget(FClickBack);
}

// The application window, top-level and always there, hears of the session's lock, of the
// display going off and on, and, as an application desktop toolbar of no size, of a full-screen
// application on its monitor (ABN_FULLSCREENAPP, which Windows 7 to 11 send to such toolbars).
void TForm1::WatchSession() {
  const HWND app = Application->Handle();
  FSessionWatched = WTSRegisterSessionNotification(app, NOTIFY_FOR_THIS_SESSION);
  FDisplayNotify = RegisterPowerSettingNotification(app, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
  APPBARDATA bar{};
  bar.cbSize = sizeof bar;
  bar.hWnd = app;
  bar.uCallbackMessage = AppBarMessage();
  FAppBar = SHAppBarMessage(ABM_NEW, &bar) != FALSE;
  FWatchingWindow = app;
}

void TForm1::UnwatchSession() {
  if (FSessionWatched) WTSUnRegisterSessionNotification(FWatchingWindow);
  if (FDisplayNotify) UnregisterPowerSettingNotification(FDisplayNotify);
  if (FAppBar) {
    APPBARDATA bar{};
    bar.cbSize = sizeof bar;
    bar.hWnd = FWatchingWindow;
    SHAppBarMessage(ABM_REMOVE, &bar);
  }
  FSessionWatched = false;
  FDisplayNotify = nullptr;
  FAppBar = false;
}

// A full-screen application opened (TRUE) or closed (FALSE) on the toolbar's monitor: on the
// clock's, when the foreground window covers the monitor the clock is on.
void TForm1::FullScreenMessage(const TMessage& message) {
  bool covered = false;
  if (message.LParam != 0) {
    const HWND foreground = GetForegroundWindow();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT r;
    covered =
        foreground != nullptr && foreground != Handle() && GetWindowRect(foreground, &r) &&
        MonitorFromWindow(foreground, MONITOR_DEFAULTTONULL) == MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST) &&
        GetMonitorInfoW(MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST), &monitor) &&
        EqualRect(&r, &monitor.rcMonitor);
  }
  FController->FullScreenChanged(covered);
}

TClockController& TForm1::Controller() {
  if (!FController) {
    if (LayeredForm1 == nullptr) throw EReadError("The form has no LayeredForm1");
    TClockWindowPort& port = *this;
    FController =
        std::make_unique<TClockController>(FDial, *LayeredForm1, *this, port, FSettings, FAutostart, &FSet, FNumber);
  }
  return *FController;
}

void TForm1::FormCreate(TObject*) {
  // The menu opens over a hidden date, with its check marks showing the options.
  PopupMenu1->OnPopup = [this](TObject*) {
    FHoverTip.Hide();
    Controller().ShowOptionsInMenu();
  };
  // Every clock hears the session's messages through the application window; the first asks for
  // them once.
  Application->HookMainWindow(this, [this](TMessage& message) {
    DesktopMessage(message);
    return false;
  });
  if (FNumber == 1) WatchSession();
  // The first tick comes from the set's timer after Timer1's interval, as Timer1 would give it;
  // Timer1 itself stays off.
  Timer1->SetEnabled(false);
  StartTimer(TClockTimer::Tick, Timer1->Interval());
  Controller().Start();
}

void TForm1::FormDestroy(TObject*) { Controller().WindowClosing(); }
void TForm1::FormShow(TObject*) { Controller().WindowShowing(); }
void TForm1::LayeredForm1Paint(TObject* Sender, PBitmap32 Skin, PBitmap32 Alpha) {
  FDial.DrawFrame(Sender, Skin, Alpha);
}

void RegisterClockClasses() {
  TReader::RegisterClass<TLayeredForm>("TLayeredForm");
  TReader::RegisterClass<TBitmap32List>("TBitmap32List");
}

void TForm1::WndProc(TMessage& message) {
  if (message.Msg == WM_DPICHANGED) {
    // Moved to a monitor of another scale (or the scale of its own changed): drawn at the new
    // scale, at the place Windows suggests.
    const auto& suggested = *reinterpret_cast<const RECT*>(message.LParam);
    GuardedCall([&] { Controller().ScaleChanged(HIWORD(message.WParam), {suggested.left, suggested.top}); });
    message.Result = 0;
    return;
  }
  DesktopMessage(message);
  FHoverTip.WindowMessage(message);
  TForm::WndProc(message);
}

// The window was destroyed under the clock (Explorer ended, and its icon view with it, the
// clock's parent) and has been made anew.
void TForm1::WindowRestored() { Controller().WindowRestored(); }

// Back from sleep the clock shows the time at once; while the display is off it draws nothing.
void TForm1::PowerMessage(const TMessage& message) {
  switch (message.WParam) {
    case PBT_APMRESUMEAUTOMATIC:
    case PBT_APMRESUMESUSPEND: FController->TimeChanged(); return;
    case PBT_POWERSETTINGCHANGE: {
      const auto setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(message.LParam);
      if (setting != nullptr && IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) &&
          setting->DataLength >= sizeof(DWORD))
        FController->SetConcealed(TConcealment::DisplayOff, *reinterpret_cast<const DWORD*>(setting->Data) == 0);
      return;
    }
  }
}

void TForm1::DesktopMessage(const TMessage& message) {
  if (!FController) return;
  switch (message.Msg) {
    case WM_EXITSIZEMOVE: FController->DragEnded(); return;
    case WM_ENDSESSION:
      if (message.WParam) FController->SessionEnding();
      return;
    case WM_DISPLAYCHANGE: FController->DisplayChanged(); return;
    // The time set, or another time zone (which Windows announces among its settings); the local
    // time is read afresh for every frame.
    case WM_TIMECHANGE:
    case WM_SETTINGCHANGE: FController->TimeChanged(); return;
    case WM_WTSSESSION_CHANGE:
      if (message.WParam == WTS_SESSION_LOCK || message.WParam == WTS_SESSION_UNLOCK)
        FController->SetConcealed(TConcealment::Locked, message.WParam == WTS_SESSION_LOCK);
      return;
    case WM_POWERBROADCAST: PowerMessage(message); return;
  }
  if (message.Msg == AppBarMessage() && message.WParam == ABN_FULLSCREENAPP)
    FullScreenMessage(message);
  else if (message.Msg == TaskbarCreatedMessage())
    FController->DesktopRestarted();
  else if (message.Msg == ShowClockMessage())
    FController->BringIntoView();
}
