// The environment a test gives the programs it starts. What the caller of
// the suite happens to have set (a terminal type, a window size, a locale,
// a wish for no colour) would change what the program shows, so none of
// it is passed on: a run gets exactly the settings its test names.
#pragma once

#include <string>
#include <vector>

namespace zelvane::testing {

// The test process's own environment without the variables that change
// what a program shows (TERM, COLUMNS, LINES, NO_COLOR, LANG, LANGUAGE,
// every LC_*, and tmux's TMUX and TMUX_PANE), then LANG=C.UTF-8, then
// `extra` ("VAR=value" entries, which replace any of the same name).
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra = {});

// The same, for a forked child of the test before it runs code of the
// program in its own process: changes this process's environment.
void UseChildEnvironment(const std::vector<std::string>& extra = {});

}  // namespace zelvane::testing
