// The Debian package as a user gets it: built from this build with CPack,
// unpacked with dpkg -x into a scratch root, and the converter from there
// run on the bundled sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/requirements.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

std::string BuildDirectory() { return fs::path(ZELVANE_BINARY).parent_path().string(); }

ProcessRun RunTool(const std::string& program, std::vector<std::string> args, const std::string& directory = "") {
  RunOptions options;
  options.program = program;
  options.args = std::move(args);
  options.workingDirectory = directory;
  options.timeoutSeconds = 120;
  return RunWithoutTerminal(options);
}

// The one .deb in `directory`; "" when there is none or more than one.
std::string OnlyDebIn(const std::string& directory) {
  std::vector<std::string> debs;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".deb") debs.push_back(entry.path().string());
  }
  return debs.size() == 1 ? debs.front() : "";
}

std::map<std::string, std::string> RegularFilesIn(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

// The control field `name` of the package, as dpkg-deb shows it.
std::string ControlField(const std::string& deb, const std::string& name) {
  const ProcessRun run = RunTool("dpkg-deb", {"--field", deb, name});
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  std::string value = run.stdoutBytes;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

TEST(Package, TheDebUnpacksIntoAScratchRootAndItsConverterConvertsTheSample) {
  ZELVANE_SKIP_WITHOUT_TOOL("dpkg-deb");
  ZELVANE_SKIP_WITHOUT_TOOL("dpkg-shlibdeps");  // CPack computes Depends with it
  ZELVANE_SKIP_WITHOUT_TOOL(ZELVANE_CPACK);
  TemporaryDirectory scratch;
  const ProcessRun built = RunTool(ZELVANE_CPACK, {"-G", "DEB", "-B", scratch.path(), "--config",
                                               BuildDirectory() + "/CPackConfig.cmake"});
  ASSERT_EQ(built.exitStatus, 0) << built.stdoutBytes << built.stderrBytes;
  const std::string deb = OnlyDebIn(scratch.path());
  ASSERT_NE(deb, "") << "cpack made no single .deb:\n" << built.stdoutBytes;

  EXPECT_EQ(ControlField(deb, "Package"), "zelvane");
  EXPECT_EQ(ControlField(deb, "Version"), ZELVANE_VERSION);
  const std::string depends = ControlField(deb, "Depends");
  EXPECT_NE(depends.find("libc6"), std::string::npos) << "Depends: " << depends;
  EXPECT_NE(depends.find("libstdc++6"), std::string::npos) << "Depends: " << depends;

  const std::string root = scratch / "root";
  const ProcessRun unpacked = RunTool("dpkg-deb", {"-x", deb, root});
  ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.stderrBytes;
  for (const char* file : {"usr/share/man/man1/zelvane.1.gz", "usr/share/doc/zelvane/copyright",
                           "usr/share/doc/zelvane/changelog.gz"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(root) / file)) << file;
  }

  TemporaryDirectory board;
  fs::copy_file(fs::path(ZELVANE_SOURCE_DIR) / "examples/sample.fb", board / "sample.fb");
  TemporaryDirectory reference;
  fs::copy_file(fs::path(ZELVANE_SOURCE_DIR) / "examples/sample.fb", reference / "sample.fb");
  const ProcessRun packaged = RunTool(root + "/usr/bin/zelvane", {"sample.fb"}, board.path());
  const ProcessRun fromBuild = RunTool(ZELVANE_BINARY, {"sample.fb"}, reference.path());

  EXPECT_EQ(packaged.exitStatus, 0) << packaged.stderrBytes;
  EXPECT_TRUE(packaged.stderrBytes.ends_with("\n - Done!\n")) << packaged.stderrBytes;
  EXPECT_EQ(packaged.stderrBytes, fromBuild.stderrBytes);
  EXPECT_GT(RegularFilesIn(board.path()).size(), 1u) << "no directory file was written";
  EXPECT_EQ(RegularFilesIn(board.path()), RegularFilesIn(reference.path()));
}

}  // namespace
}  // namespace zelvane::testing
