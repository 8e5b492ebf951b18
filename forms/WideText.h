#pragma once
// Text crosses the Win32 boundary as UTF-16; inside the program it is UTF-8.
#include <string>
#include <string_view>

// Invalid UTF-8 sequences become U+FFFD, so any message can still be shown.
std::wstring Utf8ToWide(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
