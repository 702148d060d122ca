/*
 * Forks child processes and turns how they end into a status. Program starts meet in Start, which
 * lays out the argument and environment arrays; the pseudo-terminal start first writes its
 * terminal into the ChildSetup, and StartFunction runs a callable in the forked copy. In each
 * child SetUp applies the ChildSetup before the program or callable runs, and a step that fails
 * there reaches the parent as an exit status, not as a failed start. RunFunction and RunReporting
 * also wait for the child they start.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace zelvane::testing {
namespace {

// Async-signal-safe: only write.
void Say(std::string_view text) {
  // A write may take only part of the text, so the rest is tried again; an interruption is
  // retried, any other failure gives up.
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// `target` takes on what `source` names; false when it cannot.
bool SetStandard(int target, int source, int terminal) {
  if (source == kKeep) return true;
  if (source == kTerminal) source = terminal;
  if (source == kNullDevice) {
    // Open for its use: read on standard input, write on the other two.
    const int null = open("/dev/null", target == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null < 0) return false;
    // With the target closed beforehand, open can return the target itself; closing it then would
    // undo the step.
    const bool set = null == target || dup2(null, target) == target;
    if (null != target) close(null);
    return set;
  }
  // dup2 of a descriptor onto itself does nothing and would leave a close-on-exec flag set, so
  // that case clears the flag instead.
  return source >= 0 && (source == target ? fcntl(target, F_SETFD, 0) == 0 : dup2(source, target) == target);
}

// In the child, after the fork: false, with a line on standard error,
// when a step fails.
bool SetUp(const ChildSetup& setup) {
  // Before the mask: a signal the new mask unblocks then meets its default action, not a handler
  // inherited from the parent.
  for (const int number : setup.defaultSignals) signal(number, SIG_DFL);
  if (setup.blockedSignals) {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int number : *setup.blockedSignals) sigaddset(&blocked, number);
    if (sigprocmask(SIG_SETMASK, &blocked, nullptr) != 0) return Say("child: cannot set its signal mask\n"), false;
  }
  if (setup.ownSession && setsid() < 0) return Say("child: cannot start a session of its own\n"), false;
  if (setup.ownSession && setup.inOwnSession) setup.inOwnSession();
  int terminal = -1;
  if (!setup.terminal.empty()) {
    terminal = open(setup.terminal.c_str(), O_RDWR);
    if (terminal < 0) return Say("child: cannot open its terminal\n"), false;
  }
  const int sources[3] = {setup.standardInput, setup.standardOutput, setup.standardError};
  // In ascending order, so a later source sees the earlier results: with standard output 5 and
  // standard error 1, both end on 5.
  for (int fd = 0; fd < 3; ++fd) {
    if (!SetStandard(fd, sources[fd], terminal)) return Say("child: cannot set its standard descriptors\n"), false;
  }
  if (terminal > STDERR_FILENO) close(terminal);
  if (!setup.workingDirectory.empty() && chdir(setup.workingDirectory.c_str()) != 0) {
    return Say("child: cannot change to its working directory\n"), false;
  }
  for (const int fd : setup.closed) close(fd);
  return true;
}

// The pointers lead into `texts`, which must outlive them unchanged.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

pid_t Start(std::vector<std::string> argv, std::vector<std::string>* environment, const ChildSetup& setup) {
  if (argv.empty()) return -1;
  const std::string cannotRun = "child: cannot run " + argv.front() + "\n";
  std::vector<char*> args = NullTerminated(argv);
  std::vector<char*> envp;
  if (environment != nullptr) envp = NullTerminated(*environment);
  char** const childEnvironment = environment != nullptr ? envp.data() : environ;
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!SetUp(setup)) _exit(kSetupFailed);
  // Returns only on failure. PATH is searched as this process's own environment has it, not as
  // childEnvironment does.
  execvpe(args[0], args.data(), childEnvironment);
  Say(cannotRun);
  _exit(kCannotRun);
}

}  // namespace

pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const ChildSetup& setup) {
  std::vector<std::string> copy = environment;
  return Start(argv, &copy, setup);
}

pid_t StartProgram(const std::vector<std::string>& argv, const ChildSetup& setup) {
  return Start(argv, nullptr, setup);
}

pid_t StartOnPseudoTerminal(const std::vector<std::string>& argv, const std::vector<std::string>* environment,
                            ChildSetup setup, unsigned short width, unsigned short height, int* master) {
  *master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (*master < 0) return -1;
  winsize size{};
  size.ws_col = width;
  size.ws_row = height;
  const char* const name = grantpt(*master) == 0 && unlockpt(*master) == 0 ? ptsname(*master) : nullptr;
  // The size is set before the fork, so the program finds it from its first look.
  if (name == nullptr || ioctl(*master, TIOCSWINSZ, &size) != 0) {
    close(*master);
    *master = -1;
    return -1;
  }
  setup.ownSession = true;
  setup.terminal = name;
  setup.standardInput = setup.standardOutput = setup.standardError = kTerminal;
  // Held open until the child has it: before any open of its side the
  // terminal reads as ended.
  const int held = open(setup.terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  std::vector<std::string> copy = environment != nullptr ? *environment : std::vector<std::string>();
  const pid_t pid = Start(argv, environment != nullptr ? &copy : nullptr, setup);
  // The fork gave the child a copy of `held` that lasts until its exec, so the parent can let go
  // now; keeping it would hide the child's end from the master's reader.
  if (held >= 0) close(held);
  if (pid < 0) {
    close(*master);
    *master = -1;
  }
  return pid;
}

pid_t StartFunction(const std::function<int()>& body, const ChildSetup& setup) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!SetUp(setup)) _exit(kSetupFailed);
  const int status = body();
  // _exit skips the exit handlers and drops what `body` left in stdio buffers.
  if (setup.exitNormally) std::exit(status);
  _exit(status);
}

int WaitForChild(pid_t pid) {
  // waitpid takes 0 and negative numbers as groups of children, so a failed start's -1 would reap
  // some other child.
  if (pid <= 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

int ExitStatusOf(int waitStatus) {
  if (waitStatus < 0) return -1;
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  // A child killed by signal 9 gives 137.
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

int RunFunction(const std::function<int()>& body, const ChildSetup& setup) {
  return WaitForChild(StartFunction(body, setup));
}

Reported RunReporting(const std::function<int(int report)>& body, const ChildSetup& setup) {
  Reported reported;
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) return reported;
  ChildSetup withChannel = setup;
  // No exec follows to close the read end, so the child closes it itself.
  withChannel.closed.push_back(channel[0]);
  const int reportEnd = channel[1];
  const pid_t pid = StartFunction([&body, reportEnd] { return body(reportEnd); }, withChannel);
  // While the parent holds a write end, its read would never see the report's end.
  close(channel[1]);
  char buffer[4096];
  // Read before waiting: a report larger than the pipe holds would block the child, and the wait
  // with it. After a failed fork the loop is skipped and waitStatus becomes -1.
  while (pid > 0) {
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    reported.report.append(buffer, static_cast<std::size_t>(got));
  }
  close(channel[0]);
  reported.waitStatus = WaitForChild(pid);
  return reported;
}

}  // namespace zelvane::testing
