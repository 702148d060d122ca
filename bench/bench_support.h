// Written here: the few helpers (medians of round ratios, the reports of
// measure_run and the floor) that the hand-made rounds need; the rest of
// the timing statistics are hyperfine's and Google Benchmark's.
//
// What the bench's runs share: text formatting, the reports of measure_run
// and the other tools, medians, and the run directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_texts.h"

namespace bench {

// The name every run's FileBase has in its run directory.
inline constexpr std::string_view kFileBaseName = zelvane::testing::kFileBaseName;

// printf into a string.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

// The number after NAME= in the last line of REPORT that has one
// ("wall_ns=8300000 max_rss_kb=2652 exit=0").
std::optional<std::int64_t> ValueOf(std::string_view name, std::string_view report);

// The middle value, or the mean of the two middle ones; 0 for none.
double Median(std::vector<double> values);

// The median of the ratios of the values made in the same round.
double MedianRatio(const std::vector<double>& numerators, const std::vector<double>& denominators);

// The ratios of the values made in the same round, in order of size.
std::vector<double> SortedRatios(const std::vector<double>& numerators, const std::vector<double>& denominators);

// Empties DIRECTORY but for the FileBase.
void CleanRunDirectory(const std::filesystem::path& directory);

// "NAME CHECKSUM" for each file a run wrote in DIRECTORY, by name.
std::vector<std::string> OutputsOf(const std::filesystem::path& directory);

}  // namespace bench
