// The bench's programs; why they are written here: bench_tools.h.
#include "bench_tools.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "bench_support.h"

namespace bench {
namespace {

// Checks that the build made the programs the bench needs, then uses them to put a FileBase into a
// run directory and to run a command there under measure_run. FindTools comes first, as
// MakeFileBase and Measure start the paths it returns without checking them again.
bool IsExecutable(const std::filesystem::path& file) {
  return std::filesystem::is_regular_file(file) && access(file.c_str(), X_OK) == 0;
}

void Require(const std::filesystem::path& tool) {
  if (!IsExecutable(tool)) throw std::runtime_error(Format("no %s; make bench builds it", tool.c_str()));
}

}  // namespace

Tools FindTools(const std::filesystem::path& build_dir, const std::filesystem::path& static_converter) {
  Tools tools{build_dir / "zelvane",          build_dir / "count_allocations",
              build_dir / "bench" / "floor",  build_dir / "bench" / "measure_run",
              build_dir / "bench" / "make_bench_filebase", static_converter,
              build_dir / "bench" / "micro_bench"};
  for (const auto* tool : {&tools.converter, &tools.counting, &tools.floor, &tools.measure, &tools.generate,
                           &tools.static_converter}) {
    Require(*tool);
  }
  // An empty path stands for micro benchmarks that were not built; a missing tool from the list
  // above throws instead.
  if (!IsExecutable(tools.micro)) tools.micro.clear();
  return tools;
}

void MakeFileBase(const Tools& tools, const std::filesystem::path& run_directory, std::int64_t records,
                  std::int64_t areas) {
  const std::filesystem::path file = run_directory / kFileBaseName;
  std::filesystem::remove(file);
  // The generator refuses fewer records than areas, and fewer than one area, so 0 records with 1
  // area would exit 1; the empty file is made here instead.
  if (records == 0) {
    std::ofstream empty(file, std::ios::binary);
    if (!empty) throw std::runtime_error(Format("cannot write %s", file.c_str()));
    return;
  }
  const int status = Run({tools.generate.string(), std::to_string(records), std::to_string(areas), file.string()},
                         run_directory);
  if (status != 0) throw std::runtime_error(Format("make_bench_filebase failed (exit %d)", status));
}

Finished Measure(const Tools& tools, const std::filesystem::path& run_directory,
                 const std::vector<std::string>& arguments) {
  // Files left by an earlier run would change what the converter finds, so they go first; the
  // FileBase stays and serves run after run.
  CleanRunDirectory(run_directory);
  std::vector<std::string> argv{tools.measure.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // A failed run does not throw here: its status is handed back in exit_status.
  Finished finished = Capture(argv, run_directory);
  while (!finished.output.empty() && finished.output.back() == '\n') finished.output.pop_back();
  return finished;
}

}  // namespace bench
