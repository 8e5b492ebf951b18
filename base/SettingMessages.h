#pragma once
// The messages of the stores of settings, the same on every platform: the registry's on Windows
// (forms/Registry.h) and the settings file's on Linux (settings/SettingsFile.h) name the value in
// the same words, so that a user reads one message for one fault.
#include <string>
#include <string_view>

// A stored value that is not of the type asked for.
inline std::string InvalidDataTypeMessage(std::string_view name) {
  return "Ungültiger Datentyp für '" + std::string(name) + "'";
}
// A stored value that cannot be fetched at all.
inline std::string GetDataFailedMessage(std::string_view name) {
  return "Fehler beim Holen der Daten für '" + std::string(name) + "'";
}
// A stored value of the right type that means nothing to the clock.
inline std::string InvalidValueMessage(std::string_view name) {
  return "Ungültiger Wert für '" + std::string(name) + "'";
}
// A value that cannot be stored.
inline std::string SetDataFailedMessage(std::string_view name) {
  return "Fehler beim Setzen der Daten für '" + std::string(name) + "'";
}
