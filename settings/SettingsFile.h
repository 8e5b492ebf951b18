#pragma once
// The clock's settings on Linux: the values of the group [Settings] of an INI file, by default
// $XDG_CONFIG_HOME/lumidal/settings.ini, with the names and codes of the registry values
// (settings/SettingNames.h), each a whole number:
//
//   [Settings]
//   PosLeft=1084
//   HandColor=0
//
// As each registry call opens its key, each call here reads the file afresh, and each write
// changes its one line and keeps every other line (comments, other groups) as it stands. Writes
// replace the file atomically (settings/AtomicFile.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/Exception.h"
#include "settings/SettingsPort.h"

// A stored value that cannot be read as a number, or a value that cannot be stored; the messages
// are those of the registry on Windows.
class ESettingsError : public Exception {
 public:
  using Exception::Exception;
};

class TSettingsFile : public TSettingsPort {
 public:
  explicit TSettingsFile(std::string path) : FPath(std::move(path)) {}
  // $XDG_CONFIG_HOME/lumidal/settings.ini (~/.config when XDG_CONFIG_HOME is unset).
  static std::string DefaultPath();
  const std::string& Path() const { return FPath; }

  // Why the file cannot be read, when it exists and cannot be; nullopt when it can, or is absent.
  // The reads below treat such a file as empty, and the writes leave it as it is.
  std::optional<std::string> ReadProblem() const override;

  // True when [Settings] holds the value, whatever it says.
  bool Exists(const std::string& name) const override;
  // False (0) when the value is absent. A value that is not a whole number in the range of a
  // 32-bit integer raises ESettingsError "Ungültiger Datentyp für 'NAME'". Booleans are any
  // number but 0.
  bool ReadBool(const std::string& name) const override;
  int32_t ReadInt(const std::string& name) const override;
  // The value's text, without the blanks around it.
  std::string ReadString(const std::string& name) const override;

  // Sets the value (Booleans as 0 or 1), adding [Settings] and the line when missing, making the
  // folder when missing. False, with nothing written, when the file exists but cannot be read or
  // the folder cannot be made; ESettingsError "Fehler beim Setzen der Daten für 'NAME'" (and the
  // reason) when the new file cannot be written, the old one then being untouched.
  bool WriteBool(const std::string& name, bool value) override;
  bool WriteInt(const std::string& name, int32_t value) override;
  // A text of one line without blanks around it, as it reads back; any other raises ESettingsError
  // "Fehler beim Setzen der Daten für 'NAME'", the file untouched.
  bool WriteString(const std::string& name, const std::string& value) override;

  // Runs between the completion of a new file and its rename (see WriteFileAtomically). Tests end
  // the process there to stand for a crash at that moment, which nothing else can bring about on
  // demand.
  std::function<void(const std::string& temporaryPath)> BeforeRename;

 private:
  // The file's text; empty when it is absent or cannot be read.
  std::string Text() const;
  // The value's text, trimmed; nullopt when absent.
  std::optional<std::string> Value(const std::string& name) const;
  // Sets the value's text (see WriteInt).
  bool WriteText(const std::string& name, const std::string& text);

  std::string FPath;
};

// The file's text with the value set in [Settings]: the first line of that name in the group is
// replaced, or a line added after the group's last one, or the group added at the end.
std::string WithSetting(const std::string& text, const std::string& name, const std::string& value);
