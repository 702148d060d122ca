// How a test says which run it wants: the program (the converter unless it
// names another), where it runs, its arguments, how long it may take and
// the size of its terminal; and the one way to put a FileBase, the bundled
// sample or another, where a run will convert it.
//
//   RunOptions options = ConverterRun().In(directory).With({PlaceSample(directory)}).Within(60);
//   RunOptions gzip = RunOf("gzip").With({"-dc", file});
//
// What is not the run's common course (a command prefix, a signal, what
// to do while it runs) is set on the RunOptions the builder gives. Whether
// the run has a terminal is the runner's: RunOnTerminal or
// RunWithoutTerminal.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/program_texts.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {

class RunBuilder {
 public:
  explicit RunBuilder(std::string program) { options_.program = std::move(program); }

  // Where the program runs; without it, the test's own working directory.
  RunBuilder& In(const std::string& directory) {
    options_.workingDirectory = directory;
    return *this;
  }
  RunBuilder& In(const TemporaryDirectory& directory) { return In(directory.path()); }
  RunBuilder& With(std::vector<std::string> args) {
    options_.args = std::move(args);
    return *this;
  }
  // The run fails its test when it has not ended after this.
  RunBuilder& Within(int seconds) {
    options_.timeoutSeconds = seconds;
    return *this;
  }
  // The terminal's size, for RunOnTerminal.
  RunBuilder& OnTerminalOf(int width, int height) {
    options_.width = width;
    options_.height = height;
    return *this;
  }

  // Implicit: a built run reads as the options it is.
  operator RunOptions() const { return options_; }

 private:
  RunOptions options_;
};

inline RunBuilder RunOf(std::string program) { return RunBuilder(std::move(program)); }
inline RunBuilder ConverterRun() { return RunBuilder(ZELVANE_BINARY); }

// The bundled sample FileBase.
inline std::string Sample() { return ReadFile(std::string(ZELVANE_SOURCE_DIR) + "/examples/sample.fb"); }

// Writes `fileBase` into `directory` as `name`; gives `name`, the argument
// that makes a run there convert it.
inline std::string PlaceFileBase(const std::string& directory, std::string_view fileBase,
                                 const std::string& name = kFileBaseName) {
  WriteFile(directory + "/" + name, fileBase);
  return name;
}
inline std::string PlaceFileBase(const TemporaryDirectory& directory, std::string_view fileBase,
                                 const std::string& name = kFileBaseName) {
  return PlaceFileBase(directory.path(), fileBase, name);
}

// The bundled sample, placed as PlaceFileBase places a FileBase.
inline std::string PlaceSample(const std::string& directory, const std::string& name = kFileBaseName) {
  return PlaceFileBase(directory, Sample(), name);
}
inline std::string PlaceSample(const TemporaryDirectory& directory, const std::string& name = kFileBaseName) {
  return PlaceSample(directory.path(), name);
}

}  // namespace zelvane::testing
