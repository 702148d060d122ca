// Runs the built program the way a user does: on a real terminal (a
// detached tmux session of a given size) or with no terminal at all.
//
// RunOnTerminal gives back the screen as the terminal shows it once the
// program has ended: one text per screen row, in UTF-8, with the blanks at
// the end of each row removed (a row that shows nothing is ""), and the
// cursor, 1-based. The program runs under tty_wrapper, which makes sure
// the terminal has taken in all of its output; the command prefix applies
// to the program only, not to the wrapper. Both runs capture standard
// output and standard error in files or pipes of the runner's own, opened
// before any prefix drops privileges.
//
// Neither run can hang a test: every wait is bounded by timeoutSeconds, and
// a run that does not finish, or whose terminal does not answer, fails the
// current test with a message saying so (exitStatus is then -1, and
// terminatingSignal 0). Nor can a
// run outlive its test process: whatever ends that, the run's processes,
// its tmux server and its scratch directory go with it (run_watchdog.h).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/run_watchdog.h"

namespace zelvane::testing {

// The terminal of a run in progress, for doing to it what its user or
// another program on it would. Every wait is bounded.
class RunningTerminal {
 public:
  virtual ~RunningTerminal() = default;
  // Types keys: tmux key names ("C-z", "Enter") or plain text.
  virtual void Type(const std::vector<std::string>& keys) = 0;
  // The terminal's window takes this size, as when the user resizes it.
  virtual void Resize(int width, int height) = 0;
  // Waits until a screen row holds `text`; false when none does in time.
  virtual bool WaitForText(const std::string& text) = 0;
  // The screen now, as TerminalRun::styledRows.
  virtual std::vector<std::string> StyledRows() = 0;
  virtual bool CursorShown() = 0;
};

struct RunOptions {
  // Arguments to the program; any bytes but NUL (0x81, tabs, escapes...).
  std::vector<std::string> args;
  // Where the program runs; empty: the test's own working directory.
  std::string workingDirectory;
  // Runs the program through this, e.g. {"setpriv", "--reuid=65534", ...}
  // or {"prlimit", "--nofile=5:5"}.
  std::vector<std::string> commandPrefix;
  // Extra VAR=value entries for the program's environment.
  std::vector<std::string> environment;
  int width = 80;
  int height = 25;
  std::string program = ZELVANE_BINARY;
  int timeoutSeconds = 30;
  // Without a terminal only: `whileRunning` is called once, while the
  // program still runs, as soon as its standard error holds `onStderr`; to
  // disturb a run at a known point of its course.
  std::string onStderr;
  std::function<void()> whileRunning;

  // Without a terminal: these descriptors are closed when the program
  // starts (0, 1 and 2 among them: no capture of a closed one).
  std::vector<int> closedDescriptors;
  // Without a terminal: standard error is a pipe whose reader is gone
  // before the program starts, so every write to it is refused.
  bool standardErrorReaderGone = false;
  // Without a terminal: the same for standard output.
  bool standardOutputReaderGone = false;
  // Without a terminal: these signals are blocked in the mask the program
  // starts with, as a daemon's children inherit it.
  std::vector<int> blockedSignals;
  // Without a terminal: standard error is a non-blocking pipe of one page
  // (kLatePipeBytes), as a parent that set O_NONBLOCK on a pipe it shares
  // leaves it, and nothing reads it before it is full or the program has
  // ended; then it is read as usual.
  bool standardErrorReadLate = false;

  // On a terminal: standard error is the terminal too, as in a shell, so
  // what the program writes there shows on the screen (and stderrBytes
  // stays empty).
  bool standardErrorOnTerminal = false;

  // On a terminal: once a screen row holds this text, the program (the
  // process of `program` on that terminal) gets `signal`.
  std::string signalWhenShown;
  int signal = 0;
  // The signal goes to the program's whole process group (its job, as a
  // shell's `kill -STOP %1` sends it), not to the program alone.
  bool signalProcessGroup = false;

  // On a terminal: once a screen row holds `actWhenShown`, `act` is called
  // once, while the program runs.
  std::string actWhenShown;
  std::function<void(RunningTerminal&)> act;

  // On a terminal: once a screen row holds this text, the terminal goes
  // away (its tmux server is killed, as when its window or connection
  // closes) and the program runs on without it. Standard output and error
  // are then the terminal itself, not captured (nohup sends them to
  // nohup.out in the working directory); the rows are the screen as the
  // terminal went; the exit status is the one the pane's shell, which
  // outlives the terminal for that, tells.
  std::string closeTerminalWhenShown;
};

// What the late-read standard error pipe holds (the smallest pipe Linux makes).
inline constexpr int kLatePipeBytes = 4096;

// How the program ended is told in two fields, never folded into one
// number: a program that calls _exit(141) has not been ended by SIGPIPE,
// though a shell's $? says 141 for both.
struct TerminalRun {
  // The status the program exited with; -1 when a signal ended it, or
  // when the run failed (the test has been failed already).
  int exitStatus = -1;
  // The signal that ended the program; 0 when it exited (or the run
  // failed). A run whose terminal goes away knows only what its shell
  // tells: there a signal n shows as exit status 128 + n.
  int terminatingSignal = 0;
  std::vector<std::string> rows;  // one per row the terminal has at the end
  // The same rows with the escape sequences that tell their cells' colours
  // and attributes, as tmux gives them (capture-pane -e).
  std::vector<std::string> styledRows;
  int cursorLine = 0;
  int cursorColumn = 0;
  std::string stdoutBytes;
  std::string stderrBytes;
};

struct ProcessRun {
  int exitStatus = -1;  // as in TerminalRun
  int terminatingSignal = 0;
  std::string stdoutBytes;
  std::string stderrBytes;
};

// Inside a fresh tmux server of its own, on a screen of width x height.
// At its end every process left on the terminal (of the pane's session,
// whatever its process group) has been killed, and the tmux server.
TerminalRun RunOnTerminal(const RunOptions& options);

// In a new session (so with no controlling terminal), stdin from /dev/null.
// After a timeout every process of that session has been killed.
ProcessRun RunWithoutTerminal(const RunOptions& options);

}  // namespace zelvane::testing
