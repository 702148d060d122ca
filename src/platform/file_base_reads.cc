/*
 * Handles the reads that do not end on the header's inline path: those of files other than
 * LinuxFileBaseFile, and the repeat after a refusal. CountOrRefused folds status and count into
 * one number, keeping the Status for refusal().
 */
#include "platform/file_base_reads.h"

#include <utility>

namespace zelvane::platform {

FileBaseReads::FileBaseReads(FileBaseFile& file) : file_(&file), linuxFile_(dynamic_cast<LinuxFileBaseFile*>(&file)) {}

std::size_t FileBaseReads::CountOrRefused(Status status, std::size_t transferred) {
  refusal_ = std::move(status);
  return refusal_.ok() ? transferred : kRefused;
}

std::size_t FileBaseReads::ReadThroughTheInterface(std::uint32_t position, std::span<char> into) {
  std::size_t transferred = 0;
  Status read = file_->ReadAt(position, into, &transferred);
  return CountOrRefused(std::move(read), transferred);
}

std::size_t FileBaseReads::AfterRefusal(std::uint32_t position, std::span<char> into) {
  // The interface's file said why already.
  if (linuxFile_ == nullptr) return kRefused;
  std::size_t transferred = 0;
  // Starts from the errno the refused read left, so no other system call may come in between.
  Status read = linuxFile_->ReadAgainAfterFailure(position, into, &transferred);
  return CountOrRefused(std::move(read), transferred);
}

}  // namespace zelvane::platform
