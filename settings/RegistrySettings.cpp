/*
 * Implements the settings, clock store and autostart ports on the registry. TRegistrySettings and
 * TRunValueAutostart hand each call to the helper functions with their key path, while the clock
 * store works on whole keys through TRegistry. Nothing is cached, so each call sees the registry
 * as it is then.
 */
#include "settings/RegistrySettings.h"

#include <algorithm>

#include "forms/Registry.h"

namespace {

char ToAsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

bool TRegistrySettings::Exists(const std::string& name) const { return SettingExists(FKeyPath, name); }

bool TRegistrySettings::ReadBool(const std::string& name) const { return ReadBoolSetting(FKeyPath, name); }

int32_t TRegistrySettings::ReadInt(const std::string& name) const { return ReadIntSetting(FKeyPath, name); }

std::string TRegistrySettings::ReadString(const std::string& name) const { return ReadStringSetting(FKeyPath, name); }

bool TRegistrySettings::WriteString(const std::string& name, const std::string& value) {
  return WriteStringSetting(FKeyPath, name, value);
}

bool TRegistrySettings::WriteBool(const std::string& name, bool value) {
  return WriteBoolSetting(FKeyPath, name, value);
}

bool TRegistrySettings::WriteInt(const std::string& name, int32_t value) {
  return WriteIntSetting(FKeyPath, name, value);
}

std::vector<int> TRegistryClockStore::StoredClocks() const {
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKey(kProductKey, false)) return {};
  std::vector<int> numbers;
  // A copy of each name, since its prefix is rewritten below.
  for (std::string name : registry.GetKeyNames()) {
    // The registry compares names as their upper case: "clock2" and "CLOCK2" name Clock2's key.
    constexpr std::string_view kWord = "Clock";
    const auto sameLetter = [](char a, char b) { return ToAsciiUpper(a) == ToAsciiUpper(b); };
    // The size test must come first, because std::equal reads five characters of name. "CLOCK12"
    // becomes "Clock12" and yields 12; other names stay unchanged for ClockNumberOf to judge.
    if (name.size() >= kWord.size() && std::equal(kWord.begin(), kWord.end(), name.begin(), sameLetter))
      name.replace(0, kWord.size(), kWord);
    if (const std::optional<int> number = ClockNumberOf(name)) numbers.push_back(*number);
  }
  // Sorts by number, where text order would put "Clock10" before "Clock2". No number appears
  // twice, as key names are unique regardless of case and leading zeros are refused.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::unique_ptr<TSettingsPort> TRegistryClockStore::Settings(int number) const {
  return std::make_unique<TRegistrySettings>(ClockKey(number));
}

bool TRegistryClockStore::Forget(int number) {
  // The first clock's key is never deleted here.
  if (number < 2) return false;
  // From the root key: a product key that is not there holds no clock to forget.
  TRegistry registry(KEY_READ | KEY_WRITE);
  registry.SetRootKey(HKEY_CURRENT_USER);
  return registry.DeleteKey(ClockKey(number));
}

bool TRunValueAutostart::Exists() const { return SettingExists(kRunKey, kAutostartValue); }

// The quotation marks keep a path with spaces together as one program name.
void TRunValueAutostart::Add() { WriteStringSetting(kRunKey, kAutostartValue, '"' + FProgramPath + '"'); }

void TRunValueAutostart::Remove() { DeleteSetting(kRunKey, kAutostartValue); }
