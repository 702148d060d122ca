// The records a pass over the FileBase met, in one number: a running hash
// of their IdCode fields in record order, each field's five bytes as they
// stand (RawIdCodeField).
//
// Every pass reads the same records, so every pass gives the number of the
// first, unless the FileBase was rewritten in place meanwhile (by a copy
// of the same length or longer, which the record count taken at the start
// cannot tell). Each step is a one-to-one function of the hash so far and
// of the field, so a pass in which one record's IdCode field differs always
// gives another number, and one in which several differ gives the same
// number only by a chance of about 1 in 2^64. The field is hashed whole,
// the bytes behind an IdCode's NUL byte too: a record whose IdCode changed
// has another field, so every change of an IdCode is caught, and a FileBase
// rewritten only behind those NUL bytes was rewritten all the same, which
// the run reports rather than guess that it was harmless. The second pass
// holds the raw field anyway, to match it: the check costs three
// instructions per record.
#pragma once

#include <bit>
#include <cstdint>

#include "filebase/file_base_record.h"

namespace zelvane::filebase {

class PassHash {
 public:
  void Add(std::uint64_t rawIdCodeField) { value_ = (std::rotl(value_, kRotation) ^ rawIdCodeField) * kMultiplier; }
  bool operator==(const PassHash&) const = default;

 private:
  static constexpr int kRotation = 5;
  // Odd, so that the multiplication is one to one: 2^64 over the golden
  // ratio, whose bits spread every field over the whole word.
  static constexpr std::uint64_t kMultiplier = 0x9E37'79B9'7F4A'7C15;

  std::uint64_t value_ = 0;
};

}  // namespace zelvane::filebase
