// The costs that grow with something other than the FileBase, and start-up:
//
//   allocations  the heap allocations of a run (count_allocations) for
//                R = 2,000 and R = 200,000 records in 10 IdCodes: they must
//                be the same
//   terminal     300 IdCodes (R = 1,000) on pseudo-terminals of 80 x 25,
//                300 x 100 and 4000 x 4000, against the run on 80 x 25
//   runtime      the converter as built and with the C++ runtime linked
//                statically against the floor, at R = 1,000, n = 10
//   startup      both converters on an empty FileBase
//
// Rounds interleaved, each starting with the next program in turn; medians
// of the per-round ratios. One line per result on the console and in the
// CSV file (case,program,rounds,median_ms,ratio_to_first).
#pragma once

#include <filesystem>

#include "bench_tools.h"

namespace bench {

void RunExtras(const Tools& tools, const std::filesystem::path& run_directory, const std::filesystem::path& csv_file,
               int rounds);

}  // namespace bench
