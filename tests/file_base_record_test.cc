#include "filebase/file_base_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelvane::filebase {
namespace {

FileBaseRecord RecordWithIdCodeField(const std::string& field, char neighbours = '#') {
  FileBaseRecord record;
  record.bytes.fill(neighbours);  // the neighbouring fields hold bytes of their own
  std::copy(field.begin(), field.end(), record.bytes.begin() + kIdCodeField.offset);
  return record;
}

// Five bytes each: NUL bytes in every position, bytes behind the first NUL
// that must not count, letter case, and bytes with the high bit set (a
// borrow or a sign there would tell them apart wrongly).
const std::vector<std::string> kFields = {
    std::string("\0\0\0\0\0", 5),   std::string("\0abcd", 5),     std::string("A\0\0\0\0", 5),
    std::string("A\0xyz", 5),       std::string("A\x01\0\0\0", 5), std::string("\x01\0\0\0\0", 5),
    std::string("UTIL\0", 5),       std::string("UTIL\x80", 5),    std::string("util\0", 5),
    std::string("ABCDE", 5),        std::string("ABCD\xff", 5),    std::string("\xff\xff\xff\xff\xff", 5),
    std::string("\x80\0\0\0\0", 5), std::string("\x80\x80\0q\0", 5), std::string("\x80\x80\0r\0", 5),
    std::string("AB\0\x01\x01", 5),  std::string("AB\x01\x01\0", 5),
};

TEST(IdCodeKeyTest, KeysAreEqualExactlyWhenTheIdCodesAre) {
  for (const std::string& a : kFields) {
    const FileBaseRecord first = RecordWithIdCodeField(a);
    EXPECT_EQ(IdCodeKeyOf(first), IdCodeKeyOf(IdCodeOf(first))) << a;
    for (const std::string& b : kFields) {
      const FileBaseRecord second = RecordWithIdCodeField(b);
      EXPECT_EQ(IdCodeKeyOf(first) == IdCodeKeyOf(second), IdCodeOf(first) == IdCodeOf(second))
          << "fields \"" << a << "\" and \"" << b << "\"";
    }
  }
}

// The second pass matches the raw field, neighbours and all, against its
// IdCode: a match exactly when the IdCodes are equal.
TEST(IdCodeMatchTest, MatchesTheRawFieldExactlyWhenTheIdCodesAreEqual) {
  for (const std::string& a : kFields) {
    const IdCodeMatch match(IdCodeOf(RecordWithIdCodeField(a)));
    for (const std::string& b : kFields) {
      const FileBaseRecord record = RecordWithIdCodeField(b);
      EXPECT_EQ(match.Matches(RawIdCodeField(record)), IdCodeOf(RecordWithIdCodeField(a)) == IdCodeOf(record))
          << "IdCode of \"" << a << "\", field \"" << b << "\"";
    }
  }
}

// The raw field is the five bytes as they stand, whatever its neighbours.
TEST(IdCodeMatchTest, TheRawFieldIsTheFiveBytesAlone) {
  for (const std::string& a : kFields) {
    for (const std::string& b : kFields) {
      EXPECT_EQ(RawIdCodeField(RecordWithIdCodeField(a, '#')) == RawIdCodeField(RecordWithIdCodeField(b, '%')), a == b)
          << "fields \"" << a << "\" and \"" << b << "\"";
    }
  }
}

}  // namespace
}  // namespace zelvane::filebase
