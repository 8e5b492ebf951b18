#include "app/ClockWindow.h"

#include <shellapi.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "settings/SettingsStore.h"

TForm1* Form1 = nullptr;

namespace {

// The web page, opened as a web address: a bare "www...." would first be looked for as a file,
// in the current folder and on the PATH, and a program of that name would run instead.
const std::string kProductWebPage = std::string("https://") + ProductWebAddress;

// The message Explorer broadcasts when it starts (again), with a new desktop and taskbar.
UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

// The display scale of the monitor the window is on, as dots per inch: GetDpiForWindow where the
// system has it (Windows 10 1607 and later, looked up so that the program still starts on Windows
// 7), else the screen's logical resolution.
int WindowDpi(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr)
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

// The window's parent, when it has one (sunk into the desktop); nullptr for a top-level window.
HWND ParentWindow(HWND window) {
  HWND parent = GetAncestor(window, GA_PARENT);
  return parent == GetDesktopWindow() ? nullptr : parent;
}

// The row whose code is stored under valueName (see StoredRow).
const TOptionRow& StoredSetting(std::span<const TOptionRow, 5> rows, const char* valueName, int absent, int otherwise) {
  std::optional<int32_t> code;
  if (SettingExists(kSettingsKey, valueName)) code = ReadIntSetting(kSettingsKey, valueName);
  return StoredRow(rows, code, absent, otherwise);
}

BOOL CALLBACK AddMonitorRect(HMONITOR, HDC, LPRECT r, LPARAM list) {
  reinterpret_cast<std::vector<TRect>*>(list)->push_back({r->left, r->top, r->right, r->bottom});
  return TRUE;
}

// The monitors' rectangles on the virtual screen.
std::vector<TRect> MonitorRects() {
  std::vector<TRect> rects;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitorRect, reinterpret_cast<LPARAM>(&rects));
  return rects;
}

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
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

  PublishMethod("FormCreate", &TForm1::FormCreate);
  PublishMethod("FormDestroy", &TForm1::FormDestroy);
  PublishMethod("FormShow", &TForm1::FormShow);
  PublishMethod("Timer1Timer", &TForm1::Timer1Timer);
  PublishMethod("Timer2Timer", &TForm1::Timer2Timer);
  PublishMethod("Black1Click", &TForm1::Black1Click);
  PublishMethod("N801Click", &TForm1::N801Click);
  PublishMethod("est1Click", &TForm1::est1Click);
  PublishMethod("GlassEffect1Click", &TForm1::GlassEffect1Click);
  PublishMethod("Autostart1Click", &TForm1::Autostart1Click);
  PublishMethod("Lumidal1Click", &TForm1::Lumidal1Click);
  PublishMethod("StayOnTop1Click", &TForm1::StayOnTop1Click);
  PublishMethod("OnDesktop1Click", &TForm1::OnDesktop1Click);
  PublishMethod<TLayeredPaintEvent>("LayeredForm1Paint", [this](TObject* sender, PBitmap32 skin, PBitmap32 alpha) {
    LayeredForm1Paint(sender, skin, alpha);
  });

  ViewTimer = new TTimer(this);
  ViewTimer->SetEnabled(false);
  ViewTimer->SetInterval(kViewMilliseconds);
  ViewTimer->SetOnTimer([this](TObject* sender) { ViewTimerTimer(sender); });
}

TForm1::~TForm1() {
  if (Application != nullptr) Application->UnhookMainWindow(this);
}

void TForm1::FormCreate(TObject*) {
  Application->HookMainWindow(this, [this](TMessage& message) {
    DesktopMessage(message);
    return false;
  });
  FTextColor = kStartTextColor;
  FHandColor = 0xFF000000;
  // Drawn at the monitor's scale from the first frame on; at 100 % from the form's own images.
  ScaleArtwork(WindowDpi(Handle()), LayeredForm1->Bitmap(), *Bitmap32List1->Bitmap(0));
  LayeredForm1->SetActive(true);

  if (SettingExists(kSettingsKey, kPosLeft)) {
    SetLeft(ReadIntSetting(kSettingsKey, kPosLeft));
    SetTop(ReadIntSetting(kSettingsKey, kPosTop));
    // A monitor removed, a laptop undocked, a lower resolution: a stored place on no monitor
    // would leave the clock, and its menu, out of reach for good.
    KeepWithinReach();
  } else {
    MoveToTopRight();
  }
  // The stored place may lie on a monitor of another scale than the one the window was made on.
  if (const int dpi = WindowDpi(Handle()); ClampDpi(dpi) != Dpi()) {
    RECT place;
    if (GetWindowRect(Handle(), &place)) DpiChanged(dpi, place);
  }
  FGlass = SettingExists(kSettingsKey, kGlass) ? ReadBoolSetting(kSettingsKey, kGlass) : true;
  StayOnTop1->SetChecked(ReadBoolSetting(kSettingsKey, kStayOnTop));
  OnDesktop1->SetChecked(SettingExists(kSettingsKey, kOnDesktop) ? ReadBoolSetting(kSettingsKey, kOnDesktop) : true);
  RowItem(*this, StoredSetting(kHandColors, kHandColor, 0, 0)).SetChecked(true);
  RowItem(*this, StoredSetting(kTransparencies, kTransparency, 1, 0)).SetChecked(true);

  Black1Click(this);
  N801Click(this);
  FTargetAlpha = LayeredForm1->AlphaBlendValue();
  LayeredForm1->SetAlphaBlendValue(0);
  GlassEffect1->SetChecked(FGlass);
  Autostart1->SetChecked(SettingExists(kRunKey, kAutostartValue));
}

void TForm1::FormDestroy(TObject*) { SavePosition(); }

void TForm1::SavePosition() {
  WriteIntSetting(kSettingsKey, kPosLeft, Left());
  WriteIntSetting(kSettingsKey, kPosTop, Top());
}

void TForm1::Timer1Timer(TObject*) {
  ArmNextTick();
  if (!LayeredForm1->Active()) return;
  try {
    LayeredForm1->UpdateLayered();
    FTickError.clear();
  } catch (const std::exception& error) {
    // A failure that every tick repeats is shown once, not again after each OK, until a tick
    // succeeds.
    if (FTickError == error.what()) return;
    FTickError = error.what();
    throw;
  }
}

// A fixed period of 1000 ms would show each second up to a second late, and as its phase drifts
// against the seconds it would show one second twice and skip the next.
void TForm1::ArmNextTick() { Timer1->SetInterval(NextTickInterval(LocalTime().Millisecond)); }

void TForm1::Timer2Timer(TObject*) {
  Timer2->SetEnabled(false);
  PlayIntro();
}

void TForm1::PlayIntro() {
  // A start-up that failed before it took its target (a wrong-typed setting, shown in the error
  // box) would leave the clock invisible, and so beyond the reach of its own menu: it fades in to
  // the checked transparency level instead.
  if (FTargetAlpha == 0) FTargetAlpha = int32_t(CheckedTransparency(*this).Value);
  // A level chosen meanwhile becomes the target (N801Click): the fade ends where the menu says.
  for (int i = 1; i <= FTargetAlpha / kFadeStep; ++i) {
    LayeredForm1->SetAlphaBlendValue(uint8_t(kFadeStep * i));
    LayeredForm1->UpdateLayered();
    Application->ProcessMessages();
    Sleep(kFadeStepSleep);
  }
  LayeredForm1->SetAlphaBlendValue(uint8_t(FTargetAlpha));
  for (TColor color : kIntroTextColors) {
    FTextColor = color;
    LayeredForm1->UpdateLayered();
    Application->ProcessMessages();
    Sleep(kColorStepSleep);
  }
  FTextColor = kFinalTextColor;
  LayeredForm1->UpdateLayered();
}

void TForm1::Black1Click(TObject*) {
  const TOptionRow& row = CheckedHandColor(*this);
  FHandColor = row.Value;
  WriteIntSetting(kSettingsKey, kHandColor, row.Code);
}

void TForm1::N801Click(TObject*) {
  const TOptionRow& row = CheckedTransparency(*this);
  LayeredForm1->SetAlphaBlendValue(uint8_t(row.Value));
  FTargetAlpha = int32_t(row.Value);
  WriteIntSetting(kSettingsKey, kTransparency, row.Code);
}

void TForm1::est1Click(TObject*) { Close(); }

void TForm1::GlassEffect1Click(TObject*) {
  FGlass = GlassEffect1->Checked();
  WriteBoolSetting(kSettingsKey, kGlass, FGlass);
}

void TForm1::Autostart1Click(TObject*) { SetAutostart(Autostart1->Checked()); }

void TForm1::SetAutostart(bool Enable) {
  const bool exists = SettingExists(kRunKey, kAutostartValue);
  if (Enable && !exists) {
    std::string quotedPath = "\"";
    quotedPath += Application->ExeName();
    quotedPath += '"';
    WriteStringSetting(kRunKey, kAutostartValue, quotedPath);
  } else if (!Enable && exists) {
    DeleteSetting(kRunKey, kAutostartValue);
  }
}

void TForm1::Lumidal1Click(TObject*) {
  ShellExecuteA(Handle(), "open", kProductWebPage.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TForm1::SetStayOnTop(bool Enable) {
  SetWindowPos(Handle(), Enable ? HWND_TOPMOST : HWND_NOTOPMOST, Left(), Top(), Width(), Height(),
               SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void TForm1::SetOnDesktop(bool Enable) {
  if (!Enable) {
    SetParent(Handle(), nullptr);
    return;
  }
  // Without an icon view the clock stays a top-level window; the choice stays checked.
  if (HWND iconView = FindDesktopIconView()) SetParent(Handle(), iconView);
}

void TForm1::StayOnTop1Click(TObject*) {
  ChoosePlacement(
      *StayOnTop1, [this](bool on) { SetStayOnTop(on); }, *OnDesktop1, [this](bool on) { SetOnDesktop(on); });
  StorePlacement();
}

void TForm1::OnDesktop1Click(TObject*) {
  ChoosePlacement(
      *OnDesktop1, [this](bool on) { SetOnDesktop(on); }, *StayOnTop1, [this](bool on) { SetStayOnTop(on); });
  StorePlacement();
}

void TForm1::StorePlacement() {
  WriteBoolSetting(kSettingsKey, kStayOnTop, StayOnTop1->Checked());
  WriteBoolSetting(kSettingsKey, kOnDesktop, OnDesktop1->Checked());
}

void TForm1::FormShow(TObject*) {
  if (OnDesktop1->Checked()) OnDesktop1Click(this);
  if (StayOnTop1->Checked()) StayOnTop1Click(this);
}

void RegisterClockClasses() {
  TReader::RegisterClass<TLayeredForm>("TLayeredForm");
  TReader::RegisterClass<TBitmap32List>("TBitmap32List");
}

void TForm1::WndProc(TMessage& message) {
  if (message.Msg == WM_DPICHANGED) {
    GuardedCall([&] { DpiChanged(HIWORD(message.WParam), *reinterpret_cast<const RECT*>(message.LParam)); });
    message.Result = 0;
    return;
  }
  DesktopMessage(message);
  TForm::WndProc(message);
}

// Moved to a monitor of another scale (or the scale of its own changed): the artwork is drawn at
// the new scale and the window takes the place Windows suggests, at the clock's side there. The
// suggested size is the old one scaled, which can differ from round(196 x s) by the rounding; the
// frame is never stretched to fit it. The buffers are rebuilt at the new size (WM_SIZE) and the
// next frame goes whole.
void TForm1::DpiChanged(int dpi, const RECT& suggested) {
  ScaleArtwork(dpi, LayeredForm1->Bitmap(), *Bitmap32List1->Bitmap(0));
  const int side = LayeredForm1->Bitmap().Width();
  SetBounds(suggested.left, suggested.top, side, side);
}

void TForm1::DesktopMessage(const TMessage& message) {
  switch (message.Msg) {
    case WM_EXITSIZEMOVE:
      // A drag has ended. A clock that starts with Windows is rarely closed from its menu: at
      // log-off it is ended without that, so every drag is stored when it is done.
      SavePosition();
      return;
    case WM_ENDSESSION:
      if (message.WParam) SavePosition();
      return;
    case WM_DISPLAYCHANGE: KeepWithinReach(); return;
  }
  if (message.Msg == TaskbarCreatedMessage())
    ApplyPlacement();
  else if (message.Msg == ShowClockMessage())
    BringIntoView();
}

void TForm1::KeepWithinReach() {
  RECT r;
  if (GetWindowRect(Handle(), &r) && OutOfReach({r.left, r.top, r.right, r.bottom}, MonitorRects())) MoveToTopRight();
}

void TForm1::MoveToTopRight() {
  const TPoint topRight = TopRightPlace({0, 0, Screen->Width(), Screen->Height()}, {Width(), Height()});
  POINT place{topRight.X, topRight.Y};
  // A window sunk into the desktop has its bounds in its parent's coordinates.
  if (HWND parent = ParentWindow(Handle())) MapWindowPoints(nullptr, parent, &place, 1);
  SetBounds(place.x, place.y, Width(), Height());
}

void TForm1::ApplyPlacement() {
  if (OnDesktop1->Checked())
    SetOnDesktop(true);
  else if (StayOnTop1->Checked())
    SetStayOnTop(true);
}

// The window was destroyed under the clock (Explorer ended, and its icon view with it, the
// clock's parent): the new one gets its frame, which makes it layered and hooked again, and the
// chosen placement, which keeps it top-level until a desktop is back.
void TForm1::WindowRestored() {
  if (LayeredForm1->Active()) LayeredForm1->UpdateLayered();
  ApplyPlacement();
}

// Another start of the program asked for the clock: it comes within reach and to the top of its
// band. A clock sunk into the desktop, out of sight behind the windows, leaves the desktop for a
// while and goes back into it when ViewTimer fires.
void TForm1::BringIntoView() {
  KeepWithinReach();
  if (ParentWindow(Handle()) != nullptr) {
    SetOnDesktop(false);
    ViewTimer->SetEnabled(false);
    ViewTimer->SetEnabled(true);
  }
  SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm1::ViewTimerTimer(TObject*) {
  ViewTimer->SetEnabled(false);
  ApplyPlacement();
}
