#pragma once
// Access to one registry key at a time: open (or create) a key below a root key, read and write
// single values on it, list the keys below it, delete a key below it with everything in it, close
// it. Names and texts are UTF-8.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Exception.h"

// Raised when a value cannot be read as the type asked for, or cannot be read or written at all.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

class TRegistry {
 public:
  // `access` is the mask every OpenKey asks for (KEY_READ, KEY_READ | KEY_WRITE, ...).
  explicit TRegistry(REGSAM access);
  ~TRegistry();  // closes a key that is still open
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY rootKey);                   // closes the current key first
  HKEY CurrentKey() const { return FCurrentKey; }  // 0 while no key is open

  // Opens `key` below the root key (one leading backslash is ignored) and makes it the key the
  // value operations act on; a key opened before is closed first. With `canCreate` the key is
  // created together with every missing parent. False when the key cannot be opened (or created).
  bool OpenKey(const std::string& key, bool canCreate);
  // Closes the current key without flushing it to disk.
  void CloseKey();

  // True when the current key holds a value of that name, whatever its type.
  bool ValueExists(const std::string& name) const;
  // Read a REG_DWORD value. ERegistryException when the data cannot be fetched into four bytes
  // or its type is not REG_DWORD.
  bool ReadBool(const std::string& name) const;
  int32_t ReadInteger(const std::string& name) const;
  // Read a REG_SZ value as UTF-8, up to its first NUL. ERegistryException when it cannot be fetched
  // or its type is not REG_SZ.
  std::string ReadString(const std::string& name) const;
  // Write a REG_DWORD (Booleans as 0 or 1) or a REG_SZ, replacing any value of that name.
  // ERegistryException when the data cannot be set.
  void WriteBool(const std::string& name, bool value);
  void WriteInteger(const std::string& name, int32_t value);
  void WriteString(const std::string& name, const std::string& value);
  // True when the value was deleted.
  bool DeleteValue(const std::string& name);

  // The names of the keys directly below the current key (below the root key while none is open),
  // in the registry's order. ERegistryException when they cannot be listed.
  std::vector<std::string> GetKeyNames() const;
  // Deletes `key`, a path below the current key (below the root key while none is open; one
  // leading backslash is ignored), with every key and value below it. True once it is gone, also
  // when there was none; false when the registry refuses, or for an empty path, which would name
  // the current key itself.
  bool DeleteKey(const std::string& key);

 private:
  // The key GetKeyNames and DeleteKey start from.
  HKEY BaseKey() const { return FCurrentKey != nullptr ? FCurrentKey : FRootKey; }

  REGSAM FAccess;
  HKEY FRootKey = HKEY_CURRENT_USER;
  HKEY FCurrentKey = nullptr;
};
