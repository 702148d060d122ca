// Realistic records; why written here: realistic_records.h.
#include "realistic_records.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

#include "filebase/file_base_record.h"

namespace zelvane::bench {
namespace {

// The order counts: AreaIdCodes(3) gives UTIL, GAMES and COMMS, so a reordering changes which
// areas the small cases use.
constexpr std::array<std::string_view, 24> kUsualAreas = {
    "UTIL", "GAMES", "COMMS", "GRAPH", "DOCS",  "MISC", "PROG", "SOUND", "WIN",  "OS2", "BBS",  "NEWS",
    "EDU",  "BIZ",   "SCI",   "HAM",   "GIF",   "PAS",  "CPP",  "ASM",   "VIRUS", "DISK", "TEXT", "DOOR"};

constexpr std::array<std::string_view, 8> kExtensions = {"ZIP", "ARJ", "LZH", "EXE", "ZOO", "PAK", "GIF", "TXT"};

constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

// The array size must match the number of words. A larger one would leave empty words at the end,
// and drawing one would put two blanks in a row into a description.
constexpr std::array<std::string_view, 96> kWords = {
    "utility",  "shareware", "version", "files",    "disk",     "directory", "fast",     "graphics", "VGA",
    "EGA",      "modem",     "terminal", "program", "menu",     "driven",    "supports", "with",     "and",
    "for",      "the",       "of",      "a",        "to",       "registered", "game",    "adventure", "player",
    "source",   "code",      "Pascal",  "C",        "assembler", "archive",  "viewer",   "editor",   "text",
    "ANSI",     "colour",    "sound",   "card",     "mouse",    "printer",   "laser",    "fonts",    "BBS",
    "door",     "sysop",     "callers", "upload",   "download", "ratio",     "message",  "base",     "echo",
    "mail",     "network",   "update",  "fixes",    "bugs",     "new",       "features", "includes", "docs",
    "requires", "386",       "EMS",     "XMS",      "memory",   "DOS",       "Windows",  "OS/2",     "hard",
    "drive",    "backup",    "restore", "tape",     "floppy",   "format",    "tools",    "collection", "best",
    "popular",  "free",      "demo",    "full",     "release",  "beta",      "patch",    "screen",   "saver",
    "calendar", "database",  "word",    "processor", "virus",   "scanner"};

// How long descriptions are: a third fit one line, most take two to four,
// and some fill the whole field.
struct LengthBand {
  // Exclusive, against a draw of 0 to 99: 5 takes draws 0 to 4, the next band's 35 takes 5 to 34,
  // a share of 30 percent. The bounds must rise and the last must be 100.
  std::uint32_t percentUpTo;  // cumulative share
  std::uint32_t shortest;
  std::uint32_t longest;
};
constexpr std::array<LengthBand, 4> kLengthBands = {{
    {5, 0, 0},       // no description at all
    {35, 12, 45},    // one line
    {80, 46, 140},   // two to four lines
    {100, 141, 225}, // up to the whole field
}};

constexpr std::uint32_t kSmallestSize = 200;
constexpr std::uint32_t kLargestSize = 2'400'000;
constexpr std::uint32_t kFirstYear = 88;
constexpr std::uint32_t kLastYear = 95;

}  // namespace

// A shorter list is always the start of a longer one. Codes keep to 5 bytes up to a count of
// 10,000, which ends with A9999; a count of zero or less gives an empty list.
std::vector<std::string> AreaIdCodes(int count) {
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i) {
    if (static_cast<std::size_t>(i) < kUsualAreas.size()) {
      codes.emplace_back(kUsualAreas[static_cast<std::size_t>(i)]);
    } else {
      // A24 ... A9999: no usual area looks like that. Appended, since
      // `"A" + std::to_string(i)` trips a false -Wrestrict of GCC 12.
      std::string code = "A";
      code += std::to_string(i);
      codes.push_back(std::move(code));
    }
  }
  return codes;
}

// Only state_ carries over between calls. Its odd step wraps modulo 2^64, so it takes every 64-bit
// value before one repeats; the mixing works on a copy.
std::uint64_t RecordGenerator::NextBits() {
  // splitmix64: small, fast, and the same sequence on every platform.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  // A multiplication carries only upwards, so each shift first folds high bits into the low ones.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint32_t RecordGenerator::Below(std::uint32_t bound) {
  // Scales the upper 32 random bits instead of taking a remainder: with bound 100, an upper half
  // of 0x80000000 gives 50. The product of two 32-bit values cannot overflow 64 bits, and the
  // result stays below any bound but 0, which gives 0.
  return static_cast<std::uint32_t>(((NextBits() >> 32) * bound) >> 32);
}

std::string RecordGenerator::FileName() {
  std::string name;
  const std::uint32_t stem = Between(4, 8);
  for (std::uint32_t i = 0; i < stem; ++i) name += kNameCharacters[Below(static_cast<std::uint32_t>(kNameCharacters.size()))];
  name += '.';
  name += kExtensions[Below(static_cast<std::uint32_t>(kExtensions.size()))];
  return name;
}

std::string RecordGenerator::Date() {
  char date[16];
  // Days stop at 28, so the date exists in every month, February included.
  std::snprintf(date, sizeof date, "%02u/%02u/%02u", Between(1, 12), Between(1, 28), Between(kFirstYear, kLastYear));
  return date;
}

// Takes two draws whatever the band, since Between(0, 0) draws too.
std::size_t RecordGenerator::DescriptionLength() {
  const std::uint32_t percent = Below(100);
  for (const LengthBand& band : kLengthBands) {
    if (percent < band.percentUpTo) return Between(band.shortest, band.longest);
  }
  return 0;
}

std::string RecordGenerator::Description(std::size_t length) {
  length = std::min(length, filebase::kDescriptionField.width);
  std::string text;
  while (true) {
    const std::string_view word = kWords[Below(static_cast<std::uint32_t>(kWords.size()))];
    const std::size_t grown = text.size() + (text.empty() ? 0 : 1) + word.size();
    // Stops at the first word that does not fit, without trying a shorter one. The longest words
    // have 10 letters, so the text ends at most 10 bytes short, and a length of 0 gives an empty
    // text.
    if (grown > length) return text;
    if (!text.empty()) text += ' ';
    text += word;
  }
}

// The order of these draws is part of the result: moving one changes the records a seed gives. The
// IdCode uses no draw, so it does not affect the other fields.
filebase_source::RecordSource RecordGenerator::Next(const std::string& idCode) {
  filebase_source::RecordSource record;
  record.fileName = FileName();
  record.size = static_cast<std::int32_t>(Between(kSmallestSize, kLargestSize));
  record.date = Date();
  record.idCode = idCode;
  record.description = Description(DescriptionLength());
  return record;
}

// Gives the first areaCount records one area each, draws the rest, then shuffles: 10,000 records
// in 200 areas are 200 fixed and 9,800 drawn. Needs at least one area, and as many records as
// areas for each to occur.
std::vector<int> RecordGenerator::AreaOfEachRecord(std::int32_t recordCount, int areaCount) {
  std::vector<int> areas(static_cast<std::size_t>(recordCount));
  for (std::size_t i = 0; i < areas.size(); ++i) {
    areas[i] = i < static_cast<std::size_t>(areaCount) ? static_cast<int>(i)
                                                      : static_cast<int>(Below(static_cast<std::uint32_t>(areaCount)));
  }
  for (std::size_t i = areas.size(); i > 1; --i) {  // Fisher-Yates
    // Below(i) can pick i - 1 itself, leaving the entry in place; without that choice some orders
    // could never come up.
    std::swap(areas[i - 1], areas[Below(static_cast<std::uint32_t>(i))]);
  }
  return areas;
}

}  // namespace zelvane::bench
