// The make_filebase tool as a program, and the bundled sample it built.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "filebase/file_base_record.h"
#include "filebase_source.h"
#include "support/child_environment.h"
#include "support/child_process.h"
#include "support/run_builder.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::filebase_source {
namespace {

namespace fs = std::filesystem;
using zelvane::testing::NamesIn;
using zelvane::testing::ReadFile;
using zelvane::testing::TemporaryDirectory;
using zelvane::testing::WriteFile;

// Runs the make_filebase program as a child process and checks its exit status, its messages and
// the files it leaves. The fixture gives each test a scratch directory; a test writes a source
// there, passes the paths to Run, and gets back a ToolRun. Run keeps the tool's stderr in that
// same directory and deletes it after reading, so that a listing afterwards shows just the test's
// own files and the tool's output. The help test goes through RunWithoutTerminal instead, because
// it needs stdout too.
struct ToolRun {
  int exitStatus = -1;
  std::string errors;  // what the tool wrote to stderr
};

class MakeFilebaseTest : public ::testing::Test {
 protected:
  // Runs the built tool with `args`, stdout and stderr into files of dir_.
  ToolRun Run(const std::vector<std::string>& args) const {
    const fs::path errorsPath = dir_ / "stderr.txt";
    std::vector<std::string> argv{ZELVANE_MAKE_FILEBASE};
    argv.insert(argv.end(), args.begin(), args.end());
    const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // EXPECT and not ASSERT, here and below: a fatal assertion returns without a value, which does
    // not compile in a function that returns a ToolRun.
    EXPECT_GE(errors, 0) << errorsPath;
    zelvane::testing::ChildSetup setup;
    setup.standardError = errors;
    const pid_t pid = zelvane::testing::StartProgram(argv, zelvane::testing::ChildEnvironment(), setup);
    close(errors);
    ToolRun run;
    EXPECT_GT(pid, 0) << "cannot start " << argv[0];
    // The early return hands back the default exit status of -1, so a tool that did not start also
    // fails the caller's status check.
    if (pid <= 0) return run;
    const int status = zelvane::testing::WaitForChild(pid);
    // WEXITSTATUS means something only after a normal exit. A tool killed by a signal gives -1,
    // which cannot pass for the 1 that the failure tests expect.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = ReadFile(errorsPath);
    // Must come after the read and before the caller lists dir_, or stderr.txt would turn up among
    // the expected names.
    fs::remove(errorsPath);
    return run;
  }

  TemporaryDirectory scratch_;
  // Initialized from scratch_, so it must stay declared after it: members are built in the order
  // of their declaration.
  const fs::path dir_{scratch_.path()};
};

TEST_F(MakeFilebaseTest, CommittedSampleIsExactlyWhatTheToolBuildsFromItsSource) {
  const fs::path examples = fs::path(ZELVANE_SOURCE_DIR) / "examples";
  const fs::path built = dir_ / "sample.fb";
  const ToolRun run = Run({(examples / "sample.txt").string(), built.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.errors;

  const std::string fresh = ReadFile(built);
  const std::string committed = ReadFile(examples / "sample.fb");
  // An empty file would pass the next check, since 0 is a multiple of every record size.
  ASSERT_FALSE(committed.empty());
  EXPECT_EQ(committed.size() % filebase::kRecordSize, 0u);
  EXPECT_EQ(fresh.size(), committed.size());
  // Compared inside EXPECT_TRUE, so that a mismatch prints the hint and not two binary files.
  EXPECT_TRUE(fresh == committed) << "examples/sample.fb is stale: rebuild it from examples/sample.txt";
}

TEST_F(MakeFilebaseTest, WritesTheRecordsOfTheSourceBackToBack) {
  // The doubled backslashes put the four characters \x00 into the source text, and the tool has to
  // turn them into one byte.
  const std::string source =
      "# two records\n"
      "FIRST.ZIP\t300\t03/15/92\tUTIL\tThe first.\n"
      "SECOND.ARJ\t-1\t1/2/92\\x00\\x00\\x00\tmisc\tM\\x81ller\n";
  WriteFile(dir_ / "in.txt", source);
  const ToolRun run = Run({(dir_ / "in.txt").string(), (dir_ / "out.fb").string()});
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  // The length 9 counts the six characters of 1/2/92 and three NULs; without it the string would
  // end at the first NUL.
  const RecordSource expected[] = {{"FIRST.ZIP", 300, "03/15/92", "UTIL", "The first."},
                                 {"SECOND.ARJ", -1, std::string("1/2/92\0\0\0", 9), "misc", "M\x81ller"}};
  EXPECT_TRUE(ReadFile(dir_ / "out.fb") == EncodeFileBase(expected));
  EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"in.txt", "out.fb"}));
}

TEST_F(MakeFilebaseTest, EmptySourceGivesAnEmptyFileBase) {
  WriteFile(dir_ / "in.txt", "# nothing yet\n");
  const ToolRun run = Run({(dir_ / "in.txt").string(), (dir_ / "out.fb").string()});
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  // Checked first because file_size throws when the file is missing.
  ASSERT_TRUE(fs::exists(dir_ / "out.fb"));
  EXPECT_EQ(fs::file_size(dir_ / "out.fb"), 0u);
}

// A bad source and what stderr must name.
struct BadSource {
  std::string text;
  std::string mentions;
};

TEST_F(MakeFilebaseTest, BadSourceFailsNamingTheLineAndLeavesNoOutput) {
  const std::string good = "GOOD.ZIP\t1\t01/01/91\tUTIL\tfine\n";
  const BadSource cases[] = {
      {good + "SHORT.ZIP\t1\t01/01/91\tUTIL\n", "line 2"},
      {good + good + "BAD.ZIP\tbig\t01/01/91\tUTIL\tx\n", "line 3: size"},
      {"#\n" + good + "BAD.ZIP\t1\t01/01/91\tUTIL\tbad \\escape\n", "line 3: description"},
      {good + "BAD.ZIP\t1\t01/01/91\tTOOLONG\tx\n", "line 2: IdCode"},
  };
  for (const BadSource& c : cases) {
    WriteFile(dir_ / "in.txt", c.text);
    const ToolRun run = Run({(dir_ / "in.txt").string(), (dir_ / "out.fb").string()});
    EXPECT_EQ(run.exitStatus, 1) << c.text;
    EXPECT_NE(run.errors.find(c.mentions), std::string::npos) << "\"" << c.mentions << "\" not in: " << run.errors;
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"in.txt"}) << c.text;
  }
}

TEST_F(MakeFilebaseTest, FailedRunLeavesAnExistingOutputAsItWas) {
  WriteFile(dir_ / "out.fb", "older contents");
  // Three tabs make four fields, one short of the five a record has.
  WriteFile(dir_ / "in.txt", "A\t1\t\t\n");
  const ToolRun run = Run({(dir_ / "in.txt").string(), (dir_ / "out.fb").string()});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(ReadFile(dir_ / "out.fb"), "older contents");
  EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"in.txt", "out.fb"}));
}

TEST_F(MakeFilebaseTest, ImpossibleRunsFailWithAMessage) {
  // Four tabs make five fields, the last three empty, so the source has its full field count and
  // the runs below differ in their arguments alone.
  WriteFile(dir_ / "in.txt", "A\t1\t\t\t\n");
  const std::string in = (dir_ / "in.txt").string();
  const std::string out = (dir_ / "out.fb").string();
  const std::vector<std::vector<std::string>> runs = {
      {},
      {in},
      {in, out, "extra"},
      {(dir_ / "missing.txt").string(), out},
      {dir_.string(), out},
      {in, (dir_ / "no" / "such" / "dir" / "out.fb").string()},
  };
  for (const std::vector<std::string>& args : runs) {
    const ToolRun run = Run(args);
    EXPECT_EQ(run.exitStatus, 1) << args.size() << " arguments";
    EXPECT_NE(run.errors.find("make_filebase: "), std::string::npos) << run.errors;
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"in.txt"});
  }
}

TEST_F(MakeFilebaseTest, AskedForHelpShowsItsUsageAndEndsWithStatusZero) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const zelvane::testing::ProcessRun run = zelvane::testing::RunWithoutTerminal(
        zelvane::testing::RunOf(ZELVANE_MAKE_FILEBASE).In(dir_.string()).With({option}));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.stdoutBytes.starts_with("usage: make_filebase SOURCE OUTPUT\n")) << run.stdoutBytes;
    EXPECT_EQ(run.stderrBytes, "");
    EXPECT_TRUE(fs::is_empty(dir_)) << "the help run wrote a file";
  }
}

}  // namespace
}  // namespace zelvane::filebase_source
