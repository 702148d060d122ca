#include "filebase/file_base_record.h"

#include <algorithm>

namespace zelvane::filebase {

std::int32_t FileBaseRecord::FileSize() const {
  std::uint32_t value = 0;
  const std::string_view field = Field(kFileSizeField);
  if constexpr (std::endian::native == std::endian::little) {
    static_assert(kFileSizeField.width == sizeof value);
    std::memcpy(&value, field.data(), sizeof value);  // one load, where the loop below takes a dozen steps
  } else {
    for (std::size_t i = field.size(); i-- > 0;) {
      value = (value << 8) | static_cast<std::uint8_t>(field[i]);
    }
  }
  return static_cast<std::int32_t>(value);  // two's complement
}

std::string_view IdCodeOf(const FileBaseRecord& record) {
  const std::string_view field = record.IdCodeField();
  // A plain loop over the 5 bytes: cheaper here than a call to memchr.
  const auto nul = std::find(field.begin(), field.end(), '\0');
  return field.substr(0, static_cast<std::size_t>(nul - field.begin()));
}

IdCodeKey IdCodeKeyOf(std::string_view idCode) {
  std::array<char, kIdCodeField.width> field{};
  // The zeroed array ends a short IdCode with a NUL, as in a record; bytes past the fifth are
  // dropped.
  std::copy_n(idCode.begin(), std::min(idCode.size(), field.size()), field.begin());
  return IdCodeKeyOfField(field.data());
}

IdCodeMatch::IdCodeMatch(std::string_view idCode) : bytes_(IdCodeKeyOf(idCode).value) {
  // The IdCode's bytes and the one behind them, which must be its NUL
  // byte; all five when it fills the field.
  const std::size_t compared = std::min(idCode.size() + 1, kIdCodeField.width);
  mask_ = (std::uint64_t{1} << (8 * compared)) - 1;
}

}  // namespace zelvane::filebase
