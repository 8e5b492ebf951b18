#pragma once
// The clock's settings on Linux: an INI file, by default $XDG_CONFIG_HOME/lumidal/settings.ini,
// with a group for each clock (settings/SettingNames.h): [Settings] for the first, [Clock2],
// [Clock3], ... for further ones. A group holds the clock's values under the names and codes of
// the registry values, each a whole number or a text of one line:
//
//   [Settings]
//   PosLeft=1084
//   HandColor=0
//
//   [Clock2]
//   PosLeft=200
//
// As each registry call opens its key, each call here reads the file afresh, and each change
// touches its own lines and keeps every other line (comments, other groups) as it stands, in the
// file's manner: a UTF-8 byte-order mark at its start stays, and new lines take the line break of
// its first line (CR LF or LF). Changes are read, made and replaced atomically under a lock, a
// linked file where it points (ChangeFileAtomically in settings/AtomicFile.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "settings/SettingsPort.h"

// A stored value that cannot be read as a number, or a value that cannot be stored; the messages
// are those of the registry on Windows.
class ESettingsError : public Exception {
 public:
  using Exception::Exception;
};

// The values of one group of the file; by default the first clock's.
class TSettingsFile : public TSettingsPort {
 public:
  explicit TSettingsFile(std::string path, std::string group = "Settings")
      : FPath(std::move(path)), FGroup(std::move(group)) {}
  // $XDG_CONFIG_HOME/lumidal/settings.ini (~/.config when XDG_CONFIG_HOME is unset).
  static std::string DefaultPath();
  const std::string& Path() const { return FPath; }
  const std::string& Group() const { return FGroup; }

  // Why the file cannot be read, when it exists and cannot be; nullopt when it can, or is absent.
  // The reads below treat such a file as empty, and the writes leave it as it is.
  std::optional<std::string> ReadProblem() const override;

  // True when the group holds the value, whatever it says.
  bool Exists(const std::string& name) const override;
  // False (0) when the value is absent. A value that is not a whole number in the range of a
  // 32-bit integer raises ESettingsError "Ungültiger Datentyp für 'NAME'". Booleans are any
  // number but 0.
  bool ReadBool(const std::string& name) const override;
  int32_t ReadInt(const std::string& name) const override;
  // The value's text, without the blanks around it.
  std::string ReadString(const std::string& name) const override;

  // Sets the value (Booleans as 0 or 1), adding the group and the line when missing, making the
  // folder when missing; true once written. When it cannot be stored (the file cannot be read, is
  // read-only or cannot be replaced, the folder cannot be made) it raises ESettingsError "Fehler
  // beim Setzen der Daten für 'NAME'" and the reason, the file untouched.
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
  std::string FGroup;
};

// The file's text with the value set in the group: the first line of that name in the group is
// replaced, or a line added after the group's last one, or the group added at the end.
std::string WithSetting(const std::string& text, const std::string& group, const std::string& name,
                        const std::string& value);

// Every clock's group of one settings file.
class TSettingsFileClockStore : public TClockStorePort {
 public:
  explicit TSettingsFileClockStore(std::string path) : FPath(std::move(path)) {}
  const std::string& Path() const { return FPath; }

  // The groups ClockNumberOf takes, each number once; none when the file is absent or cannot be
  // read.
  std::vector<int> StoredClocks() const override;
  // A TSettingsFile on this file with the clock's group.
  std::unique_ptr<TSettingsPort> Settings(int number) const override;
  // Removes every group of the clock's name, each from its header up to the next header, and keeps
  // every other line as it stands, but for the blank lines before a removed group that ends the
  // file (the one its addition wrote). True once none is left, also when there was none (an absent
  // file stays absent); false, the file untouched, when it cannot be read or the new one cannot be
  // written.
  bool Forget(int number) override;

 private:
  std::string FPath;
};
