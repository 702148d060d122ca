// The writes of a directory file's lines and line ends, two for every line
// of every entry. A Linux file is written directly, through the one write
// of LinuxDirectoryFile::Write without the virtual call and the Status it
// returns; any other file, the tests' in-memory and fault-injecting ones,
// through its Write. The system calls are the same either way.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/file_system.h"
#include "platform/linux_files.h"

namespace zelvane::platform {

class DirectoryFileWrites {
 public:
  // What Write gives for a refused write: no count can be that large.
  static constexpr std::size_t kRefused = static_cast<std::size_t>(-1);

  DirectoryFileWrites() = default;
  // Writes `file`, which must outlive the writes.
  explicit DirectoryFileWrites(DirectoryFile& file);

  // As DirectoryFile::Write: the count stored, or kRefused, after which
  // AfterRefusal must come next. One count to test, so that the caller's
  // test for a whole piece tells refusals too.
  std::size_t Write(std::string_view bytes) {
    if (linuxFile_ != nullptr) [[likely]] return linuxFile_->WriteDirectly(bytes);
    return WriteThroughTheInterface(bytes);
  }

  // After Write gave kRefused, with the same bytes: the count of the write
  // asked again where it was interrupted by a signal, else kRefused once
  // more, with what the system said in refusal().
  std::size_t AfterRefusal(std::string_view bytes);
  const Status& refusal() const { return refusal_; }

 private:
  std::size_t WriteThroughTheInterface(std::string_view bytes);
  std::size_t CountOrRefused(Status status, std::size_t stored);

  DirectoryFile* file_ = nullptr;
  LinuxDirectoryFile* linuxFile_ = nullptr;  // the same file, where it is Linux's
  Status refusal_;
};

}  // namespace zelvane::platform
