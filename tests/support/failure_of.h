// The failure a step raises, for tests of failing steps.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "failure/failure.h"

namespace zelvane::failure {

// "64 at 2101, F*: name holds a wildcard", for the messages of failed checks.
inline void PrintTo(const Failure& failure, std::ostream* out) {
  *out << int{failure.number};
  if (failure.location) *out << " at " << static_cast<unsigned>(*failure.location);
  if (!failure.subject.empty()) *out << ", " << failure.subject;
  if (failure.reason) *out << ": " << ReasonText(*failure.reason);
}

}  // namespace zelvane::failure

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
