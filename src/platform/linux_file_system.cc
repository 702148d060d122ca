#include "platform/linux_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/linux_directory_search.h"
#include "platform/linux_flags.h"
#include "platform/linux_name_resolver.h"
#include "platform/linux_refusals.h"
#include "platform/linux_retry.h"
#include "platform/paths.h"

namespace zelvane::platform {
namespace {

using namespace linux_flags;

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
Status GiveUp(int opened, Status status) {
  close(opened);
  return status;
}

// A name holding a NUL byte would reach some other file: it names nothing,
// a path that leads nowhere.
Status NamesNothing(Operation operation, std::string_view name) {
  return Status::Refused(ENOENT, operation, name, true);
}

}  // namespace

Status LinuxFileSystem::OpenFileBase(std::string_view name, std::unique_ptr<FileBaseFile>* file) {
  if (HoldsNul(name)) return NamesNothing(Operation::kOpen, name);
  const std::string path = ResolveFoldedName(name);
  const int opened = RetryOnInterrupt([&] { return open(path.c_str(), kFileBaseOpenFlags); });
  if (opened < 0) return RefusalForEntry(errno, Operation::kOpen, path);
  struct stat status {};
  if (fstat(opened, &status) != 0) return GiveUp(opened, Status::Refused(errno, Operation::kOpen, path));
  // Linux lets a directory be opened for reading; it holds no records.
  if (S_ISDIR(status.st_mode)) return GiveUp(opened, Status::Refused(EISDIR, Operation::kOpen, path));
  // A FIFO or a device has no length of its own: 0.
  const std::uint64_t length = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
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
  if (lstat(path.c_str(), &entry) != 0) return RefusalForEntry(errno, Operation::kOpen, path);
  if (!IsWritableRegularFile(entry) || IsOpenForReading(IdentityOf(entry))) {
    return Status::Refused(EACCES, Operation::kOpen, path);
  }
  const int opened = RetryOnInterrupt([&] { return open(path.c_str(), kDirectoryFileOpenFlags); });
  if (opened < 0) return RefusalForEntry(errno, Operation::kOpen, path);
  struct stat status {};
  if (fstat(opened, &status) != 0) return GiveUp(opened, Status::Refused(errno, Operation::kOpen, path));
  if (IdentityOf(status) != IdentityOf(entry)) return GiveUp(opened, Status::Refused(EACCES, Operation::kOpen, path));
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

Status LinuxFileSystem::AnyEntryMatches(std::string_view pattern, bool* found) {
  return platform::AnyEntryMatches(pattern, found);
}

}  // namespace zelvane::platform
