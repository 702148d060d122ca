/*
 * Filters the test process's own environment into a list for a started program, and can install
 * that list in the current process. Both entry points use the same filter, so a spawned program
 * and a forked child get the same settings.
 */
#include "support/child_environment.h"

#include <stdlib.h>

#include <array>
#include <string_view>

extern char** environ;

namespace zelvane::testing {
namespace {

constexpr std::string_view kLocale = "LANG=C.UTF-8";

constexpr std::array<std::string_view, 8> kDroppedVariables = {"TERM", "COLUMNS",  "LINES", "NO_COLOR",
                                                               "LANG", "LANGUAGE", "TMUX",  "TMUX_PANE"};
constexpr std::string_view kDroppedLocalePrefix = "LC_";

std::string VariableName(std::string_view entry) { return std::string(entry.substr(0, entry.find('='))); }

// Names are compared whole, so TERMINFO stays although TERM goes; only LC_ matches by its start.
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
  // Added after the filter, which would drop it, and before `extra`: with LANG=C there, the list
  // holds LANG twice, and in UseChildEnvironment the later entry wins.
  environment.emplace_back(kLocale);
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

void UseChildEnvironment(const std::vector<std::string>& extra) {
  const std::vector<std::string> environment = ChildEnvironment(extra);
  // The list must be complete by now, since clearenv empties the environment that ChildEnvironment
  // reads.
  clearenv();
  for (const std::string& entry : environment) {
    const std::size_t equals = entry.find('=');
    setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
}

}  // namespace zelvane::testing
