#pragma once
// A display runs at dpi dots per inch; 96 is 100 %, and the scale is s = dpi / 96. A measure of m
// pixels at 100 % (the window's side 196, a hand's length, the text's size ...) is m x s pixels,
// rounded to the nearest whole pixel, halves up, in integers so that every build rounds alike:
//
//   ScaledPixels(m, dpi) = (m * dpi + 48) div 96
//
// At 96 dpi every measure stays as it is. Windows offers 100 % to 500 %; a dpi outside that range
// (a damaged setting, a failed query) is taken as the nearer end of it.
#include <algorithm>

constexpr int kBaseDpi = 96;
constexpr int kMinDpi = 96;
constexpr int kMaxDpi = 480;

constexpr int ClampDpi(int dpi) { return std::clamp(dpi, kMinDpi, kMaxDpi); }

// The clock's own size, 75 % to 200 %, scales its drawing further by the same rule: it is drawn at
// the display's dpi times the size, rounded, within kMinDrawingDpi..kMaxDrawingDpi.
constexpr int kMinDrawingDpi = kMinDpi * 75 / 100;  // 72: 75 % at 100 %
constexpr int kMaxDrawingDpi = kMaxDpi * 2;         // 960: 200 % at 500 %

constexpr int ClampDrawingDpi(int dpi) { return std::clamp(dpi, kMinDrawingDpi, kMaxDrawingDpi); }
constexpr int DrawingDpi(int displayDpi, int sizePercent) {
  return ClampDrawingDpi((ClampDpi(displayDpi) * sizePercent + 50) / 100);
}

// m >= 0 pixels at 100 %, at dpi (within kMinDrawingDpi..kMaxDrawingDpi).
constexpr int ScaledPixels(int m, int dpi) { return (m * dpi + kBaseDpi / 2) / kBaseDpi; }
