#pragma once
// Why nobody can see the clock: while any of these holds, no frame is drawn and no tick wakes the
// program. Each is a bit of its own, as several may hold at once.
enum class TConcealment : unsigned {
  Minimised = 1,    // the window minimised, or unmapped by the window manager
  ScreenSaver = 2,  // the screen saver runs
  Locked = 4,       // the session is locked
  DisplayOff = 8,   // the display is off
  FullScreen = 16,  // a full-screen window covers the clock's monitor, or the clock steps back for one
};
