#pragma once
// The settings ports on Windows, below HKEY_CURRENT_USER (settings/SettingsStore.h): one clock's
// values under its key, the keys of every clock below the product's key, and Autostart as the Run
// value "QuorvaneClock".
#include <memory>
#include <string>
#include <vector>

#include "settings/SettingsPort.h"
#include "settings/SettingsStore.h"

// The values under one key; by default the first clock's.
class TRegistrySettings : public TSettingsPort {
 public:
  explicit TRegistrySettings(std::string keyPath = kSettingsKey) : FKeyPath(std::move(keyPath)) {}
  const std::string& KeyPath() const { return FKeyPath; }

  bool Exists(const std::string& name) const override;
  bool ReadBool(const std::string& name) const override;
  int32_t ReadInt(const std::string& name) const override;
  std::string ReadString(const std::string& name) const override;
  bool WriteBool(const std::string& name, bool value) override;
  bool WriteInt(const std::string& name, int32_t value) override;
  bool WriteString(const std::string& name, const std::string& value) override;

 private:
  std::string FKeyPath;
};

// Each clock's key below kProductKey (ClockKey). The registry compares names without regard to
// case, so a key "clock2" is clock 2's as well. Only a key's number is taken from its name.
class TRegistryClockStore : public TClockStorePort {
 public:
  // The keys directly below kProductKey that ClockNumberOf takes; none when that key cannot be
  // read. ERegistryException when its keys cannot be listed.
  std::vector<int> StoredClocks() const override;
  std::unique_ptr<TSettingsPort> Settings(int number) const override;
  bool Forget(int number) override;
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
