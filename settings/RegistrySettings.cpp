#include "settings/RegistrySettings.h"

#include "settings/SettingsStore.h"

bool TRegistrySettings::Exists(const std::string& name) const { return SettingExists(kSettingsKey, name); }

bool TRegistrySettings::ReadBool(const std::string& name) const { return ReadBoolSetting(kSettingsKey, name); }

int32_t TRegistrySettings::ReadInt(const std::string& name) const { return ReadIntSetting(kSettingsKey, name); }

std::string TRegistrySettings::ReadString(const std::string& name) const {
  return ReadStringSetting(kSettingsKey, name);
}

bool TRegistrySettings::WriteString(const std::string& name, const std::string& value) {
  return WriteStringSetting(kSettingsKey, name, value);
}

bool TRegistrySettings::WriteBool(const std::string& name, bool value) {
  return WriteBoolSetting(kSettingsKey, name, value);
}

bool TRegistrySettings::WriteInt(const std::string& name, int32_t value) {
  return WriteIntSetting(kSettingsKey, name, value);
}

bool TRunValueAutostart::Exists() const { return SettingExists(kRunKey, kAutostartValue); }

void TRunValueAutostart::Add() { WriteStringSetting(kRunKey, kAutostartValue, '"' + FProgramPath + '"'); }

void TRunValueAutostart::Remove() { DeleteSetting(kRunKey, kAutostartValue); }
