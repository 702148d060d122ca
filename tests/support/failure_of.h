// The failure a step raises, for tests of failing steps.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "failure/failure.h"

namespace zelvane::testing {

// Runs the step and returns the failure it raised; fails the test when it
// raised none.
inline failure::Failure FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const failure::Failure& raised) {
    return raised;
  }
  ADD_FAILURE() << "the step raised no failure";
  return {};
}

}  // namespace zelvane::testing
