#include "platform/linux_terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace zelvane::platform {
namespace {

// The terminal's own attributes, and the cursor shown. The signal may have
// cut a frame inside a control sequence: CAN ends that sequence first.
constexpr char kResetTerminal[] = "\x18\x1b[0m\x1b[?25h";

constexpr std::array<int, 4> kTerminalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The handler reads it, so it must be lock-free to be safe there.
std::atomic<int> terminalFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Only async-signal-safe calls: write, sigaction, raise.
extern "C" void ResetTerminalAndEnd(int signalNumber) {
  const int saved = errno;
  const int fd = terminalFd.load();
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t ignored = write(fd, kResetTerminal, sizeof kResetTerminal - 1);
  }
  // SA_RESETHAND has put the default action back; the signal stays blocked
  // until the handler returns, and then ends the program.
  raise(signalNumber);
  errno = saved;
}

bool WasIgnored(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void ResetTerminalOnSignals(int fd) {
  terminalFd.store(fd);
  struct sigaction action {};
  action.sa_handler = ResetTerminalAndEnd;
  // One reset is enough: the other terminal signals wait until it is done.
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : kTerminalSignals) sigaddset(&action.sa_mask, signalNumber);
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (const int signalNumber : kTerminalSignals) {
    if (!WasIgnored(signalNumber)) sigaction(signalNumber, &action, nullptr);
  }
}

void StopResettingTerminal() { terminalFd.store(-1); }

}  // namespace zelvane::platform
