#include "layered/LayeredForm.h"

#include "base/Handles.h"
#include "base/OSError.h"
#include "forms/Bitmap32Stream.h"

namespace {

// The frame bitmap: a 32-bit device-independent bitmap with its own device context.
class TDibFrameTarget : public TFrameTarget {
 public:
  void SetSize(int width, int height) override { FBitmap.SetSize(width, height); }
  int Width() const override { return FBitmap.Width(); }
  int Height() const override { return FBitmap.Height(); }
  // The section's memory holds TColor32's words, blue first.
  TColor32* Bits() override { return reinterpret_cast<TColor32*>(FBitmap.Bits()); }
  HDC CanvasHandle() const { return FBitmap.CanvasHandle(); }

 private:
  TBitmap FBitmap;
};

// The ten client-area mouse messages, each posted as its non-client twin.
constexpr UINT kFirstMouseMessage = WM_MOUSEMOVE;                 // 0x0200
constexpr UINT kLastMouseMessage = WM_MBUTTONDBLCLK;              // 0x0209
constexpr UINT kNonClientOffset = WM_MOUSEMOVE - WM_NCMOUSEMOVE;  // 0x0160
constexpr COLORREF kUnusedColourKey = 0x1FFFFFFF;
constexpr UINT kRedrawFrame = RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE;

}  // namespace

TLayeredForm::TLayeredForm(TComponent* AOwner)
    : TLayeredFrame(AOwner), FHookWndProc(MakeObjectInstance([this](TMessage& m) { OwnerWndProc(m); })) {}

TLayeredForm::~TLayeredForm() { FreeObjectInstance(FHookWndProc); }

TForm& TLayeredForm::OwnerForm() const {
  auto form = dynamic_cast<TForm*>(Owner());
  if (form == nullptr) throw Exception("Invalid class typecast: the owner of a layered form must be a form");
  return *form;
}

TSize TLayeredForm::OwnerSize() const {
  const TForm& form = OwnerForm();
  return {form.Width(), form.Height()};
}

std::unique_ptr<TFrameTarget> TLayeredForm::CreateFrameTarget() { return std::make_unique<TDibFrameTarget>(); }

void TLayeredForm::SetActive(bool value) {
  if (InState(csLoading)) {
    if (value) FActivatePending = true;
    return;
  }
  if (value == FActive) return;
  if (value) {
    OwnerForm();  // an owner that is not a form fails here, before anything changes
    if (Bitmap().Empty()) return;
    EnableLayered();
    UpdateLayered();
    HookOwner();
    FBoundWindow = OwnerForm().Handle();
    FActive = true;
  } else {
    // Unhooked first, so that the size restored below pushes no frame to a window that is no
    // longer layered.
    UnhookOwner();
    DisableLayered();
    FActive = false;
  }
}

// Saves the border style and the size from before the activation, so that deactivation gives
// exactly those back; the image's size is applied once the border is gone, where no caption's
// minimum size can clamp it.
void TLayeredForm::EnableLayered() {
  TForm& form = OwnerForm();
  FSavedWidth = form.Width();
  FSavedHeight = form.Height();
  FSavedBorderStyle = form.BorderStyle();
  form.SetBorderStyle(bsNone);
  if (AutoSize()) {
    form.SetWidth(Bitmap().Width());
    form.SetHeight(Bitmap().Height());
  }
  MakeLayered(form.HandleNeeded());
  BuildBuffers();
}

void TLayeredForm::MakeLayered(HWND window) {
  // The previous extended style may itself be 0, so only the last error tells a failure; the
  // window is made before the error is cleared, as making it may leave one behind.
  SetLastError(ERROR_SUCCESS);
  if (SetOwnerExStyle(window, WS_EX_LAYERED) == 0 && GetLastError() != ERROR_SUCCESS) RaiseLastOSError();
}

void TLayeredForm::BindNewWindow(HWND window) {
  // The old window took its style and the hook with it; the buffers stay as they are.
  FOldWndProc = nullptr;
  MakeLayered(window);
  HookOwner();
  FBoundWindow = window;
}

LONG_PTR TLayeredForm::SetOwnerExStyle(HWND window, LONG_PTR style) {
  return SetWindowLongPtrW(window, GWL_EXSTYLE, style);
}

void TLayeredForm::DisableLayered() {
  TForm& form = OwnerForm();
  HWND window = form.Handle();
  SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_LAYERED));
  form.SetBorderStyle(FSavedBorderStyle);
  form.SetWidth(FSavedWidth);
  form.SetHeight(FSavedHeight);
  RedrawWindow(form.Handle(), nullptr, nullptr, kRedrawFrame);
}

void TLayeredForm::PushFrame(TSize size) {
  TForm& form = OwnerForm();
  // A window lost under the form is made anew by the message loop, which then has a frame pushed
  // to it (TForm::WindowRestored): until then there is nothing to push to.
  if (form.Handle() == nullptr) return;
  TRect dirty = DirtyRect();
  // The owner's window may have been made anew since the last push: the new one has none of the
  // frame yet.
  if (FActive && form.Handle() != FBoundWindow) {
    BindNewWindow(form.Handle());
    dirty = {0, 0, size.Width, size.Height};
  }
  // The window shows this frame already.
  if (dirty.Width() <= 0 || dirty.Height() <= 0) return;
  POINT destination{form.Left(), form.Top()};
  SIZE frameSize{size.Width, size.Height};
  POINT source{0, 0};
  TWindowDC screen;  // raises EOSError when there is none
  BLENDFUNCTION blend{AC_SRC_OVER, 0, AlphaBlendValue(), AC_SRC_ALPHA};
  auto& dib = static_cast<TDibFrameTarget&>(*Dib());
  // The system copies only the part of the frame named as changed; the rest of the window keeps
  // what the last push gave it.
  RECT changed{dirty.Left, dirty.Top, dirty.Right, dirty.Bottom};
  UPDATELAYEREDWINDOWINFO info{};
  info.cbSize = sizeof info;
  info.hdcDst = screen.Get();
  info.pptDst = &destination;
  info.psize = &frameSize;
  info.hdcSrc = dib.CanvasHandle();
  info.pptSrc = &source;
  info.crKey = kUnusedColourKey;
  info.pblend = &blend;
  info.dwFlags = ULW_ALPHA;
  info.prcDirty = &changed;
  if (!UpdateLayeredWindowIndirect(form.Handle(), &info)) RaiseLastOSError();
}

void TLayeredForm::HookOwner() {
  TForm* form = dynamic_cast<TForm*>(Owner());
  if (form == nullptr || form->Handle() == nullptr || FOldWndProc != nullptr) return;
  FOldWndProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(form->Handle(), GWLP_WNDPROC));
  SetWindowLongPtrW(form->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FHookWndProc));
}

void TLayeredForm::UnhookOwner() {
  TForm* form = dynamic_cast<TForm*>(Owner());
  if (form == nullptr) return;
  if (FOldWndProc != nullptr && form->Handle() != nullptr)
    SetWindowLongPtrW(form->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldWndProc));
  FOldWndProc = nullptr;
}

void TLayeredForm::OwnerWndProc(TMessage& message) {
  TForm& form = OwnerForm();
  // A failed rebuild is shown like any handler's error; the message still goes on.
  if (message.Msg == WM_SIZE && FActive) GuardedCall([this] { ResizeBuffers(); });
  // Mouse coordinates relative to the window, each read as an unsigned 16-bit number.
  const unsigned x = LOWORD(message.LParam), y = HIWORD(message.LParam);
  // A second right press soon after the first comes as a double click (the form's class takes
  // them): it opens the menu as the first did.
  if ((message.Msg == WM_RBUTTONDOWN || message.Msg == WM_RBUTTONDBLCLK) && FPopupMenu != nullptr) {
    FPopupMenu->Popup(form.Left() + int(x), form.Top() + int(y));
    // The click has opened the menu and is done. Posted now as a right click on the caption, it
    // would send the window into the system's wait for a right-button release that happened
    // long ago: no ticks, and a "Close" chosen in the menu lost, until the next right click.
    message.Result = 0;
    return;
  }
  const bool leftButton =
      message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONUP || message.Msg == WM_LBUTTONDBLCLK;
  if (message.Msg >= kFirstMouseMessage && message.Msg <= kLastMouseMessage && int(y) < form.Height() &&
      (FDraggable || !leftButton)) {
    PostMessageW(form.Handle(), message.Msg - kNonClientOffset, HTCAPTION, message.LParam);
    message.Result = 0;
    return;
  }
  message.Result = CallWindowProcW(FOldWndProc, form.Handle(), message.Msg, message.WParam, message.LParam);
}

void TLayeredForm::SetHideFromTaskbar(bool value) {
  if (value == FHideFromTaskbar) return;
  if (!InState(csLoading)) ApplyHideFromTaskbar(value);
  FHideFromTaskbar = value;
}

void TLayeredForm::ApplyHideFromTaskbar(bool value) {
  HWND app = Application->Handle();
  ShowWindow(app, SW_HIDE);
  const LONG_PTR style = GetWindowLongPtrW(app, GWL_EXSTYLE);
  SetWindowLongPtrW(app, GWL_EXSTYLE, value ? style | WS_EX_TOOLWINDOW : style & ~LONG_PTR(WS_EX_TOOLWINDOW));
  ShowWindow(app, SW_SHOW);
}

void TLayeredForm::Loaded() {
  TLayeredFrame::Loaded();
  if (FActivatePending) SetActive(true);
  if (FHideFromTaskbar && !(GetWindowLongPtrW(Application->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
    ApplyHideFromTaskbar(true);
}

void TLayeredForm::ReadProperty(const TFormProperty& p, TReader& reader) {
  constexpr std::string_view kBitmap = "Bitmap.";
  const std::string_view name = p.Name;
  if (name == "PopupMenu") {
    reader.Reference(p, [this](TComponent* c) {
      FPopupMenu = dynamic_cast<TPopupMenu*>(c);
      if (FPopupMenu == nullptr) throw EReadError("PopupMenu of " + Name() + " is not a popup menu");
    });
  } else if (name == "Active") {
    SetActive(BoolValue(p));
  } else if (name == "AutoSize") {
    SetAutoSize(BoolValue(p));
  } else if (name == "HideFromTaskbar") {
    SetHideFromTaskbar(BoolValue(p));
  } else if (name.starts_with(kBitmap)) {
    ReadBitmap32Property(Bitmap(), name.substr(kBitmap.size()), p);
  } else if (name == "AlphaBlendValue") {
    const int32_t value = IntValue(p);
    if (value < 0 || value > 255) throw EReadError("AlphaBlendValue must lie in 0..255");
    SetAlphaBlendValue(uint8_t(value));
  } else if (name == "OnPaint") {
    OnPaint = reader.Method<TLayeredPaintEvent>(p);
  } else if (name == "OnCompletePaint") {
    OnCompletePaint = reader.Method<TLayeredAlphaPaintEvent>(p);
  } else {
    TLayeredFrame::ReadProperty(p, reader);
  }
}
