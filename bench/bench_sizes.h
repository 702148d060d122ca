// Written here, not taken from a tool: the turn-about rounds of converter
// and floor, the floor's own call time, and the comparison of their output
// files are nothing a timing tool does.
//
// The FileBase sizes of the bench: for each, the converter without a
// terminal, the floor and the converter on a terminal, in rounds, each round
// starting with the next program; the output files of the converter and the
// floor compared in the first round. Per size one line on the console and
// one in the CSV file (the columns bench/results.gp reads), then the table
// of all sizes and, when both were run, the peak memory of 1,000 records
// against 1,000,000.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_tools.h"

namespace bench {

struct Size {
  std::int64_t records = 0;
  std::int64_t areas = 0;
};

struct SizeSettings {
  std::vector<Size> sizes;
  int repeats = 0;      // runs per size (three times as many for the short ones)
  int big_repeats = 0;  // runs of the longest sizes and of the million records
};

void RunSizes(const Tools& tools, const std::filesystem::path& run_directory, const SizeSettings& settings,
              const std::string& machine, const std::filesystem::path& csv_file);

}  // namespace bench
