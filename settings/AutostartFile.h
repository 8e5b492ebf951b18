#pragma once
// Start at log-in on Linux: a desktop entry in the XDG autostart folder,
// $XDG_CONFIG_HOME/autostart/lumidal.desktop, whose Exec line starts the clock by its absolute
// path. Its existence alone checks "Autostart", as the Run value's does on Windows.
#include <string>

#include "settings/SettingsPort.h"

// The path as one argument of an Exec line: quoted, with `"`, "`", `$` and `\` escaped by a
// backslash and `%` doubled, and then written as a desktop entry's string value (a backslash
// doubled again; newline, tab and carriage return as \n, \t, \r). Other characters, non-ASCII
// ones in UTF-8 included, stand as they are.
std::string DesktopExecArgument(const std::string& path);

// The desktop entry that starts the program at `programPath`.
std::string AutostartEntry(const std::string& programPath);

class TAutostartFile {
 public:
  explicit TAutostartFile(std::string path) : FPath(std::move(path)) {}
  // $XDG_CONFIG_HOME/autostart/lumidal.desktop (~/.config when XDG_CONFIG_HOME is unset).
  static std::string DefaultPath();
  const std::string& Path() const { return FPath; }

  // True when a file (or anything else) stands at the path.
  bool Exists() const;
  // Writes the entry for programPath atomically, making the folder when missing. Raises EFileError.
  void Write(const std::string& programPath) const;
  // Removes whatever file stands at the path; true when one was removed.
  bool Remove() const;

 private:
  std::string FPath;
};

// The autostart port on Linux: the entry in the file, starting the program at programPath.
class TXdgAutostart : public TAutostartPort {
 public:
  TXdgAutostart(TAutostartFile file, std::string programPath)
      : FFile(std::move(file)), FProgramPath(std::move(programPath)) {}
  bool Exists() const override { return FFile.Exists(); }
  void Add() override { FFile.Write(FProgramPath); }
  void Remove() override { FFile.Remove(); }

 private:
  TAutostartFile FFile;
  std::string FProgramPath;
};
