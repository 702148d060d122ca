#include "console/linux_terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <string_view>

#include "console/linux_terminal_settings.h"
#include "console/terminal_frame.h"

namespace zelvane::console {
namespace {

// The signal may have cut a frame inside a control sequence: CAN ends that
// sequence first. Then the terminal's own state, as at the end of a run
// (the whole screen to scroll, the cursor where it stood, its own
// colours), and the cursor shown.
constexpr std::string_view kCancel = "\x18";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr auto kResetTerminal = [] {
  std::array<char, kCancel.size() + kTerminalGivenBack.size() + kShowCursor.size()> bytes{};
  auto at = std::ranges::copy(kCancel, bytes.begin()).out;
  at = std::ranges::copy(kTerminalGivenBack, at).out;
  std::ranges::copy(kShowCursor, at);
  return bytes;
}();

// Every signal whose default action ends the program, but SIGKILL, which
// nothing can catch; the real-time signals (which also end it) are added
// to these at run time, their numbers being the C library's to tell.
// SIGPIPE and SIGXFSZ are ignored from the start, and so stay as they are.
constexpr std::array kEndingSignals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM,  SIGUSR1,   SIGUSR2, SIGALRM,
                                       SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,  SIGPIPE,   SIGIO,   SIGPWR,
                                       SIGSTKFLT, SIGSYS,  SIGTRAP, SIGABRT,  SIGSEGV,   SIGBUS,  SIGILL,
                                       SIGFPE};
// The program's own faults: raised by the kernel at the instruction that
// failed, they come again when the handler returns to it.
constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr std::array kJobSignals = {SIGTSTP, SIGCONT, SIGWINCH};

// Where the handlers run when the stack itself has run out.
alignas(16) std::array<char, 64 * 1024> alternateStack;

// The handlers read them, so they must be lock-free to be safe there.
std::atomic<int> terminalFd{-1};
std::atomic<bool> continued{false};
std::atomic<bool> resized{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// What each ending signal did before the terminal was watched (the default
// action, mostly; a sanitizer's report in a checked build): after the
// give-back the signal takes that course.
std::array<struct sigaction, NSIG> actionFound{};

template <typename Each>
void ForEachEndingSignal(Each each) {
  for (const int signalNumber : kEndingSignals) each(signalNumber);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) each(signalNumber);
}

// Made the first time the terminal is watched, before any handler can run.
const sigset_t& HandledSignals() {
  static const sigset_t handled = [] {
    sigset_t set;
    sigemptyset(&set);
    ForEachEndingSignal([&](int signalNumber) { sigaddset(&set, signalNumber); });
    for (const int signalNumber : kJobSignals) sigaddset(&set, signalNumber);
    return set;
  }();
  return handled;
}

sigset_t Only(int signalNumber) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  return set;
}

void ResetTerminal(int fd) {
  [[maybe_unused]] const ssize_t ignored = write(fd, kResetTerminal.data(), kResetTerminal.size());
  GiveBackTerminalSettings(fd);
}

bool IsFault(int signalNumber, const siginfo_t* info) {
  // A code of 0 or below: sent by a process (kill, raise, abort), not by
  // the instruction.
  return info != nullptr && info->si_code > 0 && std::ranges::find(kFaultSignals, signalNumber) != kFaultSignals.end();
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
// program by this signal's own course alone, whatever others wait: a fault
// comes again at its instruction once this returns (so a core dump shows
// where it happened), any other is raised again.
extern "C" void ResetTerminalAndEnd(int signalNumber, siginfo_t* info, void*) {
  if (const int fd = terminalFd.exchange(-1); fd >= 0) ResetTerminal(fd);
  sigaction(signalNumber, &actionFound[static_cast<std::size_t>(signalNumber)], nullptr);
  if (IsFault(signalNumber, info)) return;
  raise(signalNumber);
  const sigset_t ending = Only(signalNumber);
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
  _exit(128 + signalNumber);  // only where the course found does not end the program
}

void Install(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = HandledSignals();
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

void InstallEnding(int signalNumber) {
  struct sigaction action {};
  action.sa_sigaction = ResetTerminalAndEnd;
  action.sa_mask = HandledSignals();
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  struct sigaction& found = actionFound[static_cast<std::size_t>(signalNumber)];
  sigaction(signalNumber, &action, &found);
  // Watched a second time: the course found before is still the one to take.
  if ((found.sa_flags & SA_SIGINFO) != 0 && found.sa_sigaction == ResetTerminalAndEnd) {
    found = {};
    found.sa_handler = SIG_DFL;
  }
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

// A stack overflow faults with no stack left for the handler: it runs on
// one of its own, unless another (a sanitizer's) is there already.
void ProvideAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t own{};
  own.ss_sp = alternateStack.data();
  own.ss_size = alternateStack.size();
  sigaltstack(&own, nullptr);
}

// The handlers change the terminal's settings too: in the normal course the
// settings change with them held back.
class HandlersHeldBack {
 public:
  HandlersHeldBack() {
    sigprocmask(SIG_BLOCK, &HandledSignals(), &before_);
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
  ProvideAlternateStack();
  ForEachEndingSignal([](int signalNumber) {
    if (!WasIgnored(signalNumber)) InstallEnding(signalNumber);
  });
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
