#pragma once
// How the native clock keeps its placement on the Linux desktop it finds: asked of the window
// manager through the EWMH window type and states on X11, and through the layer of a layer-shell
// surface on Wayland compositors that offer one.
//
// No one window type does OnDesktop everywhere: the clock has to be translucent, above the
// desktop's own wallpaper and icons window (a window of the desktop's type, mapped by the
// desktop's shell), below every ordinary window, on every workspace, and still shown while the
// window manager shows the desktop. What each window manager does with each type, seen with
// each of them and a wallpaper window:
//
//   type, states           KWin                    Mutter (GNOME)       Xfwm4       Openbox
//   desktop, below         opaque; sinks under     sinks under the      as wanted   sinks under the
//                          the wallpaper on a      wallpaper on a                   wallpaper on a
//                          click                   click                            click
//   dock, below            raised over windows     as wanted            as wanted   raised over
//                          when clicked                                             windows
//   normal, below          covered by the          hidden by "show      as wanted   hidden by "show
//                          wallpaper on "show      desktop"                         desktop"
//                          desktop"
//   normal, below,         as wanted               (not tried)          as wanted   hidden by "show
//   transient for the                                                               desktop"
//   wallpaper
//   splash, below,         (not tried)             (not tried)          (not tried) as wanted
//   transient for the
//   wallpaper
//
// Without a wallpaper window (a bare window manager), a window of the desktop's type is what the
// conventions mean by "on the desktop", and openbox and xfwm4 keep it so.
#include <string_view>

enum class TPlacement {
  Ordinary,   // among the windows
  StayOnTop,  // above the ordinary windows
  OnDesktop,  // below them, on the desktop
};

// The window managers whose rules the clock knows, told by the name on their check window
// (_NET_SUPPORTING_WM_CHECK's _NET_WM_NAME).
enum class TWindowManager { Other, KWin, Mutter, Xfwm4, Openbox };
TWindowManager WindowManagerOf(std::string_view name);

// What the display tells of the desktop around the clock.
struct TDesktopFacts {
  TWindowManager Manager = TWindowManager::Other;
  bool WallpaperWindow = false;  // another window of the desktop's type is mapped
};

enum class TWindowType { Normal, Desktop, Dock, Splash };

// The window type and states that hold a placement. The clock has no taskbar or pager entry in
// any placement (skip-taskbar and skip-pager always).
struct TWindowHints {
  TWindowType Type = TWindowType::Normal;
  bool KeepAbove = false;
  bool KeepBelow = false;
  bool Sticky = false;  // on every workspace
  // Transient for the wallpaper window: stacked with it, as one of the desktop's own windows.
  bool TransientForWallpaper = false;
  bool operator==(const TWindowHints&) const = default;
};

TWindowHints PlacementHints(TPlacement placement, const TDesktopFacts& desktop);

// A layer-shell surface's layer (zwlr_layer_shell_v1), from the bottom: background, bottom, (the
// windows), top, overlay.
enum class TShellLayer { Bottom, Top };
// No layer lies among the windows: an ordinary clock is kept in the bottom layer, as one on the
// desktop.
TShellLayer PlacementLayer(TPlacement placement);
// What a layer-shell surface asks to be: its layer and its namespace, which KWin takes for the
// window's type ("desktop", "dock", ...; any other name is a normal window, stacked by its layer).
// While KWin shows the desktop it brings the wallpaper above the windows and the layers, and raises
// it there on a click; only docks it keeps above it. So a clock on the desktop or on top is a dock
// meanwhile, and otherwise a normal window in its placement's layer, or in the top one for a while
// (raised).
struct TLayerRole {
  TShellLayer Layer;
  std::string_view Namespace;
  bool operator==(const TLayerRole&) const = default;
};
TLayerRole PlacementRole(TPlacement placement, bool raised, bool desktopShown);
