// The bundled sample converted by one copy of the converter (the built one,
// an installed one, a packaged one), so that copies can be compared.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {

// The build directory: the converter is built at its top.
inline std::string BuildDirectory() { return std::filesystem::path(ZELVANE_BINARY).parent_path().string(); }

struct SampleConversion {
  ProcessRun run;
  std::map<std::string, std::string> files;  // the working directory afterwards
};

// `program sample.fb`, without a terminal, in a scratch directory holding
// only a copy of examples/sample.fb.
inline SampleConversion ConvertSample(const std::string& program) {
  TemporaryDirectory directory;
  std::filesystem::copy_file(std::filesystem::path(ZELVANE_SOURCE_DIR) / "examples/sample.fb",
                             directory / "sample.fb");
  RunOptions options;
  options.program = program;
  options.workingDirectory = directory.path();
  options.args = {"sample.fb"};
  SampleConversion conversion;
  conversion.run = RunWithoutTerminal(options);
  conversion.files = EntriesOf(directory.path());
  return conversion;
}

}  // namespace zelvane::testing
