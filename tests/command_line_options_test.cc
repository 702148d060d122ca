#include "driver/command_line_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/program_texts.h"

namespace zelvane::driver {
namespace {

// The command line as main gets it, the program's name first.
CommandLine Read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "zelvane");
  return ReadCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ReadCommandLineTest, HelpAndVersionAreAnsweredInTheFormOfLinuxTools) {
  EXPECT_EQ(Read({"--help"}).answer, testing::LogOf(testing::kHelpLines));
  EXPECT_EQ(Read({"--version"}).answer, testing::LogOf(testing::VersionLines()));
}

TEST(ReadCommandLineTest, TheHelpFitsAnEightyColumnTerminal) {
  for (const std::string& line : testing::kHelpLines) EXPECT_LE(line.size(), 80u) << line;
}

// Only a command line that is exactly the option is one; a first "--" is
// dropped and ends the options; everything else names a FileBase.
TEST(ReadCommandLineTest, AnyOtherCommandLineNamesTheFileBase) {
  const struct {
    std::vector<const char*> arguments;
    std::string commandTail;
  } cases[] = {
      {{}, ""},
      {{"./--help"}, "./--help"},
      {{"--HELP"}, "--HELP"},
      {{" --help"}, " --help"},
      {{"--help "}, "--help "},
      {{"--help", "x"}, "--help x"},
      {{"-h"}, "-h"},
      {{"--version=1"}, "--version=1"},
      {{"-V"}, "-V"},
      {{"--vers"}, "--vers"},
      {{"--"}, ""},
      {{"--", "fb.dat"}, "fb.dat"},
      {{"--", "--help"}, "--help"},
      {{"--", "--version"}, "--version"},
      {{"--", "--"}, "--"},
      {{"--", "my", "fb.dat"}, "my fb.dat"},
      {{"fb.dat", "--"}, "fb.dat --"},
      {{"--help", "--"}, "--help --"},
      {{"-- "}, "-- "},
  };
  for (const auto& c : cases) {
    const CommandLine read = Read(c.arguments);
    SCOPED_TRACE('"' + c.commandTail + '"');
    EXPECT_EQ(read.answer, std::nullopt);
    EXPECT_EQ(read.commandTail, c.commandTail);
  }
}

}  // namespace
}  // namespace zelvane::driver
