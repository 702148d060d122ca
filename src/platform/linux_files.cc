/*
 * Works on descriptors that are already open: one class reads at positions the caller gives, the
 * other locks, writes and cuts at the descriptor's own position. Each object holds its descriptor
 * until Close or the destructor, whichever comes first, releases it and marks it kClosed. Refusals
 * are built from the errno of the failing call, together with name_. LookOf and IdentityOf put a
 * struct stat into the interface's terms, and Identify shares the latter.
 */
#include "platform/linux_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <utility>

#include "platform/linux_flags.h"
#include "platform/linux_retry.h"

namespace zelvane::platform {
namespace {

constexpr int kClosed = -1;

// Releases `descriptor`; after EINTR it is released all the same, and
// closing it again could close a descriptor opened meanwhile.
int CloseDescriptor(int& descriptor) {
  const int result = close(descriptor);
  // Taken at once, before anything can change errno; it counts only when close failed.
  const int failure = errno;
  // Marked closed even on failure, so that a later Close or the destructor cannot close a number
  // since given to another file.
  descriptor = kClosed;
  return result != 0 && failure != EINTR ? failure : 0;
}

struct FileType {
  mode_t typeBits;
  EntryKind kind;
};

// Every other type (character and block devices) is a device.
constexpr std::array kFileTypes = {
    FileType{S_IFREG, EntryKind::kRegularFile},
    FileType{S_IFDIR, EntryKind::kDirectory},
    FileType{S_IFLNK, EntryKind::kSymbolicLink},
    FileType{S_IFIFO, EntryKind::kFifo},
    FileType{S_IFSOCK, EntryKind::kSocket},
};

EntryKind KindOf(mode_t mode) {
  // S_IFMT strips the permission bits: 0100644 becomes 0100000, which is S_IFREG; a block device's
  // 0060000 is not in the table and comes out as kDevice.
  const auto found = std::ranges::find(kFileTypes, mode & S_IFMT, &FileType::typeBits);
  return found == kFileTypes.end() ? EntryKind::kDevice : found->kind;
}

}  // namespace

// Inode numbers repeat from one file system to the next, so the device number is needed beside
// them.
FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

EntryLook LookOf(const struct stat& status) {
  const mode_t mode = status.st_mode;
  // A mode of 0444 gives false, 0464 gives true through the group's bit alone. This tells of the
  // mode, not of what this process may do.
  return {KindOf(mode), (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0, IdentityOf(status),
          static_cast<std::uint64_t>(status.st_nlink)};
}

// The Status is dropped here; a caller who needs the refusal calls Close first, after which this
// does nothing.
LinuxFileBaseFile::~LinuxFileBaseFile() { Close(); }

Status LinuxFileBaseFile::ReadAt(std::uint64_t position, std::span<char> into, std::size_t* transferred) {
  // No file reaches that far: reading there meets the end of the file.
  if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    *transferred = 0;
    return Status();
  }
  // The call, and straight back when it succeeds; the rest is out of line.
  const ssize_t read = pread(descriptor_, into.data(), into.size(), static_cast<off_t>(position));
  // errno still holds pread's failure, which ReadAgainAfterFailure tests first.
  if (read < 0) [[unlikely]] return ReadAgainAfterFailure(position, into, transferred);
  *transferred = static_cast<std::size_t>(read);
  return Status();
}

Status LinuxFileBaseFile::ReadAgainAfterFailure(std::uint64_t position, std::span<char> into,
                                                std::size_t* transferred) {
  // Interrupted by a signal before anything was read: ask again.
  if (errno == EINTR) return ReadAt(position, into, transferred);
  return Status::Refused(errno, Operation::kRead, name_);
}

Status LinuxFileBaseFile::Close() {
  if (descriptor_ == kClosed) return Status();
  if (const int failure = CloseDescriptor(descriptor_); failure != 0) {
    return Status::Refused(failure, Operation::kClose, name_);
  }
  return Status();
}

LinuxDirectoryFile::~LinuxDirectoryFile() { Close(); }

// Reads errno, so it must directly follow the failed call.
Status LinuxDirectoryFile::Refused(Operation operation) const { return Status::Refused(errno, operation, name_); }

Status LinuxDirectoryFile::Lock() {
  if (RetryOnInterrupt([&] { return flock(descriptor_, linux_flags::kLockOperation); }) == 0) return Status();
  return Refused(Operation::kLock);
}

Status LinuxDirectoryFile::Identify(FileIdentity* identity) {
  struct stat status {};
  if (RetryOnInterrupt([&] { return fstat(descriptor_, &status); }) != 0) return Refused(Operation::kOpen);
  *identity = IdentityOf(status);
  return Status();
}

Status LinuxDirectoryFile::MoveTo(int whence) {
  if (RetryOnInterrupt([&] { return lseek(descriptor_, 0, whence); }) < 0) return Refused(Operation::kPosition);
  return Status();
}

Status LinuxDirectoryFile::MoveToStart() { return MoveTo(SEEK_SET); }

Status LinuxDirectoryFile::MoveToEnd() { return MoveTo(SEEK_END); }

Status LinuxDirectoryFile::Write(std::string_view bytes, std::size_t* stored) {
  // One request: a short count is the answer the caller judges, not a
  // reason to try again.
  const ssize_t written = RetryOnInterrupt([&] { return write(descriptor_, bytes.data(), bytes.size()); });
  if (written < 0) return Refused(Operation::kWrite);
  *stored = static_cast<std::size_t>(written);
  return Status();
}

Status LinuxDirectoryFile::WriteAgainAfterFailure(std::string_view bytes, std::size_t* stored) {
  if (errno == EINTR) return Write(bytes, stored);
  return Refused(Operation::kWrite);
}

Status LinuxDirectoryFile::CutHere() {
  // Seeking by 0 from SEEK_CUR reports the position without moving it. At position 120 of a
  // 500-byte file, the first 120 bytes stay, and ftruncate leaves the position at 120.
  const off_t current = RetryOnInterrupt([&] { return lseek(descriptor_, 0, SEEK_CUR); });
  if (current < 0) return Refused(Operation::kCut);
  if (RetryOnInterrupt([&] { return ftruncate(descriptor_, current); }) != 0) return Refused(Operation::kCut);
  return Status();
}

Status LinuxDirectoryFile::Close() {
  if (descriptor_ == kClosed) return Status();
  if (const int failure = CloseDescriptor(descriptor_); failure != 0) {
    return Status::Refused(failure, Operation::kClose, name_);
  }
  return Status();
}

}  // namespace zelvane::platform
