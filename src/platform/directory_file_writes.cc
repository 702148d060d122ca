/*
 * Chooses the write path once, at construction, by the file's dynamic type; the slower paths here
 * turn a Status and a count into the single number the caller tests.
 */
#include "platform/directory_file_writes.h"

#include <utility>

namespace zelvane::platform {

DirectoryFileWrites::DirectoryFileWrites(DirectoryFile& file)
    : file_(&file), linuxFile_(dynamic_cast<LinuxDirectoryFile*>(&file)) {}

// Stores the status on success too, so a retry that succeeds clears the refusal kept before it.
std::size_t DirectoryFileWrites::CountOrRefused(Status status, std::size_t stored) {
  refusal_ = std::move(status);
  return refusal_.ok() ? stored : kRefused;
}

std::size_t DirectoryFileWrites::WriteThroughTheInterface(std::string_view bytes) {
  std::size_t stored = 0;
  Status written = file_->Write(bytes, &stored);
  return CountOrRefused(std::move(written), stored);
}

std::size_t DirectoryFileWrites::AfterRefusal(std::string_view bytes) {
  // The interface's file said why already.
  if (linuxFile_ == nullptr) return kRefused;
  std::size_t stored = 0;
  Status written = linuxFile_->WriteAgainAfterFailure(bytes, &stored);
  return CountOrRefused(std::move(written), stored);
}

}  // namespace zelvane::platform
