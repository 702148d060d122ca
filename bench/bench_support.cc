// The rounds' helpers; why they are written here: bench_support.h.
#include "bench_support.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace bench {
namespace {

// Small helpers that the rounds share: they pull numbers out of text reports, reduce samples to
// medians and ratios, and list or clear what a run left in its directory. Format builds the text
// for the others. The FileBase is the input of the runs, so both directory helpers pass over it.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// The number written at AT in LINE, if there is a digit there.
std::optional<std::int64_t> NumberAt(std::string_view line, std::size_t at) {
  // A sign is not a digit, so "exit=-1" yields no value here. The cast is needed because isdigit
  // is undefined for negative char values.
  if (at >= line.size() || !std::isdigit(static_cast<unsigned char>(line[at]))) return std::nullopt;
  std::int64_t value = 0;
  for (; at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])); ++at) value = value * 10 + (line[at] - '0');
  return value;
}

// The number right after the last "NAME=" in LINE that has one.
std::optional<std::int64_t> LastValueInLine(std::string_view name, std::string_view line) {
  // The key is found anywhere in the line, even at the end of a longer name: "cpu_ns=" also
  // matches in "floor_cpu_ns=".
  const std::string key = Format("%.*s=", static_cast<int>(name.size()), name.data());
  std::optional<std::int64_t> found;
  for (std::size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
    if (const auto value = NumberAt(line, at + key.size())) found = value;
  }
  return found;
}

// FNV-1a over the file's bytes: equal files, equal checksums.
std::uint64_t ChecksumOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(Format("cannot read %s", file.c_str()));
  std::uint64_t hash = kFnvOffset;
  std::array<char, 65536> buffer{};
  // The last, short read fails but still delivers bytes, hence the test of gcount. A file of
  // 70,000 bytes comes as 65,536 and then 4,464.
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i < got; ++i) hash = (hash ^ static_cast<unsigned char>(buffer[i])) * kFnvPrime;
  }
  return hash;
}

}  // namespace

std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  // The first vsnprintf only measures the length and uses up its argument list, so it gets a copy
  // and the second one the original.
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  va_end(arguments);
  return text;
}

std::optional<std::int64_t> ValueOf(std::string_view name, std::string_view report) {
  std::optional<std::int64_t> found;
  while (!report.empty()) {
    // A last line without a newline ends at the end of the report; the clamp below then empties
    // the view and ends the loop.
    const std::size_t end = std::min(report.find('\n'), report.size());
    if (const auto value = LastValueInLine(name, report.substr(0, end))) found = value;
    report.remove_prefix(std::min(end + 1, report.size()));
  }
  return found;
}

// Takes a copy, since sorting the caller's samples would lose their round order. The median of 2,
// 4, 8 and 10 is 6; of no values, 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

// Pairs the values by index, that is by round, and ignores what the longer list has beyond the
// shorter.
std::vector<double> SortedRatios(const std::vector<double>& numerators, const std::vector<double>& denominators) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < numerators.size() && i < denominators.size(); ++i) {
    ratios.push_back(numerators[i] / denominators[i]);
  }
  std::sort(ratios.begin(), ratios.end());
  return ratios;
}

// Not the ratio of the medians: 12, 26, 15 over 10, 20, 10 gives 1.2, 1.3, 1.5 and so 1.3, while
// the medians give 15 / 10 = 1.5.
double MedianRatio(const std::vector<double>& numerators, const std::vector<double>& denominators) {
  return Median(SortedRatios(numerators, denominators));
}

void CleanRunDirectory(const std::filesystem::path& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename() != kFileBaseName) std::filesystem::remove_all(entry.path());
  }
}

std::vector<std::string> OutputsOf(const std::filesystem::path& directory) {
  std::vector<std::string> outputs;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == kFileBaseName) continue;
    outputs.push_back(Format("%s %016llx", name.c_str(), static_cast<unsigned long long>(ChecksumOf(entry.path()))));
  }
  // Directory order is unspecified; sorting lets two listings be compared with ==.
  std::sort(outputs.begin(), outputs.end());
  return outputs;
}

}  // namespace bench
