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
    case TWindowManager::Other:
      // Under a wallpaper window, a window of the desktop's type sinks beneath it on a click; a
      // window held with the wallpaper stays above it (hidden only while the desktop is shown).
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
