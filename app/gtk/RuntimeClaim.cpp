#include "app/gtk/RuntimeClaim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/Exception.h"

namespace {

constexpr char kAnswer[] = "shown\n";
constexpr int kRetryMilliseconds = 20;

using TClock = std::chrono::steady_clock;

std::string Failure(const std::string& path, int error) { return "lumidal: " + path + ": " + std::strerror(error); }

// The address of a socket at the path; false when the path is too long for one.
bool AddressOf(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A connection to the socket at the path, or -1 with errno set; never waits.
int ConnectTo(const std::string& path) {
  sockaddr_un address;
  if (!AddressOf(path, address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int Remaining(TClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
  return left > 0 ? int(left) : 0;
}

bool TryLock(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

// The socket path the lock's holder wrote into it; empty while it has bound none.
std::string Published(int fd) {
  char text[512];
  const ssize_t n = pread(fd, text, sizeof text, 0);
  return n > 0 ? std::string(text, size_t(n)) : std::string();
}

}  // namespace

namespace runtime_claim {

TFound Inspect(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? TFound::Nothing : TFound::Other;
  if (S_ISDIR(st.st_mode)) return TFound::Folder;
  if (S_ISREG(st.st_mode)) return TFound::RegularFile;
  if (!S_ISSOCK(st.st_mode)) return TFound::Other;
  const int fd = ConnectTo(path);
  if (fd >= 0) {
    close(fd);
    return TFound::LiveSocket;
  }
  // A full backlog is a listener all the same.
  return errno == ECONNREFUSED ? TFound::StaleSocket : TFound::LiveSocket;
}

const char* Describe(TFound found) {
  switch (found) {
    case TFound::Nothing: return "nothing";
    case TFound::StaleSocket: return "a socket nobody listens at";
    case TFound::LiveSocket: return "another program's socket";
    case TFound::Folder: return "a folder";
    case TFound::RegularFile: return "a regular file";
    case TFound::Other: return "a file of another kind";
  }
  return "";
}

TAnswer Ask(const std::string& path, int milliseconds) {
  const auto deadline = TClock::now() + std::chrono::milliseconds(milliseconds);
  int fd;
  // A listener whose backlog is full refuses for the moment (EAGAIN): try again until the time is up.
  while ((fd = ConnectTo(path)) < 0) {
    if (errno != EAGAIN || Remaining(deadline) == 0) return errno == EAGAIN ? TAnswer::NoAnswer : TAnswer::NoListener;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMilliseconds));
  }
  std::string got;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, Remaining(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char text[16];
    const ssize_t n = read(fd, text, sizeof text);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    got.append(text, size_t(n));
    if (got.size() >= sizeof kAnswer - 1) break;
  }
  close(fd);
  return got == kAnswer ? TAnswer::Shown : TAnswer::NoAnswer;
}

}  // namespace runtime_claim

using namespace runtime_claim;

TRuntimeClaim::TRuntimeClaim(std::string lockPath, std::string socketPath, std::string spareSocketPath,
                             int answerMilliseconds, TSay say)
    : FLockPath(std::move(lockPath)),
      FSocketPath(std::move(socketPath)),
      FSparePath(std::move(spareSocketPath)),
      FSay(std::move(say)) {
  FLockFd = open(FLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (FLockFd < 0) throw Exception(Failure(FLockPath, errno));
  struct stat st;
  if (fstat(FLockFd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(FLockFd);
    throw Exception("lumidal: " + FLockPath + ": not a regular file");
  }
  const auto deadline = TClock::now() + std::chrono::milliseconds(answerMilliseconds);
  FLockHeld = TryLock(FLockFd);
  // The holder may be between its lock and its socket, or ending: ask until it answers, or the lock
  // comes free, or the time is up.
  while (!FLockHeld) {
    const std::string path = Published(FLockFd);
    if (!path.empty()) {
      const TAnswer answer = Ask(path, Remaining(deadline));
      if (answer == TAnswer::Shown) return;
      if (answer == TAnswer::NoAnswer && Remaining(deadline) > 0) continue;
    }
    FLockHeld = TryLock(FLockFd);
    if (FLockHeld) break;
    if (Remaining(deadline) == 0) {
      FSay("lumidal: another start holds " + FLockPath + " and does not answer; this clock starts as well");
      FFirst = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMilliseconds));
  }
  FFirst = true;
  Bind();
  if (ftruncate(FLockFd, 0) != 0 || pwrite(FLockFd, FBoundPath.data(), FBoundPath.size(), 0) < 0)
    FSay(Failure(FLockPath, errno));
}

TRuntimeClaim::~TRuntimeClaim() {
  if (FListenFd >= 0) {
    // Removed only while it is still the socket this program bound.
    struct stat st;
    if (lstat(FBoundPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == FBoundInode)
      unlink(FBoundPath.c_str());
    close(FListenFd);
  }
  if (FLockFd >= 0) close(FLockFd);
}

void TRuntimeClaim::Bind() {
  for (const std::string* path : {&FSocketPath, &FSparePath}) {
    const TFound found = Inspect(*path);
    // With the lock held, a socket nobody listens at is one an earlier run left.
    if (found == TFound::StaleSocket) unlink(path->c_str());
    if (found != TFound::Nothing && found != TFound::StaleSocket) {
      FSay("lumidal: " + std::string(Describe(found)) + " is in the way at " + *path + "; it is left as it is");
      continue;
    }
    sockaddr_un address;
    if (!AddressOf(*path, address)) {
      FSay(Failure(*path, ENAMETOOLONG));
      continue;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
      FSay(Failure(*path, errno));
      if (fd >= 0) close(fd);
      continue;
    }
    struct stat st;
    FBoundInode = lstat(path->c_str(), &st) == 0 ? st.st_ino : 0;
    FListenFd = fd;
    FBoundPath = *path;
    if (path == &FSparePath) FSay("lumidal: the clock listens at " + FSparePath + " instead");
    return;
  }
  FSay("lumidal: the clock runs without a socket: another start cannot bring it into view");
}

bool TRuntimeClaim::AnswerOne() const {
  if (FListenFd < 0) return false;
  const int fd = accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return false;
  if (send(fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL) < 0) {
    // The asker has gone: nothing to tell it.
  }
  close(fd);
  return true;
}
