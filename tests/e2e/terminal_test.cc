// What the program leaves on a real terminal (tmux) when a signal ends it,
// and what it sends to terminals that cannot take control sequences or
// whose user asked for no colour.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/records.h"
#include "support/run_builder.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kSampleName[] = "sample.fb";
constexpr char kAfter[] = "AFTER";

// The colours in force where `text` first stands on the screen, followed
// through tmux's styled capture: foreground and background code, "" for
// the terminal's own.
struct Colours {
  std::string foreground;
  std::string background;
  bool operator==(const Colours&) const = default;
};

void PrintTo(const Colours& colours, std::ostream* out) {
  *out << "foreground \"" << colours.foreground << "\", background \"" << colours.background << "\"";
}

void ApplySgr(const std::string& parameters, Colours* colours) {
  std::size_t start = 0;
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const std::string code = parameters.substr(start, end - start);
    const int value = code.empty() ? 0 : std::stoi(code);
    if (value == 0) *colours = {};
    if ((value >= 30 && value <= 38) || (value >= 90 && value <= 97)) colours->foreground = code;
    if (value == 39) colours->foreground.clear();
    if ((value >= 40 && value <= 48) || (value >= 100 && value <= 107)) colours->background = code;
    if (value == 49) colours->background.clear();
    // 38 and 48 carry a colour of their own: it stays part of the code.
    if (value == 38 || value == 48) return;
    start = end + 1;
  }
}

std::optional<Colours> ColoursAt(const std::vector<std::string>& styledRows, const std::string& text) {
  Colours colours;
  for (const std::string& row : styledRows) {
    std::size_t at = 0;
    while (at < row.size()) {
      if (row.compare(at, text.size(), text) == 0) return colours;
      if (row.compare(at, 2, "\x1b[") == 0) {
        const std::size_t end = row.find('m', at);
        if (end == std::string::npos) break;
        ApplySgr(row.substr(at + 2, end - at - 2), &colours);
        at = end + 1;
      } else {
        ++at;
      }
    }
  }
  return std::nullopt;
}

RunOptions SampleRunIn(const TemporaryDirectory& directory) {
  return ConverterRun().In(directory).With({PlaceSample(directory, kSampleName)});
}

// The terminal's settings (stty -g) before and after the program, written
// by the command prefix of a run.
constexpr char kSettingsBefore[] = "settings.before";
constexpr char kSettingsAfter[] = "settings.after";

void ExpectSettingsGivenBack(const TemporaryDirectory& directory) {
  const std::string before = ReadFile(directory / kSettingsBefore);
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(ReadFile(directory / kSettingsAfter), before) << "the terminal's settings are as they were";
}

// --- Signals ---

// Runs the program from `script` in a shell with job control, as at a
// prompt: the program its job, in a process group of its own. The shell
// writes on the terminal (it needs it as its standard error to control
// jobs at all).
std::vector<std::string> JobControlShell(const TemporaryDirectory& directory, const std::string& script) {
  const std::string file = directory / "job.sh";
  WriteFile(file, script);
  return {"sh", "-c", "script=$1; shift; exec bash --norc -m \"$script\" \"$@\" >/dev/tty 2>&1", "sh", file};
}


// A FileBase of `records` records spread over `idCodes` ID codes.
struct SlowRun {
  int records;
  int idCodes;
};
constexpr SlowRun kCutShort = {30000, 300};
constexpr int kIdCodes = kCutShort.idCodes;

// Long enough to be stopped in the middle: every ID code rereads all the
// records. Record r goes to ID code I(r mod 300) and lists file F<r>.
std::string SlowFileBase(SlowRun run = kCutShort) {
  std::vector<RecordSource> records;
  for (int r = 0; r < run.records; ++r) records.push_back(Entry(Numbered("I", r % run.idCodes), Numbered("F", r)));
  return FileBaseOf(records);
}

std::string CompleteFileOf(int idCode, SlowRun run = kCutShort) {
  std::string file;
  for (int r = idCode; r < run.records; r += run.idCodes) {
    std::string name = Numbered("F", r);
    name.resize(12, ' ');
    file += name + "     1234  01-02-93  \r\n";
  }
  return file;
}

// Long enough to be acted on once "-> Building I2." shows, short enough to
// be run to its end.
constexpr SlowRun kToBeDisturbed = {20000, 100};

RunOptions SlowRunIn(const TemporaryDirectory& directory, SlowRun run = kToBeDisturbed) {
  return ConverterRun().In(directory).With({PlaceFileBase(directory, SlowFileBase(run))}).Within(60);
}

std::string BuildingLine(int idCode) {
  std::string line = "-> Building ";
  line += Numbered("I", idCode);
  return line + ".";
}

// The screen that a run to its end leaves on a terminal of 80 x 25: the
// latest console lines, the cursor on the blank line below them, the bottom
// line blank.
std::vector<std::string> FinalScreen(SlowRun run = kToBeDisturbed) {
  std::vector<std::string> rows;
  for (int idCode = run.idCodes - 22; idCode < run.idCodes; ++idCode) rows.push_back(BuildingLine(idCode));
  rows.push_back(" - Done!");
  rows.resize(25);
  return rows;
}

void ExpectAllFilesComplete(const TemporaryDirectory& directory, SlowRun run = kToBeDisturbed) {
  for (int idCode = 0; idCode < run.idCodes; ++idCode) {
    if (ReadFile(directory / Numbered("I", idCode).append(".")) != CompleteFileOf(idCode, run)) {
      ADD_FAILURE() << "the file of I" << idCode << " is not complete";
      return;
    }
  }
}

struct SignalCase {
  const char* name;
  int signal;
};

class TerminalSignalTest : public ::testing::TestWithParam<SignalCase> {};

// The shell goes on after the program: what it writes must come in the
// terminal's own colours. The files: those before the one being written
// complete, that one a part of itself, none after it.
TEST_P(TerminalSignalTest, LeavesTheTerminalItsOwnColoursAndEndsByTheSignal) {
  TemporaryDirectory directory;
  RunOptions options = ConverterRun().In(directory).With({PlaceFileBase(directory, SlowFileBase())});
  options.commandPrefix = {"/bin/sh", "-c",
                           "stty -g >" + std::string(kSettingsBefore) + "; \"$@\"; status=$?; stty -g >" +
                               std::string(kSettingsAfter) + "; printf " + std::string(kAfter) + " >/dev/tty; exit $status",
                           "sh"};
  options.signalWhenShown = "-> Building I2.";
  options.signal = GetParam().signal;
  const TerminalRun run = RunOnTerminal(options);

  // The shell's status after the program, which the settings after it
  // need: 128 + n, for an end by signal n as for an exit with that status.
  // tests/linux_terminal_signals_test.cc sees the signal itself.
  EXPECT_EQ(run.exitStatus, 128 + GetParam().signal);
  EXPECT_EQ(ColoursAt(run.styledRows, kAfter), Colours{})       << "after the run the terminal still has its colours:\n"
      << ::testing::PrintToString(run.styledRows);
  ExpectSettingsGivenBack(directory);

  int idCode = 0;
  while (idCode < kIdCodes && fs::exists(directory / Numbered("I", idCode).append("."))) ++idCode;
  ASSERT_GE(idCode, 3) << "the files begun before the signal are there";
  ASSERT_LT(idCode, kIdCodes) << "the run was cut short";
  for (int complete = 0; complete < idCode - 1; ++complete) {
    EXPECT_EQ(ReadFile(directory / Numbered("I", complete).append(".")), CompleteFileOf(complete)) << complete;
  }
  const std::string lastFile = ReadFile(directory / Numbered("I", idCode - 1).append("."));
  EXPECT_TRUE(CompleteFileOf(idCode - 1).starts_with(lastFile)) << "the one being written is a part of itself";
  for (int later = idCode; later < kIdCodes; ++later) {
    EXPECT_FALSE(fs::exists(directory / Numbered("I", later).append("."))) << later;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalSignalTest,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"HangUp", SIGHUP}, SignalCase{"Quit", SIGQUIT},
                                           SignalCase{"User1", SIGUSR1}, SignalCase{"User2", SIGUSR2},
                                           SignalCase{"Alarm", SIGALRM}, SignalCase{"VirtualAlarm", SIGVTALRM},
                                           SignalCase{"Profiling", SIGPROF}),
                         CaseName());

// timeout, run from a shell with job control, signals the program and then
// its whole process group at once: two SIGTERMs close together. The shell
// goes on with the terminal's own settings and colours.
TEST(TerminalSignalTest, RunUnderTimeoutGivesTheTerminalBackToTheShell) {
  constexpr int kTimedOut = 124;  // timeout's status when it ended the command
  constexpr SlowRun kOutlastsTheTimeout = {60000, 600};  // seconds, where kCutShort's first lines take a fraction of one
  TemporaryDirectory directory;
  RunOptions options = ConverterRun().In(directory).With({PlaceFileBase(directory, SlowFileBase(kOutlastsTheTimeout))});
  options.commandPrefix = JobControlShell(directory, "stty -g >" + std::string(kSettingsBefore) +
                                                         "; timeout 1 \"$@\"; status=$?; stty -g >" + kSettingsAfter +
                                                         "; printf " + kAfter + "; exit $status\n");
  const TerminalRun run = RunOnTerminal(options);

  EXPECT_EQ(run.exitStatus, kTimedOut) << "the run was cut short by timeout";
  EXPECT_EQ(ColoursAt(run.styledRows, kAfter), Colours{}) << "after the run the terminal still has its colours:\n"
                                                           << ::testing::PrintToString(run.styledRows);
  ExpectSettingsGivenBack(directory);
}

// A signal ignored when the program starts (nohup, or a shell's trap) stays
// ignored: it neither ends the run nor touches the terminal.
TEST(TerminalSignalTest, AHangUpIgnoredAtTheStartIsStillIgnored) {
  constexpr SlowRun kToTheEnd = {100000, 10};
  TemporaryDirectory directory;
  RunOptions options =
      ConverterRun().In(directory).With({PlaceFileBase(directory, SlowFileBase(kToTheEnd))}).Within(60);
  options.commandPrefix = {"/bin/sh", "-c", "trap '' HUP; exec \"$@\"", "sh"};
  options.signalWhenShown = "-> Building I1.";
  options.signal = SIGHUP;
  const TerminalRun run = RunOnTerminal(options);

  EXPECT_EQ(run.exitStatus, 0);
  for (int idCode = 0; idCode < kToTheEnd.idCodes; ++idCode) {
    EXPECT_EQ(ReadFile(directory / Numbered("I", idCode).append(".")), CompleteFileOf(idCode, kToTheEnd)) << idCode;
  }
}

// --- Job control, the window, the keyboard, a terminal that goes ---

// Ctrl-Z, the shell writes, then fg: while stopped the terminal has its own
// colours, cursor and settings; after fg the whole screen is drawn again,
// and the run ends as if it had never stopped.
TEST(Terminal, AStoppedRunGivesTheTerminalBackAndRedrawsItWhenContinued) {
  constexpr char kShellText[] = "STOPPED: the shell writes here while the run waits";
  TemporaryDirectory directory;
  RunOptions options = SlowRunIn(directory);
  // A shell with job control, as at a prompt: its job is stopped, it writes,
  // it waits for Enter, it brings the job back to the foreground.
  options.commandPrefix = JobControlShell(directory, "stty -g >" + std::string(kSettingsBefore) + "; \"$@\"; stty -g >" +
                                                         kSettingsAfter + "; printf '%s\\n' '" + kShellText +
                                                         "'; read -r _; fg\n");
  std::optional<Colours> shellColours;
  bool cursorShown = false;
  options.actWhenShown = "-> Building I2.";
  options.act = [&](RunningTerminal& terminal) {
    terminal.Type({"C-z"});
    ASSERT_TRUE(terminal.WaitForText(kShellText)) << "the run stops and the shell writes";
    shellColours = ColoursAt(terminal.StyledRows(), kShellText);
    cursorShown = terminal.CursorShown();
    terminal.Type({"Enter"});
  };
  const TerminalRun run = RunOnTerminal(options);

  EXPECT_EQ(shellColours, Colours{}) << "the shell writes in the terminal's own colours";
  EXPECT_TRUE(cursorShown);
  ExpectSettingsGivenBack(directory);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.rows, FinalScreen());
  ExpectAllFilesComplete(directory);
}

struct ResizeCase {
  const char* name;
  int width;
  int height;
  int firstRowShown;  // the row of the 80 x 25 screen at the terminal's top
  int cursorLine;
};

class TerminalResizeTest : public ::testing::TestWithParam<ResizeCase> {};

// The console keeps its 80 x 25 screen; the terminal shows what fits of it,
// the cursor and the latest lines in view, and nothing outside itself.
TEST_P(TerminalResizeTest, ShowsThePartOfTheScreenThatHoldsTheCursor) {
  const ResizeCase& c = GetParam();
  TemporaryDirectory directory;
  RunOptions options = SlowRunIn(directory);
  options.actWhenShown = "-> Building I2.";
  options.act = [&](RunningTerminal& terminal) { terminal.Resize(c.width, c.height); };
  const TerminalRun run = RunOnTerminal(options);

  std::vector<std::string> expected;
  const std::vector<std::string> screen = FinalScreen();
  for (int row = c.firstRowShown; row < c.firstRowShown + c.height; ++row) {
    std::string shown = row <= 25 ? screen[static_cast<std::size_t>(row - 1)].substr(0, static_cast<std::size_t>(c.width)) : "";
    shown.erase(shown.find_last_not_of(' ') + 1);
    expected.push_back(shown);
  }
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.rows, expected);
  EXPECT_EQ(run.cursorLine, c.cursorLine);
  EXPECT_EQ(run.cursorColumn, 1);
  ExpectAllFilesComplete(directory);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalResizeTest,
                         ::testing::Values(ResizeCase{"Shorter", 80, 10, 15, 10},
                                           ResizeCase{"Narrower", 12, 25, 1, 24},
                                           ResizeCase{"Larger", 100, 30, 1, 24}),
                         CaseName());

// Keys typed during the run are not echoed onto the screen, and wait for
// the shell, which reads them after the program.
TEST(Terminal, KeysTypedDuringTheRunAreNotEchoedAndStayQueued) {
  constexpr char kTyped[] = "typed while the run goes on, then Enter";
  TemporaryDirectory directory;
  RunOptions options = SlowRunIn(directory);
  options.commandPrefix = {"/bin/sh", "-c",
                           "stty -g >" + std::string(kSettingsBefore) + "; \"$@\"; status=$?; stty -g >" +
                               std::string(kSettingsAfter) + "; read -r line; printf %s \"$line\" >typed; exit $status",
                           "sh"};
  options.actWhenShown = "-> Building I2.";
  options.act = [&](RunningTerminal& terminal) { terminal.Type({kTyped, "Enter"}); };
  const TerminalRun run = RunOnTerminal(options);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.rows, FinalScreen());
  EXPECT_EQ(ReadFile(directory / "typed"), kTyped);
  ExpectSettingsGivenBack(directory);
  ExpectAllFilesComplete(directory);
}

// tmux starts its panes with SIGTTOU and SIGTTIN ignored, where a program
// in the background that changed the terminal's settings would go on
// unseen; a shell at a prompt leaves them at their default actions, which
// stop it for trying.
const std::string kDefaultTerminalStops = "env --default-signal=TTOU,TTIN";

// Started in the background of a shell with job control: the terminal's
// settings are not the program's to change, and trying would stop it.
TEST(Terminal, ARunInTheBackgroundLeavesTheSettingsAloneAndIsNotStopped) {
  TemporaryDirectory directory;
  RunOptions options = SampleRunIn(directory);
  options.commandPrefix = JobControlShell(directory, "stty -g >" + std::string(kSettingsBefore) + "; " +
                                                         kDefaultTerminalStops + " \"$@\" & wait $!; status=$?; stty -g >" +
                                                         kSettingsAfter + "; exit $status\n");
  const TerminalRun run = RunOnTerminal(options);

  EXPECT_EQ(run.exitStatus, 0) << "not stopped (128 + SIGTTOU) on the way";
  ExpectSettingsGivenBack(directory);
  TemporaryDirectory withoutTerminal;
  RunWithoutTerminal(SampleRunIn(withoutTerminal));
  EXPECT_EQ(ReadFile(directory / "UTIL."), ReadFile(withoutTerminal / "UTIL."));
}

// Stopped by a SIGSTOP from outside, which it cannot see (so it keeps the
// settings it took), then bg: the shell gives the terminal its own settings
// back, as an interactive one does when a job stops; the run, in the
// background now, neither takes the terminal again nor writes its settings
// at its end (the shell's, which it may have changed meanwhile; trying
// would stop it).
TEST(Terminal, ARunStoppedAndSentToTheBackgroundLeavesTheSettingsAlone) {
  TemporaryDirectory directory;
  RunOptions options = SlowRunIn(directory);
  options.commandPrefix = JobControlShell(
      directory, "stty -g >" + std::string(kSettingsBefore) + "; " + kDefaultTerminalStops +
                     " \"$@\"; stty \"$(cat " + kSettingsBefore + ")\"; bg %1 >/dev/null; wait %1;"
                     " status=$?; stty -g >" + kSettingsAfter + "; exit $status\n");
  options.signalWhenShown = "-> Building I2.";
  options.signal = SIGSTOP;
  const TerminalRun run = RunOnTerminal(options);

  EXPECT_EQ(run.exitStatus, 0) << "not stopped (128 + SIGTTOU) on the way";
  ExpectSettingsGivenBack(directory);
  ExpectAllFilesComplete(directory);
}

struct StopCase {
  const char* name;
  std::string key;  // typed to stop the run, or none
  int signal;       // or sent to it
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class SettingsChangedWhileStoppedTest : public ::testing::TestWithParam<StopCase> {};

// While the run is stopped the user changes a setting at the prompt (XON
// and XOFF off): once the run is continued and ends, the terminal has the
// user's settings, with the echo as the run found it; not those of the
// start. Whether the program saw the stop (Ctrl-Z) or not (SIGSTOP to its
// job). The shell gives the terminal its own settings back at the stop, as
// an interactive one does; and since fg puts back the shell's settings
// once the job ends, the job itself notes those the program left.
TEST_P(SettingsChangedWhileStoppedTest, AreTheOnesTheRunLeaves) {
  constexpr char kSettingsWanted[] = "settings.wanted";
  TemporaryDirectory directory;
  RunOptions options = SlowRunIn(directory);
  const std::string job =
      "sh -c '\"$@\"; status=$?; stty -g >" + std::string(kSettingsAfter) + "; exit $status' sh \"$@\"";
  options.commandPrefix = JobControlShell(
      directory, "stty -g >" + std::string(kSettingsBefore) + "; " + job + "; stty \"$(cat " + kSettingsBefore +
                     ")\"; stty -ixon; stty -g >" + kSettingsWanted + "; fg >/dev/null\n");
  const StopCase& c = GetParam();
  if (c.signal != 0) {
    options.signalWhenShown = "-> Building I2.";
    options.signal = c.signal;
    options.signalProcessGroup = true;
  } else {
    options.actWhenShown = "-> Building I2.";
    options.act = [&](RunningTerminal& terminal) { terminal.Type({c.key}); };
  }
  const TerminalRun run = RunOnTerminal(options);

  EXPECT_EQ(run.exitStatus, 0);
  const std::string wanted = ReadFile(directory / kSettingsWanted);
  EXPECT_NE(wanted, ReadFile(directory / kSettingsBefore)) << "the user's change took";
  EXPECT_EQ(ReadFile(directory / kSettingsAfter), wanted);
  ExpectAllFilesComplete(directory);
}

INSTANTIATE_TEST_SUITE_P(Terminal, SettingsChangedWhileStoppedTest,
                         ::testing::Values(StopCase{"CtrlZ", "C-z", 0}, StopCase{"StopSignal", "", SIGSTOP}),
                         CaseName());

// Under nohup the run outlives its terminal: what it shows from then on,
// the failure message included, goes to nohup.out, whole lines only. The
// program finds the terminal gone at its next frame, and frames come at
// line ends: the line whose end found it gone starts the log, its end kept.
TEST(Terminal, UnderNohupTheLinesAfterTheTerminalWentAreInNohupOut) {
  TemporaryDirectory directory;
  std::vector<RecordSource> records;
  for (int r = 0; r < kToBeDisturbed.records; ++r) {
    records.push_back(Entry(Numbered("I", r % kToBeDisturbed.idCodes), Numbered("F", r)));
  }
  records.push_back(Entry(""));  // an ID code that names no file: the run fails after I99.
  RunOptions options = ConverterRun().In(directory).With({PlaceFileBase(directory, FileBaseOf(records))}).Within(60);
  options.commandPrefix = {"nohup"};
  options.closeTerminalWhenShown = "-> Building I2.";
  const TerminalRun run = RunOnTerminal(options);

  EXPECT_EQ(run.exitStatus, 75);
  const std::string log = ReadFile(directory / "nohup.out");
  ASSERT_TRUE(log.starts_with("-> Building I")) << log;
  const int first = std::stoi(log.substr(std::string("-> Building I").size()));
  EXPECT_GE(first, 2);
  std::string expected;
  for (int idCode = first; idCode < kToBeDisturbed.idCodes; ++idCode) expected += BuildingLine(idCode) + "\n";
  EXPECT_EQ(log, expected + "\nError 75 at pgm-ctr: 3201\nzelvane: .: Is a directory\n");
  ExpectAllFilesComplete(directory);
}

// --- TERM ---

struct TermCase {
  const char* name;
  std::vector<std::string> commandPrefix;
  std::vector<std::string> environment;
};

class TermTest : public ::testing::TestWithParam<TermCase> {};

// Such a terminal would show cursor addressing and colours as garbage: the
// console is the line log on standard error, and the terminal gets nothing.
TEST_P(TermTest, ATerminalThatTakesNoControlSequencesGetsTheLineLogInstead) {
  TemporaryDirectory withoutTerminal;
  const ProcessRun lineLog = RunWithoutTerminal(SampleRunIn(withoutTerminal));
  TemporaryDirectory directory;
  RunOptions options = SampleRunIn(directory);
  options.commandPrefix = GetParam().commandPrefix;
  options.environment = GetParam().environment;
  const TerminalRun run = RunOnTerminal(options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.rows, std::vector<std::string>(25, ""));
  EXPECT_EQ(run.cursorLine, 1);
  EXPECT_EQ(run.cursorColumn, 1);
  EXPECT_EQ(run.stderrBytes, lineLog.stderrBytes);
  EXPECT_EQ(ReadFile(directory / "UTIL."), ReadFile(withoutTerminal / "UTIL."));
}

INSTANTIATE_TEST_SUITE_P(Terminal, TermTest,
                         ::testing::Values(TermCase{"Dumb", {}, {"TERM=dumb"}}, TermCase{"Empty", {}, {"TERM="}},
                                           TermCase{"Unset", {"env", "-u", "TERM"}, {}}),
                         CaseName());

// --- NO_COLOR ---

TEST(Terminal, NoColorSetDrawsTheSameScreenWithoutSettingAColour) {
  TemporaryDirectory coloured;
  const TerminalRun normal = RunOnTerminal(SampleRunIn(coloured));
  EXPECT_EQ(ColoursAt(normal.styledRows, "ZELVANE"), (Colours{"37", "40"}));

  TemporaryDirectory directory;
  RunOptions options = SampleRunIn(directory);
  options.environment = {"NO_COLOR=1"};
  const TerminalRun run = RunOnTerminal(options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.rows, normal.rows);
  const auto setsAttributes = [](const std::string& row) { return row.find('\x1b') != std::string::npos; };
  EXPECT_TRUE(std::none_of(run.styledRows.begin(), run.styledRows.end(), setsAttributes))
      << ::testing::PrintToString(run.styledRows);
}

TEST(Terminal, AnEmptyNoColorKeepsTheColours) {
  TemporaryDirectory directory;
  RunOptions options = SampleRunIn(directory);
  options.environment = {"NO_COLOR="};
  const TerminalRun run = RunOnTerminal(options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(ColoursAt(run.styledRows, "ZELVANE"), (Colours{"37", "40"}));
}

}  // namespace
}  // namespace zelvane::testing
