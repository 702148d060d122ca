// What the signals that end or stop the program do to the terminal it
// holds: the bytes it is sent and its settings after, on a pseudo terminal
// of the test's own that is the child's controlling terminal.
#include "console/linux_terminal_signals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "support/case_name.h"
#include "support/pseudo_terminal.h"

namespace zelvane::console {
namespace {

using testing::PseudoTerminal;
using testing::TerminalSettings;

// CAN ends any control sequence the signal cut short, then the terminal's
// own attributes and the cursor shown.
constexpr char kReset[] = "\x18\x1b[0m\x1b[?25h";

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

// The process's state letter, from /proc/PID/stat ('S': it waits).
char StateOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd == std::string::npos || nameEnd + 2 >= stat.size() ? '?' : stat[nameEnd + 2];
}

// Until the working child waits (in its handler's write to the held
// terminal); false when it does not within the bound.
bool WaitsInItsHandler(pid_t child) {
  for (int waited = 0; waited < testing::kPseudoTerminalWaitMs; waited += 5) {
    if (StateOf(child) == 'S') return true;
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

}  // namespace
}  // namespace zelvane::console
