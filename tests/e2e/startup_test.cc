// The start of a run, seen as the user sees it: the built program on an
// 80x25 terminal (or with none), in a directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/conversion_runs.h"
#include "support/requirements.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"
#include "support/program_texts.h"

namespace zelvane::testing {
namespace {

constexpr int kHeight = 25;

// What an empty FileBase (no records) shows after its "Processing " line.
const std::vector<std::string> kEmptyConversion = {
    "First Pass...  Building directory name list...",
    "",
    "Second Pass...  Building Quorvex directory files...",
    " - Done!",
};

// A whole screen: the given rows from the top, every other row blank.
std::vector<std::string> ScreenOf(std::vector<std::string> rows) {
  rows.resize(kHeight);
  return rows;
}

// "Error <number> at pgm-ctr: <location>"; the location, or -1 when the
// text is not that message.
long LocationIn(const std::string& row, int number) {
  const std::regex message("Error " + std::to_string(number) + " at pgm-ctr: ([0-9]+)");
  std::smatch match;
  if (!std::regex_match(row, match, message)) return -1;
  return std::stol(match[1]);
}

std::string Printed(const std::vector<std::string>& args) {
  std::string printed = "{";
  for (const std::string& arg : args) printed += " \"" + arg + "\"";
  return printed + " }";
}

struct UsageCase {
  std::vector<std::string> args;
  std::vector<std::string> filesOnDisk;
  std::string diagnostic;  // on standard error
};

// No argument, only blanks, or a name that matches nothing: the banner and
// the usage text on a cleared screen, and the usage status, 2. The terminal
// holds text beforehand, the bottom row included, so the clearing shows.
// A name that matches nothing is told of on standard error, as typed.
TEST(Startup, WithoutAUsableArgumentShowsTheUsageOnAClearedScreen) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const UsageCase cases[] = {
      {{}, {}, ""},
      {{" "}, {}, ""},
      {{"  ", "   "}, {}, ""},
      {{"nothing.dat"}, {"other.dat"}, "zelvane: nothing.dat: no such file\n"},
      {{"Nothing", "*"}, {"other.dat"}, "zelvane: Nothing *: no such file\n"},
      {{"*"}, {}, "zelvane: *: no such file\n"},  // "." and ".." do not count as matches
  };
  const std::vector<std::string> expected = ScreenOf(Concat({kBannerLines, kUsageLines}));
  for (const UsageCase& c : cases) {
    SCOPED_TRACE("arguments " + Printed(c.args));
    TemporaryDirectory directory;
    for (const std::string& name : c.filesOnDisk) WriteFile(directory / name, "");
    RunOptions options = In(directory, c.args);
    options.commandPrefix = {"/bin/sh", "-c",
                             "printf '\\033[1;50Hleft over\\033[20;1Hleft over\\033[25;1Hbottom row' >/dev/tty; exec \"$@\"",
                             "sh"};

    const TerminalRun run = RunOnTerminal(options);

    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.rows, expected);
    EXPECT_EQ(run.cursorLine, 17);
    EXPECT_EQ(run.cursorColumn, 1);
    EXPECT_EQ(run.stdoutBytes, "");
    EXPECT_EQ(run.stderrBytes, c.diagnostic);
  }
}

// A failure of the existence test itself: no usage text, and the message
// one empty line below the banner.
TEST(Startup, ANameThroughAMissingDirectoryFailsWith76) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  TemporaryDirectory directory;
  long locations[2] = {};
  for (long& location : locations) {
    const TerminalRun run = RunOnTerminal(In(directory, {"nodir/fb.dat"}));

    EXPECT_EQ(run.exitStatus, 76);
    ASSERT_EQ(run.rows.size(), std::size_t{kHeight});
    location = LocationIn(run.rows[8], 76);
    EXPECT_NE(location, -1) << "row 9 shows \"" << run.rows[8] << "\"";
    EXPECT_EQ(run.rows, ScreenOf(Concat({kBannerLines, {"", run.rows[8]}})));
    // The prompt's place: the start of the row below the message.
    EXPECT_EQ(run.cursorLine, 10);
    EXPECT_EQ(run.cursorColumn, 1);
    EXPECT_EQ(run.stdoutBytes, "");
  }
  EXPECT_EQ(locations[0], locations[1]) << "the same failing step gives the same location";
}

struct ExistenceCase {
  const char* what;
  std::vector<std::string> filesOnDisk;
  std::vector<std::string> directoriesOnDisk;
  std::string argument;
  // The row below the banner, or the failure that follows one empty row.
  std::string processingRow;
  int failure = 0;
};

// Whatever the search finds counts, readable file or not; what follows is
// the open's business.
TEST(Startup, AnythingTheSearchFindsPassesTheExistenceTest) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const ExistenceCase cases[] = {
      {"a name in other letter case than on disk", {"fb.dat"}, {}, "FB.DAT", "Processing FB.DAT"},
      {"a hidden dot file", {".fb"}, {}, ".fb", "Processing .FB"},
      {"a directory, which then cannot be opened", {}, {"sub"}, "sub", "", 75},
      {"a pattern matching a file, which the open refuses", {"fb.dat"}, {}, "*.dat", "", 64},
  };
  for (const ExistenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory directory;
    for (const std::string& name : c.filesOnDisk) WriteFile(directory / name, "");
    for (const std::string& name : c.directoriesOnDisk) std::filesystem::create_directory(directory / name);

    const TerminalRun run = RunOnTerminal(In(directory, {c.argument}));

    ASSERT_EQ(run.rows.size(), std::size_t{kHeight});
    for (const std::string& row : run.rows) EXPECT_NE(row, kUsageLines.front()) << "the usage text came";
    if (c.failure == 0) {
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.rows, ScreenOf(Concat({kBannerLines, {c.processingRow}, kEmptyConversion})));
    } else {
      EXPECT_EQ(run.exitStatus, c.failure);
      EXPECT_EQ(run.rows[7], "");
      EXPECT_NE(LocationIn(run.rows[8], c.failure), -1) << "row 9 shows \"" << run.rows[8] << "\"";
    }
    EXPECT_EQ(run.stdoutBytes, "");
  }
}

// With no controlling terminal (cron, CI) the console lines go to standard
// error as a line log, and still nothing to standard output.
TEST(Startup, WithoutATerminalTheLineLogGoesToStandardError) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  TemporaryDirectory directory;

  const ProcessRun usage = RunWithoutTerminal(In(directory, {}));
  EXPECT_EQ(usage.exitStatus, 2);
  EXPECT_EQ(usage.stderrBytes, LogOf(Concat({kBannerLines, kUsageLines})));
  EXPECT_EQ(usage.stdoutBytes, "");

  const ProcessRun failed = RunWithoutTerminal(In(directory, {"nodir/fb.dat"}));
  EXPECT_EQ(failed.exitStatus, 76);
  EXPECT_EQ(failed.stdoutBytes, "");
  // The unfinished message line gets its line end; the diagnostic line
  // follows it.
  const std::string banner = LogOf(kBannerLines) + "\n";
  const std::string diagnostic = "\nzelvane: nodir: No such file or directory\n";
  ASSERT_TRUE(failed.stderrBytes.starts_with(banner)) << failed.stderrBytes;
  ASSERT_TRUE(failed.stderrBytes.ends_with(diagnostic)) << failed.stderrBytes;
  const std::string message =
      failed.stderrBytes.substr(banner.size(), failed.stderrBytes.size() - banner.size() - diagnostic.size());
  const long location = LocationIn(message, 76);
  EXPECT_NE(location, -1) << "the log ends in \"" << message << "\"";

  // The same step fails at the same location, screen or no screen.
  const TerminalRun onScreen = RunOnTerminal(In(directory, {"nodir/fb.dat"}));
  ASSERT_EQ(onScreen.rows.size(), std::size_t{kHeight});
  EXPECT_EQ(LocationIn(onScreen.rows[8], 76), location);
}

struct LongNameCase {
  std::size_t length;
  // The rows from "Processing " on, up to the first-pass line.
  std::vector<std::string> rows;
};

// "Processing " and the name are two texts; the name moves to a line of its
// own when it does not fit the rest of the line but does fit a whole one.
TEST(Startup, ALongFileBaseNameFollowsTheConsoleWriteRules) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const auto name = [](std::size_t length) { return std::string(length, 'N'); };
  const std::string firstPass = kEmptyConversion.front();
  const LongNameCase cases[] = {
      // Fills the line to its last column: an empty line follows.
      {69, {"Processing " + name(69), "", firstPass}},
      {70, {"Processing", name(70), firstPass}},
      {80, {"Processing", name(80), "", firstPass}},
      // Longer than a line: not moved, it runs on into the next.
      {81, {"Processing " + name(69), name(12), firstPass}},
  };
  for (const LongNameCase& c : cases) {
    SCOPED_TRACE("a name of " + std::to_string(c.length) + " characters");
    TemporaryDirectory directory;
    WriteFile(directory / name(c.length), "");

    const TerminalRun run = RunOnTerminal(In(directory, {name(c.length)}));

    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_EQ(run.rows.size(), std::size_t{kHeight});
    const std::vector<std::string> shown(run.rows.begin() + 7, run.rows.begin() + 7 + static_cast<long>(c.rows.size()));
    EXPECT_EQ(shown, c.rows);
  }
}

struct GlyphNameCase {
  const char* what;
  std::string argument;
  std::string nameOnDisk;
  std::string processingRow;
};

// Bytes of a name reach the terminal as code page 437 glyphs, never raw;
// tab, line end and the like act as the console rules say.
TEST(Startup, ANameShowsAsItsGlyphs) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const GlyphNameCase cases[] = {
      {"an accented letter, folded", "\x81x.dat", "\x9A" "X.DAT", "Processing ÜX.DAT"},
      {"an escape sequence shows as text", "a\x1b[2J", "A\x1b[2J", "Processing A←[2J"},
      {"box drawing and a control symbol", "\xC9\xCD\x01", "\xC9\xCD\x01", "Processing ╔═☺"},
      {"a tab moves to the next tab stop", "a\tb", "A\tB", "Processing A    B"},
  };
  for (const GlyphNameCase& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory directory;
    WriteFile(directory / c.nameOnDisk, "");

    const TerminalRun run = RunOnTerminal(In(directory, {c.argument}));

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.rows, ScreenOf(Concat({kBannerLines, {c.processingRow}, kEmptyConversion})));
  }
}

// Line ends inside a name scroll the console; the terminal shows the last
// 24 console lines and its bottom row stays blank.
TEST(Startup, ScrollingKeepsTheBottomRowBlank) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  constexpr int kNameLines = 31;
  std::string fileBaseName = "X";
  std::vector<std::string> consoleLines = Concat({kBannerLines, {"Processing X"}});
  for (int line = 1; line < kNameLines; ++line) {
    fileBaseName += "\nX";
    consoleLines.push_back("X");
  }
  consoleLines = Concat({consoleLines, kEmptyConversion});
  consoleLines.push_back("");  // where the cursor stands
  const std::vector<std::string> lastConsoleLines(consoleLines.end() - (kHeight - 1), consoleLines.end());
  TemporaryDirectory directory;
  WriteFile(directory / fileBaseName, "");

  const TerminalRun run = RunOnTerminal(In(directory, {fileBaseName}));

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.rows, ScreenOf(lastConsoleLines));
  EXPECT_EQ(run.cursorLine, kHeight - 1);
  EXPECT_EQ(run.cursorColumn, 1);
}

}  // namespace
}  // namespace zelvane::testing
