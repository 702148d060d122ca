#include "failure/failure.h"

#include <gtest/gtest.h>

#include <optional>

namespace zelvane::failure {
namespace {

TEST(RaiseFailureTest, NumbersFrom241OnCarryNoLocation) {
  try {
    RaiseFailure(242, FailureLocation::kFileBaseOpen);
    FAIL() << "RaiseFailure returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure, (Failure{242, std::nullopt}));
  }
  try {
    RaiseFailure(240, FailureLocation::kFileBaseOpen);
    FAIL() << "RaiseFailure returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure, (Failure{240, FailureLocation::kFileBaseOpen}));
  }
}

}  // namespace
}  // namespace zelvane::failure
