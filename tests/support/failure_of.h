// The failure a step raises, for tests of failing steps.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "failure/failure.h"

namespace zelvane::failure {

// "64 at 2101, F*: name holds a wildcard", for the messages of failed checks.
inline void PrintTo(const Failure& failure, std::ostream* out) {
  *out << int{failure.number};
  *out << " at " << static_cast<unsigned>(failure.location);
  if (!failure.subject.empty()) *out << ", " << failure.subject;
  if (failure.reason) *out << ": " << ReasonText(*failure.reason);
  if (failure.systemError != 0) *out << ": errno " << failure.systemError;
}

}  // namespace zelvane::failure

namespace zelvane::testing {

// The failure a refusal of the system ends a step with: its number and
// location, and the name and errno of the refused call.
inline failure::Failure SystemRefusal(failure::FailureNumber number, failure::FailureLocation location,
                                      std::string subject, int errnoValue) {
  failure::Failure refusal(number, location, std::move(subject));
  refusal.systemError = errnoValue;
  return refusal;
}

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
