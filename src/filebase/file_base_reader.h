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
  const FileBaseRecord& ReadRecord(std::int32_t number);

  // Closes the FileBase at the end of the run; nothing may be read after.
  // The run decides what a refusal means there.
  platform::Status Close();

  // The FileBase's name as found on disk, for the failures that name it.
  const std::string& name() const { return name_; }
  // Which file it is: no directory file may be this one.
  const platform::FileIdentity& identity() const { return identity_; }

 private:
  // After a read that brought less than a whole record: the part record at
  // the end gets NUL bytes behind what it brought; a record that should
  // have been all there means the file shrank (failure 72).
  void CompletePartRecord(std::uint64_t position, std::size_t transferred);

  std::string name_;  // as found on disk, to name the FileBase in a failure
  std::unique_ptr<platform::FileBaseFile> file_;
  std::uint64_t length_ = 0;
  platform::FileIdentity identity_;
  FileBaseRecord current_;
};

}  // namespace zelvane::filebase
