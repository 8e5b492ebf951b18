// The X11 push on a real X server (a virtual display of the test's own, without a compositing
// manager): after each frame of a sequence the window holds the pixels a whole conversion of the
// frame gives, its input shape is each row's outline (from its first pixel that is not transparent
// to its last) or nothing while the pointer goes through, and its visible shape is the runs of
// pixels that are not transparent without a compositing manager and the whole window with one,
// however little of the frame each step changed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/gtk/X11Push.h"
#include "gfx/ChangedSpans.h"
#include "gfx/WindowPixels.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
using TRuns = std::vector<std::vector<TOpaqueRuns::TRun>>;

// A mapped window of 32-bit pixels (each with its alpha), as the clock's is.
class TTestWindow {
 public:
  TTestWindow() {
    FDisplay = XOpenDisplay(nullptr);
    if (FDisplay == nullptr) return;
    XVisualInfo info{};
    if (!XMatchVisualInfo(FDisplay, DefaultScreen(FDisplay), 32, TrueColor, &info)) return;
    FVisual = info.visual;
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(FDisplay, DefaultRootWindow(FDisplay), FVisual, AllocNone);
    attributes.override_redirect = True;
    FWindow = XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), 10, 10, kWidth, kHeight, 0, 32, InputOutput, FVisual,
                            CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(FDisplay, FWindow);
    XSync(FDisplay, False);
  }
  ~TTestWindow() {
    if (FDisplay) XCloseDisplay(FDisplay);
  }
  bool Ready() const { return FWindow != 0; }
  Display* Dpy() const { return FDisplay; }
  Window Id() const { return FWindow; }
  Visual* Vis() const { return FVisual; }

  // The window's pixels, as the server holds them.
  std::vector<uint32_t> Pixels() const {
    XSync(FDisplay, False);
    XImage* image = XGetImage(FDisplay, FWindow, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(uint32_t(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return pixels;
  }

  // The shape of that kind as the runs of each row.
  TRuns Shape(int kind) const {
    XSync(FDisplay, False);
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(FDisplay, FWindow, kind, &count, &ordering);
    TRuns rows(kHeight);
    for (int i = 0; i < count; ++i)
      for (int y = rects[i].y; y < rects[i].y + rects[i].height; ++y)
        rows[size_t(y)].push_back({rects[i].x, rects[i].x + rects[i].width});
    XFree(rects);
    for (auto& row : rows) {
      std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.Left < b.Left; });
      std::vector<TOpaqueRuns::TRun> joined;
      for (const auto& run : row)
        if (!joined.empty() && joined.back().Right == run.Left)
          joined.back().Right = run.Right;
        else
          joined.push_back(run);
      row = joined;
    }
    return rows;
  }

 private:
  Display* FDisplay = nullptr;
  Visual* FVisual = nullptr;
  Window FWindow = 0;
};

// One step of a sequence: what it draws into the frame (noting what it changed) and the
// whole-window alpha of its frame.
struct TStep {
  const char* What;
  std::function<void(std::vector<TColor32>& frame, TChangedSpans& changed)> Draw;
  uint32_t Alpha;
};

void Fill(std::vector<TColor32>& frame, TChangedSpans& changed, TRect area, uint32_t argb) {
  for (int y = area.Top; y < area.Bottom; ++y) {
    for (int x = area.Left; x < area.Right; ++x) frame[size_t(y * kWidth + x)] = TColor32::Argb(argb);
    changed.Add(y, area.Left, area.Right);
  }
}

const TStep kSteps[] = {
    {"the first frame: an opaque square on a transparent ground",
     [](auto& frame, auto& changed) {
       Fill(frame, changed, {10, 8, 50, 40}, 0xC0804020);
     },
     203},
    {"a hand inside the square: the shape stays",
     [](auto& frame, auto& changed) {
       Fill(frame, changed, {30, 12, 33, 30}, 0xFF000000);
     },
     203},
    {"a dot in the ground and a hole in the square in one band: the shape grows and shrinks",
     [](auto& frame, auto& changed) {
       Fill(frame, changed, {2, 20, 3, 21}, 0x40FFFFFF);
       Fill(frame, changed, {20, 18, 24, 23}, 0x00000000);
     },
     203},
    {"nothing", [](auto&, auto&) {}, 203},
    // The frame composition names the whole frame changed when the whole-window alpha changes.
    {"another whole-window alpha: the whole image anew",
     [](auto&, auto& changed) { changed.AddRows(0, kHeight, 0, kWidth); }, 102},
    {"the square's top rows cleared, and a faint pixel that the alpha scales to nothing",
     [](auto& frame, auto& changed) {
       Fill(frame, changed, {10, 8, 50, 12}, 0x00000000);
       Fill(frame, changed, {60, 44, 61, 45}, 0x01010101);
     },
     102},
};

// Whether the window's pixels are those expected; the first that differs otherwise.
::testing::AssertionResult SamePixels(const std::vector<uint32_t>& window, const std::vector<uint32_t>& expected) {
  const auto differ = std::mismatch(window.begin(), window.end(), expected.begin());
  if (differ.first == window.end()) return ::testing::AssertionSuccess();
  const size_t at = size_t(differ.first - window.begin());
  return ::testing::AssertionFailure() << "pixel " << at % kWidth << "," << at / kWidth << " is " << std::hex
                                       << *differ.first << ", not " << *differ.second;
}

void RunSteps(bool composited) {
  TTestWindow window;
  ASSERT_TRUE(window.Ready()) << "no X display with 32-bit visuals (DISPLAY unset?)";
  TX11Push push(window.Dpy(), window.Id(), window.Vis(), 32);
  TWindowImage image;
  std::vector<TColor32> frame(size_t(kWidth * kHeight));
  TChangedSpans changed;
  for (const TStep& step : kSteps) {
    SCOPED_TRACE(step.What);
    changed.Reset(kHeight);
    step.Draw(frame, changed);
    push.Push(image, image.Take(frame.data(), kWidth, kHeight, changed, step.Alpha), composited);

    // The whole conversion of the frame, and its runs.
    std::vector<uint32_t> whole(frame.size());
    for (size_t i = 0; i < frame.size(); ++i) whole[i] = ScalePixel(frame[i].Argb(), step.Alpha);
    TOpaqueRuns runs;
    runs.Reset(kHeight);
    runs.Update(reinterpret_cast<const uint8_t*>(whole.data()), kWidth * sizeof(uint32_t), kWidth, 0, kHeight);
    TRuns expected, outlines;
    for (int y = 0; y < kHeight; ++y) {
      expected.push_back(runs.Row(y));
      outlines.push_back({});
      if (!runs.Row(y).empty()) outlines.back().push_back(runs.Outline(y));
    }

    if (composited) EXPECT_TRUE(SamePixels(window.Pixels(), whole)) << "the window's pixels";
    // The pointer goes through the window in the steps from the fifth on.
    const bool through = &step - kSteps >= 4;
    push.SetPassThrough(image, through);
    EXPECT_EQ(window.Shape(ShapeInput), through ? TRuns(kHeight) : outlines) << "the input shape";
    const TRuns everywhere(kHeight, {{0, kWidth}});
    EXPECT_EQ(window.Shape(ShapeBounding), composited ? everywhere : expected) << "the visible shape";
  }
  push.SetPassThrough(image, false);
  const TOpaqueRuns& runs = image.Opaque();
  TRuns outlines(kHeight);
  for (int y = 0; y < kHeight; ++y)
    if (!runs.Row(y).empty()) outlines[size_t(y)].push_back(runs.Outline(y));
  EXPECT_EQ(window.Shape(ShapeInput), outlines) << "the input shape back with the pointer";
}

TEST(X11Push, UnderACompositingManagerTheWindowHoldsTheFrameAndIsHitWhereItIsNotTransparent) { RunSteps(true); }

TEST(X11Push, WithoutOneTheWindowIsCutToTheSameShape) { RunSteps(false); }

}  // namespace
