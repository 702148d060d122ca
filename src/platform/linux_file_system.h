// The file services of FileSystem, carried out on Linux.
//
// Names: "/" separates directories. The FileBase's name, and every
// directory part of a search pattern, are matched against the directory
// entries component by component without regard to letter case (the
// MS-DOS fold), the entry spelled exactly so winning, otherwise the first
// in byte order.
#pragma once

#include "platform/file_system.h"
#include "platform/linux_files.h"

namespace zelvane::platform {

class LinuxFileSystem final : public FileSystem {
 public:
  LinuxFileSystem() = default;
  ~LinuxFileSystem() override;
  LinuxFileSystem(const LinuxFileSystem&) = delete;
  LinuxFileSystem& operator=(const LinuxFileSystem&) = delete;

  Status OpenFileBase(std::string_view name, std::unique_ptr<FileBaseFile>* file) override;
  Status OpenDirectoryFile(std::string_view name, std::unique_ptr<DirectoryFile>* file) override;
  Status CreateDirectoryFile(std::string_view name, std::unique_ptr<DirectoryFile>* file) override;
  Status LockWorkingDirectory() override;
  Status AnyEntryMatches(std::string_view pattern, bool* found) override;

 private:
  bool IsOpenForReading(const FileIdentity& identity) const;

  // Outlives every file it opens (the run's files are gone before it is).
  FilesOpenForReading openForReading_;
  // The current directory, held open while it is locked (to the end).
  int lockedDirectory_ = -1;
};

}  // namespace zelvane::platform
