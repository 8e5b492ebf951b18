/*
 * Converts between UTF-8 and UTF-16 in two passes: the first call measures, the second fills a
 * buffer of exactly that length. Lengths are passed explicitly, so no terminating null is counted.
 */
#include "base/WideText.h"

#include <windows.h>

bool Utf8ToWide(std::string_view text, std::wstring& wide, TUtf8Errors errors) {
  wide.clear();
  // The API reports a length of 0 as an error, so empty text is answered here as a success.
  if (text.empty()) return true;
  const DWORD flags = errors == TUtf8Errors::Refuse ? MB_ERR_INVALID_CHARS : 0;
  const int length = MultiByteToWideChar(CP_UTF8, flags, text.data(), int(text.size()), nullptr, 0);
  if (length <= 0) return false;
  wide.resize(size_t(length));
  if (MultiByteToWideChar(CP_UTF8, flags, text.data(), int(text.size()), wide.data(), length) == length) return true;
  wide.clear();
  return false;
}

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring wide;
  Utf8ToWide(text, wide);
  return wide;
}

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}
