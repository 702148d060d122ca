#include "support/child_environment.h"

#include <stdlib.h>

#include <array>
#include <string_view>

#include "support/sanitized.h"

extern char** environ;

namespace zelvane::testing {
namespace {

constexpr std::string_view kLocale = "LANG=C.UTF-8";
// A coverage build's program writes its counts when it ends; as another
// user (a test that drops privileges) it may not write into the files of
// root's runs, and gcov's complaint would stand in its standard error,
// which the test reads. That run's counts are left out instead.
constexpr std::string_view kCoverageErrors = "GCOV_ERROR_FILE=/dev/null";

constexpr std::array<std::string_view, 8> kDroppedVariables = {"TERM", "COLUMNS",  "LINES", "NO_COLOR",
                                                               "LANG", "LANGUAGE", "TMUX",  "TMUX_PANE"};
constexpr std::string_view kDroppedLocalePrefix = "LC_";

std::string VariableName(std::string_view entry) { return std::string(entry.substr(0, entry.find('='))); }

bool IsDropped(const std::string& name, const std::vector<std::string>& extra) {
  if (name.starts_with(kDroppedLocalePrefix)) return true;
  for (const std::string_view dropped : kDroppedVariables) {
    if (name == dropped) return true;
  }
  for (const std::string& entry : extra) {
    if (name == VariableName(entry)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsDropped(VariableName(*entry), extra)) environment.emplace_back(*entry);
  }
  environment.emplace_back(kLocale);
  if (kCoverageBuild) environment.emplace_back(kCoverageErrors);
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

void UseChildEnvironment(const std::vector<std::string>& extra) {
  const std::vector<std::string> environment = ChildEnvironment(extra);
  clearenv();
  for (const std::string& entry : environment) {
    const std::size_t equals = entry.find('=');
    setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
}

}  // namespace zelvane::testing
