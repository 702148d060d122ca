#include "console/linux_terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "console/linux_terminal_settings.h"

namespace zelvane::console {
namespace {

// The terminal's own attributes, and the cursor shown. The signal may have
// cut a frame inside a control sequence: CAN ends that sequence first.
constexpr char kResetTerminal[] = "\x18\x1b[0m\x1b[?25h";

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Each handler runs with all of these blocked: one at a time.
constexpr std::array<int, 7> kHandledSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};

// The handlers read them, so they must be lock-free to be safe there.
std::atomic<int> terminalFd{-1};
std::atomic<bool> continued{false};
std::atomic<bool> resized{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signalNumber : kHandledSignals) sigaddset(&set, signalNumber);
  return set;
}

sigset_t Only(int signalNumber) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  return set;
}

void ResetTerminal(int fd) {
  [[maybe_unused]] const ssize_t ignored = write(fd, kResetTerminal, sizeof kResetTerminal - 1);
  GiveBackTerminalSettings(fd);
}

// Only async-signal-safe calls in the handlers: write, the terminal's
// settings, sigaction, sigprocmask, raise.
//
// The handler stays installed: were it reset to the default action on
// entry (SA_RESETHAND), the same signal sent again at once (Ctrl-C twice,
// timeout signalling the program and then its process group) could find
// the default action before the kernel has blocked it for the handler, and
// end the program with the terminal as the screen left it. Every ending
// signal stays blocked while this runs, so it runs once; it then ends the
// program by this signal's default action alone, whatever others wait.
extern "C" void ResetTerminalAndEnd(int signalNumber) {
  if (const int fd = terminalFd.load(); fd >= 0) ResetTerminal(fd);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(signalNumber, &byDefault, nullptr);
  raise(signalNumber);
  const sigset_t ending = Only(signalNumber);
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
  _exit(128 + signalNumber);  // not reached: the default action ends the program
}

void Install(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = HandledSignals();
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

extern "C" void ResetTerminalAndStop(int signalNumber) {
  const int saved = errno;
  if (const int fd = terminalFd.load(); fd >= 0) ResetTerminal(fd);
  // Stopped by the default action, so the shell sees the job stopped just
  // as by any Ctrl-Z. SIGCONT's handler runs once this one has returned.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(signalNumber, &byDefault, nullptr);
  const sigset_t stop = Only(signalNumber);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(signalNumber);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  Install(signalNumber, ResetTerminalAndStop, SA_RESTART);
  errno = saved;
}

extern "C" void TakeTerminalAgain(int) {
  const int saved = errno;
  if (const int fd = terminalFd.load(); fd >= 0) TakeTerminalSettings(fd);
  continued.store(true);
  errno = saved;
}

extern "C" void NoteResize(int) { resized.store(true); }

bool WasIgnored(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The handlers change the terminal's settings too: in the normal course the
// settings change with them held back.
class HandlersHeldBack {
 public:
  HandlersHeldBack() {
    const sigset_t handled = HandledSignals();
    sigprocmask(SIG_BLOCK, &handled, &before_);
  }
  HandlersHeldBack(const HandlersHeldBack&) = delete;
  HandlersHeldBack& operator=(const HandlersHeldBack&) = delete;
  ~HandlersHeldBack() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_{};
};

}  // namespace

void WatchTerminal(int fd) {
  const HandlersHeldBack heldBack;
  terminalFd.store(fd);
  TakeTerminalSettings(fd);
  for (const int signalNumber : kEndingSignals) {
    if (!WasIgnored(signalNumber)) Install(signalNumber, ResetTerminalAndEnd, 0);
  }
  if (!WasIgnored(SIGTSTP)) Install(SIGTSTP, ResetTerminalAndStop, SA_RESTART);
  Install(SIGCONT, TakeTerminalAgain, SA_RESTART);
  Install(SIGWINCH, NoteResize, SA_RESTART);
}

void GiveBackTerminal() {
  const HandlersHeldBack heldBack;
  if (const int fd = terminalFd.load(); fd >= 0) GiveBackTerminalSettings(fd);
}

void StopWatchingTerminal() {
  const HandlersHeldBack heldBack;
  const int fd = terminalFd.exchange(-1);
  if (fd >= 0) GiveBackTerminalSettings(fd);
}

TerminalEvents TakeTerminalEvents() { return {continued.exchange(false), resized.exchange(false)}; }

}  // namespace zelvane::console
