#include "app/gtk/DesktopPlacement.h"

TWindowManager WindowManagerOf(std::string_view name) {
  if (name == "KWin") return TWindowManager::KWin;
  // Mutter names itself "Mutter", GNOME Shell's "GNOME Shell", Cinnamon's "Mutter (Muffin)".
  if (name.starts_with("Mutter") || name == "GNOME Shell") return TWindowManager::Mutter;
  if (name == "Xfwm4") return TWindowManager::Xfwm4;
  if (name == "Openbox") return TWindowManager::Openbox;
  return TWindowManager::Other;
}

TWindowHints PlacementHints(TPlacement placement, const TDesktopFacts& desktop) {
  switch (placement) {
    case TPlacement::Ordinary: return {};
    case TPlacement::StayOnTop: return {.KeepAbove = true};
    case TPlacement::OnDesktop: break;
  }
  TWindowHints hints{.KeepBelow = true, .Sticky = true};
  switch (desktop.Manager) {
    case TWindowManager::KWin:
      // KWin draws a window of the desktop's type opaque, whatever its alpha.
      hints.TransientForWallpaper = desktop.WallpaperWindow;
      break;
    case TWindowManager::Mutter:
      // Mutter keeps a dock kept below in its bottom layer, above the desktop's, and shows docks
      // while it shows the desktop.
      hints.Type = TWindowType::Dock;
      break;
    case TWindowManager::Xfwm4: hints.Type = TWindowType::Desktop; break;
    case TWindowManager::Openbox:
      // Under a wallpaper window (LXDE's, LXQt's), a window of the desktop's type sinks beneath it
      // on a click, and "show desktop" hides a normal window held with the wallpaper; a splash
      // screen held with it stays above it, and shown.
      if (desktop.WallpaperWindow) {
        hints.Type = TWindowType::Splash;
        hints.TransientForWallpaper = true;
      } else {
        hints.Type = TWindowType::Desktop;
      }
      break;
    case TWindowManager::Other:
      // Held with the wallpaper window, as Marco keeps it; the desktop's type on a bare desktop.
      if (desktop.WallpaperWindow)
        hints.TransientForWallpaper = true;
      else
        hints.Type = TWindowType::Desktop;
      break;
  }
  return hints;
}

TShellLayer PlacementLayer(TPlacement placement) {
  return placement == TPlacement::StayOnTop ? TShellLayer::Top : TShellLayer::Bottom;
}

TLayerRole PlacementRole(TPlacement placement, bool raised, bool desktopShown) {
  if (desktopShown && placement != TPlacement::Ordinary) return {TShellLayer::Top, "dock"};
  return {raised ? TShellLayer::Top : PlacementLayer(placement), "lumidal"};
}
