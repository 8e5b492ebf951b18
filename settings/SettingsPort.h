#pragma once
// What the clock asks of a store of its settings and of its start at log-on, whatever keeps them:
// the registry on Windows (settings/RegistrySettings.h), files on Linux (settings/SettingsFile.h,
// settings/AutostartFile.h). The clock's behaviour is written against these alone.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/SettingNames.h"

// The clock's values by name (SettingNames.h). A stored value of the wrong type raises the store's
// error when it is read; a value that cannot be stored raises it when it is written.
class TSettingsPort {
 public:
  virtual ~TSettingsPort() = default;

  // Why the store cannot be read at all, when that is so; the reads then find nothing.
  virtual std::optional<std::string> ReadProblem() const { return std::nullopt; }

  // True when the value is stored, whatever its type.
  virtual bool Exists(const std::string& name) const = 0;
  // False (0) when the value is absent.
  virtual bool ReadBool(const std::string& name) const = 0;
  virtual int32_t ReadInt(const std::string& name) const = 0;
  // "" when the value is absent.
  virtual std::string ReadString(const std::string& name) const = 0;
  // True once written; false, with nothing written, when the store cannot be opened.
  virtual bool WriteBool(const std::string& name, bool value) = 0;
  virtual bool WriteInt(const std::string& name, int32_t value) = 0;
  virtual bool WriteString(const std::string& name, const std::string& value) = 0;
};

// The entry that starts the clock when the user logs on.
class TAutostartPort {
 public:
  virtual ~TAutostartPort() = default;
  // True while an entry of that name exists, whatever it holds.
  virtual bool Exists() const = 0;
  // Writes the entry that starts this program.
  virtual void Add() = 0;
  // Removes whatever entry stands under that name.
  virtual void Remove() = 0;
};

// Where each clock of the program keeps its values: the first clock (number 1) where a single
// clock has always kept them (the registry key Settings, the group [Settings] of the settings
// file), each further one beside them under its own name, "Clock<number>" (ClockStoreName).
class TClockStorePort {
 public:
  virtual ~TClockStorePort() = default;
  // The numbers (2 and above) of the further clocks that have values stored, in increasing order.
  virtual std::vector<int> StoredClocks() const = 0;
  // The values of clock `number` (1 and above).
  virtual std::unique_ptr<TSettingsPort> Settings(int number) const = 0;
  // Forgets every value of clock `number` (2 and above): its key or group goes. True once gone (or
  // when none was stored); false when the store could not be changed. The first clock's values are
  // never forgotten (false).
  virtual bool Forget(int number) = 0;
};
