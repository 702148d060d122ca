/*
 * Holds the reader's opening, closing and record count, and the rare paths that the inline
 * ReadRecord leaves to it. The length taken at the open is the measure for the whole run: the
 * count comes from it, and short reads are judged against it.
 */
#include "filebase/file_base_reader.h"

#include <algorithm>
#include <limits>

#include "failure/failure.h"
#include "filebase/file_base_open.h"
#include "names/dos_names.h"
#include "names/name_lookup.h"

namespace zelvane::filebase {
namespace {

using failure::FailureLocation;

}  // namespace

std::int32_t RecordCountForLength(std::uint64_t length) {
  const std::uint64_t whole = length / kRecordSize;
  const std::uint64_t rest = length % kRecordSize;
  const std::uint64_t half = kRecordSize / 2;
  // 845 bytes are 2 records and a rest of 169, exactly half: 2 is even and stays. 1183 bytes are 3
  // and a half, and become 4.
  const bool roundUp = rest > half || (rest == half && whole % 2 == 1);
  const std::uint64_t count = whole + (roundUp ? 1 : 0);
  constexpr auto kMostRecords = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  // Capped before the cast, so a huge length cannot turn into a negative count.
  return static_cast<std::int32_t>(std::min(count, kMostRecords));
}

FileBaseReader::FileBaseReader(platform::FileSystem& fileSystem, std::string_view name) : name_(name) {
  if (name.empty()) failure::RaiseFailure(failure::kBadFileName, FailureLocation::kFileBaseOpen);
  if (names::HasWildcard(name)) {
    failure::RaiseOwnRefusal(failure::kBadFileName, FailureLocation::kFileBaseOpen,
                             failure::OwnRefusal::kWildcardInName, name);
  }
  identity_ = OpenFileBaseFile(fileSystem, names::FindSpelling(fileSystem, name), &file_);
  name_ = file_->Name();
  length_ = file_->Length();
  // Built from the open file, so file_ must be set first.
  reads_ = platform::FileBaseReads(*file_);
}

void FileBaseReader::RefuseRecordNumber(std::int32_t number) const {
  // Number 0 lands here too: less 1 it wraps to the largest unsigned value and fails ReadRecord's
  // one compare.
  if (number < 1) failure::RaiseFailure(failure::kBadRecordNumber, FailureLocation::kRecordNumber);
  failure::RaiseOwnRefusal(failure::kBadRecordNumber, FailureLocation::kRecordNumber,
                           failure::OwnRefusal::kFileBaseTooLarge, name_);
}

platform::Status FileBaseReader::Close() {
  platform::Status closed = file_->Close();
  // Emptied before the file it was built from is destroyed. Close may be called only once, as
  // file_ is null afterwards.
  reads_ = platform::FileBaseReads();
  file_.reset();
  return closed;
}

void FileBaseReader::CompleteShortRead(std::uint32_t position, std::size_t transferred) {
  const std::span<char> into = current_.bytes;
  if (transferred == platform::FileBaseReads::kRefused) transferred = reads_.AfterRefusal(position, into);
  if (transferred == platform::FileBaseReads::kRefused) failure::RaiseRefusal(reads_.refusal(), FailureLocation::kRecordRead);
  // The repeated read may have brought the whole record after all.
  if (transferred == kRecordSize) return;
  // The bytes that the length at the open promised are there,
  // unless the file was cut or rewritten shorter since: records that are no
  // longer there would read as NUL bytes, and their directory files come
  // out empty as if nothing were wrong.
  if (position + transferred < length_) {
    failure::RaiseOwnRefusal(failure::kReadFault, FailureLocation::kRecordRead, failure::OwnRefusal::kFileBaseChanged,
                             name_);
  }
  // Clears what the previous record left in the buffer. With a length of 1000, record 3 starts at
  // 676 and brings 324 bytes, so the last 14 become NUL; had it brought 200, the check above would
  // have raised.
  std::fill(current_.bytes.begin() + static_cast<std::ptrdiff_t>(transferred), current_.bytes.end(), '\0');
}

}  // namespace zelvane::filebase
