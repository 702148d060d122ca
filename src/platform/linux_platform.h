// The MS-DOS services of Platform, carried out on Linux.
//
// Names: "/" separates directories. Names handed over with
// NameMatch::kFoldCase, and every directory part of a search pattern, are
// matched against the directory entries component by component without
// regard to letter case (the MS-DOS fold), the entry spelled exactly so
// winning, otherwise the first in byte order.
//
// Errors: errno is mapped onto the MS-DOS error code that the refusal rule
// then turns into a failure number (see errno_map.h).
//
// Console: the controlling terminal (/dev/tty), never standard output; the
// line log goes to standard error, every byte of it: where standard error
// is non-blocking and full, the write waits until it can take more.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zelvane::platform {

class LinuxPlatform : public Platform {
 public:
  // `commandTail`: what CommandTail() gives (see command_tail.h).
  explicit LinuxPlatform(std::string commandTail = {});
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  std::string CommandTail() const override;
  int DosMajorVersion() const override;

  DosStatus Open(std::string_view name, Access access, NameMatch match, FileHandle* handle) override;
  DosStatus Create(std::string_view name, FileHandle* handle) override;
  DosStatus Length(FileHandle handle, std::uint64_t* length) override;
  DosStatus ReadAt(FileHandle handle, std::uint64_t position, char* into, std::size_t count,
                   std::size_t* transferred) override;
  DosStatus Write(FileHandle handle, std::string_view bytes, std::size_t* transferred) override;
  DosStatus SetPosition(FileHandle handle, std::int64_t offset, SeekOrigin origin,
                        std::uint64_t* position) override;
  DosStatus Truncate(FileHandle handle) override;
  DosStatus Lock(FileHandle handle) override;
  DosStatus Identify(FileHandle handle, FileIdentity* identity) override;
  DosStatus LockWorkingDirectory() override;
  DosStatus Close(FileHandle handle) override;

  DosStatus FindFirst(std::string_view pattern, std::uint8_t attributeMask, DirEntry* found) override;
  DosStatus FindNext(DirEntry* found) override;

  std::unique_ptr<Display> OpenDisplay() override;
  void WriteLineLog(std::string_view text) override;

 private:
  DosStatus OpenForReading(const std::string& path, FileHandle* handle);
  DosStatus OpenForWriting(const std::string& path, Access access, FileHandle* handle);
  bool IsOpenForReading(const FileIdentity& identity) const;
  // The rest of ReadAt after pread refused, out of the way of its success.
  DosStatus ReadAgainAfterFailure(FileHandle handle, std::uint64_t position, char* into, std::size_t count,
                                  std::size_t* transferred);

  std::string commandTail_;
  // The current directory, held open while it is locked (to the end).
  FileHandle lockedDirectory_ = -1;
  // The files open for reading, by handle: none of them is opened for
  // writing too.
  std::map<FileHandle, FileIdentity> openForReading_;
  // The matches of the search begun last, in byte order, and the next one.
  std::vector<DirEntry> searchMatches_;
  std::size_t nextMatch_ = 0;
};

}  // namespace zelvane::platform
