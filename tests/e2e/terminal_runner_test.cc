// The runner the end-to-end tests stand on, checked with the shell as the
// program: what it passes in, what it brings back, and that it never hangs.
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/requirements.h"
#include "support/run_builder.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

// Prints its arguments, each followed by "|", and a variable, writes to
// standard error and ends with status 3.
RunOptions EchoingShell() {
  RunOptions options = RunOf("/bin/sh").With({"-c", "printf '%s|' \"$@\" \"$PROBE\"; printf 'to stderr' >&2; exit 3",
                                               "sh", "a\tb", "\x81'\"$HOME\\", " ", ""});
  options.environment = {"PROBE=x  y"};
  return options;
}

const std::string kEchoed = "a\tb|\x81'\"$HOME\\| ||x  y|";

TEST(TerminalRunner, PassesArgumentsAndEnvironmentByteForByte) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const TerminalRun onTerminal = RunOnTerminal(EchoingShell());
  EXPECT_EQ(onTerminal.exitStatus, 3);
  EXPECT_EQ(onTerminal.stdoutBytes, kEchoed);
  EXPECT_EQ(onTerminal.stderrBytes, "to stderr");

  const ProcessRun withoutTerminal = RunWithoutTerminal(EchoingShell());
  EXPECT_EQ(withoutTerminal.exitStatus, 3);
  EXPECT_EQ(withoutTerminal.stdoutBytes, kEchoed);
  EXPECT_EQ(withoutTerminal.stderrBytes, "to stderr");
}

RunBuilder Shell(const std::string& script) {
  return RunOf("/bin/sh").With({"-c", script});
}

TEST(TerminalRunner, ShowsTheScreenAndTheCursorOfATerminalOfTheGivenSize) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const RunOptions options =
      Shell("stty size; printf '\\033[2;5Hhello   \\033[30;100Hz\\033[3;7H' >/dev/tty").OnTerminalOf(100, 30);

  const TerminalRun run = RunOnTerminal(options);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.stdoutBytes, "30 100\n");
  ASSERT_EQ(run.rows.size(), 30u);
  EXPECT_EQ(run.rows[0], "");
  EXPECT_EQ(run.rows[1], "    hello");  // trailing blanks trimmed
  EXPECT_EQ(run.rows[29], std::string(99, ' ') + "z");
  EXPECT_EQ(run.cursorLine, 3);
  EXPECT_EQ(run.cursorColumn, 7);
}

TEST(TerminalRunner, RunsInTheWorkingDirectory) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  TemporaryDirectory directory;
  const RunOptions options = Shell("pwd").In(directory);
  EXPECT_EQ(RunOnTerminal(options).stdoutBytes, directory.path() + "\n");
  EXPECT_EQ(RunWithoutTerminal(options).stdoutBytes, directory.path() + "\n");
}

TEST(TerminalRunner, WithoutATerminalThereIsNoControllingTerminal) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const std::string opensTerminal = "exec 3<>/dev/tty";
  EXPECT_EQ(RunOnTerminal(Shell(opensTerminal)).exitStatus, 0);
  EXPECT_NE(RunWithoutTerminal(Shell(opensTerminal)).exitStatus, 0);
  // Nor any input.
  EXPECT_EQ(RunWithoutTerminal(Shell("cat")).exitStatus, 0);
}

// An end by a signal is never an exit status, nor is the status a shell
// gives for one (128 + n) a signal.
TEST(TerminalRunner, ReportsAnEndBySignalApartFromAnExit) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  struct EndingCase {
    std::string script;
    int exitStatus;
    int terminatingSignal;
  };
  const EndingCase cases[] = {
      {"kill -TERM $$", -1, SIGTERM},
      {"kill -PIPE $$", -1, SIGPIPE},
      {"exit 143", 143, 0},
      {"exit 141", 141, 0},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.script);
    const TerminalRun onTerminal = RunOnTerminal(Shell(c.script));
    EXPECT_EQ(onTerminal.exitStatus, c.exitStatus);
    EXPECT_EQ(onTerminal.terminatingSignal, c.terminatingSignal);
    const ProcessRun withoutTerminal = RunWithoutTerminal(Shell(c.script));
    EXPECT_EQ(withoutTerminal.exitStatus, c.exitStatus);
    EXPECT_EQ(withoutTerminal.terminatingSignal, c.terminatingSignal);
  }
}

// The program starts with the signals asked blocked, and with SIGPIPE not
// ignored, whatever the test process ignores. (The two signals the C
// library keeps for itself may stay as the test process got them.)
TEST(TerminalRunner, WithoutATerminalTheProgramStartsWithOnlyTheSignalsAskedBlocked) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &saved), 0);
  RunOptions options;  // not a shell: dash clears the mask it starts with
  options.program = "grep";
  options.args = {"-E", "^Sig(Blk|Ign):", "/proc/self/status"};
  options.blockedSignals = {SIGPIPE};
  const ProcessRun run = RunWithoutTerminal(options);
  sigaction(SIGPIPE, &saved, nullptr);
  unsigned long long blocked = 0;
  unsigned long long ignored = 0;
  ASSERT_EQ(std::sscanf(run.stdoutBytes.c_str(), "SigBlk: %llx SigIgn: %llx", &blocked, &ignored), 2)
      << run.stdoutBytes;
  const unsigned long long brokenPipe = 1ULL << (SIGPIPE - 1);
  EXPECT_EQ(blocked, brokenPipe);
  const unsigned long long standardSignals = (1ULL << 31) - 1;  // 1 to 31
  EXPECT_EQ(ignored & standardSignals, 0u) << "no standard signal ignored";
}

RunOptions Sleeper() {
  return RunOf("/bin/sleep").With({"60"}).Within(1);
}

void RunSleeperOnTerminal() { EXPECT_EQ(RunOnTerminal(Sleeper()).exitStatus, -1); }
void RunSleeperWithoutTerminal() { EXPECT_EQ(RunWithoutTerminal(Sleeper()).exitStatus, -1); }

TEST(TerminalRunner, FailsTheTestInsteadOfWaitingForAProgramThatDoesNotEnd) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  EXPECT_NONFATAL_FAILURE(RunSleeperOnTerminal(), "did not end within 1 s on the terminal");
  EXPECT_NONFATAL_FAILURE(RunSleeperWithoutTerminal(), "did not end within 1 s without a terminal");
}

// A program whose time runs out leaves nothing running: not the processes on
// its terminal, though they ignore the hang-up the terminal's end sends and
// one of them is a job of a process group of its own, nor the tmux server.
// The pane's shell writes down its own process, the two it starts and the
// tmux server ($TMUX: socket,pid,session).
TEST(TerminalRunner, LeavesNoProcessRunningAfterATimeout) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  TemporaryDirectory directory;
  const RunOptions options =
      Shell("trap '' HUP; echo $$ > pids; echo \"$TMUX\" | cut -d, -f2 >> pids; "
            "sleep 60 & echo $! >> pids; set -m; sleep 60 & echo $! >> pids; echo started > started; wait")
          .In(directory)
          .Within(2);
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(RunOnTerminal(options).exitStatus, -1), "did not end within 2 s on the terminal");
  ASSERT_EQ(ReadFile(directory / "started"), "started\n") << "the shell never started its processes";
  std::vector<pid_t> pids;
  std::ifstream listed(directory / "pids");
  for (pid_t pid = 0; listed >> pid;) pids.push_back(pid);
  ASSERT_EQ(pids.size(), 4u);
  // SIGKILL takes effect a moment after it is sent: each one is waited for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (const pid_t pid : pids) {
    while (IsRunning(pid) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(IsRunning(pid)) << "process " << pid << " still runs";
    if (IsRunning(pid)) kill(pid, SIGKILL);
  }
}

// Until `gone` holds or 10 s have passed; whether it holds.
bool WaitUntilGone(const std::function<bool()>& gone) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!gone() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return gone();
}

// A test process that ends in the middle of a run, however it ends (here by
// SIGKILL, as CTest ends one whose time has run out), leaves nothing
// behind: not the processes on its terminal, though they ignore the
// hang-up, nor the tmux server, nor the run's scratch directory (where the
// tmux socket is) or the test's own. The test process is a child of this
// one; the pane's shell writes down what it finds.
TEST(TerminalRunner, ATestProcessKilledInTheMiddleOfARunLeavesNothingBehind) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  TemporaryDirectory record;
  const pid_t testProcess = StartFunction([&] {
    TemporaryDirectory directory;
    RunOnTerminal(Shell("pwd >" + record.path() + "/directory && cd " + record.path() +
                        " && trap '' HUP && { echo $$; echo \"$TMUX\" | cut -d, -f2; sleep 60 & echo $!; } >pids"
                        " && echo \"$TMUX\" | cut -d, -f1 >socket && echo started >started && wait")
                      .In(directory)
                      .Within(60));
    return 0;
  });
  ASSERT_GT(testProcess, 0);
  const bool started = WaitUntilGone([&] { return ReadFile(record / "started") == "started\n"; });
  kill(testProcess, SIGKILL);
  WaitForChild(testProcess);
  ASSERT_TRUE(started) << "the pane's shell never started its processes";

  std::vector<pid_t> pids;
  std::ifstream listed(record / "pids");
  for (pid_t pid = 0; listed >> pid;) pids.push_back(pid);
  ASSERT_EQ(pids.size(), 3u) << "the shell, the tmux server, the job";
  const std::string scratch = std::filesystem::path(ReadFile(record / "socket")).parent_path();
  std::string directory = ReadFile(record / "directory");
  if (!directory.empty()) directory.pop_back();  // the line end
  ASSERT_FALSE(scratch.empty());
  ASSERT_FALSE(directory.empty());
  for (const pid_t pid : pids) {
    EXPECT_TRUE(WaitUntilGone([&] { return !IsRunning(pid); })) << "process " << pid << " still runs";
    if (IsRunning(pid)) kill(pid, SIGKILL);
  }
  for (const std::string& left : {scratch, directory}) {
    EXPECT_TRUE(WaitUntilGone([&] { return !std::filesystem::exists(left); })) << left << " is still there";
    RemoveDirectoryTree(left);
  }
}

}  // namespace
}  // namespace zelvane::testing
