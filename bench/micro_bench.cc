// Repetitions and aggregates are Google Benchmark's (bench_runs asks for
// them); written here are only the cases, on the converter's own code.
//
// Micro benchmarks of the work the converter does besides its system calls:
// formatting an entry (with its description wrapping), the IdCode
// comparison of the first pass, and writing console texts to the screen.
// Everything runs in memory, on realistic records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/screen_console.h"
#include "console/terminal_frame.h"
#include "dirfile/entry_formatter.h"
#include "driver/conversion_passes.h"
#include "filebase/file_base_reader.h"
#include "filebase/file_base_record.h"
#include "platform/file_system.h"
#include "realistic_records.h"
#include "support/memory_platform.h"
#include "support/program_texts.h"

namespace {

namespace console = zelvane::console;
namespace platform = zelvane::platform;
using platform::Status;
using zelvane::bench::RecordGenerator;
using zelvane::filebase::FileBaseRecord;

constexpr std::uint64_t kSeed = 1992;
constexpr std::size_t kRecordPool = 1024;  // a power of two: the index wraps with a mask
constexpr std::int32_t kFirstPassRecords = 10'000;

FileBaseRecord RecordFrom(const zelvane::filebase_source::RecordSource& source) {
  const std::string bytes = zelvane::filebase_source::EncodeRecord(source);
  FileBaseRecord record;
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  return record;
}

std::vector<FileBaseRecord> RealisticRecords(std::size_t count) {
  RecordGenerator generator(kSeed);
  std::vector<FileBaseRecord> records;
  for (std::size_t i = 0; i < count; ++i) records.push_back(RecordFrom(generator.Next("UTIL")));
  return records;
}

std::string FirstPassFileBase(int areas) {
  RecordGenerator generator(kSeed);
  const std::vector<std::string> idCodes = zelvane::bench::AreaIdCodes(areas);
  std::string content;
  for (const int area : generator.AreaOfEachRecord(kFirstPassRecords, areas)) {
    content += zelvane::filebase_source::EncodeRecord(generator.Next(idCodes[static_cast<std::size_t>(area)]));
  }
  return content;
}

// The screen as the in-memory display keeps it: the last grid shown.
class GridDisplay : public console::Display {
 public:
  console::ScreenSize Size() const override { return {80, 25}; }
  void Show(const console::ScreenGrid& grid) override { shown_ = grid; }
  void Bell() override {}
  void Release() override {}
  bool Gone() const override { return false; }

 private:
  console::ScreenGrid shown_;
};

// What the terminal display computes for each grid shown, short of writing
// it out: the frame from the grid shown last to the new one.
class FrameDisplay : public console::Display {
 public:
  console::ScreenSize Size() const override { return {80, 25}; }
  void Show(const console::ScreenGrid& grid) override {
    benchmark::DoNotOptimize(console::BuildFrame(shown_, grid, false));
    shown_ = grid;
  }
  void Bell() override {}
  void Release() override {}
  bool Gone() const override { return false; }

 private:
  std::optional<console::ScreenGrid> shown_;
};

void BM_FormatEntry(benchmark::State& state) {
  std::vector<FileBaseRecord> records = RealisticRecords(kRecordPool);
  zelvane::dirfile::EntryFormatter formatter;
  std::size_t next = 0;
  std::size_t lines = 0;
  for (auto _ : state) {
    const zelvane::dirfile::EntryLines entry = formatter.FormatEntry(records[next++ & (kRecordPool - 1)]);
    lines += entry.size();
    benchmark::DoNotOptimize(entry.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lines_per_entry"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FormatEntry);

// The first pass over 10,000 records in memory, for n areas: the reads
// (copies here), taking each IdCode and its comparison with the list.
void BM_BuildDirectoryNameList(benchmark::State& state) {
  const int areas = static_cast<int>(state.range(0));
  zelvane::testing::MemoryFileSystem memory;
  memory.AddFile(zelvane::testing::kFileBaseName, FirstPassFileBase(areas));
  memory.KeepNoRecord();
  zelvane::filebase::FileBaseReader reader(memory, zelvane::testing::kFileBaseName);
  const std::int32_t count = reader.RecordCount();
  for (auto _ : state) {
    zelvane::filebase::PassHash hash;
    const zelvane::driver::DirectoryNameList names = zelvane::driver::BuildDirectoryNameList(reader, hash);
    if (names.size() != static_cast<std::size_t>(areas)) state.SkipWithError("wrong number of IdCodes");
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BuildDirectoryNameList)->Arg(1)->Arg(10)->Arg(100)->Arg(200);

// The lookup alone: the key of a record's IdCode looked up among n listed
// ones, as the first pass does for every record.
void BM_IdCodeComparison(benchmark::State& state) {
  const int areas = static_cast<int>(state.range(0));
  const std::string content = FirstPassFileBase(areas);
  std::vector<FileBaseRecord> records;
  for (std::size_t at = 0; at + zelvane::filebase::kRecordSize <= content.size() && records.size() < kRecordPool;
       at += zelvane::filebase::kRecordSize) {
    FileBaseRecord record;
    std::memcpy(record.bytes.data(), content.data() + at, zelvane::filebase::kRecordSize);
    records.push_back(record);
  }
  std::unordered_set<zelvane::filebase::IdCodeKey, zelvane::filebase::IdCodeKeyHash> listed;
  for (const std::string& name : zelvane::bench::AreaIdCodes(areas)) listed.insert(zelvane::filebase::IdCodeKeyOf(name));
  std::size_t next = 0;
  for (auto _ : state) {
    const zelvane::filebase::IdCodeKey key = zelvane::filebase::IdCodeKeyOf(records[next++ & (kRecordPool - 1)]);
    benchmark::DoNotOptimize(listed.find(key));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdCodeComparison)->Arg(1)->Arg(10)->Arg(100)->Arg(200);

// One progress line of the second pass: two texts and a line end, on a
// full screen, so every line end scrolls.
template <typename TheDisplay>
void BM_ConsoleWrite(benchmark::State& state) {
  TheDisplay display;
  zelvane::console::ScreenConsole console(display);
  console.ConsoleClear();
  for (int line = 0; line < 30; ++line) console.ConsoleEndLine();
  for (auto _ : state) {
    console.ConsoleWrite(zelvane::testing::kBuilding);
    console.ConsoleWrite("UTIL.");
    console.ConsoleEndLine();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConsoleWrite<GridDisplay>)->Name("BM_ConsoleWrite/grid_display");
BENCHMARK(BM_ConsoleWrite<FrameDisplay>)->Name("BM_ConsoleWrite/terminal_frames");

}  // namespace

BENCHMARK_MAIN();
