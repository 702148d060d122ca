// The build as a contributor meets it: the commands the README gives must
// name presets and make targets that exist, and a configure inside the
// source tree must be refused before it writes over the project's Makefile.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temporary_directory.h"
#include "support/run_builder.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = ZELVANE_SOURCE_DIR;

// Every match of group 1 of `pattern` in `text`.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
  return found;
}

// The lines of the README's ```sh blocks, comments cut off, and its inline
// `cmake ...` and `make ...` commands.
std::vector<std::string> ReadmeShellLines() {
  static const std::regex inlineCommand("`((?:cmake|make) [^`]*)`");
  std::istringstream readme(ReadFile(kSource / "README.md"));
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("```")) {
      inside = !inside && line == "```sh";
      continue;
    }
    if (inside) {
      lines.push_back(line.substr(0, line.find(" #")));
    } else {
      const std::set<std::string> commands = Matches(line, inlineCommand);
      lines.insert(lines.end(), commands.begin(), commands.end());
    }
  }
  return lines;
}

// The words after `command` up to the next && or ;, as a shell would split
// plain words (the README quotes nothing there).
std::vector<std::vector<std::string>> Invocations(const std::string& command) {
  std::vector<std::vector<std::string>> invocations;
  for (const std::string& line : ReadmeShellLines()) {
    std::istringstream words(line);
    std::vector<std::string>* current = nullptr;
    for (std::string word; words >> word;) {
      if (word == "&&" || word == ";" || word == "|") {
        current = nullptr;
      } else if (current != nullptr) {
        current->push_back(word);
      } else if (word == command) {
        current = &invocations.emplace_back();
      }
    }
  }
  return invocations;
}

TEST(ReadmeCommands, EveryMakeTargetTheReadmeNamesIsInTheMakefile) {
  const std::set<std::string> targets =
      Matches(ReadFile(kSource / "Makefile"), std::regex("(?:^|\n)([a-z][a-z-]*):"));
  const auto invocations = Invocations("make");
  ASSERT_FALSE(invocations.empty()) << "the README shows no make command";
  for (const std::vector<std::string>& words : invocations) {
    for (const std::string& word : words) {
      if (word.find('=') != std::string::npos || word.starts_with('-')) continue;
      EXPECT_TRUE(targets.contains(word)) << "make " << word << ": no such target in the Makefile";
    }
  }
}

// A cmake command either works on a build directory or names a preset; a
// configure without -B would configure into the current directory.
TEST(ReadmeCommands, EveryCmakeCommandNamesABuildDirectoryOrAnExistingPreset) {
  const std::set<std::string> presets =
      Matches(ReadFile(kSource / "CMakePresets.json"), std::regex("\"name\": \"([a-z-]+)\""));
  const auto invocations = Invocations("cmake");
  ASSERT_FALSE(invocations.empty()) << "the README shows no cmake command";
  for (const std::vector<std::string>& words : invocations) {
    std::string shown = "cmake";
    for (const std::string& word : words) shown += " " + word;
    SCOPED_TRACE(shown);
    bool placed = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string& word = words[i];
      if (word == "--preset" && i + 1 < words.size()) {
        EXPECT_TRUE(presets.contains(words[i + 1])) << "no preset " << words[i + 1];
        placed = true;
      }
      if (word == "-B" || word == "--build" || word == "--install" || word.starts_with("--list-presets") ||
          word == "-P") {
        placed = true;
      }
    }
    EXPECT_TRUE(placed) << "configures into the current directory";
  }
}

// What configuring needs of the tree (the tests left out).
void CopyBuildInputs(const fs::path& to) {
  for (const char* part : {"CMakeLists.txt", "LICENSE", "cmake", "src", "tools", "docs", "packaging", "Makefile"}) {
    fs::copy(kSource / part, to / part, fs::copy_options::recursive);
  }
}

TEST(InSourceBuild, IsRefusedSayingWhatToDoAndLeavesTheMakefileAsItWas) {
  TemporaryDirectory tree;
  CopyBuildInputs(tree.path());
  const std::string makefile = ReadFile(tree / "Makefile");

  const RunOptions configure = RunOf("cmake").In(tree).With({"-DBUILD_TESTING=OFF", "."}).Within(120);
  const ProcessRun run = RunWithoutTerminal(configure);

  EXPECT_NE(run.exitStatus, 0) << run.stdoutBytes;
  EXPECT_NE(run.stderrBytes.find("refusing to configure inside the source tree"), std::string::npos)
      << run.stderrBytes;
  EXPECT_NE(run.stderrBytes.find("cmake --preset dev"), std::string::npos) << run.stderrBytes;
  EXPECT_EQ(ReadFile(tree / "Makefile"), makefile) << "the project's Makefile was overwritten";
}

// CTest's record of a run (ctest --output-junit) as make test reads it:
// a pass, a GoogleTest skip (its reason between "Skipped" and the first
// "[  SKIPPED ]", with a ';' in it), a skip by SKIP_REGULAR_EXPRESSION and a
// failure whose output holds the characters XML escapes and CMake lists
// treat specially.
constexpr const char* kTestRecord = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4" failures="1" disabled="0" skipped="2" hostname="" time="0" timestamp="2027-01-03T11:08:15">
	<testcase name="Good.Test" classname="Good.Test" time="0.01" status="run">
		<system-out>[ RUN      ] Good.Test
[       OK ] Good.Test (0 ms)
</system-out>
	</testcase>
	<testcase name="Root.Test" classname="Root.Test" time="0.01" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>[ RUN      ] Root.Test
/src/tests/x_test.cc:12: Skipped
needs root to run the program as another user; this run is not root

[  SKIPPED ] Root.Test (0 ms)
[==========] 1 test from 1 test suite ran. (0 ms total)
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] Root.Test
</system-out>
	</testcase>
	<testcase name="Valgrind.NotInstalled" classname="Valgrind.NotInstalled" time="0.01" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>Skipped: needs valgrind, which is not installed
</system-out>
	</testcase>
	<testcase name="Bad.Test" classname="Bad.Test" time="0.01" status="fail">
		<failure message=""/>
		<system-out>expected &lt;B.&gt; &amp; [x];
line two
</system-out>
	</testcase>
</testsuite>
)xml";

TEST(MakeTest, ShowsEachFailureWholeAndEverySkipWithItsReasonFromCTestsRecord) {
  TemporaryDirectory scratch;
  WriteFile(scratch / "record.xml", kTestRecord);
  WriteFile(scratch / "show.cmake",
            "cmake_minimum_required(VERSION 3.25)\n"
            "include(\"" + (kSource / "cmake/test_record.cmake").string() + "\")\n"
            "zelvane_show_test_record(unit-test \"" + scratch / "record.xml" + "\")\n"
            "zelvane_show_skipped_tests(\"unit-test=" + scratch / "record.xml" + "\" "
            "\"fuzz-smoke=needs clang++, which is not installed\" \"asan-test=" + scratch / "none.xml" + "\")\n");
  const ProcessRun run = RunWithoutTerminal(RunOf("cmake").With({"-P", scratch / "show.cmake"}));

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.stderrBytes,
            "unit-test: FAILED: Bad.Test\n"
            "expected <B.> & [x];\n"
            "line two\n"
            "\n"
            "unit-test: 1 passed, 1 failed, 2 skipped\n"
            "Skipped (4), with the reason:\n"
            "  unit-test: Root.Test: needs root to run the program as another user; this run is not root\n"
            "  unit-test: Valgrind.NotInstalled: needs valgrind, which is not installed\n"
            "  fuzz-smoke: needs clang++, which is not installed\n"
            "  asan-test: not run\n");
}

}  // namespace
}  // namespace zelvane::testing
