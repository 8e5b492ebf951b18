// The settings file of the native program: values round-trip with the file's other lines kept,
// wrong-typed values raise the registry's message, a missing file reads as empty and is made by
// the first write, an unreadable one is reported and left alone, and a write that dies before its
// rename or runs out of room leaves the old file whole. Each clock's values in a group of their
// own: further clocks found by their groups, and one forgotten with no other line changed.
#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "settings/AtomicFile.h"
#include "settings/SettingNames.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test under the build tree.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::path(LUMIDAL_BINARY_DIR) / "settings-file-test" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  std::string PathOf(const std::string& name) const { return (FFolder / name).string(); }
  fs::path FFolder;
};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The files in the folder besides `except`: temporary files a write left.
std::vector<std::string> Leftovers(const fs::path& folder, const std::string& except) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != except) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace

TEST_F(SettingsFileTest, ValuesRoundTripAndTheFilesOtherLinesStay) {
  const std::string path = PathOf("settings.ini");
  Put(path, "# kept\n[Other]\nHandColor=9\n\n[Settings]\nGlass=0\n\n[Last]\nx=y");
  TSettingsFile file(path);
  EXPECT_TRUE(file.WriteInt(kPosLeft, -120));
  EXPECT_TRUE(file.WriteInt(kPosTop, 2147483647));
  EXPECT_TRUE(file.WriteBool(kGlass, true));
  EXPECT_TRUE(file.WriteInt(kHandColor, 3));
  EXPECT_EQ(file.ReadInt(kPosLeft), -120);
  EXPECT_EQ(file.ReadInt(kPosTop), 2147483647);
  EXPECT_TRUE(file.ReadBool(kGlass));
  EXPECT_EQ(file.ReadInt(kHandColor), 3);
  EXPECT_FALSE(file.Exists(kTransparency));
  EXPECT_EQ(Contents(path),
            "# kept\n[Other]\nHandColor=9\n\n[Settings]\nGlass=1\nPosLeft=-120\nPosTop=2147483647\nHandColor=3\n\n"
            "[Last]\nx=y");
  EXPECT_TRUE(Leftovers(FFolder, "settings.ini").empty());
}

TEST_F(SettingsFileTest, ValuesAreReadAsTheFileSaysThem) {
  const std::string path = PathOf("settings.ini");
  Put(path, "[Settings]\n  Glass = 2 \r\nStayOnTop=0\nPosLeft=-5\nPosLeft=7\n[Other]\nOnDesktop=1\n");
  const TSettingsFile file(path);
  EXPECT_TRUE(file.ReadBool(kGlass)) << "any number but 0 is true";
  EXPECT_TRUE(file.Exists(kStayOnTop));
  EXPECT_FALSE(file.ReadBool(kStayOnTop));
  EXPECT_EQ(file.ReadInt(kPosLeft), -5) << "the first line of a name counts";
  EXPECT_FALSE(file.Exists(kOnDesktop)) << "values of other groups are not the clock's";
  EXPECT_FALSE(file.ReadBool(kOnDesktop));
  EXPECT_EQ(file.ReadInt(kTransparency), 0);
}

TEST_F(SettingsFileTest, AValueThatIsNotAWholeNumberInRangeRaisesTheRegistrysMessage) {
  const std::string path = PathOf("settings.ini");
  for (const char* text : {"true", "1.5", "", "0x10", "2147483648", "-2147483649", "12abc", "+1"}) {
    Put(path, std::string("[Settings]\nGlass=") + text + "\n");
    const TSettingsFile file(path);
    EXPECT_TRUE(file.Exists(kGlass)) << text;
    try {
      file.ReadBool(kGlass);
      ADD_FAILURE() << "Glass=" << text << " was read";
    } catch (const ESettingsError& error) {
      EXPECT_EQ(error.Message(), "Ungültiger Datentyp für 'Glass'") << text;
    }
  }
  Put(path, "[Settings]\nPosLeft=-2147483648\n");
  EXPECT_EQ(TSettingsFile(path).ReadInt(kPosLeft), -2147483647 - 1);
}

// Texts: written as they are, read back the same; the file holds no type, so any value reads as a
// text. One that would not read back the same (a line break, a control character, blanks around
// it) is refused with the registry's message, the file untouched.
TEST_F(SettingsFileTest, TextsRoundTripAndThoseThatWouldNotReadBackAreRefused) {
  const std::string path = PathOf("settings.ini");
  Put(path, "[Settings]\nGlass=1\n  Hand = a b \r\n");
  TSettingsFile file(path);
  EXPECT_EQ(file.ReadString("Hand"), "a b");
  EXPECT_EQ(file.ReadString(kGlass), "1");
  EXPECT_EQ(file.ReadString("TimeZone"), "");
  for (const std::string text : {"Asia/Tokyo", "America/Port-au-Prince", "S\u00e3o Paulo", "a=b", ""}) {
    EXPECT_TRUE(file.WriteString("TimeZone", text)) << text;
    EXPECT_EQ(file.ReadString("TimeZone"), text);
  }
  const std::string before = Contents(path);
  const std::string refused[] = {"Asia/Tokyo\n[Other]", "a\rb", std::string("a\0b", 3), "tab\there", " lead", "trail "};
  for (const std::string& text : refused) {
    try {
      file.WriteString("TimeZone", text);
      ADD_FAILURE() << "written: " << text;
    } catch (const ESettingsError& error) {
      EXPECT_EQ(error.Message(), "Fehler beim Setzen der Daten für 'TimeZone'");
    }
    EXPECT_EQ(Contents(path), before);
  }
}

TEST_F(SettingsFileTest, AMissingFileReadsAsEmptyAndTheFirstWriteMakesItsFolders) {
  const std::string path = PathOf("config/lumidal/settings.ini");
  TSettingsFile file(path);
  EXPECT_EQ(file.ReadProblem(), std::nullopt);
  EXPECT_FALSE(file.Exists(kPosLeft));
  EXPECT_EQ(file.ReadInt(kPosLeft), 0);
  EXPECT_FALSE(fs::exists(FFolder / "config")) << "reads make nothing";
  EXPECT_TRUE(file.WriteInt(kHandColor, 0));
  EXPECT_EQ(Contents(path), "[Settings]\nHandColor=0\n");
  EXPECT_EQ(fs::status(FFolder / "config/lumidal").permissions() & fs::perms::all, fs::perms::owner_all);
}

// The message a write raises, or "" when it raises none.
std::string WriteError(TSettingsFile& file, const char* name, int32_t value) {
  try {
    file.WriteInt(name, value);
    return "";
  } catch (const ESettingsError& error) {
    return error.Message();
  }
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsReportedAndLeftAsItIs) {
  // A folder where the file should be: the one kind of unreadable file that a test running as
  // root, to whom permissions do not apply, can make.
  const std::string path = PathOf("settings.ini");
  fs::create_directories(path);
  Put(path + "/inside", "x");
  TSettingsFile file(path);
  const auto problem = file.ReadProblem();
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find(path), std::string::npos) << *problem;
  EXPECT_NE(problem->find("cannot be read"), std::string::npos) << *problem;
  EXPECT_FALSE(file.Exists(kGlass));
  EXPECT_EQ(WriteError(file, kHandColor, 1),
            "Fehler beim Setzen der Daten für 'HandColor' (" + path + ": cannot be read: Is a directory)")
      << "nothing is written over a file that cannot be read, and the write says so";
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(Contents(path + "/inside"), "x");

  // A file too large for a settings file is not one: every write says so, each time.
  fs::remove_all(path);
  const std::string large = "[Settings]\nGlass=1\n" + std::string(kMaxTextFileBytes, '#');
  Put(path, large);
  EXPECT_TRUE(file.ReadProblem().has_value());
  for (const char* name : {kGlass, kGlass, kPosLeft}) {
    const std::string error = WriteError(file, name, 0);
    EXPECT_TRUE(error.starts_with(std::string("Fehler beim Setzen der Daten für '") + name + "' (")) << error;
    EXPECT_NE(error.find("larger than 1048576 bytes"), std::string::npos) << error;
  }
  EXPECT_EQ(Contents(path), large);
}

// Where the folder cannot be made (a file stands where a parent folder should be: a refusal root
// meets too), the write says so and makes nothing.
TEST_F(SettingsFileTest, AFolderThatCannotBeMadeIsReported) {
  Put(PathOf("config"), "not a folder");
  TSettingsFile file(PathOf("config/lumidal/settings.ini"));
  const std::string error = WriteError(file, kPosLeft, 5);
  EXPECT_TRUE(error.starts_with("Fehler beim Setzen der Daten für 'PosLeft' (" + PathOf("config/lumidal"))) << error;
  EXPECT_NE(error.find("cannot be made"), std::string::npos) << error;
  EXPECT_EQ(Contents(PathOf("config")), "not a folder");
}

// A file the user made read-only stays as it is, whoever runs the clock (root included), and each
// write says why nothing was stored.
TEST_F(SettingsFileTest, AReadOnlyFileIsLeftAloneAndReported) {
  const std::string path = PathOf("settings.ini");
  const std::string old = "[Settings]\nPosLeft=1\n[Clock2]\nPosLeft=2\n";
  Put(path, old);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TSettingsFile file(path);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(WriteError(file, kPosLeft, 9),
              "Fehler beim Setzen der Daten für 'PosLeft' (" + path + ": cannot be written: the file is read-only)");
  TSettingsFileClockStore store(path);
  EXPECT_FALSE(store.Forget(2));
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0444));
  EXPECT_TRUE(Leftovers(FFolder, "settings.ini").empty());
}

// A link to the file (as dotfile managers make): the file it points to is replaced in its own
// folder, and the link stays a link.
TEST_F(SettingsFileTest, ALinkedFileIsUpdatedWhereItPoints) {
  fs::create_directories(FFolder / "dotfiles/lumidal");
  fs::create_directories(FFolder / "config/lumidal");
  const std::string target = PathOf("dotfiles/lumidal/settings.ini");
  Put(target, "[Settings]\nPosLeft=1\n\n[Clock2]\nPosLeft=2\n");
  const struct {
    const char* Label;
    fs::path Link;
  } links[] = {{"absolute", target}, {"relative", "../../dotfiles/lumidal/settings.ini"}};
  for (const auto& c : links) {
    SCOPED_TRACE(c.Label);
    const std::string link = PathOf("config/lumidal/settings.ini");
    fs::remove(link);
    fs::create_symlink(c.Link, link);
    TSettingsFile file(link);
    EXPECT_EQ(file.ReadInt(kPosLeft), 1);
    EXPECT_TRUE(file.WriteInt(kPosLeft, 7));
    EXPECT_TRUE(TSettingsFileClockStore(link).Forget(2));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.Link);
    EXPECT_EQ(Contents(target), "[Settings]\nPosLeft=7\n");
    EXPECT_TRUE(Leftovers(FFolder / "config/lumidal", "settings.ini").empty());
    EXPECT_TRUE(Leftovers(FFolder / "dotfiles/lumidal", "settings.ini").empty());
    Put(target, "[Settings]\nPosLeft=1\n\n[Clock2]\nPosLeft=2\n");
  }
}

// A change writes its own lines in the file's manner: the byte-order mark some editors put first is
// read past and kept, and CR LF line breaks stay CR LF.
TEST_F(SettingsFileTest, WritesKeepTheFilesMarkAndLineBreaks) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* Label;
    std::string Before;
    const char* Group;
    const char* Name;
    std::string After;
  } cases[] = {
      {"mark, a value replaced", bom + "[Settings]\nGlass=0\n", "Settings", kGlass, bom + "[Settings]\nGlass=5\n"},
      {"mark, a value added", bom + "[Settings]\nGlass=0\n", "Settings", kPosLeft,
       bom + "[Settings]\nGlass=0\nPosLeft=5\n"},
      {"mark, a group added", bom + "[Settings]\nGlass=0\n", "Clock2", kPosLeft,
       bom + "[Settings]\nGlass=0\n\n[Clock2]\nPosLeft=5\n"},
      {"mark alone", bom, "Settings", kPosLeft, bom + "[Settings]\nPosLeft=5\n"},
      {"CR LF, a value replaced", "[Settings]\r\nGlass=0\r\nPosTop=1\r\n", "Settings", kGlass,
       "[Settings]\r\nGlass=5\r\nPosTop=1\r\n"},
      {"CR LF, the last line replaced", "[Settings]\r\nGlass=0", "Settings", kGlass, "[Settings]\r\nGlass=5"},
      {"CR LF, a value added", "[Settings]\r\nGlass=0\r\n\r\n[Other]\r\n", "Settings", kPosLeft,
       "[Settings]\r\nGlass=0\r\nPosLeft=5\r\n\r\n[Other]\r\n"},
      {"CR LF, added after a last line without a break", "[Settings]\r\nGlass=0", "Settings", kPosLeft,
       "[Settings]\r\nGlass=0\r\nPosLeft=5\r\n"},
      {"CR LF, a group added", "[Settings]\r\nGlass=0\r\n", "Clock2", kPosLeft,
       "[Settings]\r\nGlass=0\r\n\r\n[Clock2]\r\nPosLeft=5\r\n"},
      {"mark and CR LF", bom + "[Settings]\r\nGlass=0\r\n", "Settings", kPosLeft,
       bom + "[Settings]\r\nGlass=0\r\nPosLeft=5\r\n"},
  };
  const std::string path = PathOf("settings.ini");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    Put(path, c.Before);
    TSettingsFile file(path, c.Group);
    EXPECT_TRUE(file.WriteInt(c.Name, 5));
    EXPECT_EQ(Contents(path), c.After);
    EXPECT_EQ(file.ReadInt(c.Name), 5);
  }
}

TEST_F(SettingsFileTest, AFileWithAByteOrderMarkIsReadAsWithout) {
  const std::string path = PathOf("settings.ini");
  Put(path, "\xEF\xBB\xBF[Clock2]\r\nPosLeft=20\r\n\r\n[Settings]\r\nPosLeft=10\r\n");
  EXPECT_EQ(TSettingsFile(path).ReadInt(kPosLeft), 10);
  EXPECT_EQ(TSettingsFile(path, "Clock2").ReadInt(kPosLeft), 20);
  TSettingsFileClockStore store(path);
  EXPECT_EQ(store.StoredClocks(), std::vector<int>{2});
  EXPECT_TRUE(store.Forget(2));
  EXPECT_EQ(Contents(path), "\xEF\xBB\xBF[Settings]\r\nPosLeft=10\r\n") << "the mark stays";
}

// New Clock, then Remove Clock, any number of times: the file comes back to what it was, byte for
// byte, also when the clocks are removed in another order than they were added (a last line without
// a line break gains one with the first group added).
TEST_F(SettingsFileTest, AddingAndRemovingClocksKeepsTheFilesShape) {
  const std::string cases[] = {
      "",
      "[Settings]\nPosLeft=1\n",
      "# mine\n[Settings]\nPosLeft=1\n\n[Other]\nx=y\n",
      "[Settings]\r\nPosLeft=1\r\n",
      "\xEF\xBB\xBF[Settings]\nPosLeft=1",
  };
  const std::string path = PathOf("settings.ini");
  for (const std::string& original : cases) {
    SCOPED_TRACE(original);
    Put(path, original);
    const std::string shape = original.empty() || original.back() == '\n' ? original : original + "\n";
    TSettingsFileClockStore store(path);
    for (int round = 0; round < 3; ++round) {
      EXPECT_TRUE(store.Settings(2)->WriteInt(kPosLeft, 20));
      EXPECT_TRUE(store.Forget(2));
      EXPECT_EQ(Contents(path), shape);
      EXPECT_TRUE(store.Settings(2)->WriteInt(kPosLeft, 20));
      EXPECT_TRUE(store.Settings(3)->WriteInt(kPosLeft, 30));
      EXPECT_TRUE(store.Settings(2)->WriteInt(kPosTop, 2));
      EXPECT_TRUE(store.Forget(2));
      EXPECT_TRUE(store.Forget(3));
    }
    EXPECT_EQ(Contents(path), shape);
  }
}

// Two programs sharing the file (two displays of one user): each change is read, made and renamed
// under a lock on the folder, so that one made meanwhile is not lost.
TEST_F(SettingsFileTest, AWriteWaitsForTheLockAndKeepsWhatWasWrittenMeanwhile) {
  const std::string path = PathOf("settings.ini");
  Put(path, "[Settings]\nPosLeft=1\n");
  const int folder = open(FFolder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);  // another program's change under way
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TSettingsFile file(path);
    _exit(file.WriteInt(kPosTop, 2) ? 0 : 1);
  }
  usleep(200 * 1000);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the write did not wait for the lock";
  // The other program's change lands while the child waits.
  const std::string theirs = PathOf("theirs.ini");
  Put(theirs, "[Settings]\nPosLeft=1\nGlass=0\n");
  fs::rename(theirs, path);
  flock(folder, LOCK_UN);
  close(folder);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Contents(path), "[Settings]\nPosLeft=1\nGlass=0\nPosTop=2\n");
}

TEST_F(SettingsFileTest, ProgramsWritingAtOnceLoseNoValue) {
  const std::string path = PathOf("settings.ini");
  constexpr int kPrograms = 6, kWrites = 15;
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TSettingsFile file(path, p % 2 ? "Settings" : "Clock2");
      for (int w = 0; w < kWrites; ++w) file.WriteInt("Value" + std::to_string(p) + "_" + std::to_string(w), w);
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < kPrograms; ++p) {
    TSettingsFile file(path, p % 2 ? "Settings" : "Clock2");
    for (int w = 0; w < kWrites; ++w) EXPECT_TRUE(file.Exists("Value" + std::to_string(p) + "_" + std::to_string(w)));
  }
  EXPECT_TRUE(Leftovers(FFolder, "settings.ini").empty());
}

TEST_F(SettingsFileTest, AWriteThatDiesBeforeItsRenameLeavesTheOldFileWhole) {
  const std::string path = PathOf("settings.ini");
  const std::string old = "[Settings]\nHandColor=2\nPosLeft=10\n";
  Put(path, old);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TSettingsFile file(path);
    // The process ends where a crash or a power cut could end it: the new file complete beside the
    // old one, not yet renamed.
    file.BeforeRename = [](const std::string&) { _exit(0); };
    file.WriteInt(kHandColor, 4);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not reach its rename";

  EXPECT_EQ(Contents(path), old);
  const auto left = Leftovers(FFolder, "settings.ini");
  ASSERT_EQ(left.size(), 1u) << "the dead write's temporary file";
  EXPECT_EQ(Contents((FFolder / left[0]).string()), "[Settings]\nHandColor=4\nPosLeft=10\n");
  TSettingsFile file(path);
  EXPECT_EQ(file.ReadInt(kHandColor), 2);
  // Beside it, files that are not its temporary files stay.
  const std::string others[] = {"settings.ini.lock", "settings.ini.Ab1C2", "settings.ini.Ab1C2d3", "other.ini.Ab1C2d",
                                "settings.ini.Ab-C2d"};
  for (const std::string& name : others) Put(PathOf(name), "x");
  fs::create_directories(FFolder / "settings.ini.Zz99Zz");
  EXPECT_TRUE(file.WriteInt(kHandColor, 1));
  EXPECT_EQ(Contents(path), "[Settings]\nHandColor=1\nPosLeft=10\n");
  EXPECT_FALSE(fs::exists(FFolder / left[0])) << "the next write removes the dead one's temporary file";
  for (const std::string& name : others) EXPECT_EQ(Contents(PathOf(name)), "x") << name;
  EXPECT_TRUE(fs::is_directory(FFolder / "settings.ini.Zz99Zz"));
}

TEST_F(SettingsFileTest, AWriteThatRunsOutOfRoomRaisesAndLeavesTheOldFileWhole) {
  const std::string path = PathOf("settings.ini");
  const std::string old = "[Settings]\nHandColor=2\n";
  Put(path, old);
  // A limit on the size of the files this process writes: the write fails as on a full disk.
  const auto writeOnAFullDisk = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{24, 24};
    setrlimit(RLIMIT_FSIZE, &limit);
    TSettingsFile file(path);
    try {
      file.WriteInt(kPosLeft, 123456);
      std::_Exit(2);
    } catch (const ESettingsError& error) {
      std::_Exit(error.Message().starts_with("Fehler beim Setzen der Daten für 'PosLeft' (") ? 0 : 3);
    }
  };
  EXPECT_EXIT(writeOnAFullDisk(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Contents(path), old);
  EXPECT_TRUE(Leftovers(FFolder, "settings.ini").empty()) << "the failed write removed its temporary file";
}

TEST(SettingsFilePath, FollowsXdgConfigHome) {
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string config = savedConfig ? savedConfig : "", home = savedHome ? savedHome : "";
  setenv("XDG_CONFIG_HOME", "/tmp/some config", 1);
  EXPECT_EQ(TSettingsFile::DefaultPath(), "/tmp/some config/lumidal/settings.ini");
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(TSettingsFile::DefaultPath(), "/home/u/.config/lumidal/settings.ini");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(TSettingsFile::DefaultPath(), "/home/u/.config/lumidal/settings.ini");
  if (savedConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  if (savedHome) setenv("HOME", home.c_str(), 1);
}

// A further clock's group beside [Settings]: its values are its own, and what is written to one
// group changes nothing in the other.
TEST_F(SettingsFileTest, EachClocksValuesLieInItsOwnGroup) {
  const std::string path = PathOf("settings.ini");
  const std::string first = "# kept\n[Settings]\nPosLeft=10\nGlass=1\n";
  Put(path, first);
  TSettingsFile second(path, "Clock2");
  EXPECT_FALSE(second.Exists(kPosLeft)) << "the first clock's value is not the second's";
  EXPECT_TRUE(second.WriteInt(kPosLeft, -300));
  EXPECT_TRUE(second.WriteString(kTimeZone, "Asia/Tokyo"));
  EXPECT_EQ(Contents(path), first + "\n[Clock2]\nPosLeft=-300\nTimeZone=Asia/Tokyo\n");

  TSettingsFile settings(path);
  EXPECT_EQ(settings.ReadInt(kPosLeft), 10);
  EXPECT_FALSE(settings.Exists(kTimeZone));
  EXPECT_TRUE(settings.WriteInt(kHandColor, 2)) << "a line of [Settings] goes into [Settings]";
  EXPECT_TRUE(second.WriteInt(kPosLeft, 40));
  EXPECT_EQ(Contents(path),
            "# kept\n[Settings]\nPosLeft=10\nGlass=1\nHandColor=2\n\n[Clock2]\nPosLeft=40\n"
            "TimeZone=Asia/Tokyo\n");
  EXPECT_EQ(second.ReadInt(kPosLeft), 40);
  EXPECT_EQ(second.ReadString(kTimeZone), "Asia/Tokyo");
  EXPECT_FALSE(second.Exists(kHandColor));

  // The store gives each clock its group of the same file.
  TSettingsFileClockStore store(path);
  EXPECT_EQ(store.Settings(1)->ReadInt(kPosLeft), 10);
  EXPECT_EQ(store.Settings(2)->ReadInt(kPosLeft), 40);
  EXPECT_TRUE(store.Settings(3)->WriteBool(kGlass, false));
  EXPECT_TRUE(TSettingsFile(path, "Clock3").Exists(kGlass));
  EXPECT_EQ(store.StoredClocks(), (std::vector<int>{2, 3}));
}

TEST_F(SettingsFileTest, StoredClocksAreTheGroupsOfFurtherClocksInOrder) {
  const struct {
    const char* Label;
    const char* Text;
    std::vector<int> Clocks;
  } cases[] = {
      {"empty", "", {}},
      {"only the first clock", "[Settings]\nPosLeft=1\n", {}},
      {"in any order", "[Clock12]\n[Settings]\nPosLeft=1\n[Clock3]\n[Clock2]\nGlass=0", {2, 3, 12}},
      {"twice", "[Clock4]\nPosLeft=1\n[Clock5]\n[Clock4]\nPosTop=2\n", {4, 5}},
      {"other names", "[Other]\n[Clock1]\n[Clock01]\n[clock6]\n[Clock]\n[Clock7x]\n[Clock 8]\n[Clock9]\n", {9}},
      {"headers among comments and values", "# [Clock2]\n; [Clock3]\nName=[Clock4]\n  [Clock5]  \r\n[Clock6\n", {5}},
  };
  const std::string path = PathOf("settings.ini");
  for (const auto& c : cases) {
    Put(path, c.Text);
    EXPECT_EQ(TSettingsFileClockStore(path).StoredClocks(), c.Clocks) << c.Label;
  }
  EXPECT_EQ(TSettingsFileClockStore(PathOf("missing.ini")).StoredClocks(), std::vector<int>{});
  fs::remove(path);
  fs::create_directories(path);  // a file that cannot be read holds no clock the program can open
  EXPECT_EQ(TSettingsFileClockStore(path).StoredClocks(), std::vector<int>{});
}

// Forget(number) on the file as it stands: its result, and the file after (nullopt: no file).
#define ExpectForget(store, number, result, after) ExpectForget_(__FILE__, __LINE__, store, number, result, after)
void ExpectForget_(const char* file, int line, TSettingsFileClockStore& store, int number, bool result,
                   const std::optional<std::string>& after) {
  const ::testing::ScopedTrace trace(file, line, "Forget(" + std::to_string(number) + ")");
  EXPECT_EQ(store.Forget(number), result);
  if (after) {
    EXPECT_EQ(Contents(store.Path()), *after);
  } else {
    EXPECT_FALSE(fs::exists(store.Path()));
  }
}

TEST_F(SettingsFileTest, ForgetRemovesEveryGroupOfTheClockAndNoOtherByte) {
  const std::string path = PathOf("settings.ini");
  const std::string text =
      "# the clocks\r\n[Settings]\r\nPosLeft=10\r\n\r\n[Clock2]\nPosLeft=20\n; second\n\n"
      "[Clock20]\nPosLeft=200\n[clock2]\nPosLeft=2\n  [Clock2]  \nGlass=1\n[Other]\nx = y \n[Clock2]\nPosTop=5";
  Put(path, text);
  TSettingsFileClockStore store(path);
  const std::string without2 =
      "# the clocks\r\n[Settings]\r\nPosLeft=10\r\n\r\n[Clock20]\nPosLeft=200\n[clock2]\nPosLeft=2\n[Other]\n"
      "x = y \n";
  ExpectForget(store, 2, true, without2);
  EXPECT_FALSE(store.Settings(2)->Exists(kPosLeft));
  EXPECT_FALSE(store.Settings(2)->Exists(kPosTop));
  EXPECT_EQ(store.StoredClocks(), std::vector<int>{20});
  ExpectForget(store, 2, true, without2);  // nothing left to remove
  ExpectForget(store, 1, false, without2);
  ExpectForget(store, 0, false, without2);
  ExpectForget(store, 20, true,
               "# the clocks\r\n[Settings]\r\nPosLeft=10\r\n\r\n[clock2]\nPosLeft=2\n[Other]\nx = y \n");
  EXPECT_TRUE(Leftovers(FFolder, "settings.ini").empty());

  // A group that is the whole file leaves it empty, not absent.
  Put(path, "[Clock3]\nPosLeft=1\n");
  ExpectForget(store, 3, true, "");
}

TEST_F(SettingsFileTest, ForgetMakesNoFileAndLeavesOneItCannotReadOrReplace) {
  TSettingsFileClockStore missing(PathOf("config/lumidal/settings.ini"));
  ExpectForget(missing, 2, true, std::nullopt);
  EXPECT_FALSE(fs::exists(FFolder / "config")) << "no folder either";

  const std::string path = PathOf("settings.ini");
  fs::create_directories(path);
  Put(path + "/inside", "[Clock2]\n");
  TSettingsFileClockStore unreadable(path);
  EXPECT_FALSE(unreadable.Forget(2));
  EXPECT_EQ(Contents(path + "/inside"), "[Clock2]\n");

  // The new file cannot be written: as on a full disk, through a limit on the size of the files
  // this process writes, in a child process.
  fs::remove_all(path);
  const std::string old = "[Settings]\nPosLeft=10\n[Clock2]\nPosLeft=20\n";
  Put(path, old);
  const auto forgetOnAFullDisk = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::_Exit(TSettingsFileClockStore(path).Forget(2) ? 2 : 0);
  };
  EXPECT_EXIT(forgetOnAFullDisk(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Contents(path), old);
  EXPECT_TRUE(Leftovers(FFolder, "settings.ini").empty()) << "the failed write removed its temporary file";
}
