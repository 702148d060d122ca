// The bundled sample converted by one copy of the converter (the built one,
// an installed one, a packaged one), so that copies can be compared.
#pragma once

#include <filesystem>
#include <string>

#include "support/conversion_runs.h"

namespace zelvane::testing {

// The build directory: the converter is built at its top.
inline std::string BuildDirectory() { return std::filesystem::path(ZELVANE_BINARY).parent_path().string(); }

using SampleConversion = CleanRun;

// `program sample.fb`, without a terminal, in a scratch directory holding
// only a copy of examples/sample.fb.
inline SampleConversion ConvertSample(const std::string& program) { return RunCleanly(Sample(), "sample.fb", program); }

}  // namespace zelvane::testing
