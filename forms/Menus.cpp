#include "forms/Menus.h"

#include <algorithm>

#include "base/Handles.h"
#include "base/OSError.h"
#include "base/WideText.h"

// --- TPopupMenu --------------------------------------------------------------------------------

namespace {

// Appends the visible items of `parent` to `menu`; a command's identifier is its index in
// `commands` plus one (TrackPopupMenu reports 0 for "nothing chosen").
void AppendItems(HMENU menu, const TMenuItem& parent, std::vector<TMenuItem*>& commands) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (!item->Visible()) continue;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    std::wstring caption = Utf8ToWide(item->Caption());
    TMenuHandle submenu;
    if (item->IsLine()) {
      info.fMask = MIIM_FTYPE;
      info.fType = MFT_SEPARATOR;
    } else {
      info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_ID;
      info.fType = item->RadioItem() ? MFT_RADIOCHECK : MFT_STRING;
      info.fState = (item->Checked() ? MFS_CHECKED : 0u) | (item->Enabled() ? 0u : MFS_DISABLED);
      info.dwTypeData = caption.data();
      commands.push_back(item);
      info.wID = UINT(commands.size());
      if (item->Count() > 0) {
        submenu.Reset(CreatePopupMenu());
        if (!submenu) RaiseLastOSError();
        AppendItems(submenu.Get(), *item, commands);
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = submenu.Get();
      }
    }
    if (!InsertMenuItemW(menu, UINT(GetMenuItemCount(menu)), TRUE, &info)) RaiseLastOSError();
    submenu.Release();  // now destroyed with its parent menu
  }
}

}  // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::ReadChild(TComponent* child) {
  auto item = dynamic_cast<TMenuItem*>(child);
  if (item == nullptr) TComponent::ReadChild(child);
  FItems->Add(item);
}

void TPopupMenu::Popup(int x, int y) {
  if (OnPopup) GuardedCall([this] { OnPopup(this); });
  std::vector<TMenuItem*> commands;
  TMenuHandle menu(CreatePopupMenu());
  if (!menu) RaiseLastOSError();
  AppendItems(menu.Get(), *FItems, commands);
  // The menu's owner: a hidden top-level window of this menu's own. Making it the foreground
  // window first lets a click elsewhere close the menu.
  if (!FWindow) FWindow = std::make_unique<TUtilWindow>([](TMessage&) { return false; }, false);
  HWND owner = FWindow->Handle();
  SetForegroundWindow(owner);
  UINT chosen = UINT(TrackPopupMenu(menu.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0,
                                    owner, nullptr));
  // Lets the next menu of this owner open and close normally.
  PostMessageW(owner, WM_NULL, 0, 0);
  menu.Reset();
  if (chosen >= 1 && chosen <= commands.size()) {
    TMenuItem* item = commands[chosen - 1];
    GuardedCall([&] { item->Click(); });
  }
}
