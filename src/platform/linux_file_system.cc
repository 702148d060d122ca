#include "platform/linux_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/linux_directory_listing.h"
#include "platform/linux_flags.h"
#include "platform/linux_refusals.h"
#include "platform/linux_retry.h"
#include "platform/paths.h"

namespace zelvane::platform {
namespace {

using namespace linux_flags;

constexpr mode_t kAnyWritePermission = S_IWUSR | S_IWGRP | S_IWOTH;

// A file that someone may write; root passes every permission check, so a
// file writable by no one is taken as read-only here.
bool IsWritable(const struct stat& entry) { return (entry.st_mode & kAnyWritePermission) != 0; }

// Closes a descriptor that will not be handed out and gives `status`.
Status GiveUp(int opened, Status status) {
  close(opened);
  return status;
}

// An entry refused by what it is: a directory says so in Linux's own
// words; anything else but a regular file (FIFO, device, socket, link) in
// the platform's.
Status NotARegularFile(const struct stat& status, const std::string& path) {
  if (S_ISDIR(status.st_mode)) return Status::Refused(EISDIR, Operation::kOpen, path);
  const EntryFault fault = S_ISLNK(status.st_mode) ? EntryFault::kSymbolicLink : EntryFault::kNotRegularFile;
  return Status::RefusedEntry(EACCES, Operation::kOpen, path, fault);
}

Status Replaced(const std::string& path) {
  return Status::RefusedEntry(EACCES, Operation::kOpen, path, EntryFault::kReplaced);
}

// The entry was looked at and found a regular file, whose open never
// gives ENXIO: a FIFO without a reader or a socket has taken its place
// since.
bool ReplacedBeforeTheOpen(int errnoValue) { return errnoValue == ENXIO; }

// A name holding a NUL byte would reach some other file: it names nothing,
// a path that leads nowhere.
Status NamesNothing(Operation operation, std::string_view name) {
  return Status::Refused(ENOENT, operation, name, true);
}

}  // namespace

Status LinuxFileSystem::ListNames(std::string_view directory, std::vector<std::string>* names) {
  names->clear();
  if (HoldsNul(directory)) return NamesNothing(Operation::kSearch, directory);
  return ListDirectory(std::string(directory), names);
}

Status LinuxFileSystem::LookAt(std::string_view path, EntryLook* look) {
  if (HoldsNul(path)) return NamesNothing(Operation::kSearch, path);
  const std::string name(path);
  struct stat status {};
  if (RetryOnInterrupt([&] { return lstat(name.c_str(), &status); }) != 0) {
    return Status::Refused(errno, Operation::kSearch, path);
  }
  *look = LookOf(status);
  return Status();
}

Status LinuxFileSystem::LookThrough(std::string_view path, EntryLook* look) {
  if (HoldsNul(path)) return NamesNothing(Operation::kSearch, path);
  const std::string name(path);
  struct stat status {};
  if (RetryOnInterrupt([&] { return stat(name.c_str(), &status); }) != 0) {
    return Status::Refused(errno, Operation::kSearch, path);
  }
  *look = LookOf(status);
  return Status();
}

// Only a regular file is read: a FIFO or a pipe (process substitution,
// /dev/stdin) has no length to count records by and cannot be read twice,
// and opening one could wait for a writer; opening a device can act on it.
// So the entry is looked at first (through links: the FileBase may be
// reached by one), and the descriptor then checked to be that very file.
Status LinuxFileSystem::OpenFileBase(std::string_view name, std::unique_ptr<FileBaseFile>* file) {
  if (HoldsNul(name)) return NamesNothing(Operation::kOpen, name);
  const std::string path(name);
  struct stat entry {};
  if (RetryOnInterrupt([&] { return stat(path.c_str(), &entry); }) != 0) return RefusalForEntry(errno, Operation::kOpen, path);
  if (!S_ISREG(entry.st_mode)) return NotARegularFile(entry, path);
  const int opened = RetryOnInterrupt([&] { return open(path.c_str(), kFileBaseOpenFlags); });
  if (opened < 0 && ReplacedBeforeTheOpen(errno)) return Replaced(path);
  if (opened < 0) return RefusalForEntry(errno, Operation::kOpen, path);
  struct stat status {};
  if (RetryOnInterrupt([&] { return fstat(opened, &status); }) != 0) {
    return GiveUp(opened, Status::Refused(errno, Operation::kOpen, path));
  }
  // Another entry in its place is told as such, whatever it is.
  if (IdentityOf(status) != IdentityOf(entry)) return GiveUp(opened, Replaced(path));
  if (!S_ISREG(status.st_mode)) return GiveUp(opened, NotARegularFile(status, path));
  const auto length = static_cast<std::uint64_t>(status.st_size);
  *file = std::make_unique<LinuxFileBaseFile>(opened, path, length, IdentityOf(status), openForReading_);
  return Status();
}

// The entry is looked at before it is opened, so that a link is never
// followed and a FIFO or device never opened; the descriptor is then
// checked to be that very entry, in case it was replaced in between.
Status LinuxFileSystem::OpenDirectoryFile(std::string_view name, std::unique_ptr<DirectoryFile>* file) {
  if (HoldsNul(name)) return NamesNothing(Operation::kOpen, name);
  const std::string path(name);
  struct stat entry {};
  if (RetryOnInterrupt([&] { return lstat(path.c_str(), &entry); }) != 0) return RefusalForEntry(errno, Operation::kOpen, path);
  if (!S_ISREG(entry.st_mode)) return NotARegularFile(entry, path);
  if (!IsWritable(entry)) return Status::RefusedEntry(EACCES, Operation::kOpen, path, EntryFault::kReadOnlyFile);
  if (IsOpenForReading(IdentityOf(entry))) {
    return Status::RefusedEntry(EACCES, Operation::kOpen, path, EntryFault::kFileBeingRead);
  }
  const int opened = RetryOnInterrupt([&] { return open(path.c_str(), kDirectoryFileOpenFlags); });
  // The name has no directory part: ELOOP is the link put there since the
  // look, which the open does not follow.
  if (opened < 0 && errno == ELOOP) {
    return Status::RefusedEntry(ELOOP, Operation::kOpen, path, EntryFault::kSymbolicLink);
  }
  if (opened < 0 && ReplacedBeforeTheOpen(errno)) return Replaced(path);
  if (opened < 0) return RefusalForEntry(errno, Operation::kOpen, path);
  struct stat status {};
  if (RetryOnInterrupt([&] { return fstat(opened, &status); }) != 0) {
    return GiveUp(opened, Status::Refused(errno, Operation::kOpen, path));
  }
  if (IdentityOf(status) != IdentityOf(entry)) return GiveUp(opened, Replaced(path));
  *file = std::make_unique<LinuxDirectoryFile>(opened, path);
  return Status();
}

bool LinuxFileSystem::IsOpenForReading(const FileIdentity& identity) const {
  return std::ranges::find(openForReading_, identity) != openForReading_.end();
}

Status LinuxFileSystem::CreateDirectoryFile(std::string_view name, std::unique_ptr<DirectoryFile>* file) {
  if (HoldsNul(name)) return NamesNothing(Operation::kCreate, name);
  const std::string path(name);
  const int created = RetryOnInterrupt([&] { return open(path.c_str(), kCreateFlags, kOrdinaryFileMode); });
  if (created < 0) return RefusalForEntry(errno, Operation::kCreate, path);
  *file = std::make_unique<LinuxDirectoryFile>(created, path);
  return Status();
}

LinuxFileSystem::~LinuxFileSystem() {
  if (lockedDirectory_ >= 0) close(lockedDirectory_);
}

// The lock lives on a descriptor of the directory itself, which stays open
// until the program ends: no file of its own is made for it.
Status LinuxFileSystem::LockWorkingDirectory() {
  if (lockedDirectory_ >= 0) return Status();
  const int directory = RetryOnInterrupt([&] { return open(kLockedDirectory, kDirectoryLockOpenFlags); });
  // A directory the user may write but not read cannot be opened to be
  // locked: it is written unlocked, as on a file system without locks.
  if (directory < 0) return errno == EACCES ? Status() : RefusalForDirectory(errno, kLockedDirectory);
  if (RetryOnInterrupt([&] { return flock(directory, kLockOperation); }) != 0) {
    const int failure = errno;
    close(directory);
    return KeepsNoLocks(failure) ? Status() : Status::Refused(failure, Operation::kLock, kLockedDirectory);
  }
  lockedDirectory_ = directory;
  return Status();
}

}  // namespace zelvane::platform
