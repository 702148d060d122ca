// Names parameterised test cases after the `name` member of their case.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zelvane::testing {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return test.param.name;
  }
};

}  // namespace zelvane::testing
