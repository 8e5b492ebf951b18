#include "settings/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

[[noreturn]] void Fail(const std::string& path, const char* what, int error) {
  throw EFileError(path + ": " + what + ": " + std::strerror(error));
}

// Owns a file descriptor.
class TFd {
 public:
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(TFd&& other) {
    std::swap(FFd, other.FFd);
    return *this;
  }
  int Get() const { return FFd; }
  // Closes now, reporting the result (a delayed write error shows here).
  int Close() {
    const int result = close(FFd);
    FFd = -1;
    return result;
  }

 private:
  int FFd;
};

std::string FolderOf(const std::string& path) {
  // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names: a symbolic link's final target, any other path as it stands.
std::string TargetOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char target[PATH_MAX];
  if (realpath(path.c_str(), target) == nullptr) Fail(path, "cannot be written: the link's target", errno);
  return target;
}

// True for the name of a temporary file WriteFileAtomically makes for `base`: base, a dot and the
// six letters or digits mkostemp puts in place of "XXXXXX".
bool IsTemporaryName(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + 7 || !name.starts_with(base) || name[base.size()] != '.') return false;
  for (char c : name.substr(base.size() + 1))
    if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) return false;
  return true;
}

// Removes the regular files beside `path` that are its temporary files. Run under the lock, where no
// write of a program that takes it is under way: whatever is there, a killed run left.
void RemoveLeftovers(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string base = path.substr(path.find_last_of('/') + 1);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!IsTemporaryName(entry->d_name, base)) continue;
    const std::string leftover = folder + "/" + entry->d_name;
    struct stat info {};
    if (lstat(leftover.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(leftover.c_str());
  }
  closedir(dir);
}

}  // namespace

std::optional<std::string> ReadTextFile(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when a FIFO stands at the path. The type
  // is then checked on the open descriptor, so what is checked is what is read.
  TFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(path, "cannot be read", errno);
  }
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) Fail(path, "cannot be read", errno);
  if (S_ISDIR(info.st_mode)) Fail(path, "cannot be read", EISDIR);
  if (!S_ISREG(info.st_mode)) throw EFileError(path + ": cannot be read: not a regular file");
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(path, "cannot be read", errno);
    if (n == 0) break;
    text.append(buffer, size_t(n));
    // Checked after each block, so text outgrows the limit by at most 4096 bytes before the throw;
    // exactly 1048576 bytes still pass.
    if (text.size() > kMaxTextFileBytes)
      throw EFileError(path + ": cannot be read: larger than " + std::to_string(kMaxTextFileBytes) + " bytes");
  }
  return text;
}

void WriteFileAtomically(const std::string& path, std::string_view text,
                         const std::function<void(const std::string&)>& beforeRename) {
  // The same folder means the same file system, which rename requires. mkostemp overwrites the X's
  // in place, so this string then holds the real name.
  std::string temporary = path + ".XXXXXX";
  TFd fd(mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.Get() < 0) Fail(path, "cannot be written", errno);
  // From here on a failure removes the temporary file.
  struct TRemoveOnFailure {
    const std::string& Path;
    bool Done = false;
    ~TRemoveOnFailure() {
      if (!Done) unlink(Path.c_str());
    }
  } cleanup{temporary};

  struct stat old {};
  // The mask drops the file type bits: 0100644 becomes 0644. Without an old file, the 0600 from
  // mkostemp stays.
  if (stat(path.c_str(), &old) == 0) fchmod(fd.Get(), old.st_mode & 07777);
  for (size_t written = 0; written < text.size();) {
    const ssize_t n = write(fd.Get(), text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(path, "cannot be written", errno);
    // write may take fewer bytes than asked; the next round continues from there.
    written += size_t(n);
  }
  if (fsync(fd.Get()) != 0) Fail(path, "cannot be written", errno);
  if (fd.Close() != 0) Fail(path, "cannot be written", errno);
  if (beforeRename) beforeRename(temporary);
  if (rename(temporary.c_str(), path.c_str()) != 0) Fail(path, "cannot be replaced", errno);
  // The temporary name no longer exists after the rename, so there is nothing to unlink.
  cleanup.Done = true;
  // The rename itself is made durable with the folder.
  TFd folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) fsync(folder.Get());
}

void ChangeFileAtomically(const std::string& path,
                          const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change,
                          bool makeFolder, const std::function<void(const std::string&)>& beforeRename) {
  const std::string target = TargetOf(path);
  const std::string folder = FolderOf(target);
  const auto openFolder = [&] { return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
  TFd lock(openFolder());
  if (lock.Get() < 0 && makeFolder) {
    MakeFolders(folder);
    lock = TFd(openFolder());
  }
  if (lock.Get() < 0) Fail(folder, "cannot be opened", errno);
  while (flock(lock.Get(), LOCK_EX) != 0)
    if (errno != EINTR) Fail(folder, "cannot be locked", errno);

  RemoveLeftovers(target);
  const std::optional<std::string> old = ReadTextFile(target);
  const std::optional<std::string> text = change(old);
  if (!text) return;
  // The user's read-only mark stands, also for a program run as root, whom permissions do not stop.
  struct stat info {};
  if (old && stat(target.c_str(), &info) == 0 && ((info.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0))
    throw EFileError(target + ": cannot be written: the file is read-only");
  WriteFileAtomically(target, *text, beforeRename);
}

void MakeFolders(const std::string& path) {
  // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b" when no further slash is
  // found.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) Fail(part, "cannot be made", errno);
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  // EEXIST is also what mkdir reports for a plain file at the path, so the final check tells the
  // two apart.
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) Fail(path, "cannot be made", ENOTDIR);
}

std::string ConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : "/";
  }
  return std::string(home) + "/.config";
}
