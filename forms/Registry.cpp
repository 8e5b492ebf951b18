#include "forms/Registry.h"

#include <algorithm>
#include <cwchar>

#include "base/SettingMessages.h"
#include "base/WideText.h"

namespace {

// Key paths and value names for the ANSI registry calls: UTF-8 in the system's ANSI code page.
std::string ToAnsi(const std::string& text) {
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) return text;
  const std::wstring wide = Utf8ToWide(text);
  int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string ansi(size_t(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), ansi.data(), length, nullptr, nullptr);
  return ansi;
}

// The keys below a key could not be listed.
std::string GetKeyNamesFailedMessage() { return "Fehler beim Holen der Unterschlüssel"; }

}  // namespace

TRegistry::TRegistry(REGSAM access) : FAccess(access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY rootKey) {
  CloseKey();
  FRootKey = rootKey;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  const std::string path = ToAnsi(key.starts_with('\\') ? key.substr(1) : key);
  HKEY opened = nullptr;
  LONG result = canCreate ? RegCreateKeyExA(FRootKey, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, FAccess,
                                            nullptr, &opened, nullptr)
                          : RegOpenKeyExA(FRootKey, path.c_str(), 0, FAccess, &opened);
  if (result != ERROR_SUCCESS) return false;
  FCurrentKey = opened;
  return true;
}

void TRegistry::CloseKey() {
  if (FCurrentKey == nullptr) return;
  RegCloseKey(FCurrentKey);
  FCurrentKey = nullptr;
}

bool TRegistry::ValueExists(const std::string& name) const {
  DWORD type = REG_NONE;
  DWORD size = 0;
  return RegQueryValueExA(FCurrentKey, ToAnsi(name).c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

bool TRegistry::ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

int32_t TRegistry::ReadInteger(const std::string& name) const {
  // Fetched into exactly four bytes: data that does not fit fails here already, whatever its
  // type; data that fits but is not a REG_DWORD is refused after. The buffer starts zeroed, so a
  // REG_DWORD shorter than four bytes reads as its bytes and never as leftover memory.
  BYTE data[4] = {};
  DWORD size = sizeof data;
  DWORD type = REG_NONE;
  if (RegQueryValueExA(FCurrentKey, ToAnsi(name).c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS)
    throw ERegistryException(GetDataFailedMessage(name));
  if (type != REG_DWORD) throw ERegistryException(InvalidDataTypeMessage(name));
  return int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
}

std::string TRegistry::ReadString(const std::string& name) const {
  // Through the Unicode call, as it is written. Asked for its size first, then fetched into a
  // buffer of that size and one more character, so that data stored without its terminating NUL
  // (or changed in between) is still read within bounds.
  std::wstring wideName;
  if (!Utf8ToWide(name, wideName, TUtf8Errors::Refuse)) throw ERegistryException(GetDataFailedMessage(name));
  DWORD type = REG_NONE, size = 0;
  if (RegQueryValueExW(FCurrentKey, wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    throw ERegistryException(GetDataFailedMessage(name));
  if (type != REG_SZ) throw ERegistryException(InvalidDataTypeMessage(name));
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  DWORD fetched = DWORD(data.size() * sizeof(wchar_t));
  if (RegQueryValueExW(FCurrentKey, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &fetched) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    throw ERegistryException(GetDataFailedMessage(name));
  data.resize(std::min<size_t>(fetched / sizeof(wchar_t), data.size()));
  data.resize(std::wcslen(data.c_str()));
  return WideToUtf8(data);
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  const uint32_t bits = uint32_t(value);
  const BYTE data[4] = {BYTE(bits), BYTE(bits >> 8), BYTE(bits >> 16), BYTE(bits >> 24)};
  if (RegSetValueExA(FCurrentKey, ToAnsi(name).c_str(), 0, REG_DWORD, data, sizeof data) != ERROR_SUCCESS)
    throw ERegistryException(SetDataFailedMessage(name));
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  // Through the Unicode call, so that a text with characters outside the ANSI code page (a
  // program path, for one) is stored exactly. The data length counts the terminating NUL.
  std::wstring wideName;
  std::wstring wideValue;
  if (!Utf8ToWide(name, wideName, TUtf8Errors::Refuse) || !Utf8ToWide(value, wideValue, TUtf8Errors::Refuse) ||
      RegSetValueExW(FCurrentKey, wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wideValue.c_str()),
                     DWORD((wideValue.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
    throw ERegistryException(SetDataFailedMessage(name));
}

bool TRegistry::DeleteValue(const std::string& name) {
  return RegDeleteValueA(FCurrentKey, ToAnsi(name).c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  // A key name has at most 255 characters; the buffer grows should the registry report a longer
  // one all the same.
  std::vector<std::string> names;
  std::wstring name(256, L'\0');
  for (DWORD index = 0;;) {
    DWORD length = DWORD(name.size());
    const LONG result = RegEnumKeyExW(BaseKey(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) return names;
    if (result == ERROR_MORE_DATA && name.size() < 32768) {
      name.resize(name.size() * 2);
      continue;
    }
    if (result != ERROR_SUCCESS) throw ERegistryException(GetKeyNamesFailedMessage());
    names.push_back(WideToUtf8(std::wstring_view(name.data(), length)));
    ++index;
  }
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::wstring path;
  if (!Utf8ToWide(key.starts_with('\\') ? key.substr(1) : key, path, TUtf8Errors::Refuse) || path.empty()) return false;
  const LONG result = RegDeleteTreeW(BaseKey(), path.c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}
