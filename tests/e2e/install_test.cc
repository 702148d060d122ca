// The install step as a packager runs it: CMake's install into a staging
// DESTDIR, then the installed binary, run from there like any user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "/usr/local";

// The converter is built at the top of its build directory.
std::string BuildDirectory() { return fs::path(ZELVANE_BINARY).parent_path().string(); }

// Every regular file of the directory, by name, with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

bool HasPermission(const fs::path& path, fs::perms wanted) {
  return (fs::status(path).permissions() & wanted) == wanted;
}

class Install : public ::testing::Test {
 protected:
  // Installs once per test into a fresh staging directory.
  void SetUp() override {
    RunOptions install;
    install.program = "cmake";
    install.args = {"--install", BuildDirectory(), "--prefix", kPrefix};
    install.environment = {"DESTDIR=" + staging_.path()};
    const ProcessRun run = RunWithoutTerminal(install);
    ASSERT_EQ(run.exitStatus, 0) << run.stdoutBytes << run.stderrBytes;
  }

  fs::path Installed(const std::string& relative) const { return fs::path(staging_.path() + kPrefix) / relative; }

  TemporaryDirectory staging_;
};

TEST_F(Install, PutsTheBinaryAndTheManualPageUnderThePrefixInDestdir) {
  const fs::path binary = Installed("bin/zelvane");
  const fs::path manual = Installed("share/man/man1/zelvane.1");

  ASSERT_TRUE(fs::is_regular_file(binary)) << binary;
  EXPECT_TRUE(HasPermission(binary, fs::perms::owner_exec | fs::perms::others_exec));
  ASSERT_TRUE(fs::is_regular_file(manual)) << manual;
  EXPECT_TRUE(HasPermission(manual, fs::perms::others_read));
  EXPECT_EQ(ReadFile(manual), ReadFile(std::string(ZELVANE_SOURCE_DIR) + "/docs/zelvane.1"));
}

// Without a terminal the banner and usage text go to the line log.
TEST_F(Install, TheInstalledBinaryShowsItsUsageAndEndsWithStatusZero) {
  TemporaryDirectory workingDirectory;
  RunOptions options;
  options.program = Installed("bin/zelvane").string();
  options.workingDirectory = workingDirectory.path();

  const ProcessRun run = RunWithoutTerminal(options);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.stdoutBytes, "");
  EXPECT_TRUE(run.stderrBytes.starts_with("ZELVANE - Directory file converter V2.0\n")) << run.stderrBytes;
  EXPECT_NE(run.stderrBytes.find("\nProgram use information:\n\nZELVANE infile\n"), std::string::npos)
      << run.stderrBytes;
  EXPECT_TRUE(FilesIn(workingDirectory.path()).empty()) << "the usage run wrote a file";
}

// The installed copy converts exactly as the built one does.
TEST_F(Install, TheInstalledBinaryConvertsTheSampleLikeTheBuiltOne) {
  const fs::path sample = fs::path(ZELVANE_SOURCE_DIR) / "examples/sample.fb";
  std::map<std::string, std::string> results[2];
  ProcessRun runs[2];
  const std::string programs[2] = {Installed("bin/zelvane").string(), ZELVANE_BINARY};
  for (int i = 0; i < 2; ++i) {
    TemporaryDirectory directory;
    fs::copy_file(sample, directory / "sample.fb");
    RunOptions options;
    options.program = programs[i];
    options.workingDirectory = directory.path();
    options.args = {"sample.fb"};
    runs[i] = RunWithoutTerminal(options);
    results[i] = FilesIn(directory.path());
  }

  EXPECT_EQ(runs[0].exitStatus, 0) << runs[0].stderrBytes;
  EXPECT_TRUE(runs[0].stderrBytes.ends_with("\n - Done!\n")) << runs[0].stderrBytes;
  EXPECT_GT(results[0].size(), 1u) << "no directory file was written";
  EXPECT_EQ(runs[0].stderrBytes, runs[1].stderrBytes);
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace
}  // namespace zelvane::testing
