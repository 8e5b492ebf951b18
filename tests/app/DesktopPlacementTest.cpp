// The native clock's placements on the Linux desktops it knows: the window type and states each
// window manager needs, with and without a wallpaper window, and the layer of a layer-shell
// surface.
#include <gtest/gtest.h>

#include "app/gtk/DesktopPlacement.h"

namespace {

using enum TPlacement;
using enum TWindowManager;
using enum TWindowType;

struct TCase {
  const char* Name;  // the window manager's name on its check window
  bool Wallpaper;
  TPlacement Placement;
  TWindowHints Hints;
};

constexpr TWindowHints kOrdinary{};
constexpr TWindowHints kOnTop{.KeepAbove = true};
constexpr TWindowHints kDesktopType{.Type = Desktop, .KeepBelow = true, .Sticky = true};
constexpr TWindowHints kDockBelow{.Type = Dock, .KeepBelow = true, .Sticky = true};
constexpr TWindowHints kWithWallpaper{.KeepBelow = true, .Sticky = true, .TransientForWallpaper = true};
constexpr TWindowHints kNormalBelow{.KeepBelow = true, .Sticky = true};
constexpr TWindowHints kSplashWithWallpaper{
    .Type = Splash, .KeepBelow = true, .Sticky = true, .TransientForWallpaper = true};

constexpr TCase kCases[] = {
    // KWin draws desktop-type windows opaque: a normal window kept below, held with the wallpaper
    // when there is one.
    {"KWin", true, OnDesktop, kWithWallpaper},
    {"KWin", false, OnDesktop, kNormalBelow},
    {"KWin", true, StayOnTop, kOnTop},
    {"KWin", true, Ordinary, kOrdinary},
    // Mutter, as itself, as GNOME Shell and as Cinnamon's: a dock kept below.
    {"Mutter", true, OnDesktop, kDockBelow},
    {"Mutter", false, OnDesktop, kDockBelow},
    {"GNOME Shell", true, OnDesktop, kDockBelow},
    {"Mutter (Muffin)", true, OnDesktop, kDockBelow},
    {"GNOME Shell", true, StayOnTop, kOnTop},
    {"Mutter", false, Ordinary, kOrdinary},
    // Xfwm4 keeps a desktop-type window above xfdesktop's.
    {"Xfwm4", true, OnDesktop, kDesktopType},
    {"Xfwm4", false, OnDesktop, kDesktopType},
    {"Xfwm4", false, StayOnTop, kOnTop},
    // Openbox and the others: the desktop's type on a bare desktop; under a wallpaper window held
    // with it, openbox's as a splash screen, which its "show desktop" leaves shown.
    {"Openbox", false, OnDesktop, kDesktopType},
    {"Openbox", true, OnDesktop, kSplashWithWallpaper},
    {"Metacity (Marco)", true, OnDesktop, kWithWallpaper},
    {"", false, OnDesktop, kDesktopType},
    {"i3", true, OnDesktop, kWithWallpaper},
    {"Openbox", false, StayOnTop, kOnTop},
    {"i3", true, Ordinary, kOrdinary},
    // Names are matched as the managers write them.
    {"kwin", false, OnDesktop, kDesktopType},
    {"Xfwm4 ", false, OnDesktop, kDesktopType},
};

TEST(DesktopPlacementTest, EachWindowManagerGetsTheHintsThatHoldThePlacement) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "\"" << c.Name << "\", wallpaper " << c.Wallpaper << ", placement "
                                      << int(c.Placement));
    const TWindowHints hints = PlacementHints(c.Placement, {WindowManagerOf(c.Name), c.Wallpaper});
    EXPECT_EQ(int(hints.Type), int(c.Hints.Type));
    EXPECT_EQ(hints.KeepAbove, c.Hints.KeepAbove);
    EXPECT_EQ(hints.KeepBelow, c.Hints.KeepBelow);
    EXPECT_EQ(hints.Sticky, c.Hints.Sticky);
    EXPECT_EQ(hints.TransientForWallpaper, c.Hints.TransientForWallpaper);
  }
}

TEST(DesktopPlacementTest, OnlyStayOnTopIsInTheTopLayer) {
  EXPECT_EQ(PlacementLayer(StayOnTop), TShellLayer::Top);
  EXPECT_EQ(PlacementLayer(OnDesktop), TShellLayer::Bottom);
  EXPECT_EQ(PlacementLayer(Ordinary), TShellLayer::Bottom);
}

// KWin hides a normal window while it shows the desktop, and raises the wallpaper over everything
// but docks on a click then: a clock on the desktop or on top is a dock meanwhile, an ordinary one
// is hidden with the windows.
TEST(DesktopPlacementTest, LayerRoles) {
  struct TCase {
    TPlacement Placement;
    bool Raised, DesktopShown;
    TLayerRole Role;
  };
  const TCase kCases[] = {
      {OnDesktop, false, false, {TShellLayer::Bottom, "lumidal"}},
      {OnDesktop, true, false, {TShellLayer::Top, "lumidal"}},
      {OnDesktop, false, true, {TShellLayer::Top, "dock"}},
      {OnDesktop, true, true, {TShellLayer::Top, "dock"}},
      {StayOnTop, false, false, {TShellLayer::Top, "lumidal"}},
      {StayOnTop, false, true, {TShellLayer::Top, "dock"}},
      {Ordinary, false, false, {TShellLayer::Bottom, "lumidal"}},
      {Ordinary, true, false, {TShellLayer::Top, "lumidal"}},
      {Ordinary, false, true, {TShellLayer::Bottom, "lumidal"}},
  };
  for (const TCase& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "placement " << int(c.Placement) << ", raised " << c.Raised
                                      << ", desktop shown " << c.DesktopShown);
    const TLayerRole role = PlacementRole(c.Placement, c.Raised, c.DesktopShown);
    EXPECT_EQ(role.Layer, c.Role.Layer);
    EXPECT_EQ(role.Namespace, c.Role.Namespace);
  }
}

}  // namespace
