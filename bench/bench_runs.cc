// Written here, not taken from a tool: hyperfine times each command in a
// run of its own, while these rounds run the converter, the floor and the
// converter on a terminal one right after the other, in turn, and set the
// converter's whole process against the floor's own call time.
//
// bench_runs [--extras] BUILD_DIR STATIC_CONVERTER
//
// The whole run against its system-call floor (make bench). For FileBases of
// R = 1,000, 10,000 and 100,000 records in n = 1, 10, 100 and 200 areas
// (realistic records, see realistic_records.h), plus an empty one (the fixed
// cost of a run) and one of 1,000,000 records (memory must not grow with R),
// it runs, in turn and several times each:
//
//   converter  without a terminal (a session of its own; the line log goes
//              to /dev/null): wall time of the whole process
//   floor      the same system calls and nothing else (floor.cc): the time
//              of those calls alone, measured inside it
//   terminal   the converter on a pseudo-terminal, drawing its screen
//
// each through measure_run in an empty directory holding only the FileBase,
// and prints per size the median times, converter / floor, the peak resident
// memory of each and the records read per second; the output files of the
// converter and the floor are compared for every size. Results go to
// BUILD_DIR/bench/results.csv (the columns bench/results.gp reads); then the
// extras (bench_extras.h) to BUILD_DIR/bench/results-extras.csv, and the
// micro benchmarks where they are built (Google Benchmark's repetitions
// and aggregates). Beside the table, the instructions per read of the
// second pass against the floor's (BUILD_DIR/bench/instructions.txt).
// --extras runs the extras alone.
//
// Environment: BENCH_REPEATS runs of each program per size (default 5; three
// times as many for the short runs, 3 for the longest and for the million
// records), BENCH_SIZES to run only some sizes ("R:n R:n ..."),
// BENCH_EXTRA_ROUNDS the rounds of each extra (default 15), TMPDIR where the
// FileBases and the output go (its file system is part of what is measured).
#include <sched.h>
#include <sys/utsname.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench_extras.h"
#include "bench_sizes.h"
#include "bench_support.h"
#include "bench_tools.h"
#include "child_process.h"

namespace fs = std::filesystem;

namespace {

using bench::Format;
using bench::Size;

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kDefaultRepeats = 5;
constexpr int kDefaultBigRepeats = 3;
constexpr int kDefaultExtraRounds = 15;
constexpr std::string_view kDefaultSizes =
    "0:0 1000:1 1000:10 1000:100 1000:200 10000:1 10000:10 10000:100 10000:200 "
    "100000:1 100000:10 100000:100 100000:200 1000000:1";

// The scratch directory, removed with everything in it when the bench ends.
class Scratch {
 public:
  Scratch() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    pattern += "/zelvane-bench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error(Format("cannot make %s", pattern.c_str()));
    path_ = pattern;
    fs::create_directory(run());
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }
  fs::path run() const { return path_ / "run"; }

 private:
  fs::path path_;
};

std::int64_t ParseCount(std::string_view text, const char* what) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    throw std::runtime_error(Format("%s: not a count: '%.*s'", what, static_cast<int>(text.size()), text.data()));
  }
  return value;
}

int CountFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return static_cast<int>(ParseCount(text, name));
}

// "R:n R:n ...", blank-separated.
std::vector<Size> SizesFromEnvironment() {
  const char* text = std::getenv("BENCH_SIZES");
  std::istringstream words(text != nullptr && *text != '\0' ? std::string(text) : std::string(kDefaultSizes));
  std::vector<Size> sizes;
  for (std::string word; words >> word;) {
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos) throw std::runtime_error(Format("BENCH_SIZES: not R:n: '%s'", word.c_str()));
    const std::string_view view(word);
    sizes.push_back({ParseCount(view.substr(0, colon), "BENCH_SIZES"), ParseCount(view.substr(colon + 1), "BENCH_SIZES")});
  }
  return sizes;
}

std::string CpuName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (!line.starts_with("model name")) continue;
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos && line.find_first_not_of(" \t", 10) == colon) return line.substr(colon + 2);
  }
  return "unknown CPU";
}

std::string Machine() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  utsname system{};
  uname(&system);
  return Format("%d cores, %s, Linux %s", cores, CpuName().c_str(), system.release);
}

// The device of the file system DIRECTORY is on: the mount with the longest
// mount point that holds it (the last one mounted there).
std::string DeviceOf(const fs::path& directory) {
  const std::string path = fs::canonical(directory).string();
  std::ifstream mounts("/proc/self/mounts");
  std::string device = "unknown";
  std::size_t longest = 0;
  for (std::string source, point, rest; mounts >> source >> point && std::getline(mounts, rest);) {
    const bool holds = point == "/" || (path.starts_with(point) && (path.size() == point.size() || path[point.size()] == '/'));
    if (holds && point.size() >= longest) {
      longest = point.size();
      device = source;
    }
  }
  return device;
}


void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  if (!out) throw std::runtime_error(Format("cannot write %s", file.c_str()));
}

void RunSizes(const bench::Tools& tools, const Scratch& scratch, const fs::path& results) {
  const bench::SizeSettings settings{SizesFromEnvironment(), CountFromEnvironment("BENCH_REPEATS", kDefaultRepeats),
                                     CountFromEnvironment("BENCH_REPEATS", kDefaultBigRepeats)};
  const std::string machine = Machine();
  std::printf("bench: %s\n", machine.c_str());
  std::printf("bench: scratch directory on %s; runs per size in the runs column\n", DeviceOf(scratch.path()).c_str());
  bench::RunSizes(tools, scratch.run(), settings, machine, results / "results.csv");
  WriteText(results / "machine.txt", Format("%s\n", machine.c_str()));
}

// Beside the timed ratios, the converter's instructions per read against
// the floor's (scripts/instructions_per_read.sh; skipped without
// valgrind), which no load on the machine changes.
void CountInstructions(const fs::path& build_dir, const fs::path& results) {
  std::printf("\nInstructions per read and per line write (callgrind):\n");
  const bench::Finished counted =
      bench::Capture({ZELVANE_SHELL, ZELVANE_INSTRUCTIONS_SCRIPT, build_dir.string()}, fs::current_path(),
                     bench::Streams::kErrorToOut);
  std::printf("%s", counted.output.c_str());
  if (counted.exit_status != 0) throw std::runtime_error(Format("counting instructions failed (exit %d)", counted.exit_status));
  WriteText(results / "instructions.txt", counted.output);
}
void RunMicroBenchmarks(const bench::Tools& tools) {
  if (tools.micro.empty()) return;
  std::printf("\nMicro benchmarks (in memory, no system calls):\n");
  const int status =
      bench::Run({tools.micro.string(), "--benchmark_min_time=0.2", "--benchmark_repetitions=5",
                  "--benchmark_report_aggregates_only=true"},
                 fs::current_path(), bench::Streams::kErrorToOut);
  if (status != 0) throw std::runtime_error(Format("the micro benchmarks failed (exit %d)", status));
}

struct Options {
  bool extras_only = false;
  fs::path build_dir;
  fs::path static_converter;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  int first = 1;
  if (first < argc && std::string_view(argv[first]) == "--extras") {
    options.extras_only = true;
    ++first;
  }
  if (argc - first != 2) return std::nullopt;
  options.build_dir = fs::absolute(argv[first]);
  options.static_converter = fs::absolute(argv[first + 1]);
  return options;
}

void RunBench(const Options& options) {
  const std::time_t started = std::time(nullptr);
  const bench::Tools tools = bench::FindTools(options.build_dir, options.static_converter);
  const int extra_rounds = CountFromEnvironment("BENCH_EXTRA_ROUNDS", kDefaultExtraRounds);
  const fs::path results = options.build_dir / "bench";
  const Scratch scratch;
  if (options.extras_only) {
    bench::RunExtras(tools, scratch.run(), results / "results-extras.csv", extra_rounds);
    return;
  }
  RunSizes(tools, scratch, results);
  CountInstructions(options.build_dir, results);
  std::printf("\n");
  bench::RunExtras(tools, scratch.run(), results / "results-extras.csv", extra_rounds);
  RunMicroBenchmarks(tools);
  std::printf("\nbench: results in %s (%lld s in all)\n", (results / "results.csv").c_str(),
              static_cast<long long>(std::time(nullptr) - started));
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: bench_runs [--extras] BUILD_DIR STATIC_CONVERTER\n");
    return kUsage;
  }
  bench::PassOnInterrupts();
  try {
    RunBench(*options);
  } catch (const bench::Interrupted& interrupted) {
    return 128 + interrupted.signal();
  } catch (const std::exception& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "bench: %s\n", error.what());
    return kFailed;
  }
  return 0;
}
