/*
 * Carries out the file services with Linux system calls. A path holding a NUL byte is refused as
 * ENOENT before a system call sees it; a failing call's errno becomes a Status with the operation
 * and the path. Opening for reading and for writing both go through OpenAndDescribe, whose
 * descriptor then passes to a file object that closes it. The one state kept between calls is
 * lockedDirectory_, which holds the working directory's lock until the destructor.
 */
#include "platform/linux_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/linux_directory_listing.h"
#include "platform/linux_flags.h"
#include "platform/linux_retry.h"
#include "platform/paths.h"

namespace zelvane::platform {
namespace {

using namespace linux_flags;

// A name holding a NUL byte would reach some other file: it names nothing.
Status NamesNothing(Operation operation, std::string_view name) { return Status::Refused(ENOENT, operation, name); }

// The status of `path`, by `look` (stat or lstat).
template <typename Look>
Status LookWith(Look look, std::string_view path, EntryLook* result) {
  if (HoldsNul(path)) return NamesNothing(Operation::kSearch, path);
  // The view need not end in a NUL, which the system call requires; the copy does.
  const std::string name(path);
  struct stat status {};
  if (RetryOnInterrupt([&] { return look(name.c_str(), &status); }) != 0) {
    return Status::Refused(errno, Operation::kSearch, path);
  }
  *result = LookOf(status);
  return Status();
}

// Opens `path` with `flags` and takes the status of what was opened; the
// descriptor, or -1 with the refusal in `status`.
int OpenAndDescribe(std::string_view path, int flags, struct stat* described, Status* status) {
  if (HoldsNul(path)) {
    *status = NamesNothing(Operation::kOpen, path);
    return -1;
  }
  const std::string name(path);
  const int opened = RetryOnInterrupt([&] { return open(name.c_str(), flags); });
  if (opened < 0) {
    *status = Status::Refused(errno, Operation::kOpen, path);
    return -1;
  }
  // Asking the descriptor, not the path, describes the very file that was opened, even if the name
  // has since come to mean another.
  if (RetryOnInterrupt([&] { return fstat(opened, described); }) != 0) {
    *status = Status::Refused(errno, Operation::kOpen, path);
    // The refusal is built before this, because close may overwrite errno.
    close(opened);
    return -1;
  }
  return opened;
}

}  // namespace

Status LinuxFileSystem::ListNames(std::string_view directory, std::vector<std::string>* names) {
  // Cleared before the NUL test, so that this refusal too leaves no old names behind.
  names->clear();
  if (HoldsNul(directory)) return NamesNothing(Operation::kSearch, directory);
  return ListDirectory(std::string(directory), names);
}

Status LinuxFileSystem::LookAt(std::string_view path, EntryLook* look) { return LookWith(lstat, path, look); }

Status LinuxFileSystem::LookThrough(std::string_view path, EntryLook* look) { return LookWith(stat, path, look); }

Status LinuxFileSystem::OpenForReading(std::string_view path, std::unique_ptr<FileBaseFile>* file,
                                       EntryLook* opened) {
  struct stat described {};
  Status status;
  const int descriptor = OpenAndDescribe(path, kFileBaseOpenFlags, &described, &status);
  // On refusal neither *file nor *opened has been touched.
  if (descriptor < 0) return status;
  *opened = LookOf(described);
  *file = std::make_unique<LinuxFileBaseFile>(descriptor, std::string(path),
                                              static_cast<std::uint64_t>(described.st_size));
  return Status();
}

Status LinuxFileSystem::OpenForWriting(std::string_view path, std::unique_ptr<DirectoryFile>* file,
                                       EntryLook* opened) {
  struct stat described {};
  Status status;
  const int descriptor = OpenAndDescribe(path, kDirectoryFileOpenFlags, &described, &status);
  if (descriptor < 0) return status;
  *opened = LookOf(described);
  *file = std::make_unique<LinuxDirectoryFile>(descriptor, std::string(path));
  return Status();
}

Status LinuxFileSystem::CreateExclusive(std::string_view path, std::unique_ptr<DirectoryFile>* file) {
  if (HoldsNul(path)) return NamesNothing(Operation::kCreate, path);
  const std::string name(path);
  // The mode applies only to a file being created, and the process's umask takes bits from it.
  const int created = RetryOnInterrupt([&] { return open(name.c_str(), kCreateFlags, kOrdinaryFileMode); });
  if (created < 0) return Status::Refused(errno, Operation::kCreate, path);
  *file = std::make_unique<LinuxDirectoryFile>(created, name);
  return Status();
}

LinuxFileSystem::~LinuxFileSystem() {
  if (lockedDirectory_ >= 0) close(lockedDirectory_);
}

// The lock lives on a descriptor of the directory itself, which stays open
// until the program ends: no file of its own is made for it.
Status LinuxFileSystem::LockWorkingDirectory() {
  // Asking again succeeds without a second lock: flock treats another open of the same directory
  // as a rival, even within one process.
  if (lockedDirectory_ >= 0) return Status();
  const int directory = RetryOnInterrupt([&] { return open(kLockedDirectory, kDirectoryLockOpenFlags); });
  if (directory < 0) return Status::Refused(errno, Operation::kSearch, kLockedDirectory);
  if (RetryOnInterrupt([&] { return flock(directory, kLockOperation); }) != 0) {
    // Saved because close may change errno before the Status is built.
    const int failure = errno;
    close(directory);
    return Status::Refused(failure, Operation::kLock, kLockedDirectory);
  }
  // Kept only once the lock is held, so that -1 still means unlocked and a later call tries
  // afresh.
  lockedDirectory_ = directory;
  return Status();
}

}  // namespace zelvane::platform
