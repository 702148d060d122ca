// What a signal that ends the program sends to the terminal it holds, byte
// for byte, on a pseudo terminal of the test's own.
#include "console/linux_terminal_signals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "support/pseudo_terminal.h"

namespace zelvane::console {
namespace {

struct Ending {
  std::string received;  // every byte the terminal was sent
  int status = 0;        // the child's, as waitpid gives it
};

// A child watches a new pseudo terminal, then gets `signalNumber`.
Ending EndedBy(int signalNumber) {
  Ending ending;
  const std::optional<testing::PseudoTerminal> pseudoTerminal = testing::OpenPseudoTerminal();
  if (!pseudoTerminal) return ending;
  const int master = pseudoTerminal->master;
  const std::string& slave = pseudoTerminal->slave;
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};  // SIGQUIT leaves no core file behind
    setrlimit(RLIMIT_CORE, &noCore);
    const int terminal = open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (terminal < 0) _exit(2);
    WatchTerminal(terminal);
    raise(signalNumber);
    _exit(3);  // the signal did not end the child
  }
  int status = 0;
  waitpid(child, &status, 0);
  ending.status = status;
  // The child is gone with its end of the terminal: the master reads what
  // it was sent, then EIO (a hang-up, which poll reports at once).
  char buffer[256];
  while (true) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    ending.received.append(buffer, static_cast<std::size_t>(got));
  }
  close(master);
  return ending;
}

// CAN ends any control sequence the signal cut short, then the terminal's
// own attributes and the cursor shown; then the default action ends the
// program, so its status is the one the signal always gives.
TEST(LinuxTerminalSignals, AnEndingSignalResetsTheTerminalThenEndsByItsDefaultAction) {
  constexpr char kReset[] = "\x18\x1b[0m\x1b[?25h";
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const Ending ending = EndedBy(signalNumber);
    EXPECT_EQ(ending.received, kReset);
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == signalNumber)
        << "the child ended with status " << ending.status;
  }
}

}  // namespace
}  // namespace zelvane::console
