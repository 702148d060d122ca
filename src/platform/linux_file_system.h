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
  Status OpenForReading(std::string_view path, std::unique_ptr<FileBaseFile>* file, EntryLook* opened) override;
  Status OpenForWriting(std::string_view path, std::unique_ptr<DirectoryFile>* file, EntryLook* opened) override;
  Status CreateExclusive(std::string_view path, std::unique_ptr<DirectoryFile>* file) override;
  Status LockWorkingDirectory() override;

 private:
  // The current directory, held open while it is locked (to the end).
  int lockedDirectory_ = -1;
};

}  // namespace zelvane::platform
