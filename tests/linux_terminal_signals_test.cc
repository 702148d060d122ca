// What the signals that end or stop the program do to the terminal it
// holds: the bytes it is sent and its settings after, on a pseudo terminal
// of the test's own that is the child's controlling terminal.
#include "console/linux_terminal_signals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>

#include "console/linux_terminal_display.h"
#include "console/print.h"
#include "console/screen_console.h"
#include "support/case_name.h"
#include "support/child_environment.h"
#include "support/pseudo_terminal.h"
#include "support/run_watchdog.h"
#include "support/terminal_model.h"

namespace zelvane::console {
namespace {

using testing::PseudoTerminal;
using testing::TerminalSettings;

// CAN ends any control sequence the signal cut short, then the terminal's
// own attributes and the cursor shown.
constexpr char kReset[] = "\x18\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h";

struct Ending {
  std::string received;  // every byte the terminal was sent
  TerminalSettings settingsBefore;
  TerminalSettings settingsAfter;
  int status = 0;  // the child's, as waitpid gives it
};

// The signals whose default action dumps a core leave none behind: not in
// the working directory, nor with a crash reporter the machine may pipe
// cores to (which a core size of 0 does not stop).
void NoCoreFile() {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  prctl(PR_SET_DUMPABLE, 0);
}

// A sanitizer of a checked build catches some of these itself; the child
// takes them as a plain build does, by their default actions.
void FaultsByDefault() {
  for (const int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP}) signal(signalNumber, SIG_DFL);
}

// A child watches a new pseudo terminal and does `work` (works on, by
// default), and `disturb` is done to it; then what the terminal got until
// the child was gone.
Ending WatchedThen(const std::function<void(pid_t, const PseudoTerminal&)>& disturb,
                   const std::function<void(int)>& work = testing::WorkOn) {
  Ending ending;
  const std::optional<PseudoTerminal> terminal = testing::OpenPseudoTerminal();
  if (!terminal) return ending;
  ending.settingsBefore = testing::SettingsOf(terminal->master);
  const pid_t child = testing::StartOnTerminal(
      *terminal,
      [&](int fd) {
        NoCoreFile();
        FaultsByDefault();
        WatchTerminal(fd);
      },
      work);
  if (child > 0) {
    disturb(child, *terminal);
    ending.received = testing::ReadUntilClosed(terminal->master);
    ending.status = testing::WaitForEnd(child);
  }
  ending.settingsAfter = testing::SettingsOf(terminal->master);
  close(terminal->master);
  return ending;
}

bool EndedBy(int status, int signalNumber) { return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber; }

// The terminal given back, then the default action ends the program, so its
// status is the one the signal always gives: every signal whose default
// action ends a process (SIGKILL aside), whoever sends it: a user (kill,
// a pkill meant for another program), a timer (timeout -s ALRM, an
// interval timer), a limit (prlimit --cpu).
TEST(LinuxTerminalSignals, AnEndingSignalResetsTheTerminalThenEndsByItsDefaultAction) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                 SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT, SIGSYS, SIGTRAP, SIGABRT, SIGSEGV, SIGBUS, SIGILL,
                                 SIGFPE, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const Ending ending = WatchedThen([&](pid_t child, const PseudoTerminal&) { kill(child, signalNumber); });
    EXPECT_EQ(ending.received, kReset);
    EXPECT_EQ(ending.settingsAfter, ending.settingsBefore);
    EXPECT_TRUE(EndedBy(ending.status, signalNumber)) << "the child ended with status " << ending.status;
  }
}

// The program's own faults, as the kernel raises them at the instruction.
[[noreturn]] void WriteToAProtectedPage(int) {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
  _exit(1);
}

[[noreturn]] void ReadPastTheEndOfAMappedFile(int) {
  const int file = memfd_create("empty", MFD_CLOEXEC);
  void* mapped = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file, 0);
  [[maybe_unused]] const char read = *static_cast<volatile char*>(mapped);
  _exit(1);
}

// Each call a frame of its own, until the stack runs out: the handler
// needs a stack of its own to run at all.
[[gnu::noinline]] int Deeper(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return 0;
  return Deeper(depth + 1) + frame[0];
}

[[noreturn]] void OverflowTheStack(int) {
  const rlimit stack{1 << 21, 1 << 21};  // whatever the limit of the shell the tests run from
  setrlimit(RLIMIT_STACK, &stack);
  Deeper(0);
  _exit(1);
}

[[noreturn]] void Abort(int) { std::abort(); }

#if defined(__x86_64__)
[[noreturn]] void ExecuteAnIllegalInstruction(int) {
  asm volatile("ud2");
  _exit(1);
}

[[noreturn]] __attribute__((no_sanitize("undefined"))) void DivideByZero(int) {
  volatile int dividend = 1000;  // both read at run time, so the division is done
  volatile int zero = 0;
  volatile int quotient = dividend / zero;
  _exit(quotient);
}
#endif

struct FaultCase {
  const char* name;
  int signal;
  void (*fault)(int);
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class OwnFaultTest : public ::testing::TestWithParam<FaultCase> {};

// A fault of the program itself gives the terminal back as any ending
// signal does, then takes its course at the instruction that failed.
TEST_P(OwnFaultTest, ResetsTheTerminalThenEndsByTheFault) {
  const FaultCase& c = GetParam();
  const Ending ending = WatchedThen([](pid_t, const PseudoTerminal&) {}, c.fault);
  EXPECT_EQ(ending.received, kReset);
  EXPECT_EQ(ending.settingsAfter, ending.settingsBefore);
  EXPECT_TRUE(EndedBy(ending.status, c.signal)) << "the child ended with status " << ending.status;
}

const FaultCase kFaultCases[] = {
    {"ProtectedPage", SIGSEGV, WriteToAProtectedPage},
    {"StackOverflow", SIGSEGV, OverflowTheStack},
    {"PastTheEndOfAMappedFile", SIGBUS, ReadPastTheEndOfAMappedFile},
#if defined(__x86_64__)
    {"IllegalInstruction", SIGILL, ExecuteAnIllegalInstruction},
    {"DivisionByZero", SIGFPE, DivideByZero},
#endif
    {"Abort", SIGABRT, Abort},
};

INSTANTIATE_TEST_SUITE_P(LinuxTerminalSignals, OwnFaultTest, ::testing::ValuesIn(kFaultCases), testing::CaseName());

struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

struct SignalPair {
  const char* name;
  int first;
  int second;
};

class TwoEndingSignalsTest : public ::testing::TestWithParam<SignalPair> {};

// Ctrl-C pressed twice, timeout signalling the program and then its process
// group: the second signal comes while the first is being delivered. Sent
// at offsets spread over the time a delivery takes, it must never find the
// program without its handler; the terminal is given back once, and the
// program ends by one of the two (which of two pending signals is taken
// first is the kernel's choice).
TEST_P(TwoEndingSignalsTest, GiveTheTerminalBackOnceWheneverTheSecondComes) {
  constexpr int kTries = 300;
  constexpr auto kOffsetStep = std::chrono::nanoseconds(67);  // up to 20 µs
  const SignalPair& pair = GetParam();
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE("the second signal about " + std::to_string(attempt * kOffsetStep.count()) + " ns after the first");
    const Ending ending = WatchedThen([&](pid_t child, const PseudoTerminal&) {
      kill(child, pair.first);
      const auto until = std::chrono::steady_clock::now() + attempt * kOffsetStep;
      while (std::chrono::steady_clock::now() < until) {
      }
      kill(child, pair.second);
    });
    ASSERT_EQ(ending.received, kReset);
    ASSERT_EQ(ending.settingsAfter, ending.settingsBefore);
    ASSERT_TRUE(EndedBy(ending.status, pair.first) || EndedBy(ending.status, pair.second))
        << "the child ended with status " << ending.status;
  }
}

INSTANTIATE_TEST_SUITE_P(LinuxTerminalSignals, TwoEndingSignalsTest,
                         ::testing::Values(SignalPair{"InterruptTwice", SIGINT, SIGINT},
                                           SignalPair{"TerminateTwice", SIGTERM, SIGTERM},
                                           SignalPair{"HangUpTwice", SIGHUP, SIGHUP},
                                           SignalPair{"TerminateThenInterrupt", SIGTERM, SIGINT}),
                         testing::CaseName());

// Until the working child waits (in its handler's write to the held
// terminal); false when it does not within the bound.
bool WaitsInItsHandler(pid_t child) {
  for (int waited = 0; waited < testing::kPseudoTerminalWaitMs; waited += 5) {
    if (testing::IsWaiting(child)) return true;
    poll(nullptr, 0, 5);
  }
  return false;
}

// The terminal's output held (as by Ctrl-S) while `hold` runs: a write to
// it waits until then.
void WithOutputHeld(const PseudoTerminal& terminal, const std::function<void()>& hold) {
  const int slave = open(terminal.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0) << std::strerror(errno);
  EXPECT_EQ(tcflow(slave, TCOOFF), 0);
  hold();
  EXPECT_EQ(tcflow(slave, TCOON), 0);
  close(slave);
}

class SecondSignalDuringTheResetTest : public ::testing::TestWithParam<SignalPair> {};

// The second signal comes while the first one's handler gives the terminal
// back (its write waits on a held terminal): it changes nothing, and the
// program ends by the first, even where the kernel would take the second
// first of the two pending.
TEST_P(SecondSignalDuringTheResetTest, EndsByTheFirstWithTheTerminalGivenBackOnce) {
  const SignalPair& pair = GetParam();
  const Ending ending = WatchedThen([&](pid_t child, const PseudoTerminal& terminal) {
    WithOutputHeld(terminal, [&] {
      kill(child, pair.first);
      EXPECT_TRUE(WaitsInItsHandler(child)) << "the handler never waited on the held terminal";
      kill(child, pair.second);
    });
  });
  EXPECT_EQ(ending.received, kReset);
  EXPECT_EQ(ending.settingsAfter, ending.settingsBefore);
  EXPECT_TRUE(EndedBy(ending.status, pair.first)) << "the child ended with status " << ending.status;
}

INSTANTIATE_TEST_SUITE_P(LinuxTerminalSignals, SecondSignalDuringTheResetTest,
                         ::testing::Values(SignalPair{"TerminateThenInterrupt", SIGTERM, SIGINT},
                                           SignalPair{"QuitThenHangUp", SIGQUIT, SIGHUP}),
                         testing::CaseName());

// --- A frame cut by a signal ---

// The console's screen, and the terminal's window grown beyond it during
// the run (maximised): each scroll then goes inside a scroll region of the
// console's lines, ESC[1;24r ... ESC[r.
constexpr winsize kScreenWindow{25, 80, 0, 0};
constexpr winsize kTallerWindow{30, 80, 0, 0};
constexpr testing::TerminalModel::ScrollRegion kWholeScreen{1, kTallerWindow.ws_row};

// What a frame drawn anew begins with: the whole screen to scroll, the
// colours, the screen cleared.
constexpr std::string_view kFrameDrawnAnew = "\x1b[r\x1b[0;37;40m\x1b[2J";

// In the child: progress lines for ever on the display, each beginning
// with `padding` letters, so that each attempt fills the terminal's buffer
// at another place of a frame.
[[noreturn]] void PrintForEver(int fd, int padding) {
  std::unique_ptr<Display> display = OpenTerminalDisplay();
  if (!display) _exit(3);
  ioctl(fd, TIOCSWINSZ, &kTallerWindow);  // the foreground process group gets SIGWINCH
  ScreenConsole console(*display);
  console.ConsoleClear();
  const std::string pad(static_cast<std::size_t>(padding), 'x');
  for (int n = 0;; ++n) PrintLine(console, {pad, "line ", std::to_string(n)});
}

// A child printing for ever on a new pseudo terminal that nobody reads,
// once it waits inside a frame's write; -1 (the test failed) where it
// does not get there.
pid_t WaitingInsideAFrame(const PseudoTerminal& terminal, int padding) {
  EXPECT_EQ(ioctl(terminal.master, TIOCSWINSZ, &kScreenWindow), 0);
  const pid_t child = testing::StartOnTerminal(
      terminal,
      [](int) {
        NoCoreFile();
        testing::UseChildEnvironment({"TERM=xterm"});
      },
      [padding](int fd) { PrintForEver(fd, padding); });
  if (child > 0 && !WaitsInItsHandler(child)) {
    ADD_FAILURE() << "the child never waited on the full terminal";
    kill(child, SIGKILL);
    testing::WaitForEnd(child);
    return -1;
  }
  return child;
}

// Reads the terminal until `enough` holds for what it got; false, the test
// failed, where that takes longer than the bound.
bool ReadUntil(int master, std::string& received, const std::function<bool(std::string_view)>& enough) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kPseudoTerminalWaitMs);
  char buffer[4096];
  while (!enough(received)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{master, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      ADD_FAILURE() << "the terminal did not get what was awaited in time";
      return false;
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return enough(received);
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

// The terminal, replayed up to the give-back that follows a cut frame.
struct AtTheCut {
  testing::TerminalModel model{kTallerWindow.ws_col, kTallerWindow.ws_row};
  std::size_t giveBack = std::string::npos;  // where the give-back begins
  bool insideARegion = false;
};

AtTheCut ReplayToTheCut(const std::string& received) {
  AtTheCut cut;
  cut.giveBack = received.find(testing::TerminalModel::kCancel);
  if (cut.giveBack == std::string::npos) {
    ADD_FAILURE() << "nothing was given back";
    return cut;
  }
  cut.model.Replay(std::string_view(received).substr(0, cut.giveBack));
  cut.insideARegion = cut.model.scrollRegion() != kWholeScreen;
  return cut;
}

// The give-back leaves the whole screen to scroll and the cursor where it
// stood; what a shell writes next scrolls the whole screen, its top line
// into the scrollback.
void ExpectGivenBack(AtTheCut& cut, std::string_view giveBack) {
  const console::ScreenGrid atTheCut = cut.model.screen();
  EXPECT_EQ(giveBack, kReset);
  cut.model.Replay(giveBack);
  EXPECT_EQ(cut.model.scrollRegion(), kWholeScreen);
  EXPECT_EQ(cut.model.screen().cursorLine, atTheCut.cursorLine);
  EXPECT_EQ(cut.model.screen().cursorColumn, atTheCut.cursorColumn);
  testing::TerminalModel shell = cut.model;
  const std::size_t scrolledBefore = shell.scrollback().size();
  shell.LineEndsAtTheBottom(1);
  ASSERT_EQ(shell.scrollback().size(), scrolledBefore + 1) << "the shell's line end scrolled no line off the screen";
  EXPECT_EQ(shell.screen().Line(1)[0], cut.model.screen().Line(2)[0]);
}

// Attempts, each with the buffer filled at another place: where a frame is
// cut is the terminal driver's affair, and a region is open over a third of
// a frame or so, so some dozen attempts cut at least one inside it.
constexpr int kAttempts = 60;

class FrameCutByAnEndingSignalTest : public ::testing::TestWithParam<SignalCase> {};

// On a terminal that takes output slowly, the signal comes while the
// program waits inside a frame's write, after its scroll region went out.
TEST_P(FrameCutByAnEndingSignalTest, LeavesTheWholeScreenToScroll) {
  const int signalNumber = GetParam().signal;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::optional<PseudoTerminal> terminal = testing::OpenPseudoTerminal();
    ASSERT_TRUE(terminal);
    const pid_t child = WaitingInsideAFrame(*terminal, attempt);
    ASSERT_GT(child, 0);
    kill(child, signalNumber);
    const std::string received = testing::ReadUntilClosed(terminal->master);
    const int status = testing::WaitForEnd(child);
    close(terminal->master);
    AtTheCut cut = ReplayToTheCut(received);
    if (HasFailure()) return;
    if (!cut.insideARegion) continue;
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    ExpectGivenBack(cut, std::string_view(received).substr(cut.giveBack));
    EXPECT_TRUE(EndedBy(status, signalNumber)) << "the child ended with status " << status;
    return;
  }
  FAIL() << "no attempt cut a frame inside its scroll region";
}

INSTANTIATE_TEST_SUITE_P(LinuxTerminalSignals, FrameCutByAnEndingSignalTest,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"HangUp", SIGHUP}, SignalCase{"Quit", SIGQUIT},
                                           SignalCase{"User1", SIGUSR1}, SignalCase{"Alarm", SIGALRM}),
                         testing::CaseName());

// Ctrl-Z cuts the frame: the terminal is given back for the stop, and once
// continued the next frame draws the screen anew (the shell wrote on it).
// This child's process group has no parent in its session, so the kernel
// lets the stop itself pass (as it does for any such group), and the
// continue is sent at once.
TEST(LinuxTerminalSignals, AFrameCutByAStopLeavesTheWholeScreenToScrollAndTheNextIsDrawnAnew) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::optional<PseudoTerminal> terminal = testing::OpenPseudoTerminal();
    ASSERT_TRUE(terminal);
    const pid_t child = WaitingInsideAFrame(*terminal, attempt);
    ASSERT_GT(child, 0);
    // The continue once the stop's give-back came: sent before the stop
    // is delivered, it would discard it.
    kill(child, SIGTSTP);
    std::string received;
    const auto givenBack = [](std::string_view got) {
      const std::size_t stop = got.find(testing::TerminalModel::kCancel);
      return stop != std::string_view::npos && got.size() >= stop + std::strlen(kReset);
    };
    const bool stopped = ReadUntil(terminal->master, received, givenBack);
    kill(child, SIGCONT);
    const bool drawnAgain = stopped && ReadUntil(terminal->master, received, [](std::string_view got) {
      return got.find(kFrameDrawnAnew, got.find(testing::TerminalModel::kCancel)) != std::string_view::npos;
    });
    kill(child, SIGTERM);
    received += testing::ReadUntilClosed(terminal->master);
    const int status = testing::WaitForEnd(child);
    if (!drawnAgain) return;
    close(terminal->master);
    AtTheCut cut = ReplayToTheCut(received);
    if (HasFailure()) return;
    if (!cut.insideARegion) continue;
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    const std::string_view afterTheStop = std::string_view(received).substr(cut.giveBack);
    ExpectGivenBack(cut, afterTheStop.substr(0, std::min(afterTheStop.size(), std::strlen(kReset))));
    // The rest of the cut frame lands on what the shell wrote; the next
    // frame starts afresh, and the run then ends by SIGTERM as usual.
    const std::size_t drawnAnew = received.find(kFrameDrawnAnew, cut.giveBack);
    const std::size_t end = received.find(testing::TerminalModel::kCancel, cut.giveBack + 1);
    ASSERT_NE(drawnAnew, std::string::npos) << "no frame after the continue drew the screen anew";
    ASSERT_LT(drawnAnew, end);
    ASSERT_NE(end, std::string::npos);
    cut.model.Garble();
    cut.model.Replay(std::string_view(received).substr(drawnAnew, end - drawnAnew));
    if (HasFatalFailure()) return;
    ExpectGivenBack(cut, std::string_view(received).substr(end));
    EXPECT_TRUE(EndedBy(status, SIGTERM)) << "the child ended with status " << status;
    return;
  }
  FAIL() << "no attempt cut a frame inside its scroll region";
}

bool Echoes(int fd) {
  termios settings{};
  return tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

// What a child saw of its terminal's echo, one letter per look ('e' on,
// '-' off), and what the terminal got.
struct Looks {
  std::string echo;
  std::string received;
  TerminalSettings settingsBefore;
  TerminalSettings settingsAfter;
};

// A child runs `steps` on a new pseudo terminal, noting the echo by `look`,
// then ends.
Looks LooksOf(const std::function<void(int fd, const std::function<void()>& look)>& steps) {
  Looks looks;
  const std::optional<PseudoTerminal> terminal = testing::OpenPseudoTerminal();
  if (!terminal) return looks;
  looks.settingsBefore = testing::SettingsOf(terminal->master);
  int seen[2];
  EXPECT_EQ(pipe2(seen, O_CLOEXEC), 0);
  const pid_t child = testing::StartOnTerminal(
      *terminal,
      [&](int fd) {
        close(seen[0]);
        steps(fd, [&] { [[maybe_unused]] const ssize_t ignored = write(seen[1], Echoes(fd) ? "e" : "-", 1); });
        close(seen[1]);
      },
      [](int) {});
  close(seen[1]);
  if (child > 0) {
    looks.received = testing::ReadUntilClosed(terminal->master);
    testing::WaitForEnd(child);
  }
  char buffer[16];
  for (ssize_t got; (got = read(seen[0], buffer, sizeof buffer)) > 0;) looks.echo.append(buffer, static_cast<std::size_t>(got));
  close(seen[0]);
  looks.settingsAfter = testing::SettingsOf(terminal->master);
  close(terminal->master);
  return looks;
}

// Ctrl-Z gives the terminal back, fg takes it again (no echo), and so on
// for every stop. This child's process group has no parent in its session
// to continue it, so the kernel lets its stops pass (as it does for any such
// group) and the child continues itself, as fg would.
TEST(LinuxTerminalSignals, EveryStopGivesTheTerminalBackAndEveryContinueTakesItAgain) {
  const Looks looks = LooksOf([](int fd, const std::function<void()>& look) {
    WatchTerminal(fd);
    look();
    for (int stop = 0; stop < 2; ++stop) {
      raise(SIGTSTP);
      look();
      raise(SIGCONT);
      look();
    }
    StopWatchingTerminal();
  });
  EXPECT_EQ(looks.echo, "-e-e-");
  EXPECT_EQ(looks.received, std::string(kReset) + kReset);
  EXPECT_EQ(looks.settingsAfter, looks.settingsBefore);
}

// What the terminal shows for `signalNumber` raised while the terminal is
// watched, the signal ignored from before the watch began.
Looks LooksOfASignalIgnoredAtTheStart(int signalNumber) {
  return LooksOf([signalNumber](int fd, const std::function<void()>& look) {
    signal(signalNumber, SIG_IGN);
    WatchTerminal(fd);
    raise(signalNumber);
    look();
    StopWatchingTerminal();
  });
}

// Started with Ctrl-Z ignored (by a shell without job control, say), the
// program is not to be stopped, and so keeps the terminal.
TEST(LinuxTerminalSignals, AStopIgnoredAtTheStartStaysIgnored) {
  const Looks looks = LooksOfASignalIgnoredAtTheStart(SIGTSTP);
  EXPECT_EQ(looks.echo, "-");
  EXPECT_EQ(looks.received, "") << "the terminal was given back for a stop that never came";
  EXPECT_EQ(looks.settingsAfter, looks.settingsBefore);
}

// Started with an ending signal ignored (nohup, a shell's trap, the
// program's own start for SIGPIPE and SIGXFSZ), the program is not to be
// ended by it, and so keeps the terminal.
TEST(LinuxTerminalSignals, AnEndingSignalIgnoredAtTheStartStaysIgnored) {
  for (const int signalNumber : {SIGHUP, SIGUSR1, SIGALRM, SIGPIPE, SIGXFSZ, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const Looks looks = LooksOfASignalIgnoredAtTheStart(signalNumber);
    EXPECT_EQ(looks.echo, "-");
    EXPECT_EQ(looks.received, "") << "the terminal was given back for a signal that ended nothing";
    EXPECT_EQ(looks.settingsAfter, looks.settingsBefore);
  }
}

// A SIGCONT that follows no stop (kill -CONT) takes the terminal again; the
// settings given back at the end are still those found at the start.
TEST(LinuxTerminalSignals, AStrayContinueLeavesTheSettingsAsFoundAtTheEnd) {
  const Looks looks = LooksOf([](int fd, const std::function<void()>& look) {
    WatchTerminal(fd);
    raise(SIGCONT);
    look();
    StopWatchingTerminal();
    look();
  });
  EXPECT_EQ(looks.echo, "-e");
  EXPECT_EQ(looks.settingsAfter, looks.settingsBefore);
}

// Keys typed before the program took the terminal wait, as typed, for
// whoever reads the terminal next: the settings change without discarding
// the input.
TEST(LinuxTerminalSignals, KeysTypedBeforeTheTerminalIsTakenStayQueued) {
  constexpr std::string_view kTyped = "typed ahead\n";
  const std::optional<PseudoTerminal> terminal = testing::OpenPseudoTerminal();
  ASSERT_TRUE(terminal);
  const int reader = open(terminal->slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  ASSERT_EQ(write(terminal->master, kTyped.data(), kTyped.size()), static_cast<ssize_t>(kTyped.size()));
  const auto queued = [&] {
    int bytes = 0;
    return ioctl(reader, FIONREAD, &bytes) == 0 ? bytes : -1;
  };
  for (int waited = 0; queued() < static_cast<int>(kTyped.size()) && waited < testing::kPseudoTerminalWaitMs; waited += 5) {
    poll(nullptr, 0, 5);
  }
  ASSERT_EQ(queued(), static_cast<int>(kTyped.size())) << "the typed line never reached the terminal";

  const pid_t child = testing::StartOnTerminal(*terminal, [](int fd) { WatchTerminal(fd); });
  ASSERT_GT(child, 0);
  EXPECT_EQ(queued(), static_cast<int>(kTyped.size())) << "the input was discarded";
  std::string read(kTyped.size(), '\0');
  EXPECT_EQ(::read(reader, read.data(), read.size()), static_cast<ssize_t>(kTyped.size()));
  EXPECT_EQ(read, kTyped);
  close(reader);
  kill(child, SIGTERM);
  testing::ReadUntilClosed(terminal->master);
  EXPECT_TRUE(EndedBy(testing::WaitForEnd(child), SIGTERM));
  close(terminal->master);
}

}  // namespace
}  // namespace zelvane::console
