// A new pseudo terminal for tests that watch what a program sends to its
// terminal: the side the test reads, and the name of the side the program
// opens; and a child process that has it as its controlling terminal.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "support/child_process.h"
#include "support/run_watchdog.h"

namespace zelvane::testing {

struct PseudoTerminal {
  int master = -1;
  std::string slave;
};

// None, with the test failed, where the system has no pseudo terminal to give.
inline std::optional<PseudoTerminal> OpenPseudoTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo terminal: " << std::strerror(errno);
    return std::nullopt;
  }
  return PseudoTerminal{master, ptsname(master)};
}

// Every wait on a child or a terminal is bounded by this.
inline constexpr int kPseudoTerminalWaitMs = 10000;

// The terminal's settings, as `stty -g` gives them (the master tells the
// settings of its terminal).
struct TerminalSettings {
  tcflag_t input = 0;
  tcflag_t output = 0;
  tcflag_t control = 0;
  tcflag_t local = 0;
  std::string characters;
  bool operator==(const TerminalSettings&) const = default;
};

inline TerminalSettings SettingsOf(int fd) {
  termios settings{};
  EXPECT_EQ(tcgetattr(fd, &settings), 0) << std::strerror(errno);
  return {settings.c_iflag, settings.c_oflag, settings.c_cflag, settings.c_lflag,
          std::string(reinterpret_cast<const char*>(settings.c_cc), sizeof settings.c_cc)};
}

inline void PrintTo(const TerminalSettings& settings, std::ostream* out) {
  *out << std::hex << "iflag " << settings.input << ", oflag " << settings.output << ", cflag " << settings.control
       << ", lflag " << settings.local << std::dec;
}

// Works on, never waiting, until a signal ends the process.
inline void WorkOn(int) {
  volatile unsigned working = 0;
  while (true) working = working + 1;
}

// A child process that leads a session of its own with the terminal as its
// controlling terminal, so that it is the terminal's foreground: it runs
// `prepare` on its descriptor of the terminal, tells the test so, and then
// `afterwards`. Returns once `prepare` is done; -1, the test failed, when
// the child cannot start or does not get so far in time.
inline pid_t StartOnTerminal(const PseudoTerminal& terminal, const std::function<void(int)>& prepare,
                             const std::function<void(int)>& afterwards = WorkOn) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return -1;
  }
  ChildSetup setup = WatchedSession();
  setup.closed = {terminal.master, ready[0]};
  setup.exitNormally = true;  // a coverage build keeps the child's counts
  const int readyEnd = ready[1];
  const std::string slave = terminal.slave;
  // In its own session: the first terminal a session leader opens is its
  // controlling one.
  const pid_t child = StartFunction(
      [&prepare, &afterwards, readyEnd, &slave] {
        const int fd = open(slave.c_str(), O_RDWR);
        if (fd < 0) return 120;
        prepare(fd);
        if (write(readyEnd, "r", 1) != 1) return 121;
        close(readyEnd);
        afterwards(fd);
        return 0;
      },
      setup);
  close(ready[1]);
  pollfd report{ready[0], POLLIN, 0};
  char readyByte = 0;
  const bool started = child > 0 && poll(&report, 1, kPseudoTerminalWaitMs) == 1 && read(ready[0], &readyByte, 1) == 1;
  close(ready[0]);
  if (started) return child;
  ADD_FAILURE() << "the child on the terminal did not get ready";
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ForgetSession(child);
  }
  return -1;
}

// Everything the terminal was sent until no process has it open any more
// (the master then reads EIO), or until it stays silent for the bound.
inline std::string ReadUntilClosed(int master) {
  std::string received;
  char buffer[4096];
  while (true) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, kPseudoTerminalWaitMs) <= 0) break;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

// The child's wait status once it has ended; the child is killed, the test
// failed, when it does not end within the bound.
inline int WaitForEnd(pid_t child) {
  int status = 0;
  bool ended = false;
  for (int waited = 0; !ended && waited < kPseudoTerminalWaitMs; ++waited) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) poll(nullptr, 0, 1);
  }
  if (!ended) {
    ADD_FAILURE() << "the child did not end in time";
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ForgetSession(child);
  return status;
}

}  // namespace zelvane::testing
