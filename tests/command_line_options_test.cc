#include "driver/command_line_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/program_texts.h"

namespace zelvane::driver {
namespace {

TEST(OptionAnswerTest, HelpIsTheUsageTextAndVersionTheProjectVersion) {
  EXPECT_EQ(OptionAnswer("--help"), testing::LogOf(testing::kUsageLines));
  EXPECT_EQ(OptionAnswer("--version"), std::string("zelvane ") + ZELVANE_VERSION + "\n");
}

// Only a tail that is exactly the option; everything else names a FileBase.
TEST(OptionAnswerTest, AnyOtherCommandTailIsAFileBaseName) {
  for (const char* tail : {"", "./--help", "--HELP", " --help", "--help ", "--help x", "-h", "--version=1", "-V",
                           "--vers"}) {
    EXPECT_EQ(OptionAnswer(tail), std::nullopt) << '"' << tail << '"';
  }
}

}  // namespace
}  // namespace zelvane::driver
