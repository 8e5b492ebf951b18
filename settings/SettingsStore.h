#pragma once
// The clock's settings: single typed values below HKEY_CURRENT_USER, and where they are kept.
//
// Each function opens one key, does one thing to one value and closes the key again; nothing is
// cached between calls. The key path comes first (a leading backslash is ignored, the rest is
// taken below HKEY_CURRENT_USER), the value name second. Reads and DeleteSetting never create a
// key; the writes create it together with every missing parent. A stored value of the wrong type,
// or one that cannot be fetched or set, raises ERegistryException (forms/Registry.h).
#include <cstdint>
#include <string>

#include "settings/SettingNames.h"

// Where the clock keeps its options (the names of the values there are in SettingNames.h).
inline constexpr char kSettingsKey[] = "\\Software\\Quorvane\\Lumidal\\Settings";

// Start at log-on: the quoted path of the clock's executable under the user's Run key.
inline constexpr char kRunKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kAutostartValue[] = "QuorvaneClock";

// True when the key opens and holds the value, of any type. Raises nothing.
bool SettingExists(const std::string& keyPath, const std::string& valueName);
// False (0) when the key or the value is absent; otherwise the stored REG_DWORD.
bool ReadBoolSetting(const std::string& keyPath, const std::string& valueName);
int32_t ReadIntSetting(const std::string& keyPath, const std::string& valueName);
// "" when the key or the value is absent; otherwise the stored REG_SZ.
std::string ReadStringSetting(const std::string& keyPath, const std::string& valueName);
// Store a REG_DWORD (Booleans as 0 or 1) or a REG_SZ, replacing a value of any type. True once
// written; False, with nothing written, when the key can be neither opened nor created.
bool WriteBoolSetting(const std::string& keyPath, const std::string& valueName, bool value);
bool WriteIntSetting(const std::string& keyPath, const std::string& valueName, int32_t value);
bool WriteStringSetting(const std::string& keyPath, const std::string& valueName, const std::string& value);
// True when the value existed and was deleted; False when the key or the value is absent or the
// deletion is refused.
bool DeleteSetting(const std::string& keyPath, const std::string& valueName);
