// One record of an UltraBBS 2.x FileBase file.
//
// A FileBase is a run of fixed-length 338-byte records, one per listed file,
// with no header and nothing between them. The converter reads five fields;
// the bytes between them carry things it does not use, but hold their
// places: every field is found by its offset alone.
//
//   offset width field
//        0    13 FileName     text ending at the first NUL byte
//       13     4 FileSize     signed 32-bit, least significant byte first
//       17    78 (not read)
//       95     9 FileDate     date text, e.g. "03/15/92" and a NUL byte
//      104     2 (not read)
//      106     5 IdCode       text ending at the first NUL byte
//      111   225 Description  text; a NUL byte is an ordinary byte here
//      336     2 (not read)
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zelvane::filebase {

inline constexpr std::size_t kRecordSize = 338;

struct FieldSpan {
  std::size_t offset;
  std::size_t width;
};

inline constexpr FieldSpan kFileNameField{0, 13};
inline constexpr FieldSpan kFileSizeField{13, 4};
inline constexpr FieldSpan kFileDateField{95, 9};
inline constexpr FieldSpan kIdCodeField{106, 5};
inline constexpr FieldSpan kDescriptionField{111, 225};

struct FileBaseRecord {
  std::array<char, kRecordSize> bytes{};

  std::string_view Field(FieldSpan field) const { return {bytes.data() + field.offset, field.width}; }

  std::string_view FileName() const { return Field(kFileNameField); }
  std::int32_t FileSize() const;
  std::string_view FileDate() const { return Field(kFileDateField); }
  std::string_view IdCodeField() const { return Field(kIdCodeField); }
  std::string_view Description() const { return Field(kDescriptionField); }
};

// The bytes of a fixed-width text field before its first NUL byte, or all
// of them, where they stand.
inline std::string_view CutAtNul(std::string_view field) { return field.substr(0, field.find('\0')); }

// The record's IdCode: CutAtNul of its IdCode field, 0 to 5 bytes, where
// they stand in the record (valid until the record changes).
std::string_view IdCodeOf(const FileBaseRecord& record);

// An IdCode as one number: its bytes from the lowest byte up, zero behind
// them. Two IdCodes are equal exactly when their keys are, so the passes
// compare one number per record read instead of up to five bytes.
struct IdCodeKey {
  std::uint64_t value = 0;
  bool operator==(const IdCodeKey&) const = default;
};

struct IdCodeKeyHash {
  std::size_t operator()(IdCodeKey key) const noexcept { return std::hash<std::uint64_t>{}(key.value); }
};

// The five bytes at `field` as one number, the lowest byte first.
inline std::uint64_t IdCodeFieldBytes(const char* field) {
  static_assert(kIdCodeField.width == 5, "the masks below cover five bytes");
  std::uint64_t bytes = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bytes, field, kIdCodeField.width);  // two loads, where the loop below takes dozens
  } else {
    for (std::size_t i = 0; i < kIdCodeField.width; ++i) {
      bytes |= std::uint64_t{static_cast<std::uint8_t>(field[i])} << (8 * i);
    }
  }
  return bytes;
}

// The key of the five bytes at `field`, cut at the first NUL byte among them.
inline IdCodeKey IdCodeKeyOfField(const char* field) {
  const std::uint64_t bytes = IdCodeFieldBytes(field);
  // The lowest high bit set in `nul` stands on the first NUL byte (higher
  // ones may be false), so the bits below it are the IdCode.
  constexpr std::uint64_t kEveryLowBit = 0x01'01'01'01'01;
  constexpr std::uint64_t kEveryHighBit = 0x80'80'80'80'80;
  constexpr std::uint64_t kAllFive = 0xFF'FF'FF'FF'FF;
  const std::uint64_t nul = (bytes - kEveryLowBit) & ~bytes & kEveryHighBit;
  const std::uint64_t kept = nul == 0 ? kAllFive : ((nul & (~nul + 1)) >> 7) - 1;
  return {bytes & kept};
}

inline IdCodeKey IdCodeKeyOf(const FileBaseRecord& record) {
  return IdCodeKeyOfField(record.bytes.data() + kIdCodeField.offset);
}

// The key of an IdCode as IdCodeOf gives it (at most five bytes).
IdCodeKey IdCodeKeyOf(std::string_view idCode);

// The record's IdCode field as it stands, the bytes behind a NUL byte
// included: its five bytes from the lowest byte up, zero above them. The
// second pass takes it as it is: matching it against the pass's IdCode
// (IdCodeMatch) is one masked compare, where cutting it first at its NUL
// byte costs as much as the read's own call.
inline std::uint64_t RawIdCodeField(const FileBaseRecord& record) {
  static_assert(kIdCodeField.offset + sizeof(std::uint64_t) <= kRecordSize, "one word read within the record");
  constexpr std::uint64_t kFiveBytes = 0xFF'FF'FF'FF'FF;
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word = 0;
    std::memcpy(&word, record.bytes.data() + kIdCodeField.offset, sizeof word);  // one load
    return word & kFiveBytes;
  } else {
    return IdCodeFieldBytes(record.bytes.data() + kIdCodeField.offset);
  }
}

// Whether a record's IdCode (raw, as RawIdCodeField gives it) is one
// IdCode: its bytes, and the NUL byte behind them where it is shorter than
// five, must be there; whatever stands behind that NUL byte does not count.
class IdCodeMatch {
 public:
  // `idCode` as IdCodeOf gives it: at most five bytes, none of them NUL.
  explicit IdCodeMatch(std::string_view idCode);
  bool Matches(std::uint64_t rawField) const { return (rawField & mask_) == bytes_; }

 private:
  std::uint64_t mask_;   // the IdCode's bytes and its NUL byte
  std::uint64_t bytes_;  // the IdCode's bytes, zero behind them
};

}  // namespace zelvane::filebase
