/*
 * Walks the list of failure locations once, checking that no two share a number and that none has
 * an empty step text.
 */
#include "failure/failure_location.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zelvane::failure {
namespace {

TEST(FailureLocationTest, EveryLocationIsUniqueAndNamed) {
  std::set<std::uint32_t> seen;
  for (const FailureLocationInfo& info : AllFailureLocations()) {
    EXPECT_TRUE(seen.insert(static_cast<std::uint32_t>(info.location)).second);
    EXPECT_FALSE(info.step.empty());
  }
}

}  // namespace
}  // namespace zelvane::failure
