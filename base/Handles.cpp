/*
 * Throws from the constructor on failure, so the destructor never runs without a context.
 */
#include "base/Handles.h"

#include "base/OSError.h"

TWindowDC::TWindowDC(HWND window) : FWindow(window), FDC(GetDC(window)) {
  if (FDC == nullptr) RaiseLastOSError();
}
