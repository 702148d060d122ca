// What the signals that end or stop the program do to the terminal it
// holds: the bytes it is sent and its settings after, on a pseudo terminal
// of the test's own that is the child's controlling terminal.
#include "console/linux_terminal_signals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/case_name.h"
#include "support/pseudo_terminal.h"
#include "support/run_watchdog.h"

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

void NoCoreFile() {
  const rlimit noCore{0, 0};  // SIGQUIT leaves no core file behind
  setrlimit(RLIMIT_CORE, &noCore);
}

// A child watches a new pseudo terminal and works on, and `disturb` is done
// to it; then what the terminal got until the child was gone.
Ending WatchedThen(const std::function<void(pid_t, const PseudoTerminal&)>& disturb) {
  Ending ending;
  const std::optional<PseudoTerminal> terminal = testing::OpenPseudoTerminal();
  if (!terminal) return ending;
  ending.settingsBefore = testing::SettingsOf(terminal->master);
  const pid_t child = testing::StartOnTerminal(*terminal, [&](int fd) {
    NoCoreFile();
    WatchTerminal(fd);
  });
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
// status is the one the signal always gives.
TEST(LinuxTerminalSignals, AnEndingSignalResetsTheTerminalThenEndsByItsDefaultAction) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const Ending ending = WatchedThen([&](pid_t child, const PseudoTerminal&) { kill(child, signalNumber); });
    EXPECT_EQ(ending.received, kReset);
    EXPECT_EQ(ending.settingsAfter, ending.settingsBefore);
    EXPECT_TRUE(EndedBy(ending.status, signalNumber)) << "the child ended with status " << ending.status;
  }
}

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

// Started with Ctrl-Z ignored (by a shell without job control, say), the
// program is not to be stopped, and so keeps the terminal.
TEST(LinuxTerminalSignals, AStopIgnoredAtTheStartStaysIgnored) {
  const Looks looks = LooksOf([](int fd, const std::function<void()>& look) {
    signal(SIGTSTP, SIG_IGN);
    WatchTerminal(fd);
    raise(SIGTSTP);
    look();
    StopWatchingTerminal();
  });
  EXPECT_EQ(looks.echo, "-");
  EXPECT_EQ(looks.received, "") << "the terminal was given back for a stop that never came";
  EXPECT_EQ(looks.settingsAfter, looks.settingsBefore);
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
