// The options of the command line through the built program: --help and
// --version answer on standard output and touch nothing else, on a pipe and
// on a terminal; a FileBase that is named like an option is still reached,
// through its directory or behind "--".
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/conversion_runs.h"
#include "support/program_texts.h"
#include "support/records.h"
#include "support/requirements.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

struct OptionCase {
  std::string option;
  std::string answer;
};

std::vector<OptionCase> Options() {
  return {{"--help", LogOf(kHelpLines)}, {"--version", LogOf(VersionLines())}};
}

// A directory holding a FileBase named like the option: asking for the
// option must neither read it nor write a directory file.
Files DirectoryWithAFileBaseNamed(const TemporaryDirectory& directory, const std::string& name) {
  WriteFile(directory / name, FileBaseOf({Entry("A")}));
  return EntriesOf(directory.path());
}

TEST(CommandLine, AnOptionOnAPipeAnswersOnStandardOutputAlone) {
  for (const OptionCase& c : Options()) {
    SCOPED_TRACE(c.option);
    TemporaryDirectory directory;
    const Files before = DirectoryWithAFileBaseNamed(directory, c.option);

    const ProcessRun run = RunWithoutTerminal(In(directory, {c.option}));

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.stdoutBytes, c.answer);
    EXPECT_EQ(run.stderrBytes, "") << "no banner, no line log";
    EXPECT_EQ(EntriesOf(directory.path()), before);
  }
}

// Where the answer cannot go. An answer that does not arrive is no
// success: a script that asked for the version must not read an empty one
// as given (a full device; a standard output closed at start, as by
// `zelvane --version >&-`, whose placeholder reaches no one). A reader that
// went away wants no more: the answer ends as command-line tools end at the
// head of a pipeline (`zelvane --help | true`), by the broken pipe's signal
// and without a word, even where the signal is blocked in the mask the
// program inherits. Where it was ignored (`trap '' PIPE`), the parent asked
// for the refused write instead, which ends as every other one does.
struct BrokenOutputCase {
  std::string name;
  std::function<void(RunOptions&)> arrange;
  int exitStatus;         // -1: ended by the signal
  int terminatingSignal;  // 0: exited
  std::string stderrBytes;
};

// The program run by a shell that does `script`, which ends by running it.
std::vector<std::string> ThroughShell(const std::string& script) { return {"/bin/sh", "-c", script, "sh"}; }

TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsAsToolsDo) {
  const BrokenOutputCase cases[] = {
      {"FullDevice", [](RunOptions& options) { options.commandPrefix = ThroughShell("exec \"$@\" >/dev/full"); },
       61, 0, "zelvane: standard output: No space left on device\n"},
      {"ClosedAtStart", [](RunOptions& options) { options.closedDescriptors = {1}; }, 51, 0,
       "zelvane: standard output: Bad file descriptor\n"},
      {"ReaderGone", [](RunOptions& options) { options.standardOutputReaderGone = true; }, -1, SIGPIPE, ""},
      {"ReaderGoneWithTheSignalBlocked",
       [](RunOptions& options) {
         options.standardOutputReaderGone = true;
         options.blockedSignals = {SIGPIPE};
       },
       -1, SIGPIPE, ""},
      {"ReaderGoneWithTheSignalIgnored",
       [](RunOptions& options) {
         options.standardOutputReaderGone = true;
         options.commandPrefix = ThroughShell("trap '' PIPE && exec \"$@\"");
       },
       75, 0, "zelvane: standard output: Broken pipe\n"},
  };
  for (const BrokenOutputCase& c : cases) {
    for (const OptionCase& option : Options()) {
      SCOPED_TRACE(c.name + " " + option.option);
      TemporaryDirectory directory;
      RunOptions options = In(directory, {option.option});
      c.arrange(options);

      const ProcessRun run = RunWithoutTerminal(options);

      EXPECT_EQ(run.exitStatus, c.exitStatus);
      EXPECT_EQ(run.terminatingSignal, c.terminatingSignal);
      EXPECT_EQ(run.stderrBytes, c.stderrBytes);
    }
  }
}

// The screen is neither cleared nor drawn on: what the terminal showed
// before stays, and the cursor where it was.
TEST(CommandLine, AnOptionOnATerminalLeavesTheScreenAlone) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  for (const OptionCase& c : Options()) {
    SCOPED_TRACE(c.option);
    TemporaryDirectory directory;
    const Files before = DirectoryWithAFileBaseNamed(directory, c.option);
    RunOptions options = In(directory, {c.option});
    options.commandPrefix = {"/bin/sh", "-c", "printf 'left over\\033[3;5H' >/dev/tty; exec \"$@\"", "sh"};

    const TerminalRun run = RunOnTerminal(options);

    EXPECT_EQ(run.exitStatus, 0);
    std::vector<std::string> expected(25, "");
    expected[0] = "left over";
    EXPECT_EQ(run.rows, expected);
    EXPECT_EQ(run.cursorLine, 3);
    EXPECT_EQ(run.cursorColumn, 5);
    EXPECT_EQ(run.stdoutBytes, c.answer);
    EXPECT_EQ(run.stderrBytes, "");
    EXPECT_EQ(EntriesOf(directory.path()), before);
  }
}

TEST(CommandLine, AFileBaseNamedLikeAnOptionIsReachedThroughItsDirectory) {
  TemporaryDirectory directory;
  DirectoryWithAFileBaseNamed(directory, "--help");

  const ProcessRun run = RunWithoutTerminal(In(directory, {"./--help"}));

  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  EXPECT_EQ(run.stdoutBytes, "");
  EXPECT_TRUE(run.stderrBytes.ends_with("\n - Done!\n")) << run.stderrBytes;
  EXPECT_EQ(NamesIn(directory.path()), (std::vector<std::string>{"--help", "A."}));
}

// "--" first ends the options: what follows names the FileBase, even an
// option's name; "--" alone names none.
TEST(CommandLine, AFirstDoubleDashIsDroppedAndWhatFollowsNamesTheFileBase) {
  for (const std::string& name : {std::string("--help"), std::string("--version"), std::string("fb.dat")}) {
    SCOPED_TRACE(name);
    TemporaryDirectory directory;
    DirectoryWithAFileBaseNamed(directory, name);
    RunOptions options = In(directory, {"--"});
    options.args.push_back(name);

    const ProcessRun run = RunWithoutTerminal(options);

    EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
    EXPECT_EQ(run.stdoutBytes, "");
    EXPECT_TRUE(run.stderrBytes.ends_with("\n - Done!\n")) << run.stderrBytes;
    std::vector<std::string> expected = {name, "A."};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(directory.path()), expected);
  }

  TemporaryDirectory empty;
  const ProcessRun alone = RunWithoutTerminal(In(empty, {"--"}));
  EXPECT_EQ(alone.exitStatus, 2);
  EXPECT_TRUE(alone.stderrBytes.ends_with(LogOf(kUsageLines))) << alone.stderrBytes;
}

}  // namespace
}  // namespace zelvane::testing
