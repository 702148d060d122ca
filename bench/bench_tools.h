// Written here: which of the build's programs the rounds run, and how.
//
// The programs the bench runs, found in the build directory, and the steps
// every part of the bench takes with them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"

namespace bench {

struct Tools {
  std::filesystem::path converter;
  std::filesystem::path counting;          // the converter counting its allocations
  std::filesystem::path floor;             // the converter's system calls and nothing else
  std::filesystem::path measure;           // measure_run
  std::filesystem::path generate;          // make_bench_filebase
  std::filesystem::path static_converter;  // the converter with the C++ runtime linked in
  std::filesystem::path micro;             // the micro benchmarks, where they are built
};

// The tools of BUILD_DIR; throws, naming the first one missing, when one
// that every run needs is not there (the micro benchmarks may be missing).
Tools FindTools(const std::filesystem::path& build_dir, const std::filesystem::path& static_converter);

// Writes the FileBase of RECORDS records in AREAS IdCodes into RUN_DIRECTORY
// (an empty file for no records).
void MakeFileBase(const Tools& tools, const std::filesystem::path& run_directory, std::int64_t records,
                  std::int64_t areas);

// Runs measure_run with ARGUMENTS in RUN_DIRECTORY emptied but for the
// FileBase; its report, and before it what the program itself wrote, with
// no newline at the end.
Finished Measure(const Tools& tools, const std::filesystem::path& run_directory,
                 const std::vector<std::string>& arguments);

}  // namespace bench
