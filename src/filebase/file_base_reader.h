// Reads the FileBase: opened once, its length taken at the open, then any
// record read by its number, straight from the file. Exactly one record is
// held in memory, the one read last; the FileBase is never written to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "filebase/file_base_record.h"
#include "platform/file_base_reads.h"
#include "platform/file_system.h"

namespace zelvane::filebase {

// The record count for a file of `length` bytes (see
// FileBaseReader::RecordCount).
std::int32_t RecordCountForLength(std::uint64_t length);

class FileBaseReader {
 public:
  // Opens the FileBase `name` (as typed; found whatever its letter case)
  // for reading. It stays open until Close, or
  // until the reader is gone (then it is closed quietly).
  FileBaseReader(platform::FileSystem& fileSystem, std::string_view name);

  // The number of records: the length at the open over 338, rounded to the
  // nearest whole number, a tie to the even one. So a part record at the
  // end counts when it holds more than half a record; it then reads with
  // zero fill.
  std::int32_t RecordCount() const { return RecordCountForLength(length_); }

  // Reads record `number` (from 1) and returns it, valid until the next
  // read. Bytes behind the end of the file read as NUL bytes. Fewer bytes
  // than the length at the open holds at that place mean that the file
  // shrank during the run: failure 72.
  // Inline: every record of every pass comes through here, and on its way
  // the record's number is checked with one compare, the read's count
  // (refusals included) with another.
  const FileBaseRecord& ReadRecord(std::int32_t number) {
    if (static_cast<std::uint32_t>(number) - 1 >= kLastReadableRecord) [[unlikely]] RefuseRecordNumber(number);
    const std::uint32_t position = static_cast<std::uint32_t>(number - 1) * std::uint32_t{kRecordSize};
    const std::size_t transferred = reads_.ReadAt(position, current_.bytes);
    if (transferred != kRecordSize) [[unlikely]] CompleteShortRead(position, transferred);
    return current_;
  }

  // Closes the FileBase at the end of the run; nothing may be read after.
  // The run decides what a refusal means there.
  platform::Status Close();

  // The FileBase's name as found on disk, for the failures that name it.
  const std::string& name() const { return name_; }
  // Which file it is: no directory file may be this one.
  const platform::FileIdentity& identity() const { return identity_; }

 private:
  // Record positions are 32-bit byte offsets: the end of a record must lie
  // below 2^32, so this is the last record that can be read.
  static constexpr std::uint32_t kLastReadableRecord = ((std::uint64_t{1} << 32) - 1) / kRecordSize;

  // A number below 1 or past kLastReadableRecord.
  [[noreturn]] void RefuseRecordNumber(std::int32_t number) const;
  // After a read that did not bring a whole record: a refusal (raised at
  // the read, unless it was interrupted and is asked again), a
  // part record at the end (NUL bytes behind what it brought), or a record
  // that should have been all there: the file shrank (failure 72).
  void CompleteShortRead(std::uint32_t position, std::size_t transferred);

  std::string name_;  // as found on disk, to name the FileBase in a failure
  std::unique_ptr<platform::FileBaseFile> file_;
  platform::FileBaseReads reads_;  // of file_
  std::uint64_t length_ = 0;
  platform::FileIdentity identity_;
  FileBaseRecord current_;
};

}  // namespace zelvane::filebase
