// The extras; why they are written here: bench_extras.h.
#include "bench_extras.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"

namespace bench {
namespace {

constexpr std::int64_t kRuntimeRecords = 1000;
constexpr std::int64_t kRuntimeAreas = 10;
constexpr std::int64_t kAllocationAreas = 10;
constexpr std::int64_t kAllocationRecords[] = {2000, 200000};

// A program timed in rounds: its label and the arguments of measure_run.
struct Contender {
  std::string label;
  std::vector<std::string> arguments;
};

// One run of CONTENDER: the floor's own time of its calls, or else the wall
// time of the whole process.
double TimeOnce(const Tools& tools, const std::filesystem::path& run, const Contender& contender) {
  const Finished report = Measure(tools, run, contender.arguments);
  // A report without exit= counts as -1 and so as a failure; the status of the measuring command
  // has to be 0 as well.
  if (ValueOf("exit", report.output).value_or(-1) != 0 || report.exit_status != 0) {
    throw std::runtime_error(Format("%s failed: %s", contender.label.c_str(), report.output.c_str()));
  }
  const auto floor_ns = ValueOf("floor_ns", report.output);
  return static_cast<double>(floor_ns ? *floor_ns : ValueOf("wall_ns", report.output).value_or(0));
}

// The times of each contender, one per round, each round starting with the
// next contender.
std::vector<std::vector<double>> TimeInRounds(const Tools& tools, const std::filesystem::path& run,
                                              const std::vector<Contender>& contenders, int rounds) {
  std::vector<std::vector<double>> times(contenders.size());
  for (std::size_t round = 0; round < static_cast<std::size_t>(rounds); ++round) {
    for (std::size_t j = 0; j < contenders.size(); ++j) {
      // With three contenders, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0. Each time still goes
      // to the list of its own contender, so entry r of every list is from round r, as MedianRatio
      // needs to pair them.
      const std::size_t k = (round + j) % contenders.size();
      times[k].push_back(TimeOnce(tools, run, contenders[k]));
    }
  }
  return times;
}

// The rounds of CASE_NAME: per contender its median time and its median
// ratio to the first contender.
void Compare(const Tools& tools, const std::filesystem::path& run, const char* case_name,
             const std::vector<Contender>& contenders, int rounds, std::ofstream& csv) {
  const auto times = TimeInRounds(tools, run, contenders, rounds);
  // There must be at least one contender: the first is the base of the ratios and names it on the
  // console.
  const char* first = contenders.front().label.c_str();
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    const char* label = contenders[i].label.c_str();
    const std::string ms = Format("%.2f", Median(times[i]) / 1e6);
    const std::string ratio = Format("%.3f", MedianRatio(times[i], times.front()));
    csv << Format("%s,%s,%d,%s,%s\n", case_name, label, rounds, ms.c_str(), ratio.c_str()) << std::flush;
    std::printf("bench_extras: %s: %s %s ms, %s x %s\n", case_name, label, ms.c_str(), ratio.c_str(), first);
  }
}

// One run each: the count is exact.
void CountAllocations(const Tools& tools, const std::filesystem::path& run, std::ofstream& csv) {
  for (const std::int64_t records : kAllocationRecords) {
    MakeFileBase(tools, run, records, kAllocationAreas);
    // Measure clears the directory by itself, but this run goes through Capture, so files of
    // earlier runs have to be removed here.
    CleanRunDirectory(run);
    const Finished counted =
        Capture({tools.counting.string(), std::string(kFileBaseName)}, run, Streams::kDetached);
    const auto allocations = ValueOf("allocations", counted.output);
    if (!allocations) throw std::runtime_error("count_allocations reported no allocations");
    const long long count = *allocations;
    // The row fits the columns of the timed cases: 1 for the rounds, the count in place of the
    // median time, and an empty last field because there is no ratio.
    csv << Format("allocations,R=%lld n=%lld,1,%lld,\n", static_cast<long long>(records),
                  static_cast<long long>(kAllocationAreas), count)
        << std::flush;
    std::printf("bench_extras: allocations of a run, R = %lld, n = %lld: %lld\n", static_cast<long long>(records),
                static_cast<long long>(kAllocationAreas), count);
  }
}

Contender Program(const char* label, const std::filesystem::path& program) {
  return {label, {"--", program.string(), std::string(kFileBaseName)}};
}

}  // namespace

void RunExtras(const Tools& tools, const std::filesystem::path& run_directory, const std::filesystem::path& csv_file,
               int rounds) {
  std::ofstream csv(csv_file);
  if (!csv) throw std::runtime_error(Format("cannot write %s", csv_file.c_str()));
  csv << "case,program,rounds,median_ms,ratio_to_first\n";
  CountAllocations(tools, run_directory, csv);

  // The floor first, so the ratios are to it.
  MakeFileBase(tools, run_directory, kRuntimeRecords, kRuntimeAreas);
  Compare(tools, run_directory, "runtime",
          {Program("floor", tools.floor), Program("dynamic", tools.converter),
           Program("static", tools.static_converter)},
          rounds, csv);
  std::printf("bench_extras: results in %s\n", csv_file.c_str());
}

}  // namespace bench
