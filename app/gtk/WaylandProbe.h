#pragma once
// Tells, before GTK opens its display, whether the session's Wayland compositor (WAYLAND_DISPLAY)
// offers layer-shell (zwlr_layer_shell_v1), which lets the clock place itself on the desktop or
// above the windows. Compositors that do not (GNOME's mutter, weston) get the clock as an X11
// window through XWayland.
bool CompositorOffersLayerShell();
