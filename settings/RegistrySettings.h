#pragma once
// The settings port on Windows: the clock's values under its settings key, and Autostart as the
// Run value "QuorvaneClock", both below HKEY_CURRENT_USER (settings/SettingsStore.h).
#include <string>

#include "settings/SettingsPort.h"

class TRegistrySettings : public TSettingsPort {
 public:
  bool Exists(const std::string& name) const override;
  bool ReadBool(const std::string& name) const override;
  int32_t ReadInt(const std::string& name) const override;
  std::string ReadString(const std::string& name) const override;
  bool WriteBool(const std::string& name, bool value) override;
  bool WriteInt(const std::string& name, int32_t value) override;
  bool WriteString(const std::string& name, const std::string& value) override;
};

class TRunValueAutostart : public TAutostartPort {
 public:
  // programPath: the executable the Run value starts, stored in quotation marks.
  explicit TRunValueAutostart(std::string programPath) : FProgramPath(std::move(programPath)) {}
  bool Exists() const override;
  void Add() override;
  void Remove() override;

 private:
  std::string FProgramPath;
};
