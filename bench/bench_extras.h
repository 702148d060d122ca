// What bench_runs measures besides the sizes, and no packaged tool can:
//
//   allocations  the heap allocations of a run (count_allocations, the
//                converter with a counting operator new) for R = 2,000 and
//                R = 200,000 records in 10 IdCodes: they must be the same
//   runtime      the converter as built and with the C++ runtime linked
//                statically against the floor's own call time, at
//                R = 1,000, n = 10
//
// Rounds interleaved, each starting with the next program in turn; medians
// of the per-round ratios. One line per result on the console and in the
// CSV file (case,program,rounds,median_ms,ratio_to_first). The converter
// timed against itself (terminal sizes, start-up) is hyperfine's:
// bench/program_timings.sh.
#pragma once

#include <filesystem>

#include "bench_tools.h"

namespace bench {

void RunExtras(const Tools& tools, const std::filesystem::path& run_directory, const std::filesystem::path& csv_file,
               int rounds);

}  // namespace bench
