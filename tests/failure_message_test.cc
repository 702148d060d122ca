/*
 * Shows a failure through a line log console over an in-memory device and compares the whole log,
 * so line ends count as much as the text.
 */
#include "driver/failure_message.h"

#include <gtest/gtest.h>

#include <string>

#include "console/line_log_console.h"
#include "support/memory_console.h"

namespace zelvane::driver {
namespace {

using failure::Failure;
using failure::FailureLocation;

struct MessageCase {
  Failure failure;
  std::string log;
};

class FailureMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FailureMessageTest, StartsOnANewLineAndHasNoLineEnd) {
  testing::MemoryConsole device;
  console::LineLogConsole console(device);
  console.ConsoleWrite("Processing X");
  console.ConsoleEndLine();
  ShowFailure(console, GetParam().failure);
  // The first \n ends the "Processing X" line, the second leaves an empty line; one after the
  // message would break the equality.
  EXPECT_EQ(device.lineLog(), "Processing X\n\n" + GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureMessageTest,
    ::testing::Values(MessageCase{{76, FailureLocation::kExistenceTest}, "Error 76 at pgm-ctr: 1101"},
                      MessageCase{{7, FailureLocation::kMemory}, "Error 7 at pgm-ctr: 9001"}));

}  // namespace
}  // namespace zelvane::driver
