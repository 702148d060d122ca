// The sizes' rounds; why they are written here: bench_sizes.h.
#include "bench_sizes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"

namespace bench {
namespace {

// Times three kinds of run for each requested size and reduces them to medians. RunSizes hands one
// size after another to a single SizeRunner; its samples go through Summarize into a SizeLine, and
// from there to the CSV file, the console and the closing table. Samples are kept by kind and in
// round order, and that order has to hold until Summarize has divided the runs of one round by
// each other. A failed run or a difference between the output files throws, so the sizes after it
// are not run.
constexpr std::int64_t kBigRecords = 1'000'000;
// Sizes of fewer reads than kShortReads are cheap and the noisiest: three
// times as many runs. Those of more than kLongReads (20 s each here) get
// fewer, to keep the whole within 15 minutes.
constexpr std::int64_t kShortReads = 1'000'000;
constexpr std::int64_t kLongReads = 15'000'000;

// Unscoped on purpose of use: the values index the sample and name arrays directly. kKinds must
// stay last, since it is both the array size and the modulus of the rotation, and kKindNames must
// follow the same order.
enum Kind : std::size_t { kConverter, kFloor, kTerminal, kKinds };
constexpr std::array<const char*, kKinds> kKindNames = {"converter", "floor", "terminal"};

// The runs of one program on one size, one per round.
struct Samples {
  // Index i is round i in every kind's vectors, because each round adds one entry per kind. The
  // ratios rely on this.
  std::vector<double> time_ns;
  std::vector<double> cpu_ns;  // user and system: steadier than the wall time on a shared machine
  std::vector<double> rss_kb;
};

struct SizeResult {
  Size size;
  // Reads and writes are the floor's own counts, taken over from its report; the converter's
  // reports are not asked for them.
  std::int64_t reads = 0;
  std::int64_t writes = 0;
  std::array<Samples, kKinds> samples;
  int runs = 0;
};


// Picks the number of rounds from the expected reads, areas + 1 passes over the records. With
// repeats 5 and big_repeats 3: 1000:200 gives 201,000 reads and 15 runs, 10000:100 gives 1,010,000
// and 5, 100000:200 gives 20,100,000 and 3. A million records in one area is just 2,000,000 reads,
// so the record count is tested separately, and first.
int RunsFor(Size size, int repeats, int big_repeats) {
  const std::int64_t reads = size.records * (size.areas + 1);
  if (size.records >= kBigRecords || reads > kLongReads) return big_repeats;
  if (reads < kShortReads) return repeats * 3;
  return repeats;
}


// Measures one size at a time in one directory. The result being built is a member so that
// MeasureOnce can add to it and the error messages can name its size. The Tools are held by
// reference and must outlive the runner.
class SizeRunner {
 public:
  SizeRunner(const Tools& tools, std::filesystem::path run) : tools_(tools), run_(std::move(run)) {}

  SizeResult Measure(Size size, int runs) {
    // Starts from empty samples, or the previous size's rounds would be mixed into this one.
    result_ = SizeResult{size, 0, 0, {}, runs};
    MakeFileBase(tools_, run_, size.records, size.areas);
    // Round 0 is run whatever RUNS says, so each kind has at least one sample and Summarize can
    // take the front and back of the ratios.
    MeasureFirstRound();
    // The program that runs first in a round runs measurably slower or
    // faster here than the others, so each round starts with the next one.
    for (std::size_t round = 1; round < static_cast<std::size_t>(runs); ++round) {
      // With three kinds, round 1 runs floor, terminal, converter; round 2 terminal, converter,
      // floor; round 3 is back to the order of round 0.
      for (std::size_t j = 0; j < kKinds; ++j) MeasureOnce(static_cast<Kind>((round + j) % kKinds));
    }
    // CleanRunDirectory spares the FileBase, so it is removed separately to leave the directory
    // empty for the next size.
    std::filesystem::remove(run_ / kFileBaseName);
    CleanRunDirectory(run_);
    return result_;
  }

 private:
  // The first round also compares what the converter and the floor wrote.
  void MeasureFirstRound() {
    // The order is fixed here: each program's outputs have to be read right after its run, before
    // the next program runs in the same directory.
    MeasureOnce(kConverter);
    const auto converter_outputs = OutputsOf(run_);
    MeasureOnce(kFloor);
    const auto floor_outputs = OutputsOf(run_);
    if (converter_outputs != floor_outputs) ReportOtherOutputs(converter_outputs, floor_outputs);
    MeasureOnce(kTerminal);
  }

  // What follows "--" is the program to run and its argument; options for measure_run itself, such
  // as --terminal, go before it.
  std::vector<std::string> ArgumentsFor(Kind kind) const {
    const std::string file(kFileBaseName);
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
    // The qualification is needed: inside the class, plain Measure would find the member function
    // of that name.
    const Finished report = bench::Measure(tools_, run_, ArgumentsFor(kind));
    const std::string& text = report.output;
    // Two statuses are checked, the one written in the report and the one of the measuring
    // process. A report without an exit value counts as a failure through the -1.
    if (ValueOf("exit", text).value_or(-1) != 0 || report.exit_status != 0) {
      throw std::runtime_error(Format("the %s run failed on %lld records, %lld areas: %s", kKindNames[kind],
                                      static_cast<long long>(result_.size.records),
                                      static_cast<long long>(result_.size.areas), text.c_str()));
    }
    Samples& samples = result_.samples[kind];
    // The floor is timed by what it measured around its own calls, the other two by the wall and
    // CPU time of the process. Both go into the same fields, which is what lets Summarize divide
    // one by the other.
    if (kind == kFloor) {
      samples.time_ns.push_back(static_cast<double>(ValueOf("floor_ns", text).value_or(0)));
      samples.cpu_ns.push_back(static_cast<double>(ValueOf("floor_cpu_ns", text).value_or(0)));
      result_.reads = ValueOf("reads", text).value_or(0);
      result_.writes = ValueOf("writes", text).value_or(0);
    } else {
      samples.time_ns.push_back(static_cast<double>(ValueOf("wall_ns", text).value_or(0)));
      samples.cpu_ns.push_back(static_cast<double>(ValueOf("cpu_ns", text).value_or(0)));
    }
    samples.rss_kb.push_back(static_cast<double>(ValueOf("max_rss_kb", text).value_or(0)));
  }

  [[noreturn]] void ReportOtherOutputs(const std::vector<std::string>& converter,
                                       const std::vector<std::string>& floor) const {
    // The lines compared hold a name and a checksum, so a file that both wrote with different
    // contents appears twice, once with < and once with >. The limit of 10 is shared by both
    // loops, with the converter's lines taken first.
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

  const Tools& tools_;
  std::filesystem::path run_;
  SizeResult result_;
};

// The medians of one size, as results.csv and the table show them.
struct SizeLine {
  // Summarize fills this struct by position, so a field added or moved here has to be added or
  // moved there too.
  std::int64_t records, areas, reads, writes;
  double converter_ms, floor_ms, ratio, terminal_ms, terminal_ratio;
  long long converter_rss, terminal_rss, floor_rss;
  double reads_per_second;
  int runs;
  // The converter's CPU time over the floor's, and the spread of both
  // ratios over the rounds (the lowest and the highest).
  double cpu_ratio, ratio_low, ratio_high, cpu_ratio_low, cpu_ratio_high;
};

// Turns the samples into one line: nanoseconds become milliseconds, and the sorted ratios give the
// spread by their first and last element. The read rate uses the converter's median time: 2,000
// reads in 4,000,000 ns are 500,000 per second.
SizeLine Summarize(const SizeResult& result) {
  const auto& s = result.samples;
  const double converter_ns = Median(s[kConverter].time_ns);
  const std::vector<double> ratios = SortedRatios(s[kConverter].time_ns, s[kFloor].time_ns);
  const std::vector<double> cpu_ratios = SortedRatios(s[kConverter].cpu_ns, s[kFloor].cpu_ns);
  // Each ratio from the runs of one round, made one right after the other,
  // so that a machine that is slower for a while slows both.
  return {result.size.records,
          result.size.areas,
          result.reads,
          result.writes,
          converter_ns / 1e6,
          Median(s[kFloor].time_ns) / 1e6,
          MedianRatio(s[kConverter].time_ns, s[kFloor].time_ns),
          Median(s[kTerminal].time_ns) / 1e6,
          MedianRatio(s[kTerminal].time_ns, s[kFloor].time_ns),
          static_cast<long long>(Median(s[kConverter].rss_kb)),
          static_cast<long long>(Median(s[kTerminal].rss_kb)),
          static_cast<long long>(Median(s[kFloor].rss_kb)),
          static_cast<double>(result.reads) / (converter_ns / 1e9),
          result.runs,
          Median(cpu_ratios),
          ratios.front(),
          ratios.back(),
          cpu_ratios.front(),
          cpu_ratios.back()};
}

// The names here, the format in CsvLine and its arguments are three lists of the same 19 columns
// and must change together, as must the script that reads them.
constexpr const char* kCsvHeader =
    "records,areas,reads,writes,converter_ms,floor_ms,ratio,terminal_ms,terminal_ratio,converter_rss_kb,"
    "terminal_rss_kb,floor_rss_kb,reads_per_second,runs,cpu_ratio,ratio_min,ratio_max,cpu_ratio_min,cpu_ratio_max\n";

std::string CsvLine(const SizeLine& l) {
  return Format("%lld,%lld,%lld,%lld,%.3f,%.3f,%.3f,%.3f,%.3f,%lld,%lld,%lld,%.0f,%d,%.3f,%.3f,%.3f,%.3f,%.3f\n",
                static_cast<long long>(l.records), static_cast<long long>(l.areas),
                static_cast<long long>(l.reads), static_cast<long long>(l.writes), l.converter_ms, l.floor_ms,
                l.ratio, l.terminal_ms, l.terminal_ratio, l.converter_rss, l.terminal_rss, l.floor_rss,
                l.reads_per_second, l.runs, l.cpu_ratio, l.ratio_low, l.ratio_high, l.cpu_ratio_low,
                l.cpu_ratio_high);
}

// Header and rows share their column widths; a spread is 13 wide because it is two numbers of 6
// and a dash.
void PrintTable(const std::vector<SizeLine>& lines, const std::string& machine) {
  std::printf("\nMedians of the runs (%s). Times in ms; converter and terminal: the whole process;\n", machine.c_str());
  std::printf("floor: its system calls alone. Ratios: the median of the ratios of each round. RSS: peak\n");
  std::printf("resident set in KiB. CPU: the median ratio of the CPU times (user and system), then the\n");
  std::printf("lowest and highest ratio of a round, wall and CPU.\n");
  std::printf("%9s %5s %10s %8s %11s %10s %6s %11s %6s %8s %8s %8s %10s %6s %13s %13s\n", "records", "areas",
              "reads", "writes", "converter", "floor", "ratio", "terminal", "ratio", "conv_rss", "term_rss", "flr_rss",
              "reads/s", "CPU", "wall spread", "CPU spread");
  for (const SizeLine& l : lines) {
    std::printf("%9lld %5lld %10lld %8lld %11.1f %10.1f %6.3f %11.1f %6.3f %8lld %8lld %8lld %10.0f %6.3f %6.3f-%6.3f "
                "%6.3f-%6.3f\n",
                static_cast<long long>(l.records), static_cast<long long>(l.areas),
                static_cast<long long>(l.reads), static_cast<long long>(l.writes), l.converter_ms, l.floor_ms,
                l.ratio, l.terminal_ms, l.terminal_ratio, l.converter_rss, l.terminal_rss, l.floor_rss,
                l.reads_per_second, l.cpu_ratio, l.ratio_low, l.ratio_high, l.cpu_ratio_low, l.cpu_ratio_high);
  }
}

// The result points into LINES, so it is good for as long as the vector is left unchanged. It is
// null when that size was not among those run.
const SizeLine* OneArea(const std::vector<SizeLine>& lines, std::int64_t records) {
  for (const SizeLine& l : lines) {
    if (l.areas == 1 && l.records == records) return &l;
  }
  return nullptr;
}

// The change in percent of SMALL: from 3,200 to 3,264 KiB is 2.0.
double Growth(long long small, long long large) {
  return 100.0 * static_cast<double>(large - small) / static_cast<double>(small);
}

// Memory: the converter holds one record and the IdCode list, whatever R.
void PrintMemoryGrowth(const std::vector<SizeLine>& lines) {
  const SizeLine* small = OneArea(lines, 1000);
  const SizeLine* large = OneArea(lines, kBigRecords);
  // BENCH_SIZES may leave out either size, and a median of 0 means that no memory figure was
  // reported; in both cases there is nothing to compare.
  if (small == nullptr || large == nullptr || small->converter_rss == 0 || large->converter_rss == 0) return;
  std::printf("Peak RSS, 1,000 against %lld records: %lld KiB and %lld KiB (%+.1f%%); on a terminal %lld and %lld KiB "
              "(%+.1f%%)\n",
              static_cast<long long>(kBigRecords), small->converter_rss, large->converter_rss,
              Growth(small->converter_rss, large->converter_rss), small->terminal_rss, large->terminal_rss,
              Growth(small->terminal_rss, large->terminal_rss));
}

}  // namespace

void RunSizes(const Tools& tools, const std::filesystem::path& run_directory, const SizeSettings& settings,
              const std::string& machine, const std::filesystem::path& csv_file) {
  // Opened before the first run, so that a path that can't be written ends the bench before time
  // is spent on measuring.
  std::ofstream csv(csv_file);
  if (!csv) throw std::runtime_error(Format("cannot write %s", csv_file.c_str()));
  csv << kCsvHeader << std::flush;
  SizeRunner runner(tools, run_directory);
  std::vector<SizeLine> lines;
  for (const Size size : settings.sizes) {
    lines.push_back(Summarize(runner.Measure(size, RunsFor(size, settings.repeats, settings.big_repeats))));
    const SizeLine& line = lines.back();
    // Flushed per size, so the lines of finished sizes are in the file even if a later size
    // throws.
    csv << CsvLine(line) << std::flush;
    std::printf("bench: %lld records, %lld areas: converter %.1f ms, floor %.1f ms\n",
                static_cast<long long>(size.records), static_cast<long long>(size.areas), line.converter_ms,
                line.floor_ms);
  }
  PrintTable(lines, machine);
  std::printf("\n");
  PrintMemoryGrowth(lines);
}

}  // namespace bench
