// What the program settles before its window: libraries from the system folder only, and one
// clock per user session. A program of its own, as the library search it restricts is the
// process's for good.
#include <gtest/gtest.h>

#include "app/win/Startup.h"

namespace {

TEST(Startup, LibrariesBesideTheProgramAreNoLongerLoaded) {
  // Found before: the program's own folder is searched first by default.
  HMODULE planted = LoadLibraryW(L"planted_library.dll");
  ASSERT_NE(planted, nullptr) << "the planted library must lie beside the test program";
  FreeLibrary(planted);

  RestrictLibrarySearch();
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(L"planted_library.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
  HMODULE system = LoadLibraryW(L"version.dll");
  EXPECT_NE(system, nullptr) << "the system's own libraries still load";
  if (system) FreeLibrary(system);
}

TEST(Startup, OneClockPerSession) {
  {
    const TClockInstance first;
    EXPECT_TRUE(first.First());
    const TClockInstance second;  // a second start, while the first clock runs
    EXPECT_FALSE(second.First());
    EXPECT_FALSE(TClockInstance().First());
  }
  EXPECT_TRUE(TClockInstance().First()) << "once the clock has ended, the next start is the first again";
}

}  // namespace
