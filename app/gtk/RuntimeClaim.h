#pragma once
// The claim of a display in the user's runtime folder (POSIX alone, no GTK): a lock file held for
// the program's life, taken before anything else, so that of any number of starts at the same
// moment exactly one holds it; and a socket beside it, bound by the holder alone, where it answers
// a request to bring its clock into view. The lock file names the socket the holder listens at.
//
// What the holder finds at the socket's path:
//   nothing              it binds there
//   a socket nobody      its own, left by a run that ended without removing it (whoever made it
//   listens at           held no lock): removed, and bound afresh
//   anything else        a folder, a regular file, another program's live socket: left alone and
//                        said, and the holder binds the spare path instead
// A start that finds the lock held asks the holder into view and ends once it answers; when
// nothing answers within the time given, it says so and runs as well (a lock a live process holds
// cannot be taken from it).
#include <functional>
#include <string>

class TRuntimeClaim {
 public:
  using TSay = std::function<void(const std::string&)>;

  // Raises Exception when the lock file cannot be opened (something of another kind in its place,
  // a runtime folder that is not there).
  TRuntimeClaim(std::string lockPath, std::string socketPath, std::string spareSocketPath, int answerMilliseconds,
                TSay say);
  ~TRuntimeClaim();
  TRuntimeClaim(const TRuntimeClaim&) = delete;
  TRuntimeClaim& operator=(const TRuntimeClaim&) = delete;

  // True when this start is to run the clock: it holds the lock, or the holder never answered.
  bool First() const { return FFirst; }
  // True when this start holds the lock.
  bool Held() const { return FLockHeld; }
  // The socket the holder listens at (-1 when it has none), and its path.
  int ListenFd() const { return FListenFd; }
  const std::string& BoundPath() const { return FBoundPath; }

  // Accepts one request at the listening socket and answers it; false when none was waiting.
  bool AnswerOne() const;

 private:
  void Bind();

  std::string FLockPath, FSocketPath, FSparePath;
  TSay FSay;
  int FLockFd = -1;
  int FListenFd = -1;
  bool FLockHeld = false;
  bool FFirst = false;
  std::string FBoundPath;
  unsigned long FBoundInode = 0;
};

namespace runtime_claim {

// What lies at a path, for the socket's claim.
enum class TFound { Nothing, StaleSocket, LiveSocket, Folder, RegularFile, Other };
TFound Inspect(const std::string& path);
const char* Describe(TFound found);

enum class TAnswer { Shown, NoListener, NoAnswer };
// Asks the program listening at the path to bring its clock into view, and waits for its answer.
TAnswer Ask(const std::string& path, int milliseconds);

}  // namespace runtime_claim
