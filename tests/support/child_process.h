// The one way the tests, their tools and the benchmarks start a child
// process: a program (fork and exec) or a function of the caller's (fork
// only). The child is set up as ChildSetup says, in this order: the
// signals given back their default action, its signal mask, its own session, what it does
// first there, its controlling terminal, its standard descriptors, its
// working directory, the descriptors to close; then the program or the
// function.
//
// Everything the child needs is made before the fork, so the child only
// makes system calls before its exec (the parent may have threads). Where
// the setup cannot be done the child ends with kSetupFailed, where the
// program cannot be run with kCannotRun, each after a line on its standard
// error. Neither start waits: the caller waits (WaitForChild) or ends the
// child itself.
//
// Free of GoogleTest, so that the benchmarks and the tools link it too.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::testing {

// What a standard descriptor of the child (0, 1, 2) is: the parent's own,
// the null device (open for reading on 0, for writing on 1 and 2), the
// terminal of ChildSetup::terminal, or any descriptor of the parent's
// (>= 0), which is duplicated there.
inline constexpr int kKeep = -1;
inline constexpr int kNullDevice = -2;
inline constexpr int kTerminal = -3;

inline constexpr int kSetupFailed = 126;
inline constexpr int kCannotRun = 127;

struct ChildSetup {
  // A session of its own (setsid), so no controlling terminal unless
  // `terminal` gives it one.
  bool ownSession = false;
  // Called first in the child's own session, as the test watchdog wants
  // to hear of it (run_watchdog.h): only system calls, no allocation.
  std::function<void()> inOwnSession;
  // A terminal device (a pseudo terminal's other side) that the child, in
  // its own session, opens as its controlling terminal.
  std::string terminal;
  int standardInput = kKeep;
  int standardOutput = kKeep;
  int standardError = kKeep;
  // Empty: the parent's.
  std::string workingDirectory;
  // Closed once the standard descriptors are set (0, 1 and 2 may be among
  // them).
  std::vector<int> closed;
  // Given back their default action (a handler of the parent's would run
  // in the child until the exec).
  std::vector<int> defaultSignals;
  // Where set, the child's signal mask blocks exactly these (as a daemon's
  // children inherit it); unset, it keeps the parent's.
  std::optional<std::vector<int>> blockedSignals;
  // For a function: the child ends through exit() (exit handlers run,
  // buffers are flushed, a coverage build keeps its counts) instead of
  // _exit().
  bool exitNormally = false;
};

// Starts `argv` (argv[0] looked up on PATH) with exactly `environment`;
// the child's process id, or -1 when it could not be forked.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const ChildSetup& setup = {});
// The same with the parent's environment.
pid_t StartProgram(const std::vector<std::string>& argv, const ChildSetup& setup = {});

// Starts `argv` on a new pseudo terminal of `width` x `height`: its
// controlling terminal (in a session of its own) and its three standard
// descriptors; the environment is `environment`, or the parent's when it is
// null. The side the caller reads and writes comes back in `*master`
// (close-on-exec); the caller's reads see its end (EIO) once the child's
// side is closed. -1, and no terminal, when either cannot be made.
pid_t StartOnPseudoTerminal(const std::vector<std::string>& argv, const std::vector<std::string>* environment,
                            ChildSetup setup, unsigned short width, unsigned short height, int* master);

// Runs `body` in a forked child, which ends with the status it returns.
// Nothing buffered in the parent is written twice.
pid_t StartFunction(const std::function<int()>& body, const ChildSetup& setup = {});

// Waits for the child to end, through interruptions: its wait status, or
// -1 when it cannot be waited for (no such child).
int WaitForChild(pid_t pid);

// A wait status as a shell tells it: the exit status, or 128 + n after
// signal n.
int ExitStatusOf(int waitStatus);

// StartFunction and WaitForChild: the child's wait status, or -1.
int RunFunction(const std::function<int()>& body, const ChildSetup& setup = {});

// A function run in a child that reports back in bytes: `body` writes its
// report on the descriptor it is given. Once the report has ended (the
// child closed it, or ended) the child is waited for.
struct Reported {
  int waitStatus = -1;  // as WaitForChild's
  std::string report;
};
Reported RunReporting(const std::function<int(int report)>& body, const ChildSetup& setup = {});

}  // namespace zelvane::testing
