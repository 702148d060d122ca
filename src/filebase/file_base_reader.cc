#include "filebase/file_base_reader.h"

#include <algorithm>
#include <limits>

#include "failure/failure.h"
#include "platform/dos_names.h"

namespace zelvane::filebase {
namespace {

using failure::FailureLocation;

// Record positions are 32-bit byte offsets: the end of a record must lie
// below 2^32.
constexpr std::uint64_t kPositionLimit = std::uint64_t{1} << 32;

}  // namespace

std::int32_t RecordCountForLength(std::uint64_t length) {
  const std::uint64_t whole = length / kRecordSize;
  const std::uint64_t rest = length % kRecordSize;
  const std::uint64_t half = kRecordSize / 2;
  const bool roundUp = rest > half || (rest == half && whole % 2 == 1);
  const std::uint64_t count = whole + (roundUp ? 1 : 0);
  constexpr auto kMostRecords = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::min(count, kMostRecords));
}

void FileBaseReader::Open(std::string_view name) {
  if (name.empty()) failure::RaiseFailure(failure::kBadFileName, FailureLocation::kFileBaseOpen);
  if (platform::HasWildcard(name)) {
    failure::RaiseOwnRefusal(failure::kBadFileName, FailureLocation::kFileBaseOpen,
                             failure::OwnRefusal::kWildcardInName, name);
  }
  platform::FileHandle handle = -1;
  const platform::DosStatus status =
      platform_.Open(name, platform::Access::kReadOnly, platform::NameMatch::kFoldCase, &handle);
  failure::CheckCall(platform_, status, FailureLocation::kFileBaseOpen);
  handle_ = handle;
  openFiles_.Add(handle_, failure::CloseKind::kPlain);
  name_ = name;
}

std::int32_t FileBaseReader::RecordCount() {
  std::uint64_t length = 0;
  failure::CheckCall(platform_, platform_.Length(handle_, &length), FailureLocation::kFileBaseLength);
  length_ = length;
  return RecordCountForLength(length);
}

FileBaseRecord& FileBaseReader::ReadRecord(std::int32_t number) {
  if (number < 1) failure::RaiseFailure(failure::kBadRecordNumber, FailureLocation::kRecordNumber);
  if (static_cast<std::uint64_t>(number) * kRecordSize >= kPositionLimit) {
    failure::RaiseOwnRefusal(failure::kBadRecordNumber, FailureLocation::kRecordNumber,
                             failure::OwnRefusal::kFileBaseTooLarge, name_);
  }
  const std::uint64_t position = static_cast<std::uint64_t>(number - 1) * kRecordSize;
  std::size_t transferred = 0;
  const platform::DosStatus status =
      platform_.ReadAt(handle_, position, current_.bytes.data(), kRecordSize, &transferred);
  failure::CheckCall(platform_, status, FailureLocation::kRecordRead);
  if (transferred < kRecordSize) [[unlikely]] CompletePartRecord(position, transferred);
  return current_;
}

void FileBaseReader::CompletePartRecord(std::uint64_t position, std::size_t transferred) {
  // The bytes that the length taken for the count promised are there,
  // unless the file was cut or rewritten shorter since: records that are no
  // longer there would read as NUL bytes, and their directory files come
  // out empty as if nothing were wrong.
  if (position + transferred < length_) {
    failure::RaiseOwnRefusal(failure::kReadFault, FailureLocation::kRecordRead, failure::OwnRefusal::kFileBaseChanged,
                             name_);
  }
  std::fill(current_.bytes.begin() + static_cast<std::ptrdiff_t>(transferred), current_.bytes.end(), '\0');
}

}  // namespace zelvane::filebase
