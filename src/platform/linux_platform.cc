#include "platform/linux_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <utility>

#include "platform/linux_directory_search.h"
#include "platform/errno_map.h"
#include "platform/linux_flags.h"
#include "platform/linux_refusals.h"
#include "platform/linux_standard_output.h"
#include "platform/linux_name_resolver.h"
#include "platform/paths.h"
#include "platform/linux_terminal_display.h"

namespace zelvane::platform {
namespace {

// Version 3 and later report extended error codes, which the refusal rule
// reads in full; that is what StatusForErrno produces.
constexpr int kDosMajorVersion = 3;

using namespace linux_flags;

// A call interrupted by a signal has done nothing yet: ask again.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

std::string ResolveName(std::string_view name, NameMatch match) {
  return match == NameMatch::kFoldCase ? ResolveFoldedName(name) : std::string(name);
}

constexpr mode_t kAnyWritePermission = S_IWUSR | S_IWGRP | S_IWOTH;

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// A regular file that someone may write; root passes every permission
// check, so a file writable by no one is taken as read-only here.
bool IsWritableRegularFile(const struct stat& entry) {
  return S_ISREG(entry.st_mode) && (entry.st_mode & kAnyWritePermission) != 0;
}

// Closes a descriptor that will not be handed out and gives `status`.
DosStatus GiveUp(FileHandle opened, DosStatus status) {
  close(opened);
  return status;
}

}  // namespace

LinuxPlatform::LinuxPlatform(std::string commandTail) : commandTail_(std::move(commandTail)) {}

LinuxPlatform::~LinuxPlatform() {
  if (lockedDirectory_ >= 0) close(lockedDirectory_);
}

std::string LinuxPlatform::CommandTail() const { return commandTail_; }

int LinuxPlatform::DosMajorVersion() const { return kDosMajorVersion; }

DosStatus LinuxPlatform::Open(std::string_view name, Access access, NameMatch match, FileHandle* handle) {
  if (HoldsNul(name)) return DosStatus::Error(dos_error::kPathNotFound);
  const std::string path = ResolveName(name, match);
  if (access == Access::kReadOnly) return OpenForReading(path, handle);
  return OpenForWriting(path, access, handle);
}

// Only a regular file is read: a FIFO or a pipe (process substitution,
// /dev/stdin) has no length to count records by and cannot be read twice,
// and opening one could wait for a writer; opening a device can act on it.
// So the entry is looked at first (through links: the FileBase may be
// reached by one), and the descriptor then checked to be that very file.
DosStatus LinuxPlatform::OpenForReading(const std::string& path, FileHandle* handle) {
  struct stat entry {};
  if (stat(path.c_str(), &entry) != 0) return RefusalForEntry(errno, path);
  if (!S_ISREG(entry.st_mode)) return DosStatus::Error(dos_error::kAccessDenied);
  const int flags = kAccessFlags[static_cast<std::size_t>(Access::kReadOnly)] | kOpenFlags;
  const FileHandle opened = RetryOnInterrupt([&] { return open(path.c_str(), flags); });
  if (opened < 0) return RefusalForEntry(errno, path);
  struct stat status {};
  if (fstat(opened, &status) != 0) return GiveUp(opened, StatusForErrno(errno, Transfer::kRead));
  if (!S_ISREG(status.st_mode) || IdentityOf(status) != IdentityOf(entry)) {
    return GiveUp(opened, DosStatus::Error(dos_error::kAccessDenied));
  }
  openForReading_[opened] = IdentityOf(status);
  *handle = opened;
  return DosStatus::Success();
}

// The entry is looked at before it is opened, so that a link is never
// followed and a FIFO or device never opened; the descriptor is then
// checked to be that very entry, in case it was replaced in between.
DosStatus LinuxPlatform::OpenForWriting(const std::string& path, Access access, FileHandle* handle) {
  struct stat entry {};
  if (lstat(path.c_str(), &entry) != 0) return RefusalForEntry(errno, path);
  if (!IsWritableRegularFile(entry) || IsOpenForReading(IdentityOf(entry))) {
    return DosStatus::Error(dos_error::kAccessDenied);
  }
  const int flags = kAccessFlags[static_cast<std::size_t>(access)] | kOpenFlags | kWriteOpenFlags;
  const FileHandle opened = RetryOnInterrupt([&] { return open(path.c_str(), flags); });
  if (opened < 0) return RefusalForEntry(errno, path);
  struct stat status {};
  if (fstat(opened, &status) != 0) return GiveUp(opened, StatusForErrno(errno, Transfer::kRead));
  if (IdentityOf(status) != IdentityOf(entry)) return GiveUp(opened, DosStatus::Error(dos_error::kAccessDenied));
  *handle = opened;
  return DosStatus::Success();
}

bool LinuxPlatform::IsOpenForReading(const FileIdentity& identity) const {
  return std::ranges::find(openForReading_, identity, &decltype(openForReading_)::value_type::second) !=
         openForReading_.end();
}

DosStatus LinuxPlatform::Create(std::string_view name, FileHandle* handle) {
  if (HoldsNul(name)) return DosStatus::Error(dos_error::kPathNotFound);
  const std::string path(name);
  const FileHandle created = RetryOnInterrupt([&] { return open(path.c_str(), kCreateFlags, kOrdinaryFileMode); });
  if (created < 0) return RefusalForEntry(errno, path);
  *handle = created;
  return DosStatus::Success();
}

DosStatus LinuxPlatform::Length(FileHandle handle, std::uint64_t* length) {
  struct stat status {};
  if (fstat(handle, &status) != 0) return StatusForErrno(errno, Transfer::kRead);
  // A FIFO or a device has no length of its own: like an MS-DOS device, 0.
  *length = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
  return DosStatus::Success();
}

DosStatus LinuxPlatform::ReadAt(FileHandle handle, std::uint64_t position, char* into, std::size_t count,
                                std::size_t* transferred) {
  // No file reaches that far: reading there meets the end of the file.
  if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    *transferred = 0;
    return DosStatus::Success();
  }
  // Every record of every pass comes through here: the call, and straight
  // back when it succeeds; the rest is out of line.
  const ssize_t read = pread(handle, into, count, static_cast<off_t>(position));
  if (read < 0) [[unlikely]] return ReadAgainAfterFailure(handle, position, into, count, transferred);
  *transferred = static_cast<std::size_t>(read);
  return DosStatus::Success();
}

DosStatus LinuxPlatform::ReadAgainAfterFailure(FileHandle handle, std::uint64_t position, char* into,
                                               std::size_t count, std::size_t* transferred) {
  // Interrupted by a signal before anything was read: ask again.
  if (errno == EINTR) return LinuxPlatform::ReadAt(handle, position, into, count, transferred);
  return StatusForErrno(errno, Transfer::kRead);
}

DosStatus LinuxPlatform::Write(FileHandle handle, std::string_view bytes, std::size_t* transferred) {
  // One request: a short count is the answer the caller judges, not a
  // reason to try again.
  const ssize_t written = RetryOnInterrupt([&] { return write(handle, bytes.data(), bytes.size()); });
  if (written < 0) return StatusForErrno(errno, Transfer::kWrite);
  *transferred = static_cast<std::size_t>(written);
  return DosStatus::Success();
}

DosStatus LinuxPlatform::SetPosition(FileHandle handle, std::int64_t offset, SeekOrigin origin,
                                     std::uint64_t* position) {
  const int whence = kSeekWhence[static_cast<std::size_t>(origin)];
  const off_t reached = lseek(handle, static_cast<off_t>(offset), whence);
  if (reached < 0) return StatusForErrno(errno, Transfer::kRead);
  *position = static_cast<std::uint64_t>(reached);
  return DosStatus::Success();
}

DosStatus LinuxPlatform::Truncate(FileHandle handle) {
  const off_t current = lseek(handle, 0, SEEK_CUR);
  if (current < 0) return StatusForErrno(errno, Transfer::kWrite);
  if (RetryOnInterrupt([&] { return ftruncate(handle, current); }) != 0) {
    return StatusForErrno(errno, Transfer::kWrite);
  }
  return DosStatus::Success();
}

DosStatus LinuxPlatform::Lock(FileHandle handle) {
  if (RetryOnInterrupt([&] { return flock(handle, kLockOperation); }) == 0) return DosStatus::Success();
  return StatusForLockErrno(errno);
}

DosStatus LinuxPlatform::Identify(FileHandle handle, FileIdentity* identity) {
  struct stat status {};
  if (fstat(handle, &status) != 0) return StatusForErrno(errno, Transfer::kRead);
  *identity = IdentityOf(status);
  return DosStatus::Success();
}

// The lock lives on a descriptor of the directory itself, which stays open
// until the program ends: no file of its own is made for it.
DosStatus LinuxPlatform::LockWorkingDirectory() {
  if (lockedDirectory_ >= 0) return DosStatus::Success();
  const FileHandle directory = RetryOnInterrupt([&] { return open(kLockedDirectory, kDirectoryLockOpenFlags); });
  // A directory the user may write but not read cannot be opened to be
  // locked: it is written unlocked, as on a file system without locks.
  if (directory < 0) return errno == EACCES ? DosStatus::Success() : RefusalForDirectory(errno);
  if (RetryOnInterrupt([&] { return flock(directory, kLockOperation); }) != 0) {
    return GiveUp(directory, StatusForLockErrno(errno));
  }
  lockedDirectory_ = directory;
  return DosStatus::Success();
}

DosStatus LinuxPlatform::Close(FileHandle handle) {
  openForReading_.erase(handle);
  // After EINTR the descriptor is released all the same; closing it again
  // could close a descriptor opened meanwhile.
  if (close(handle) != 0 && errno != EINTR) return StatusForErrno(errno, Transfer::kWrite);
  return DosStatus::Success();
}

DosStatus LinuxPlatform::FindFirst(std::string_view pattern, std::uint8_t attributeMask, DirEntry* found) {
  nextMatch_ = 0;
  if (const DosStatus status = SearchDirectory(pattern, attributeMask, &searchMatches_); !status.ok()) {
    return status;
  }
  return FindNext(found);
}

DosStatus LinuxPlatform::FindNext(DirEntry* found) {
  if (nextMatch_ >= searchMatches_.size()) return DosStatus::Error(dos_error::kNoMoreFiles);
  *found = searchMatches_[nextMatch_++];
  return DosStatus::Success();
}

std::unique_ptr<Display> LinuxPlatform::OpenDisplay() { return OpenTerminalDisplay(); }

void LinuxPlatform::WriteLineLog(std::string_view text) { WriteStandardError(text); }

}  // namespace zelvane::platform
