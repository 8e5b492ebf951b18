// The 32-bit device-independent bitmap with its own device context.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/Dib.h"

namespace {

// Takes one bitmap from empty through allocation, drawing by GDI and by row pointer, and resizing,
// back to empty; each step relies on the size and pixels the last one left.
TEST(Bitmap, IsATopDown32BitDibSelectedIntoItsOwnContext) {
  TBitmap bitmap;
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Bits(), nullptr);
  ASSERT_NE(bitmap.CanvasHandle(), nullptr);

  bitmap.SetWidth(4);
  EXPECT_TRUE(bitmap.Empty()) << "4 x 0 has no pixels";
  bitmap.SetHeight(3);
  ASSERT_FALSE(bitmap.Empty());
  EXPECT_EQ(GetCurrentObject(bitmap.CanvasHandle(), OBJ_BITMAP), bitmap.Handle());
  DIBSECTION dib{};
  // GetObjectW fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
  // returns the smaller size of a BITMAP.
  ASSERT_EQ(GetObjectW(bitmap.Handle(), sizeof dib, &dib), int(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmWidth, 4);
  EXPECT_EQ(dib.dsBm.bmHeight, 3);
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
  EXPECT_EQ(bitmap.ScanLine(1), bitmap.Bits() + 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(bitmap.ScanLine(y)[x], 0u);

  // GDI and the rows see the same pixels: row 0 is the top.
  SetPixelV(bitmap.CanvasHandle(), 1, 0, RGB(0x11, 0x22, 0x33));
  // A COLORREF keeps red in its low byte, a pixel here in bits 16 to 23; the mask leaves out the
  // top byte, which RGB does not set.
  EXPECT_EQ(bitmap.ScanLine(0)[1] & 0xFFFFFF, 0x112233u);
  bitmap.ScanLine(2)[3] = 0xFF445566;
  EXPECT_EQ(GetPixel(bitmap.CanvasHandle(), 3, 2), RGB(0x44, 0x55, 0x66));

  bitmap.SetSize(4, 3);
  EXPECT_EQ(bitmap.ScanLine(2)[3], 0xFF445566u) << "the same size keeps the pixels";
  bitmap.SetSize(196, 196);
  EXPECT_EQ(bitmap.Width(), 196);
  EXPECT_EQ(bitmap.ScanLine(195)[195], 0u);
  // A new size needs a new bitmap, which must again be the one selected.
  EXPECT_EQ(GetCurrentObject(bitmap.CanvasHandle(), OBJ_BITMAP), bitmap.Handle());
  bitmap.SetSize(0, 196);
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Handle(), nullptr);
}

}  // namespace
