// The install step as a packager runs it: CMake's install into a staging
// DESTDIR, then the installed binary, run from there like any user would,
// and the uninstall that takes it all away again.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/install_steps.h"
#include "support/program_texts.h"
#include "support/requirements.h"
#include "support/run_builder.h"
#include "support/sample_conversion.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"
#include "support/unprivileged_scratch.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "/usr/local";

bool HasPermission(const fs::path& path, fs::perms wanted) {
  return (fs::status(path).permissions() & wanted) == wanted;
}

// Every file under `root` that is not a directory, by its path from there.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  if (!fs::exists(root)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

// What gzip -d makes of the file; fails the test when gzip cannot.
std::string Gunzipped(const fs::path& file) {
  const RunOptions gunzip = RunOf("gzip").With({"-dc", file.string()});
  const ProcessRun run = RunWithoutTerminal(gunzip);
  EXPECT_EQ(run.exitStatus, 0) << file << ": " << run.stderrBytes;
  return run.stdoutBytes;
}

// Debian wants pages and changelogs as `gzip -9n` writes them: no file
// name and no time stamp in the header, so that every build gives the
// same bytes. "" when the header is so.
std::string GzipHeaderProblem(const std::string& bytes) {
  constexpr unsigned char kFileNameFlag = 0x08;
  if (bytes.size() < 10 || bytes.compare(0, 3, "\x1f\x8b\x08") != 0) return "not a gzip file";
  if ((static_cast<unsigned char>(bytes[3]) & kFileNameFlag) != 0) return "the header holds a file name";
  if (bytes.compare(4, 4, std::string(4, '\0')) != 0) return "the header holds a time stamp";
  return "";
}

class Install : public ::testing::Test {
 protected:
  // Installs once per test into a fresh staging directory.
  void SetUp() override {
    RunOptions install = RunOf("cmake").With({"--install", BuildDirectory(), "--prefix", kPrefix});
    install.environment = {"DESTDIR=" + staging_.path()};
    const ProcessRun run = RunWithoutTerminal(install);
    ASSERT_EQ(run.exitStatus, 0) << run.stdoutBytes << run.stderrBytes;
  }

  fs::path Installed(const std::string& relative) const { return fs::path(staging_.path() + kPrefix) / relative; }

  TemporaryDirectory staging_;
};

TEST_F(Install, PutsExactlyTheBinaryManualPageLicenceAndChangelogUnderThePrefix) {
  EXPECT_EQ(FilesUnder(staging_.path()),
            (std::set<std::string>{"usr/local/bin/zelvane", "usr/local/share/man/man1/zelvane.1.gz",
                                   "usr/local/share/doc/zelvane/copyright",
                                   "usr/local/share/doc/zelvane/changelog.gz"}));
  EXPECT_TRUE(HasPermission(Installed("bin/zelvane"), fs::perms::owner_exec | fs::perms::others_exec));
  EXPECT_TRUE(HasPermission(Installed("share/man/man1/zelvane.1.gz"), fs::perms::others_read));
  EXPECT_EQ(ReadFile(Installed("share/doc/zelvane/copyright")),
            ReadFile(std::string(ZELVANE_SOURCE_DIR) + "/LICENSE"));
}

TEST_F(Install, CompressesTheManualPageAndChangelogAsDebianWants) {
  for (const char* file : {"share/man/man1/zelvane.1.gz", "share/doc/zelvane/changelog.gz"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(GzipHeaderProblem(ReadFile(Installed(file))), "");
  }
}

// One version, the project's, in the manual page and the changelog's first
// line (the form dpkg reads: "name (version) dist;").
TEST_F(Install, TheManualPageAndChangelogCarryTheProjectsVersion) {
  const std::string page = Gunzipped(Installed("share/man/man1/zelvane.1.gz"));
  EXPECT_TRUE(page.starts_with(".TH ZELVANE 1 ")) << page.substr(0, 80);
  EXPECT_NE(page.substr(0, page.find('\n')).find(std::string(" \"ZELVANE ") + ZELVANE_VERSION + "\" "),
            std::string::npos)
      << page.substr(0, 80);
  const std::regex placeholder("@[A-Z_]+@");
  EXPECT_FALSE(std::regex_search(page, placeholder)) << "a placeholder was left in the manual page";
  const std::string changelog = Gunzipped(Installed("share/doc/zelvane/changelog.gz"));
  EXPECT_TRUE(changelog.starts_with(std::string("zelvane (") + ZELVANE_VERSION + ") unstable; urgency=medium\n"))
      << changelog;
  EXPECT_FALSE(std::regex_search(changelog, placeholder)) << changelog;
}

// Files of other programs in the same prefix stay; the converter's own
// directory goes; a second run finds nothing left to do. The record the
// install keeps is enough: the build may be gone by then.
TEST(InstallStep, UninstallRemovesWhatTheInstallPutThereAndNothingElseWithoutTheBuild) {
  TemporaryDirectory root;
  const std::string prefix = root / "usr/local";
  const std::set<std::string> others = {"usr/local/bin/other", "usr/local/share/man/man1/other.1.gz",
                                        "usr/local/share/doc/other/copyright"};
  for (const std::string& other : others) {
    fs::create_directories(fs::path(root / other).parent_path());
    WriteFile(root / other, "another program's file");
  }
  const ProcessRun install = InstallStep("install", {"BUILD=" + BuildDirectory(), "PREFIX=" + prefix});
  ASSERT_EQ(install.exitStatus, 0) << install.stdoutBytes << install.stderrBytes;
  ASSERT_TRUE(fs::is_regular_file(prefix + "/bin/zelvane"));

  TemporaryDirectory goneBuild;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("uninstall run " + std::to_string(round));
    const ProcessRun run = InstallStep("uninstall", {"BUILD=" + goneBuild / "build", "PREFIX=" + prefix});
    EXPECT_EQ(run.exitStatus, 0) << run.stdoutBytes << run.stderrBytes;
    EXPECT_EQ(FilesUnder(root.path()), others);
    EXPECT_FALSE(fs::exists(prefix + "/share/doc/zelvane"));
  }
}

// Where some of the prefix's directories are there already (as
// /usr/local/bin is on Debian): make uninstall takes away what make install
// made, directories included, and leaves what was there before.
TEST(InstallStep, UninstallRemovesTheDirectoriesInstallMadeAndKeepsTheOthers) {
  const std::vector<std::set<std::string>> before = {{}, {"usr"}, {"usr", "usr/local", "usr/local/bin"}};
  for (const std::set<std::string>& existing : before) {
    TemporaryDirectory root;
    for (const std::string& directory : existing) fs::create_directories(root / directory);
    SCOPED_TRACE(std::to_string(existing.size()) + " directories before");
    const std::vector<std::string> variables = {"BUILD=" + BuildDirectory(), "PREFIX=" + root / "usr/local"};

    const ProcessRun install = InstallStep("install", variables);
    ASSERT_EQ(install.exitStatus, 0) << install.stdoutBytes << install.stderrBytes;
    ASSERT_TRUE(fs::is_regular_file(root / "usr/local/bin/zelvane"));
    const ProcessRun uninstall = InstallStep("uninstall", variables);
    EXPECT_EQ(uninstall.exitStatus, 0) << uninstall.stdoutBytes << uninstall.stderrBytes;

    EXPECT_EQ(EntriesUnder(root.path()), existing);
  }
}

// A staged install is packed or copied elsewhere: it holds the installed
// files and nothing that speaks of the staging machine.
TEST(InstallStep, AStagedInstallHoldsTheInstalledFilesAlone) {
  TemporaryDirectory staging;
  const ProcessRun install =
      InstallStep("install", {"BUILD=" + BuildDirectory(), "DESTDIR=" + staging.path(), "PREFIX=/usr"});
  ASSERT_EQ(install.exitStatus, 0) << install.stdoutBytes << install.stderrBytes;
  EXPECT_EQ(FilesUnder(staging.path()),
            (std::set<std::string>{"usr/bin/zelvane", "usr/share/man/man1/zelvane.1.gz",
                                   "usr/share/doc/zelvane/copyright", "usr/share/doc/zelvane/changelog.gz"}));
}

// The install never configures or builds: from a build directory that
// holds no build it says so, fails, and leaves the directory as it was.
TEST(InstallStep, WithNothingBuiltSaysSoAndBuildsNothing) {
  TemporaryDirectory build;
  TemporaryDirectory staging;
  const ProcessRun run = InstallStep("install", {"BUILD=" + build.path(), "DESTDIR=" + staging.path()});
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.stderrBytes.find("nothing is built in " + build.path()), std::string::npos) << run.stderrBytes;
  EXPECT_TRUE(fs::is_empty(build.path())) << "something was configured or built there";
  EXPECT_TRUE(fs::is_empty(staging.path()));
}

// An ordinary user installing where only root may write is told what was
// refused and the two ways out.
TEST(InstallStep, ARefusedInstallSaysWhatWasRefusedAndWhatToDoInstead) {
  ZELVANE_SKIP_UNLESS_ROOT("to install as another user into root's directory");
  ZELVANE_SKIP_WITHOUT_TOOL("setpriv");
  const ReachableInstallStep step;
  TemporaryDirectory root;
  fs::permissions(root.path(), kOpenDirectory);
  const std::string prefix = root / "usr";
  fs::create_directories(prefix);
  fs::permissions(prefix, kOpenDirectory);

  const ProcessRun run = InstallStep("install", {"BUILD=" + step.build(), "PREFIX=" + prefix}, kAsUnprivileged,
                                     step.source());

  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.stderrBytes.find("install: refused: "), std::string::npos) << run.stderrBytes;
  EXPECT_NE(run.stderrBytes.find(prefix + "/"), std::string::npos) << run.stderrBytes;
  EXPECT_NE(run.stderrBytes.find("sudo make install"), std::string::npos) << run.stderrBytes;
  EXPECT_NE(run.stderrBytes.find("make install PREFIX=$HOME/.local"), std::string::npos) << run.stderrBytes;
  EXPECT_EQ(run.stderrBytes.find("run make first"), std::string::npos) << run.stderrBytes;
  EXPECT_EQ(EntriesUnder(prefix), std::set<std::string>{});
}

// CMake's install step leaves no file in the build (as root a file of
// root's there, in the build of an ordinary user).
TEST_F(Install, LeavesNoNewFileInTheBuild) {
  const auto filesOfTheBuild = [] {
    std::map<std::string, fs::file_time_type> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(BuildDirectory())) {
      if (entry.is_regular_file()) files[entry.path().filename().string()] = entry.last_write_time();
    }
    return files;
  };
  const auto before = filesOfTheBuild();
  TemporaryDirectory staging;
  RunOptions install = RunOf("cmake").With({"--install", BuildDirectory(), "--prefix", kPrefix});
  install.environment = {"DESTDIR=" + staging.path()};
  ASSERT_EQ(RunWithoutTerminal(install).exitStatus, 0);
  EXPECT_EQ(filesOfTheBuild(), before);
}

// Without a terminal the banner and usage text go to the line log; the
// version, asked for, to standard output.
TEST_F(Install, TheInstalledBinaryShowsItsUsageAndTellsItsVersion) {
  TemporaryDirectory workingDirectory;
  RunOptions options = RunOf(Installed("bin/zelvane").string()).In(workingDirectory).With({"--version"});
  const ProcessRun version = RunWithoutTerminal(options);
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.stdoutBytes, LogOf(VersionLines()));

  options.args = {};
  const ProcessRun run = RunWithoutTerminal(options);

  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.stdoutBytes, "");
  EXPECT_TRUE(run.stderrBytes.starts_with(kBannerLines.front() + "\n")) << run.stderrBytes;
  EXPECT_NE(run.stderrBytes.find("\nProgram use information:\n\nZELVANE infile\n"), std::string::npos)
      << run.stderrBytes;
  EXPECT_TRUE(EntriesOf(workingDirectory.path()).empty()) << "the usage run wrote a file";
}

// The installed copy converts exactly as the built one does.
TEST_F(Install, TheInstalledBinaryConvertsTheSampleLikeTheBuiltOne) {
  const SampleConversion installed = ConvertSample(Installed("bin/zelvane").string());
  const SampleConversion built = ConvertSample(ZELVANE_BINARY);

  EXPECT_EQ(installed.run.exitStatus, 0) << installed.run.stderrBytes;
  EXPECT_TRUE(installed.run.stderrBytes.ends_with("\n - Done!\n")) << installed.run.stderrBytes;
  EXPECT_GT(installed.files.size(), 1u) << "no directory file was written";
  EXPECT_EQ(installed.run.stderrBytes, built.run.stderrBytes);
  EXPECT_EQ(installed.files, built.files);
}

}  // namespace
}  // namespace zelvane::testing
