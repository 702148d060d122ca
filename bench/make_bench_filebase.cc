// Written here: FileBases are this program's own format.
//
// make_bench_filebase RECORDS AREAS OUTPUT [SEED]
//
// Writes a FileBase of RECORDS records filed under AREAS distinct IdCodes
// (every one of them used, the records of each scattered over the file),
// with realistic names, sizes, dates and descriptions (see
// realistic_records.h). The same arguments give the same bytes. Exits 1
// with a message on stderr when it cannot.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filebase_source.h"
#include "realistic_records.h"

namespace {

constexpr int kFailed = 1;
constexpr std::uint64_t kDefaultSeed = 1992;
// Records are written in batches of this many, so memory stays small even
// for a FileBase of millions of records.
constexpr std::size_t kBatchRecords = 4096;

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Fail(const std::string& message) {
  std::cerr << "make_bench_filebase: " << message << '\n';
  return kFailed;
}

bool WriteAll(std::FILE* file, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

int Generate(std::int32_t records, int areas, const char* output, std::uint64_t seed) {
  zelvane::bench::RecordGenerator generator(seed);
  const std::vector<std::string> idCodes = zelvane::bench::AreaIdCodes(areas);
  const std::vector<int> areaOf = generator.AreaOfEachRecord(records, areas);

  std::FILE* file = std::fopen(output, "wb");
  if (file == nullptr) return Fail(std::string("cannot create ") + output);
  std::string batch;
  bool written = true;
  for (std::size_t i = 0; i < areaOf.size() && written; ++i) {
    batch += zelvane::filebase_source::EncodeRecord(generator.Next(idCodes[static_cast<std::size_t>(areaOf[i])]));
    if ((i + 1) % kBatchRecords == 0) {
      written = WriteAll(file, batch);
      batch.clear();
    }
  }
  written = written && WriteAll(file, batch);
  if (std::fclose(file) != 0 || !written) return Fail(std::string("cannot write ") + output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return Fail("usage: make_bench_filebase RECORDS AREAS OUTPUT [SEED]");
  const std::optional<std::int32_t> records = ParseNumber<std::int32_t>(argv[1]);
  const std::optional<int> areas = ParseNumber<int>(argv[2]);
  const std::optional<std::uint64_t> seed = argc == 5 ? ParseNumber<std::uint64_t>(argv[4]) : kDefaultSeed;
  if (!records || !areas || !seed) return Fail("RECORDS, AREAS and SEED are whole numbers");
  if (*areas < 1 || *records < *areas) return Fail("needs at least one area and at least one record per area");
  return Generate(*records, *areas, argv[3], *seed);
}
