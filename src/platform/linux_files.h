// The file objects of the Linux file system: each owns its descriptor and
// closes it when destroyed.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

struct stat;

namespace zelvane::platform {

// The identity of the file whose status this is: the file system it lies
// on and its number there (st_dev and st_ino).
FileIdentity IdentityOf(const struct stat& status);

// What a look at an entry tells, from its status.
EntryLook LookOf(const struct stat& status);

class LinuxFileBaseFile final : public FileBaseFile {
 public:
  LinuxFileBaseFile(int descriptor, std::string name, std::uint64_t length)
      : descriptor_(descriptor), name_(std::move(name)), length_(length) {}
  ~LinuxFileBaseFile() override;
  LinuxFileBaseFile(const LinuxFileBaseFile&) = delete;
  LinuxFileBaseFile& operator=(const LinuxFileBaseFile&) = delete;

  std::uint64_t Length() const override { return length_; }
  Status ReadAt(std::uint64_t position, std::span<char> into, std::size_t* transferred) override;

  // ReadAt as the read of every record takes it (FileBaseReads), called
  // directly: the same pread, for a position that every file offset can
  // hold, without the Status of a success. The count read, or
  // FileBaseReads::kRefused with errno set.
  std::size_t ReadDirectly(std::uint32_t position, std::span<char> into) {
    return static_cast<std::size_t>(::pread(descriptor_, into.data(), into.size(), static_cast<off_t>(position)));
  }
  // After ReadDirectly was refused, errno unchanged since: an interrupted
  // read is asked again, as ReadAt does.
  Status ReadAgainAfterFailure(std::uint64_t position, std::span<char> into, std::size_t* transferred);
  Status Close() override;
  const std::string& Name() const override { return name_; }

 private:

  int descriptor_;
  std::string name_;
  std::uint64_t length_;
};

class LinuxDirectoryFile final : public DirectoryFile {
 public:
  LinuxDirectoryFile(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {}
  ~LinuxDirectoryFile() override;
  LinuxDirectoryFile(const LinuxDirectoryFile&) = delete;
  LinuxDirectoryFile& operator=(const LinuxDirectoryFile&) = delete;

  Status Lock() override;
  Status Identify(FileIdentity* identity) override;
  Status MoveToStart() override;
  Status MoveToEnd() override;
  Status Write(std::string_view bytes, std::size_t* stored) override;
  Status CutHere() override;
  Status Close() override;

  // Write as every line of a directory file takes it (DirectoryFileWrites),
  // called directly: the same write, without the Status of a success. The
  // count stored, or DirectoryFileWrites::kRefused with errno set.
  std::size_t WriteDirectly(std::string_view bytes) {
    return static_cast<std::size_t>(::write(descriptor_, bytes.data(), bytes.size()));
  }
  // After WriteDirectly was refused, errno unchanged since: an interrupted
  // write is asked again, as Write does.
  Status WriteAgainAfterFailure(std::string_view bytes, std::size_t* stored);

 private:
  Status MoveTo(int whence);
  Status Refused(Operation operation) const;

  int descriptor_;
  std::string name_;
};

}  // namespace zelvane::platform
