// Written here: records of this program's own format.
//
// FileBase records that look like the file lists of a real board: archive
// names, sizes from a few hundred bytes to a couple of megabytes, dates of
// the early nineties, and descriptions of ordinary words whose lengths range
// from a few words to the whole 225-byte field (so entries of one to six
// lines). Deterministic: the same seed gives the same records everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filebase_source.h"

namespace zelvane::bench {

// The IdCodes of a board with `count` file areas: the usual area names
// first, then numbered areas; all distinct, upper case, at most 5 bytes.
std::vector<std::string> AreaIdCodes(int count);

class RecordGenerator {
 public:
  explicit RecordGenerator(std::uint64_t seed) : state_(seed) {}

  // The next record, filed under `idCode`.
  filebase_source::RecordSource Next(const std::string& idCode);

  // For each of `recordCount` records the index of its area (0 to
  // areaCount - 1): every area occurs at least once, and the records of an
  // area are scattered over the FileBase, as uploads over the years leave
  // them.
  std::vector<int> AreaOfEachRecord(std::int32_t recordCount, int areaCount);

  // A description text of about `length` bytes (never more, never more
  // than the field holds), words separated by single blanks.
  std::string Description(std::size_t length);

 private:
  std::uint64_t NextBits();
  // Uniform in [0, bound).
  std::uint32_t Below(std::uint32_t bound);
  std::uint32_t Between(std::uint32_t low, std::uint32_t high) { return low + Below(high - low + 1); }
  std::string FileName();
  std::string Date();
  std::size_t DescriptionLength();

  std::uint64_t state_;
};

}  // namespace zelvane::bench
