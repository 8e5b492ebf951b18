// Text at the Win32 boundary: UTF-8 inside the program, UTF-16 for the system.
#include <gtest/gtest.h>

#include "base/WideText.h"

namespace {

TEST(WideText, RoundTripsAndReplacesInvalidSequences) {
  const std::string text = "Ungültiger Datentyp für 'Glass' € 𝄞";
  EXPECT_EQ(Utf8ToWide(text), L"Ungültiger Datentyp für 'Glass' € \U0001D11E");
  EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
  EXPECT_EQ(Utf8ToWide("a\xFF"
                       "b"),
            L"a\xFFFD"
            L"b");
  EXPECT_EQ(Utf8ToWide(""), L"");
}

// The strict conversion the registry stores texts with: malformed UTF-8 is refused whole, and
// nothing is left in the buffer of what it held before.
TEST(WideText, TheStrictConversionRefusesMalformedText) {
  struct TCase {
    const char* Text;
    TUtf8Errors Errors;
    bool Converted;
    const wchar_t* Wide;
  } cases[] = {
      {"Uhr \xC3\xBC", TUtf8Errors::Refuse, true, L"Uhr \u00fc"},
      {"", TUtf8Errors::Refuse, true, L""},
      {"a\xFF"
       "b",
       TUtf8Errors::Refuse, false, L""},
      {"\xC3\x28", TUtf8Errors::Refuse, false, L""},
      {"a\xFF"
       "b",
       TUtf8Errors::Replace, true,
       L"a\xFFFD"
       L"b"},
  };
  std::wstring wide = L"left over";
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.Text, wide, c.Errors), c.Converted) << c.Text;
    EXPECT_EQ(wide, c.Wide) << c.Text;
  }
}

}  // namespace
