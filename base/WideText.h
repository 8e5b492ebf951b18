#pragma once
// Text crosses the Win32 boundary as UTF-16; inside the program it is UTF-8.
#include <string>
#include <string_view>

// What becomes of malformed UTF-8: each bad sequence replaced by U+FFFD, so that any message can
// still be shown; or the whole text refused, where only the exact text will do (a value stored in
// the registry).
enum class TUtf8Errors { Replace, Refuse };

// Converts text into wide, reusing wide's storage (a caller that converts every frame keeps one
// buffer). False, with wide empty, when there is no conversion: with Refuse, for malformed UTF-8.
bool Utf8ToWide(std::string_view text, std::wstring& wide, TUtf8Errors errors = TUtf8Errors::Replace);
// The same into a new string, malformed sequences replaced.
std::wstring Utf8ToWide(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
