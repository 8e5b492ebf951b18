#pragma once
// The clock's settings: single typed values below HKEY_CURRENT_USER, and where they are kept:
// each clock's key below the product's key, and the Run value.
//
// Each function opens one key, does one thing to one value and closes the key again; nothing is
// cached between calls. The key path comes first (a leading backslash is ignored, the rest is
// taken below HKEY_CURRENT_USER), the value name second. Reads and DeleteSetting never create a
// key; the writes create it together with every missing parent. A stored value of the wrong type,
// or one that cannot be fetched or set, raises ERegistryException (forms/Registry.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/SettingNames.h"

// The product's key: each clock keeps its options in a key of its own directly below it (ClockKey).
inline constexpr char kProductKey[] = "\\Software\\Quorvane\\Lumidal";
// Where the first clock keeps its options (the names of the values there are in SettingNames.h):
// the key a single clock has always used.
inline constexpr char kSettingsKey[] = "\\Software\\Quorvane\\Lumidal\\Settings";
static_assert(std::string_view(kSettingsKey).starts_with(kProductKey) &&
              std::string_view(kSettingsKey).substr(std::string_view(kProductKey).size()) == "\\Settings");
// The key of clock `number` (1 and above): kSettingsKey for the first, kProductKey\Clock<number>
// for a further one (ClockStoreName).
std::string ClockKey(int number);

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
