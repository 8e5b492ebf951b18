/*
 * Builds the desktop entry text and keeps it as one file, whose presence is the whole on/off
 * state. Write makes the folder first because the atomic write needs it to exist.
 */
#include "settings/AutostartFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/Product.h"
#include "settings/AtomicFile.h"

std::string DesktopExecArgument(const std::string& path) {
  std::string quoted = "\"";
  // Quoting for the Exec line comes first and string escaping second, so backslashes from the
  // first pass are doubled too: a$b becomes "a\$b" and then "a\\$b", and a single backslash ends
  // as four.
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  return value;
}

std::string AutostartEntry(const std::string& programPath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         std::string(kProductTitle) +
         "\n"
         "Comment=An analog clock on the desktop\n"
         "Exec=" +
         DesktopExecArgument(programPath) +
         "\n"
         "Terminal=false\n";
}

std::string TAutostartFile::DefaultPath() { return ConfigHome() + "/autostart/lumidal.desktop"; }

bool TAutostartFile::Exists() const {
  struct stat info {};
  // lstat does not follow links, so a dangling link counts as present, matching unlink, which
  // removes the link itself.
  return lstat(FPath.c_str(), &info) == 0;
}

void TAutostartFile::Write(const std::string& programPath) const {
  MakeFolders(FPath.substr(0, FPath.find_last_of('/')));
  WriteFileAtomically(FPath, AutostartEntry(programPath));
}

bool TAutostartFile::Remove() const { return unlink(FPath.c_str()) == 0; }
