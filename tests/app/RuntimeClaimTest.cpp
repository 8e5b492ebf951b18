// The claim of a display in the runtime folder, with real locks, real sockets and real files in a
// temporary folder: what a holder does with each thing it finds at the socket's path, what a start
// does when the lock is held, and ten starts at once.
#include "app/gtk/RuntimeClaim.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using runtime_claim::TFound;

class RuntimeClaimTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/claim-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
  }
  void TearDown() override { fs::remove_all(Folder); }

  std::unique_ptr<TRuntimeClaim> Claim(int milliseconds = 3000) {
    return std::make_unique<TRuntimeClaim>(Lock(), Socket(), Spare(), milliseconds,
                                           [this](const std::string& text) { Said.push_back(text); });
  }
  std::string Lock() const { return Folder / "lumidal-w.lock"; }
  std::string Socket() const { return Folder / "lumidal-w.socket"; }
  std::string Spare() const { return Folder / "lumidal-w.held.socket"; }
  std::string AllSaid() const {
    std::string all;
    for (const auto& line : Said) all += line + "\n";
    return all;
  }

  fs::path Folder;
  std::vector<std::string> Said;
};

// A listening socket at the path, which never accepts; closed (and left in place) at the end.
struct TListener {
  explicit TListener(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    Fd = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(bind(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(Fd, 4), 0);
  }
  ~TListener() { close(Fd); }
  int Fd;
};

// Answers the claim's requests on a thread of its own until it ends; counts them.
struct TAnswering {
  explicit TAnswering(const TRuntimeClaim& claim)
      : Thread([this, &claim] {
          while (!Stop) {
            pollfd p{claim.ListenFd(), POLLIN, 0};
            if (poll(&p, 1, 20) > 0 && claim.AnswerOne()) ++Answered;
          }
        }) {}
  ~TAnswering() { Finish(); }
  // The requests answered, once the thread has ended (an answer is counted after it was sent).
  int Finish() {
    Stop = true;
    if (Thread.joinable()) Thread.join();
    return Answered;
  }
  std::atomic<bool> Stop = false;
  std::atomic<int> Answered = 0;
  std::thread Thread;
};

// --- What the holder finds at the socket's path ---------------------------------------------------

enum class TPut { Nothing, StaleSocket, Listener, Folder, RegularFile };

struct TFindCase {
  const char* Name;
  TPut Put;
  bool OnSpare;        // whether the holder listens at the spare path
  const char* Saying;  // what it says (empty: nothing)
};

const TFindCase kFindCases[] = {
    {"Nothing", TPut::Nothing, false, ""},
    {"StaleSocket", TPut::StaleSocket, false, ""},
    {"Listener", TPut::Listener, true, "another program's socket is in the way at "},
    {"Folder", TPut::Folder, true, "a folder is in the way at "},
    {"RegularFile", TPut::RegularFile, true, "a regular file is in the way at "},
};

class RuntimeClaimFinds : public RuntimeClaimTest, public testing::WithParamInterface<TFindCase> {};

TEST_P(RuntimeClaimFinds, BindsWhereItMayAndLeavesTheRestAlone) {
  const TFindCase& c = GetParam();
  std::optional<TListener> listener;
  switch (c.Put) {
    case TPut::Nothing: break;
    case TPut::StaleSocket: TListener{Socket()}; break;
    case TPut::Listener: listener.emplace(Socket()); break;
    case TPut::Folder: fs::create_directory(Socket()); break;
    case TPut::RegularFile: std::ofstream(Socket()) << "kept"; break;
  }
  {
    auto claim = Claim();
    EXPECT_TRUE(claim->First());
    EXPECT_TRUE(claim->Held());
    EXPECT_EQ(claim->BoundPath(), c.OnSpare ? Spare() : Socket());
    ASSERT_GE(claim->ListenFd(), 0);
    if (*c.Saying)
      EXPECT_NE(AllSaid().find(std::string("lumidal: ") + c.Saying + Socket()), std::string::npos) << AllSaid();
    else
      EXPECT_EQ(AllSaid(), "");
    // A start now asks the holder, wherever it listens, and it answers.
    TAnswering answering(*claim);
    auto second = Claim();
    EXPECT_FALSE(second->First()) << AllSaid();
    EXPECT_EQ(answering.Finish(), 1);
  }
  // What was there before is there still; the holder's own socket has gone with it.
  switch (c.Put) {
    case TPut::Nothing:
    case TPut::StaleSocket: EXPECT_FALSE(fs::exists(fs::symlink_status(Socket()))); break;
    case TPut::Listener: EXPECT_EQ(runtime_claim::Inspect(Socket()), TFound::LiveSocket); break;
    case TPut::Folder: EXPECT_TRUE(fs::is_directory(Socket())); break;
    case TPut::RegularFile: {
      std::ifstream in(Socket());
      std::string text;
      in >> text;
      EXPECT_EQ(text, "kept");
      break;
    }
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(Spare())));
}

INSTANTIATE_TEST_SUITE_P(Cases, RuntimeClaimFinds, testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RuntimeClaimTest, InspectTellsEachKind) {
  EXPECT_EQ(runtime_claim::Inspect(Socket()), TFound::Nothing);
  { TListener{Socket()}; }
  EXPECT_EQ(runtime_claim::Inspect(Socket()), TFound::StaleSocket);
  fs::remove(Socket());
  {
    TListener listener(Socket());
    EXPECT_EQ(runtime_claim::Inspect(Socket()), TFound::LiveSocket);
    // A listener that is no clock never answers.
    EXPECT_EQ(runtime_claim::Ask(Socket(), 200), runtime_claim::TAnswer::NoAnswer);
  }
  fs::remove(Socket());
  EXPECT_EQ(runtime_claim::Ask(Socket(), 200), runtime_claim::TAnswer::NoListener);
  fs::create_symlink("/nowhere", Socket());
  EXPECT_EQ(runtime_claim::Inspect(Socket()), TFound::Other);
}

// --- A start that finds the lock held --------------------------------------------------------------

TEST_F(RuntimeClaimTest, AHolderThatNeverAnswersIsSaidAndTheClockStarts) {
  auto holder = Claim();
  ASSERT_TRUE(holder->Held());
  const auto before = std::chrono::steady_clock::now();
  auto second = Claim(500);
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_TRUE(second->First());
  EXPECT_FALSE(second->Held());
  EXPECT_LT(second->ListenFd(), 0);
  EXPECT_GE(waited, std::chrono::milliseconds(450));  // the wait is counted in whole milliseconds
  EXPECT_NE(AllSaid().find("lumidal: another start holds " + Lock() + " and does not answer"), std::string::npos)
      << AllSaid();
  // The holder's socket is left to it.
  EXPECT_EQ(runtime_claim::Inspect(Socket()), TFound::LiveSocket);
}

TEST_F(RuntimeClaimTest, AStartWaitingOnAnEndingHolderTakesTheLock) {
  auto holder = Claim();
  std::thread ending([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    holder.reset();
  });
  auto second = Claim(3000);
  ending.join();
  EXPECT_TRUE(second->First());
  EXPECT_TRUE(second->Held());
  EXPECT_EQ(second->BoundPath(), Socket());
}

TEST_F(RuntimeClaimTest, ASocketPutInItsPlaceIsNotRemoved) {
  auto holder = Claim();
  ASSERT_EQ(holder->BoundPath(), Socket());
  fs::remove(Socket());
  TListener other(Socket());
  holder.reset();
  EXPECT_EQ(runtime_claim::Inspect(Socket()), TFound::LiveSocket);
}

TEST_F(RuntimeClaimTest, AFolderAtTheLockIsSaid) {
  fs::create_directory(Lock());
  try {
    Claim();
    FAIL() << "a claim with a folder at its lock";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find(Lock()), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(Lock()));
}

// --- Ten starts at once ------------------------------------------------------------------------------

TEST_F(RuntimeClaimTest, TenStartsAtOnceLeaveOneHolderTheOthersAnswered) {
  constexpr int kStarts = 10;
  std::atomic<bool> go = false, done = false;
  std::atomic<int> holders = 0, answered = 0, first = 0;
  std::vector<std::thread> starts;
  for (int i = 0; i < kStarts; ++i)
    starts.emplace_back([&] {
      while (!go) std::this_thread::yield();
      auto claim = Claim();
      if (claim->First()) ++first;
      if (!claim->Held()) return;
      ++holders;
      while (!done) {
        pollfd p{claim->ListenFd(), POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && claim->AnswerOne()) ++answered;
      }
    });
  go = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answered < kStarts - 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  done = true;
  for (auto& start : starts) start.join();
  EXPECT_EQ(holders, 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(answered, kStarts - 1);
  EXPECT_EQ(AllSaid(), "");
}

}  // namespace
