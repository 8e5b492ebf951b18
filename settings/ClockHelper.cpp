/*
 * Reads, writes and deletes single values below HKEY_CURRENT_USER. Each call makes its own
 * TRegistry with the access it needs, opens the key through OpenSettingKey, does one operation and
 * closes the key, so no state is shared between calls. Only the write functions let a missing key
 * be created; a read or a delete returns its empty result instead.
 */
#include "settings/ClockHelper.h"

#include "forms/Registry.h"

namespace {

// Reading asks for no more than reading needs; writing adds setting values and creating keys,
// never full access.
constexpr REGSAM kReadAccess = KEY_READ;               // 0x20019
constexpr REGSAM kWriteAccess = KEY_READ | KEY_WRITE;  // 0x2001F
// KEY_WRITE is 0x20006, and 0x20019 | 0x20006 gives 0x2001F.
static_assert(kReadAccess == 0x20019 && kWriteAccess == 0x2001F);

bool OpenSettingKey(TRegistry& registry, const std::string& keyPath, bool canCreate) {
  // keyPath is relative to the root, so the root is set before the key is opened.
  registry.SetRootKey(HKEY_CURRENT_USER);
  return registry.OpenKey(keyPath, canCreate);
}

}  // namespace

// Each function below owns its registry object: when a read or write raises, the object's
// destructor closes the key on the way out.

bool SettingExists(const std::string& keyPath, const std::string& valueName) {
  TRegistry registry(kReadAccess);
  if (!OpenSettingKey(registry, keyPath, false)) return false;
  const bool exists = registry.ValueExists(valueName);
  registry.CloseKey();
  return exists;
}

// False stands for a key that did not open, a missing value and a stored false alike;
// SettingExists tells a stored false from a missing value.
bool ReadBoolSetting(const std::string& keyPath, const std::string& valueName) {
  TRegistry registry(kReadAccess);
  if (!OpenSettingKey(registry, keyPath, false)) return false;
  const bool value = registry.ValueExists(valueName) && registry.ReadBool(valueName);
  registry.CloseKey();
  return value;
}

int32_t ReadIntSetting(const std::string& keyPath, const std::string& valueName) {
  TRegistry registry(kReadAccess);
  if (!OpenSettingKey(registry, keyPath, false)) return 0;
  // The existence check comes first, so a missing value yields 0 without ReadInteger being called.
  const int32_t value = registry.ValueExists(valueName) ? registry.ReadInteger(valueName) : 0;
  registry.CloseKey();
  return value;
}

bool WriteBoolSetting(const std::string& keyPath, const std::string& valueName, bool value) {
  TRegistry registry(kWriteAccess);
  // False means only that the key could not be opened or created; a failure raised by the write
  // itself passes through to the caller.
  if (!OpenSettingKey(registry, keyPath, true)) return false;
  registry.WriteBool(valueName, value);
  registry.CloseKey();
  return true;
}

bool WriteIntSetting(const std::string& keyPath, const std::string& valueName, int32_t value) {
  TRegistry registry(kWriteAccess);
  if (!OpenSettingKey(registry, keyPath, true)) return false;
  registry.WriteInteger(valueName, value);
  registry.CloseKey();
  return true;
}

bool WriteStringSetting(const std::string& keyPath, const std::string& valueName, const std::string& value) {
  TRegistry registry(kWriteAccess);
  if (!OpenSettingKey(registry, keyPath, true)) return false;
  registry.WriteString(valueName, value);
  registry.CloseKey();
  return true;
}

bool DeleteSetting(const std::string& keyPath, const std::string& valueName) {
  TRegistry registry(kWriteAccess);
  if (!OpenSettingKey(registry, keyPath, false)) return false;
  // A value that is not there gives false without a delete being tried. The key stays, even if
  // this was its last value.
  const bool deleted = registry.ValueExists(valueName) && registry.DeleteValue(valueName);
  registry.CloseKey();
  return deleted;
}
