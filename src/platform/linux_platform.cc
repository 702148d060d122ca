#include "platform/linux_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>

#include "platform/directory_search.h"
#include "platform/dos_names.h"
#include "platform/errno_map.h"
#include "platform/linux_flags.h"
#include "platform/name_resolver.h"
#include "platform/terminal_display.h"

namespace zelvane::platform {
namespace {

// Version 3 and later report extended error codes, which the refusal rule
// reads in full; that is what StatusForErrno produces.
constexpr int kDosMajorVersion = 3;

constexpr char kArgumentSeparator = ' ';

using namespace linux_flags;

// A call interrupted by a signal has done nothing yet: ask again.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

// Linux names end at a NUL byte, so a name holding one would reach some
// other file: it names nothing.
bool HoldsNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

std::string ResolveName(std::string_view name, NameMatch match) {
  return match == NameMatch::kFoldCase ? ResolveFoldedName(name) : std::string(name);
}

// The directory that holds the last component of `path`.
std::string DirectoryPartOf(const std::string& path) {
  const std::size_t lastEnd = path.find_last_not_of(kPathSeparator);
  if (lastEnd == std::string::npos) return path.empty() ? "." : "/";
  const std::size_t separator = path.rfind(kPathSeparator, lastEnd);
  if (separator == std::string::npos) return ".";
  const std::size_t directoryEnd = path.find_last_not_of(kPathSeparator, separator);
  if (directoryEnd == std::string::npos) return "/";
  return path.substr(0, directoryEnd + 1);
}

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Linux says ENOENT both for a missing file and for a missing directory on
// the way to it; MS-DOS tells them apart (2 and 3).
DosStatus NameRefusal(int errnoValue, const std::string& path) {
  if (errnoValue == ENOENT && !IsDirectory(DirectoryPartOf(path))) {
    return DosStatus::Error(dos_error::kPathNotFound);
  }
  return StatusForErrno(errnoValue, Transfer::kRead);
}

// Linux lets a directory be opened for reading; MS-DOS refuses it.
DosStatus RefuseDirectory(FileHandle handle) {
  struct stat status {};
  if (fstat(handle, &status) != 0) return StatusForErrno(errno, Transfer::kRead);
  if (S_ISDIR(status.st_mode)) return DosStatus::Error(dos_error::kAccessDenied);
  return DosStatus::Success();
}

std::string JoinArguments(int argc, char** argv) {
  std::string tail;
  for (int index = 1; index < argc && argv[index] != nullptr; ++index) {
    if (index > 1) tail += kArgumentSeparator;
    tail += argv[index];
  }
  return tail;
}

}  // namespace

LinuxPlatform::LinuxPlatform(int argc, char** argv) : commandTail_(JoinArguments(argc, argv)) {}

std::string LinuxPlatform::CommandTail() const { return commandTail_; }

int LinuxPlatform::DosMajorVersion() const { return kDosMajorVersion; }

DosStatus LinuxPlatform::Open(std::string_view name, Access access, NameMatch match, FileHandle* handle) {
  if (HoldsNul(name)) return DosStatus::Error(dos_error::kPathNotFound);
  const std::string path = ResolveName(name, match);
  const int flags = kAccessFlags[static_cast<std::size_t>(access)] | kOpenFlags;
  const FileHandle opened = RetryOnInterrupt([&] { return open(path.c_str(), flags); });
  if (opened < 0) return NameRefusal(errno, path);
  if (const DosStatus status = RefuseDirectory(opened); !status.ok()) {
    close(opened);
    return status;
  }
  *handle = opened;
  return DosStatus::Success();
}

DosStatus LinuxPlatform::Create(std::string_view name, FileHandle* handle) {
  if (HoldsNul(name)) return DosStatus::Error(dos_error::kPathNotFound);
  const std::string path(name);
  const FileHandle created = RetryOnInterrupt([&] { return open(path.c_str(), kCreateFlags, kOrdinaryFileMode); });
  if (created < 0) return NameRefusal(errno, path);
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

DosStatus LinuxPlatform::Close(FileHandle handle) {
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

void LinuxPlatform::WriteLineLog(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = RetryOnInterrupt([&] { return write(kStandardError, text.data(), text.size()); });
    // Nowhere is left to tell of a log that cannot be written.
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace zelvane::platform
