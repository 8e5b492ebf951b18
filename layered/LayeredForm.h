#pragma once
// The layered window component: it turns its owner form into a borderless window with per-pixel
// alpha, pushes every composed frame to the window manager, and hooks the form's messages so that
// the whole window is a drag handle, a right click opens the popup menu, and a resize rebuilds the
// buffers. With HideFromTaskbar it takes the application's button off the taskbar.
#include <windows.h>

#include "base/Dib.h"
#include "forms/Forms.h"
#include "forms/Menus.h"
#include "layered/LayeredFrame.h"

class TLayeredForm : public TLayeredFrame {
 public:
  explicit TLayeredForm(TComponent* AOwner);
  ~TLayeredForm() override;

  // True activates: the owner takes the source image's size (AutoSize), becomes borderless with
  // the extended style exactly WS_EX_LAYERED, gets its buffers and a first frame, and is hooked.
  // False gives the owner back its border style and size. While loading, True is only noted and
  // completed by Loaded.
  void SetActive(bool value);

  bool HideFromTaskbar() const { return FHideFromTaskbar; }
  void SetHideFromTaskbar(bool value);

  // Not owned; the component is not told when the menu goes.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* value) { FPopupMenu = value; }

  bool Hooked() const { return FOldWndProc != nullptr; }

  // Whether a press of the left button on the window starts to move it (true unless told). The
  // right button opens the popup menu either way.
  bool Draggable() const { return FDraggable; }
  void SetDraggable(bool value) { FDraggable = value; }

  void Loaded() override;
  void ReadProperty(const TFormProperty& property, TReader& reader) override;

 protected:
  // Gives the window the extended style and returns the one it had, 0 on failure with the reason
  // in the last error. Virtual so that a test can make it fail, which no window of our own does.
  virtual LONG_PTR SetOwnerExStyle(HWND window, LONG_PTR style);

  TSize OwnerSize() const override;
  std::unique_ptr<TFrameTarget> CreateFrameTarget() override;
  void PushFrame(TSize size) override;

 private:
  // The owner as a form; an owner of any other class cannot be layered.
  TForm& OwnerForm() const;
  void EnableLayered();
  void DisableLayered();
  void MakeLayered(HWND window);
  // An active component whose owner has a new window (the old one was destroyed under it)
  // makes that window layered and hooks it; the next frame is pushed to it.
  void BindNewWindow(HWND window);
  void HookOwner();
  void UnhookOwner();
  void OwnerWndProc(TMessage& message);
  void ApplyHideFromTaskbar(bool value);

  bool FActivatePending = false;
  WNDPROC FHookWndProc = nullptr;
  WNDPROC FOldWndProc = nullptr;
  HWND FBoundWindow = nullptr;  // the window made layered and hooked by the activation
  TPopupMenu* FPopupMenu = nullptr;
  bool FHideFromTaskbar = false;
  bool FDraggable = true;
  TFormBorderStyle FSavedBorderStyle = bsNone;
  int FSavedWidth = 0;
  int FSavedHeight = 0;
};
