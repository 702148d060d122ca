// Reads the FileBase: opened once, its record count taken once, then any
// record read by its number, straight from the file. Exactly one record is
// held in memory, the one read last; the FileBase is never written to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "failure/open_files.h"
#include "filebase/file_base_record.h"
#include "platform/platform.h"

namespace zelvane::filebase {

class FileBaseReader {
 public:
  FileBaseReader(platform::Platform& platform, failure::OpenFiles& openFiles)
      : platform_(platform), openFiles_(openFiles) {}

  // Opens the FileBase for reading. The file stays open until the end of
  // the run, which closes it with every other open file.
  void Open(std::string_view name);

  // The number of records: the length over 338, rounded to the nearest
  // whole number, a tie to the even one. So a part record at the end counts
  // when it holds more than half a record; it then reads with zero fill.
  std::int32_t RecordCount();

  // Reads record `number` (from 1) into the current record and returns it.
  // Bytes behind the end of the file read as NUL bytes. Fewer bytes than
  // the length taken by RecordCount holds at that place mean that the
  // file shrank during the run: failure 72.
  FileBaseRecord& ReadRecord(std::int32_t number);

 private:
  // After a read that brought less than a whole record: the part record at
  // the end gets NUL bytes behind what it brought; a record that should
  // have been all there means the file shrank (failure 72).
  void CompletePartRecord(std::uint64_t position, std::size_t transferred);

  platform::Platform& platform_;
  failure::OpenFiles& openFiles_;
  platform::FileHandle handle_ = -1;
  std::string name_;          // as opened, to name the FileBase in a failure
  std::uint64_t length_ = 0;  // as RecordCount took it
  FileBaseRecord current_;
};

// The record count for a file of `length` bytes (see RecordCount).
std::int32_t RecordCountForLength(std::uint64_t length);

}  // namespace zelvane::filebase
