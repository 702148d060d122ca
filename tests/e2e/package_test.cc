// The Debian package as a user gets it: built from this build with CPack,
// unpacked with dpkg -x into a scratch root, and the converter from there
// run on the bundled sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/requirements.h"
#include "support/run_builder.h"
#include "support/sample_conversion.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

// cpack runs the install and dpkg-shlibdeps: more than a converter's run.
ProcessRun RunTool(const std::string& program, std::vector<std::string> args) {
  return RunWithoutTerminal(RunOf(program).With(std::move(args)).Within(120));
}

// The one .deb in `directory`; "" when there is none or more than one.
std::string OnlyDebIn(const std::string& directory) {
  std::vector<std::string> debs;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".deb") debs.push_back(entry.path().string());
  }
  return debs.size() == 1 ? debs.front() : "";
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
  const ProcessRun packed = RunTool(ZELVANE_CPACK, {"-G", "DEB", "-B", scratch.path(), "--config",
                                               BuildDirectory() + "/CPackConfig.cmake"});
  ASSERT_EQ(packed.exitStatus, 0) << packed.stdoutBytes << packed.stderrBytes;
  const std::string deb = OnlyDebIn(scratch.path());
  ASSERT_NE(deb, "") << "cpack made no single .deb:\n" << packed.stdoutBytes;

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

  const SampleConversion packaged = ConvertSample(root + "/usr/bin/zelvane");
  const SampleConversion built = ConvertSample(ZELVANE_BINARY);
  EXPECT_EQ(packaged.run.exitStatus, 0) << packaged.run.stderrBytes;
  EXPECT_TRUE(packaged.run.stderrBytes.ends_with("\n - Done!\n")) << packaged.run.stderrBytes;
  EXPECT_EQ(packaged.run.stderrBytes, built.run.stderrBytes);
  EXPECT_GT(packaged.files.size(), 1u) << "no directory file was written";
  EXPECT_EQ(packaged.files, built.files);
}

// make package's packing step, in a build whose path holds a letter beyond
// ASCII and a byte that is not UTF-8, and with no locale at all (as cron
// or `env -i` runs it): the packages are made, and the temporary directory
// it packs in is gone after.
TEST(Package, PacksFromABuildWhosePathHoldsBytesBeyondAsciiWithoutALocale) {
  ZELVANE_SKIP_WITHOUT_TOOL("dpkg-deb");
  ZELVANE_SKIP_WITHOUT_TOOL("dpkg-shlibdeps");
  ZELVANE_SKIP_WITHOUT_TOOL(ZELVANE_CPACK);
  TemporaryDirectory scratch;
  const std::string out = scratch / "build \xc3\xbc \xfc";
  const std::string temporary = scratch / "tmp";
  fs::create_directory(out);
  fs::create_directory(temporary);

  const ProcessRun packed =
      RunTool("env", {"-i", "PATH=/usr/bin:/bin", "TMPDIR=" + temporary, "cmake", std::string("-DCPACK=") + ZELVANE_CPACK,
                      "-DCONFIG=" + BuildDirectory() + "/CPackConfig.cmake", "-DOUT=" + out, "-P",
                      ZELVANE_SOURCE_DIR "/cmake/packages.cmake"});

  ASSERT_EQ(packed.exitStatus, 0) << packed.stdoutBytes << packed.stderrBytes;
  const std::string deb = OnlyDebIn(out);
  ASSERT_NE(deb, "") << "no single .deb in " << out;
  EXPECT_TRUE(fs::is_regular_file(out + "/zelvane-" ZELVANE_VERSION "-Linux.tar.gz"));
  const ProcessRun contents = RunTool("dpkg-deb", {"--contents", deb});
  EXPECT_NE(contents.stdoutBytes.find("./usr/bin/zelvane\n"), std::string::npos) << contents.stdoutBytes;
  EXPECT_TRUE(fs::is_empty(temporary)) << "the directory it packed in was left";
}

}  // namespace
}  // namespace zelvane::testing
