#include "settings/SettingsStore.h"

#include "forms/Registry.h"

namespace {

// Reading asks for no more than reading needs; writing adds setting values and creating keys,
// never full access.
constexpr REGSAM kReadAccess = KEY_READ;               // 0x20019
constexpr REGSAM kWriteAccess = KEY_READ | KEY_WRITE;  // 0x2001F
static_assert(kReadAccess == 0x20019 && kWriteAccess == 0x2001F);

// Opens the key below HKEY_CURRENT_USER, acts on it and closes it again. When the key cannot be
// opened (nor created), the result is `absent` and nothing is done. When the act raises, the
// registry object's destructor closes the key on the way out.
template <class TResult, class TAct>
TResult WithSettingKey(const std::string& keyPath, REGSAM access, bool canCreate, TResult absent, TAct act) {
  TRegistry registry(access);
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKey(keyPath, canCreate)) return absent;
  const TResult result = act(registry);
  registry.CloseKey();
  return result;
}

// A write into the key, created with every missing parent: true once written.
template <class TWrite>
bool WriteSetting(const std::string& keyPath, TWrite write) {
  return WithSettingKey(keyPath, kWriteAccess, true, false, [&](TRegistry& registry) {
    write(registry);
    return true;
  });
}

}  // namespace

std::string ClockKey(int number) { return std::string(kProductKey) + "\\" + ClockStoreName(number); }

bool SettingExists(const std::string& keyPath, const std::string& valueName) {
  return WithSettingKey(keyPath, kReadAccess, false, false,
                        [&](TRegistry& registry) { return registry.ValueExists(valueName); });
}

bool ReadBoolSetting(const std::string& keyPath, const std::string& valueName) {
  return WithSettingKey(keyPath, kReadAccess, false, false, [&](TRegistry& registry) {
    return registry.ValueExists(valueName) && registry.ReadBool(valueName);
  });
}

int32_t ReadIntSetting(const std::string& keyPath, const std::string& valueName) {
  return WithSettingKey(keyPath, kReadAccess, false, int32_t(0), [&](TRegistry& registry) {
    return registry.ValueExists(valueName) ? registry.ReadInteger(valueName) : 0;
  });
}

std::string ReadStringSetting(const std::string& keyPath, const std::string& valueName) {
  return WithSettingKey(keyPath, kReadAccess, false, std::string(), [&](TRegistry& registry) {
    return registry.ValueExists(valueName) ? registry.ReadString(valueName) : std::string();
  });
}

bool WriteBoolSetting(const std::string& keyPath, const std::string& valueName, bool value) {
  return WriteSetting(keyPath, [&](TRegistry& registry) { registry.WriteBool(valueName, value); });
}

bool WriteIntSetting(const std::string& keyPath, const std::string& valueName, int32_t value) {
  return WriteSetting(keyPath, [&](TRegistry& registry) { registry.WriteInteger(valueName, value); });
}

bool WriteStringSetting(const std::string& keyPath, const std::string& valueName, const std::string& value) {
  return WriteSetting(keyPath, [&](TRegistry& registry) { registry.WriteString(valueName, value); });
}

bool DeleteSetting(const std::string& keyPath, const std::string& valueName) {
  return WithSettingKey(keyPath, kWriteAccess, false, false, [&](TRegistry& registry) {
    return registry.ValueExists(valueName) && registry.DeleteValue(valueName);
  });
}
