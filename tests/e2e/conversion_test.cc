// The conversion through the built binary, on a real terminal and real files.
#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/conversion_runs.h"
#include "support/records.h"
#include "support/requirements.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/tmpfs_mount.h"
#include "support/unprivileged_scratch.h"
#include "support/test_files.h"
#include "support/program_texts.h"

namespace zelvane::testing {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// The screen's top rows, checking that every row below them is blank.
Lines Top(const TerminalRun& run, std::size_t rows) {
  for (std::size_t i = rows; i < run.rows.size(); ++i) EXPECT_EQ(run.rows[i], "") << "row " << i + 1;
  return Lines(run.rows.begin(), run.rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows, run.rows.size())));
}

const std::string kLongDescription =
    "Utility that sorts the file lists of a board by date, size or name, and prints a summary of each area.";

TEST(ConversionEndToEndTest, ConvertsEveryIdCodeIntoItsFileByteForByte) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  TemporaryDirectory directory;
  const std::string fileBase = FileBaseOf({
      {"FLSORT.ZIP", 48213, "03/15/92", "A", kLongDescription},
      {"TWO.ARJ", 300, "1/2/92", "B", "second"},
      {"THREE.LZH", -1, "12/31/91", "A", ""},
      {"FOUR.EXE", 7, "01/01/90", "C", "fourth"},
      {"FIVE.ZIP", 0, "02/02/92", "B", "fifth"},
  });
  WriteFile(directory / "fb.dat", fileBase);

  const TerminalRun run = RunOnTerminal(In(directory.path(), {"fb.dat"}));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(Top(run, 15), Concat({kBannerLines, {"Processing FB.DAT", "First Pass...  Building directory name list...", "",
                                      "Second Pass...  Building Quorvex directory files...", "-> Building A.",
                                      "-> Building B.", "-> Building C.", " - Done!"}}));
  EXPECT_EQ(run.cursorLine, 16);
  EXPECT_EQ(run.cursorColumn, 1);
  EXPECT_EQ(run.stdoutBytes, "");

  const std::string prefix(31, ' ');
  EXPECT_EQ(ReadFile(directory / "A."),
            "FLSORT.ZIP      48213  03-15-92  Utility that sorts the file lists of a board \r\n" + prefix +
                "| by date, size or name, and prints a summary \r\n" + prefix + "| of each area.\r\n" +
                "THREE.LZH          -1  12-31-91  \r\n");
  EXPECT_EQ(ReadFile(directory / "B."), std::string("TWO.ARJ           300  1-2-92\0\0  second\r\n", 41) +
                                            "FIVE.ZIP            0  02-02-92  fifth\r\n");
  EXPECT_EQ(ReadFile(directory / "C."), "FOUR.EXE            7  01-01-90  fourth\r\n");
  EXPECT_EQ(NamesIn(directory.path()), (Lines{"A.", "B.", "C.", "fb.dat"}));
  EXPECT_EQ(ReadFile(directory / "fb.dat"), fileBase);
}

// The directory files of the bundled sample, made once and checked by eye
// against examples/sample.txt, are kept in tests/data/sample: a change to
// the record layout, the entry format or the file naming shows here, even
// where the tools that build FileBases change with it.
TEST(ConversionEndToEndTest, TheSampleConvertsToTheKeptDirectoryFiles) {
  const fs::path kept = fs::path(ZELVANE_SOURCE_DIR) / "tests" / "data" / "sample";
  std::map<std::string, std::string> expected;
  for (const auto& entry : fs::directory_iterator(kept)) {
    expected[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  ASSERT_FALSE(expected.empty()) << kept << " holds no directory file";

  TemporaryDirectory directory;
  const ProcessRun run = RunWithoutTerminal(In(directory, {PlaceSample(directory, "SAMPLE.FB")}));
  ASSERT_EQ(run.exitStatus, 0) << run.stderrBytes;
  std::map<std::string, std::string> made;
  for (const auto& entry : fs::directory_iterator(directory.path())) {
    if (entry.path().filename() != "SAMPLE.FB") made[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  EXPECT_EQ(made, expected);
}

// The working directory of a case, as its fault needs it.
enum class Ground : std::uint8_t {
  kPlain,
  kUnreadableFileBase,   // FB.DAT root's, and for root alone
  kUnwritableDirectory,  // the directory root's, and not the user's to write
  kFullDisk,             // a small disk of its own, full before the run
};

bool RunsUnprivileged(Ground ground) {
  return ground == Ground::kUnreadableFileBase || ground == Ground::kUnwritableDirectory;
}

// Fills the disk of `directory` to the last block, in AREA.
void FillDisk(const std::string& directory) {
  struct statvfs disk {};
  ASSERT_EQ(statvfs(directory.c_str(), &disk), 0) << std::strerror(errno);
  WriteFile(directory + "/AREA/FILLER", std::string(disk.f_bavail * disk.f_bsize, 'x'));
}

const std::string kCompleteList = "FILE.ZIP         1234  01-02-93  complete\r\n";

struct FailureCase {
  const char* name;
  std::vector<RecordSource> records;
  std::string argument;
  int failure;
  std::string location;
  bool progressShown;  // whether the "Processing " line came before the failure
  std::map<std::string, std::string> filesAfter;
  // The line on standard error after the message; none for a failure that
  // has no reason to give.
  std::string diagnostic;
  Ground ground = Ground::kPlain;
};

class ConversionFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConversionFailureTest, EndsWithTheFailureNumberAsExitStatus) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const FailureCase& c = GetParam();
  if (c.ground != Ground::kPlain) {
    ZELVANE_SKIP_UNLESS_ROOT("to run the program as another user, or to mount a disk of its own");
  }
  if (RunsUnprivileged(c.ground)) {
    ZELVANE_SKIP_WITHOUT_TOOL("setpriv");
  }
  const UnprivilegedScratch scratch;
  const uid_t owner = RunsUnprivileged(c.ground) ? kRoot : geteuid();
  const std::string directory = scratch.Board(owner, kOpenDirectory);
  std::optional<TmpfsMount> disk;
  if (c.ground == Ground::kFullDisk) {
    disk.emplace(directory, "size=16k");
    if (!disk->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk->whyNot() << ")";
  }
  const std::string fileBase = FileBaseOf(c.records);
  WriteFile(directory + "/FB.DAT", fileBase);
  fs::create_directory(directory + "/AREA");
  if (c.ground == Ground::kUnreadableFileBase) UnprivilegedScratch::Own(directory + "/FB.DAT", kRoot, kPrivate);
  if (c.ground == Ground::kFullDisk) FillDisk(directory);
  const auto options = [&] {
    return RunsUnprivileged(c.ground) ? scratch.Run(directory, {c.argument}) : In(directory, {c.argument});
  };

  // Standard error on the terminal, as from a shell: the screen, then the
  // diagnostic line, then the prompt's place at the start of a line.
  RunOptions onTerminal = options();
  onTerminal.standardErrorOnTerminal = true;
  const TerminalRun run = RunOnTerminal(onTerminal);
  EXPECT_EQ(run.exitStatus, c.failure);

  const std::string message = "Error " + std::to_string(c.failure) + " at pgm-ctr: " + c.location;
  const auto row = std::find(run.rows.begin(), run.rows.end(), message);
  ASSERT_NE(row, run.rows.end()) << "no failure message " << message;
  const auto line = static_cast<int>(row - run.rows.begin()) + 1;
  EXPECT_EQ(run.rows[static_cast<std::size_t>(line - 2)], "");  // an empty line before it
  const std::string diagnosticRow = c.diagnostic.empty() ? "" : c.diagnostic.substr(0, c.diagnostic.size() - 1);
  EXPECT_EQ(run.rows[static_cast<std::size_t>(line)], diagnosticRow);
  EXPECT_EQ(run.cursorLine, line + (c.diagnostic.empty() ? 1 : 2));
  EXPECT_EQ(run.cursorColumn, 1);
  EXPECT_EQ(Lines(run.rows.begin(), run.rows.begin() + 7), kBannerLines);
  EXPECT_EQ(run.rows[7] == "Processing " + c.argument, c.progressShown) << run.rows[7];

  // Without a terminal the line follows the message on the line log.
  const ProcessRun logged = RunWithoutTerminal(options());
  EXPECT_EQ(logged.exitStatus, c.failure);
  EXPECT_TRUE(logged.stderrBytes.ends_with("\n\n" + message + "\n" + c.diagnostic)) << logged.stderrBytes;

  Lines expectedNames = {"AREA", "FB.DAT"};
  for (const auto& [name, content] : c.filesAfter) {
    expectedNames.push_back(name);
    EXPECT_EQ(ReadFile(directory + "/" + name), content) << name;
  }
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(NamesIn(directory), expectedNames);
  EXPECT_EQ(ReadFile(directory + "/FB.DAT"), fileBase);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionFailureTest,
    ::testing::Values(
        // A pattern passes the existence test; the open refuses it.
        FailureCase{"WildcardArgument", {Entry("A")}, "F*", 64, "2101", false, {},
                    "zelvane: F*: name holds a wildcard\n"},
        FailureCase{"DirectoryAsFileBase", {Entry("A")}, "AREA", 75, "2101", false, {},
                    "zelvane: AREA: Is a directory\n"},
        FailureCase{"UnreadableFileBase", {Entry("A")}, "FB.DAT", 75, "2101", false, {},
                    "zelvane: FB.DAT: Permission denied\n", Ground::kUnreadableFileBase},
        // The earlier files are complete when the empty IdCode's "." is refused.
        FailureCase{"EmptyIdCode",
                    {Entry("A", "FILE.ZIP", "complete"), Entry(""), Entry("B")},
                    "FB.DAT", 75, "3201", true, {{"A.", kCompleteList}}, "zelvane: .: Is a directory\n"},
        FailureCase{"UnwritableDirectory", {Entry("A", "FILE.ZIP", "complete")}, "FB.DAT", 75, "3202", true, {},
                    "zelvane: A.: Permission denied\n", Ground::kUnwritableDirectory},
        FailureCase{"WildcardIdCode",
                    {Entry("A", "FILE.ZIP", "complete"), Entry("X*")},
                    "FB.DAT", 64, "3201", true, {{"A.", kCompleteList}}, "zelvane: X*.: name holds a wildcard\n"},
        FailureCase{"IdCodeLeavingTheDirectory",
                    {Entry("A", "FILE.ZIP", "complete"), Entry("../x")},
                    "FB.DAT", 64, "3201", true, {{"A.", kCompleteList}}, "zelvane: ../X.: name holds a slash\n"},
        // Made, then refused its first line.
        FailureCase{"FullDisk", {Entry("A", "FILE.ZIP", "complete")}, "FB.DAT", 61, "3206", true, {{"A.", ""}},
                    "zelvane: A.: No space left on device\n", Ground::kFullDisk}),
    CaseName());

}  // namespace
}  // namespace zelvane::testing
