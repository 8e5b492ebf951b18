#pragma once
// Files replaced whole and at once (POSIX): the new text goes into a temporary file in the same
// folder, is flushed to disk, and is renamed over the old file; the folder is flushed after. A
// crash or a full disk leaves either the old file or the new one, never a part of either; a write
// that fails removes its temporary file.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Exception.h"

// A file that cannot be read or written; the message names the file and the system's reason.
class EFileError : public Exception {
 public:
  using Exception::Exception;
};

// The most a file read here may hold: a settings file or a desktop entry is a few hundred bytes,
// and a device or a huge file put in their place must not keep the clock reading.
inline constexpr size_t kMaxTextFileBytes = size_t(1) << 20;

// The file's text; nullopt when it does not exist. Raises EFileError when it exists but cannot be
// read (no permission, a folder in its place, larger than kMaxTextFileBytes).
std::optional<std::string> ReadTextFile(const std::string& path);

// Replaces the file's contents with `text` atomically (see above), keeping the old file's
// permissions (a new file is readable and writable by its owner alone). The folder must exist.
// beforeRename, when given, runs once the temporary file is complete and flushed, just before the
// rename: tests use it to end the process at that point. Raises EFileError on failure, with the
// old file untouched.
void WriteFileAtomically(const std::string& path, std::string_view text,
                         const std::function<void(const std::string& temporaryPath)>& beforeRename = {});

// Reads, changes and replaces a file as one step among the programs sharing it: an advisory lock
// (flock) on the folder that holds the file is held from the read to the rename, so that a change
// made meanwhile by another program is read, not overwritten. A symbolic link is followed: its final
// target is read and replaced in its own folder, and the link stays. Under the lock, temporary files
// of this kind left beside the file by a run that was killed ("NAME.XXXXXX") are removed first.
// `change` gets the file's text (nullopt when absent) and gives the new text, or nullopt to leave
// the file as it is. With makeFolder a missing folder is made (MakeFolders). Raises EFileError when
// the file cannot be read, is read-only (no write permission, whoever runs the program), or cannot
// be written, the file then untouched.
void ChangeFileAtomically(const std::string& path,
                          const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change,
                          bool makeFolder,
                          const std::function<void(const std::string& temporaryPath)>& beforeRename = {});

// Makes the folder and every missing parent (mode 0700 for new ones, as the XDG base directories
// ask). Raises EFileError when one cannot be made.
void MakeFolders(const std::string& path);

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not an absolute path.
std::string ConfigHome();
