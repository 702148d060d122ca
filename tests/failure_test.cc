/*
 * Raises one failure on each side of the limit at the same location: 240 keeps that location,
 * while 242 comes back with its number alone.
 */
#include "failure/failure.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/failure_of.h"

namespace zelvane::failure {
namespace {

using testing::FailureOf;

TEST(RaiseFailureTest, NumbersFrom241OnCarryNoLocation) {
  EXPECT_EQ(FailureOf([&] { RaiseFailure(242, FailureLocation::kFileBaseOpen); }),
            (Failure{242, std::nullopt}));
  EXPECT_EQ(FailureOf([&] { RaiseFailure(240, FailureLocation::kFileBaseOpen); }),
            (Failure{240, FailureLocation::kFileBaseOpen}));
}

}  // namespace
}  // namespace zelvane::failure
