// The file services of FileSystem, carried out on Linux. Names are paths
// with "/" between directories, spelled as on disk.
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

  Status ListNames(std::string_view directory, std::vector<std::string>* names) override;
  Status LookAt(std::string_view path, EntryLook* look) override;
  Status LookThrough(std::string_view path, EntryLook* look) override;
  Status OpenFileBase(std::string_view name, std::unique_ptr<FileBaseFile>* file) override;
  Status OpenDirectoryFile(std::string_view name, std::unique_ptr<DirectoryFile>* file) override;
  Status CreateDirectoryFile(std::string_view name, std::unique_ptr<DirectoryFile>* file) override;
  Status LockWorkingDirectory() override;

 private:
  bool IsOpenForReading(const FileIdentity& identity) const;

  // Outlives every file it opens (the run's files are gone before it is).
  FilesOpenForReading openForReading_;
  // The current directory, held open while it is locked (to the end).
  int lockedDirectory_ = -1;
};

}  // namespace zelvane::platform
