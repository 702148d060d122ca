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
// micro benchmarks where they are built. --extras runs the extras alone.
//
// Environment: BENCH_REPEATS runs of each program per size (default 5; three
// times as many for the short runs, 3 for the longest and for the million
// records), BENCH_SIZES to run only some sizes ("R:n R:n ..."),
// BENCH_EXTRA_ROUNDS the rounds of each extra (default 15), TMPDIR where the
// FileBases and the output go (its file system is part of what is measured).
#include <sched.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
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
#include "bench_support.h"
#include "bench_tools.h"
#include "child_process.h"

namespace fs = std::filesystem;

namespace {

using bench::Format;

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kDefaultRepeats = 5;
constexpr int kDefaultBigRepeats = 3;
constexpr int kDefaultExtraRounds = 15;
constexpr std::int64_t kBigRecords = 1'000'000;
// Sizes of fewer reads than this are cheap and the noisiest: three times as
// many runs. Those of more get fewer (20 s each here), to keep the whole
// within 15 minutes.
constexpr std::int64_t kShortReads = 1'000'000;
constexpr std::int64_t kLongReads = 15'000'000;
constexpr std::string_view kDefaultSizes =
    "0:0 1000:1 1000:10 1000:100 1000:200 10000:1 10000:10 10000:100 10000:200 "
    "100000:1 100000:10 100000:100 100000:200 1000000:1";

struct Size {
  std::int64_t records = 0;
  std::int64_t areas = 0;
};

enum Kind : std::size_t { kConverter, kFloor, kTerminal, kKinds };
constexpr std::array<const char*, kKinds> kKindNames = {"converter", "floor", "terminal"};

// The runs of one program on one size, one per round.
struct Samples {
  std::vector<double> time_ns;
  std::vector<double> rss_kb;
};

struct SizeResult {
  Size size;
  std::int64_t reads = 0;
  std::int64_t writes = 0;
  std::array<Samples, kKinds> samples;
  int runs = 0;
};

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

int RunsFor(Size size, int repeats, int big_repeats) {
  const std::int64_t reads = size.records * (size.areas + 1);
  if (size.records >= kBigRecords || reads > kLongReads) return big_repeats;
  if (reads < kShortReads) return repeats * 3;
  return repeats;
}

// The first "model name" of /proc/cpuinfo.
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

class SizeRunner {
 public:
  SizeRunner(const bench::Tools& tools, fs::path run) : tools_(tools), run_(std::move(run)) {}

  SizeResult Measure(Size size, int runs) {
    result_ = SizeResult{size, 0, 0, {}, runs};
    bench::MakeFileBase(tools_, run_, size.records, size.areas);
    MeasureFirstRound();
    // The program that runs first in a round runs measurably slower or
    // faster here than the others, so each round starts with the next one.
    for (std::size_t round = 1; round < static_cast<std::size_t>(runs); ++round) {
      for (std::size_t j = 0; j < kKinds; ++j) MeasureOnce(static_cast<Kind>((round + j) % kKinds));
    }
    fs::remove(run_ / bench::kFileBaseName);
    bench::CleanRunDirectory(run_);
    return result_;
  }

 private:
  // The first round also compares what the converter and the floor wrote.
  void MeasureFirstRound() {
    MeasureOnce(kConverter);
    const auto converter_outputs = bench::OutputsOf(run_);
    MeasureOnce(kFloor);
    const auto floor_outputs = bench::OutputsOf(run_);
    if (converter_outputs != floor_outputs) ReportOtherOutputs(converter_outputs, floor_outputs);
    MeasureOnce(kTerminal);
  }

  std::vector<std::string> ArgumentsFor(Kind kind) const {
    const std::string file(bench::kFileBaseName);
    switch (kind) {
      case kTerminal:
        return {"--terminal", "--", tools_.converter.string(), file};
      case kFloor:
        return {"--", tools_.floor.string(), file};
      default:
        return {"--", tools_.converter.string(), file};
    }
  }

  void MeasureOnce(Kind kind) {
    const bench::Finished report = bench::Measure(tools_, run_, ArgumentsFor(kind));
    const std::string& text = report.output;
    if (bench::ValueOf("exit", text).value_or(-1) != 0 || report.exit_status != 0) {
      throw std::runtime_error(Format("the %s run failed on %lld records, %lld areas: %s", kKindNames[kind],
                                      static_cast<long long>(result_.size.records),
                                      static_cast<long long>(result_.size.areas), text.c_str()));
    }
    Samples& samples = result_.samples[kind];
    if (kind == kFloor) {
      samples.time_ns.push_back(static_cast<double>(bench::ValueOf("floor_ns", text).value_or(0)));
      result_.reads = bench::ValueOf("reads", text).value_or(0);
      result_.writes = bench::ValueOf("writes", text).value_or(0);
    } else {
      samples.time_ns.push_back(static_cast<double>(bench::ValueOf("wall_ns", text).value_or(0)));
    }
    samples.rss_kb.push_back(static_cast<double>(bench::ValueOf("max_rss_kb", text).value_or(0)));
  }

  [[noreturn]] void ReportOtherOutputs(const std::vector<std::string>& converter,
                                       const std::vector<std::string>& floor) const {
    std::string differences;
    std::size_t shown = 0;
    constexpr std::size_t kShownAtMost = 10;
    for (const auto& line : converter) {
      if (shown < kShownAtMost && std::find(floor.begin(), floor.end(), line) == floor.end()) {
        differences += Format("\n< %s", line.c_str());
        ++shown;
      }
    }
    for (const auto& line : floor) {
      if (shown < kShownAtMost && std::find(converter.begin(), converter.end(), line) == converter.end()) {
        differences += Format("\n> %s", line.c_str());
        ++shown;
      }
    }
    throw std::runtime_error(Format("the floor wrote other files than the converter for %lld records, %lld areas%s",
                                    static_cast<long long>(result_.size.records),
                                    static_cast<long long>(result_.size.areas), differences.c_str()));
  }

  const bench::Tools& tools_;
  fs::path run_;
  SizeResult result_;
};

// The medians of one size, as results.csv and the table show them.
struct SizeLine {
  std::int64_t records, areas, reads, writes;
  double converter_ms, floor_ms, ratio, terminal_ms, terminal_ratio;
  long long converter_rss, terminal_rss, floor_rss;
  double reads_per_second;
  int runs;
};

SizeLine Summarize(const SizeResult& result) {
  const auto& s = result.samples;
  const double converter_ns = bench::Median(s[kConverter].time_ns);
  // Each ratio from the runs of one round, made one right after the other,
  // so that a machine that is slower for a while slows both.
  return {result.size.records,
          result.size.areas,
          result.reads,
          result.writes,
          converter_ns / 1e6,
          bench::Median(s[kFloor].time_ns) / 1e6,
          bench::MedianRatio(s[kConverter].time_ns, s[kFloor].time_ns),
          bench::Median(s[kTerminal].time_ns) / 1e6,
          bench::MedianRatio(s[kTerminal].time_ns, s[kFloor].time_ns),
          static_cast<long long>(bench::Median(s[kConverter].rss_kb)),
          static_cast<long long>(bench::Median(s[kTerminal].rss_kb)),
          static_cast<long long>(bench::Median(s[kFloor].rss_kb)),
          static_cast<double>(result.reads) / (converter_ns / 1e9),
          result.runs};
}

constexpr const char* kCsvHeader =
    "records,areas,reads,writes,converter_ms,floor_ms,ratio,terminal_ms,terminal_ratio,converter_rss_kb,"
    "terminal_rss_kb,floor_rss_kb,reads_per_second,runs\n";

std::string CsvLine(const SizeLine& l) {
  return Format("%lld,%lld,%lld,%lld,%.3f,%.3f,%.3f,%.3f,%.3f,%lld,%lld,%lld,%.0f,%d\n",
                static_cast<long long>(l.records), static_cast<long long>(l.areas),
                static_cast<long long>(l.reads), static_cast<long long>(l.writes), l.converter_ms, l.floor_ms,
                l.ratio, l.terminal_ms, l.terminal_ratio, l.converter_rss, l.terminal_rss, l.floor_rss,
                l.reads_per_second, l.runs);
}

void PrintTable(const std::vector<SizeLine>& lines, const std::string& machine) {
  std::printf("\nMedians of the runs (%s). Times in ms; converter and terminal: the whole process;\n", machine.c_str());
  std::printf("floor: its system calls alone. Ratios: the median of the ratios of each round. RSS: peak\n");
  std::printf("resident set in KiB.\n");
  std::printf("%9s %5s %10s %8s %11s %10s %6s %11s %6s %8s %8s %8s %10s\n", "records", "areas", "reads", "writes",
              "converter", "floor", "ratio", "terminal", "ratio", "conv_rss", "term_rss", "flr_rss", "reads/s");
  for (const SizeLine& l : lines) {
    std::printf("%9lld %5lld %10lld %8lld %11.1f %10.1f %6.3f %11.1f %6.3f %8lld %8lld %8lld %10.0f\n",
                static_cast<long long>(l.records), static_cast<long long>(l.areas),
                static_cast<long long>(l.reads), static_cast<long long>(l.writes), l.converter_ms, l.floor_ms,
                l.ratio, l.terminal_ms, l.terminal_ratio, l.converter_rss, l.terminal_rss, l.floor_rss,
                l.reads_per_second);
  }
}

const SizeLine* OneArea(const std::vector<SizeLine>& lines, std::int64_t records) {
  for (const SizeLine& l : lines) {
    if (l.areas == 1 && l.records == records) return &l;
  }
  return nullptr;
}

double Growth(long long small, long long large) {
  return 100.0 * static_cast<double>(large - small) / static_cast<double>(small);
}

// Memory: the converter holds one record and the IdCode list, whatever R.
void PrintMemoryGrowth(const std::vector<SizeLine>& lines) {
  const SizeLine* small = OneArea(lines, 1000);
  const SizeLine* large = OneArea(lines, kBigRecords);
  if (small == nullptr || large == nullptr || small->converter_rss == 0 || large->converter_rss == 0) return;
  std::printf("Peak RSS, 1,000 against %lld records: %lld KiB and %lld KiB (%+.1f%%); on a terminal %lld and %lld KiB "
              "(%+.1f%%)\n",
              static_cast<long long>(kBigRecords), small->converter_rss, large->converter_rss,
              Growth(small->converter_rss, large->converter_rss), small->terminal_rss, large->terminal_rss,
              Growth(small->terminal_rss, large->terminal_rss));
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  if (!out) throw std::runtime_error(Format("cannot write %s", file.c_str()));
}

void RunSizes(const bench::Tools& tools, const Scratch& scratch, const fs::path& results) {
  const int repeats = CountFromEnvironment("BENCH_REPEATS", kDefaultRepeats);
  const int big_repeats = CountFromEnvironment("BENCH_REPEATS", kDefaultBigRepeats);
  const std::vector<Size> sizes = SizesFromEnvironment();
  const std::string machine = Machine();
  std::printf("bench: %s\n", machine.c_str());
  std::printf("bench: scratch directory on %s; runs per size in the runs column\n", DeviceOf(scratch.path()).c_str());

  const fs::path csv_file = results / "results.csv";
  std::ofstream csv(csv_file);
  if (!csv) throw std::runtime_error(Format("cannot write %s", csv_file.c_str()));
  csv << kCsvHeader << std::flush;
  SizeRunner runner(tools, scratch.run());
  std::vector<SizeLine> lines;
  for (const Size size : sizes) {
    lines.push_back(Summarize(runner.Measure(size, RunsFor(size, repeats, big_repeats))));
    const SizeLine& line = lines.back();
    csv << CsvLine(line) << std::flush;
    std::printf("bench: %lld records, %lld areas: converter %.1f ms, floor %.1f ms\n",
                static_cast<long long>(size.records), static_cast<long long>(size.areas), line.converter_ms,
                line.floor_ms);
  }
  PrintTable(lines, machine);
  std::printf("\n");
  PrintMemoryGrowth(lines);
  WriteText(results / "machine.txt", Format("%s\n", machine.c_str()));
}

void RunMicroBenchmarks(const bench::Tools& tools) {
  if (tools.micro.empty()) return;
  std::printf("\nMicro benchmarks (in memory, no system calls):\n");
  const int status =
      bench::Run({tools.micro.string(), "--benchmark_min_time=0.2"}, fs::current_path(), bench::Streams::kErrorToOut);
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
