// The autostart entry: its Exec line names the program by its absolute path, quoted so that GLib,
// which starts autostart entries on most desktops, reads back exactly that path, whatever it holds.
#include "settings/AutostartFile.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct TGObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// The program that GLib starts for the file: it reads the Exec value as a string, expands the
// field codes (here only %%) and splits the result as a shell would.
std::string ExecutableGLibReads(const std::string& desktopFile) {
  std::unique_ptr<GDesktopAppInfo, TGObjectUnref> info(g_desktop_app_info_new_from_filename(desktopFile.c_str()));
  if (!info) return "(GLib refused the file)";
  char* exec = g_desktop_app_info_get_string(info.get(), "Exec");
  if (exec == nullptr) return "(no Exec)";
  std::string expanded;
  for (const char* p = exec; *p; ++p) {
    expanded += *p;
    if (p[0] == '%' && p[1] == '%') ++p;
  }
  g_free(exec);
  gchar** argv = nullptr;
  std::string result = "(Exec does not parse)";
  if (g_shell_parse_argv(expanded.c_str(), nullptr, &argv, nullptr)) {
    result = g_strv_length(argv) == 1 ? argv[0] : "(more than one argument)";
    g_strfreev(argv);
  }
  return result;
}

fs::path Folder() {
  fs::path folder = fs::path(LUMIDAL_BINARY_DIR) / "autostart-file-test";
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

}  // namespace

TEST(AutostartFile, TheExecLineNamesTheProgramByItsPathWhateverItHolds) {
  const fs::path folder = Folder();
  // Programs in folders with awkward names (GLib accepts an entry only when its program exists).
  struct TCase {
    std::string Path;  // below the test's folder
    std::string Exec;  // after the test's folder, as it stands in the file
    // GLib's reader looks for the program before it expands %% to %: it cannot find one whose
    // path holds a %, so only the text is checked then.
    bool GLibFinds = true;
  };
  const TCase cases[] = {
      {"/bin/lumidal", "/bin/lumidal\""},
      {"/Meine Programme/Uhr – ß/jö/lumidal", "/Meine Programme/Uhr – ß/jö/lumidal\""},
      {"/a \"b\" $HOME `x`/lu\\mi", "/a \\\\\"b\\\\\" \\\\$HOME \\\\`x\\\\`/lu\\\\\\\\mi\""},
      {"/100%/lumidal", "/100%%/lumidal\"", false},
  };
  for (const TCase& c : cases) {
    const std::string program = folder.string() + c.Path;
    fs::create_directories(fs::path(program).parent_path());
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
    const std::string exec = "\"" + folder.string() + c.Exec;
    EXPECT_EQ(DesktopExecArgument(program), exec) << c.Path;

    const TAutostartFile file((folder / "autostart/lumidal.desktop").string());
    file.Remove();
    EXPECT_FALSE(file.Exists());
    file.Write(program);
    ASSERT_TRUE(file.Exists());
    std::stringstream text;
    text << std::ifstream(file.Path()).rdbuf();
    EXPECT_NE(text.str().find("\nExec=" + exec + "\n"), std::string::npos) << text.str();
    EXPECT_TRUE(text.str().starts_with("[Desktop Entry]\nType=Application\n")) << text.str();
    if (c.GLibFinds) {
      EXPECT_EQ(ExecutableGLibReads(file.Path()), program);
    }
  }
}

TEST(AutostartFile, RemovingTakesTheFileAwayAndIsQuietWhenThereIsNone) {
  const fs::path folder = Folder();
  const TAutostartFile file((folder / "autostart/lumidal.desktop").string());
  EXPECT_FALSE(file.Remove());
  file.Write("/usr/bin/lumidal");
  EXPECT_TRUE(file.Remove());
  EXPECT_FALSE(file.Exists());
  EXPECT_TRUE(fs::is_directory(folder / "autostart"));
}
