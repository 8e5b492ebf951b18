#pragma once
// Direct registry access for the tests: puts values of any type in place and reads back exactly
// what was stored, below HKEY_CURRENT_USER of the test's private Wine prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/Registry.h"

struct TRawValue {
  DWORD Type = REG_NONE;
  std::vector<BYTE> Data;
  bool operator==(const TRawValue&) const = default;
};

inline bool KeyExists(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

inline void DeleteKeyTree(const char* path) {
  LONG result = RegDeleteTreeA(HKEY_CURRENT_USER, path);  // the key itself included
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) throw std::runtime_error("cannot delete a test key");
}

// Stores a value through set(key), in the key made with every missing parent.
template <class TSet>
void PutIn(const char* path, TSet set) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot create a test key");
  LONG result = set(key);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) throw std::runtime_error("cannot store a test value");
}

// The key, made with every missing parent, without a value.
inline void MakeKey(const char* path) {
  PutIn(path, [](HKEY) { return LONG(ERROR_SUCCESS); });
}

// The names of the keys directly below the key, sorted, through the ANSI call; none when the key
// is absent.
inline std::vector<std::string> KeysBelow(const char* path) {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  char name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(key);
  std::sort(names.begin(), names.end());
  return names;
}

inline void PutRaw(const char* path, const char* name, DWORD type, const std::vector<BYTE>& data) {
  PutIn(path, [&](HKEY key) { return RegSetValueExA(key, name, 0, type, data.data(), DWORD(data.size())); });
}

// The value as stored, through the ANSI call; nothing when the key or the value is absent.
// The same through the Unicode call, which stores the bytes as they are: the ANSI call converts
// the data of a text type from the ANSI code page first.
inline void PutRawWide(const char* path, const wchar_t* name, DWORD type, const std::vector<BYTE>& data) {
  PutIn(path, [&](HKEY key) { return RegSetValueExW(key, name, 0, type, data.data(), DWORD(data.size())); });
}

inline std::optional<TRawValue> GetRaw(const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  TRawValue value;
  DWORD size = 0;
  LONG result = RegQueryValueExA(key, name, nullptr, &value.Type, nullptr, &size);
  if (result == ERROR_SUCCESS) {
    value.Data.resize(size);
    result = RegQueryValueExA(key, name, nullptr, &value.Type, value.Data.data(), &size);
    value.Data.resize(size);
  }
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// A REG_SZ value as the Unicode call returns it, with the byte count it reports.
struct TWideValue {
  DWORD Type = REG_NONE;
  DWORD Size = 0;
  std::wstring Text;  // up to the first NUL
};

inline std::optional<TWideValue> GetWide(const char* path, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  TWideValue value;
  std::vector<wchar_t> buffer(1024, L'\xFFFF');
  value.Size = DWORD(buffer.size() * sizeof(wchar_t));
  LONG result = RegQueryValueExW(key, name, nullptr, &value.Type, reinterpret_cast<BYTE*>(buffer.data()), &value.Size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  value.Text = buffer.data();
  return value;
}

inline std::vector<BYTE> LittleEndian(uint32_t bits) {
  return {BYTE(bits), BYTE(bits >> 8), BYTE(bits >> 16), BYTE(bits >> 24)};
}

inline std::vector<BYTE> AnsiText(const std::string& text) {
  std::vector<BYTE> data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

// What a read or write raised: the message of its ERegistryException, or a note that it raised
// nothing.
template <class TCall>
std::string RaisedMessage(TCall call) {
  try {
    call();
  } catch (const ERegistryException& error) {
    return error.what();
  }
  return "(nothing raised)";
}

// Every test works below its own key, which is removed before and after it, together with the
// vendor key when the test was the one that brought it into being.
inline constexpr char kVendorKey[] = "Software\\Quorvane";
inline constexpr char kTestRoot[] = "Software\\Quorvane\\LumidalTest";

class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FVendorKeyExisted = KeyExists(kVendorKey);
    DeleteKeyTree(kTestRoot);
    ASSERT_FALSE(KeyExists(kTestRoot));
  }
  void TearDown() override {
    DeleteKeyTree(kTestRoot);
    // Fails, and leaves the key, while anything else lies below it.
    if (!FVendorKeyExisted) RegDeleteKeyA(HKEY_CURRENT_USER, kVendorKey);
  }

 private:
  bool FVendorKeyExisted = false;
};
