// The reads of the FileBase's records, the path that every record of every
// pass takes. A Linux file is read directly, through the one pread of
// LinuxFileBaseFile::ReadAt without the virtual call and the Status it
// returns (destroying that, and the call, cost more than the rest of the
// read); any other file, the tests' in-memory and fault-injecting ones,
// through its ReadAt. The system calls are the same either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/file_system.h"
#include "platform/linux_files.h"

namespace zelvane::platform {

class FileBaseReads {
 public:
  // What ReadAt gives for a refused read: no count can be that large.
  static constexpr std::size_t kRefused = static_cast<std::size_t>(-1);

  FileBaseReads() = default;
  // Reads `file`, which must outlive the reads.
  explicit FileBaseReads(FileBaseFile& file);

  // As FileBaseFile::ReadAt, at a position below 2^32: the count read, or
  // kRefused, after which AfterRefusal must come next. One count to test,
  // so that the caller's test for a whole record tells refusals too.
  std::size_t ReadAt(std::uint32_t position, std::span<char> into) {
    if (linuxFile_ != nullptr) [[likely]] return linuxFile_->ReadDirectly(position, into);
    return ReadThroughTheInterface(position, into);
  }

  // After ReadAt gave kRefused, with the same arguments: the count of the
  // read asked again where it was interrupted by a signal, else kRefused
  // once more, with what the system said in refusal().
  std::size_t AfterRefusal(std::uint32_t position, std::span<char> into);
  const Status& refusal() const { return refusal_; }

 private:
  std::size_t ReadThroughTheInterface(std::uint32_t position, std::span<char> into);
  std::size_t CountOrRefused(Status status, std::size_t transferred);

  FileBaseFile* file_ = nullptr;
  LinuxFileBaseFile* linuxFile_ = nullptr;  // the same file, where it is Linux's
  Status refusal_;
};

}  // namespace zelvane::platform
