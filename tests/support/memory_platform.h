// An in-memory file system for unit tests: files, directories, links and
// FIFOs that live in memory, and a record of every call; with the console
// of memory_console.h, the platform of a whole run.
//
// Names are paths with "/" between the parts, spelled exactly ("./" in
// front and "." for the current directory as on Linux); a directory exists
// once it is added. A file has one name, unless a hard link gives it
// another (AddHardLink). It keeps entries and tells what they are, as the
// Linux file system does for root, and decides nothing: a read-only file
// opens for writing, and whether it may be written is decided above the
// file system. Every file object gets a number of its own, so that tests
// can tell in which order files were opened and closed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/memory_console.h"

namespace zelvane::testing {

struct MemoryFile {
  std::string content;
  bool readOnly = false;
  bool directory = false;
  // Another process holds a lock on it.
  bool lockedElsewhere = false;
  std::uint64_t inode = 0;  // its identity on the one device, from 1
  std::string linkTarget;   // not empty: a symbolic link to this name
  bool fifo = false;
};

// The kinds of call, for counting and for fault injection.
enum class Call {
  kOpenForReading,
  kOpenForWriting,
  kCreateExclusive,
  kList,
  kLook,
  kRead,
  kLock,
  kIdentify,
  kLockWorkingDirectory,
  kMoveToStart,
  kMoveToEnd,
  kWrite,
  kCut,
  kClose,
};

// The number a file object is known by.
using FileNumber = int;

class MemoryFileSystem : public platform::FileSystem {
 public:
  // --- Setting up ---
  void AddFile(const std::string& name, std::string content, bool readOnly = false);
  void AddDirectory(const std::string& name);
  // A symbolic link `name` to `target` (a name in the same directory, which
  // need not exist), and a FIFO.
  void AddSymbolicLink(const std::string& name, const std::string& target);
  void AddFifo(const std::string& name);
  // The name goes; a file open under it stays, as on Linux.
  void Remove(const std::string& name);
  // A chmod: the file `name`, which exists, stays the same file.
  void SetReadOnly(const std::string& name) { files_.at(name).readOnly = true; }
  // Another process holds a lock on the file `name`, which exists.
  void LockElsewhere(const std::string& name) { files_.at(name).lockedElsewhere = true; }
  // Another process holds a lock on the current directory.
  void LockWorkingDirectoryElsewhere() { workingDirectoryLockedElsewhere_ = true; }
  // `link` becomes another name of the file `target`, which exists: a
  // lookup of `link` reaches `target`.
  void AddHardLink(const std::string& link, const std::string& target) { hardLinks_[link] = target; }

  // --- Looking at the outcome ---
  bool Exists(const std::string& name) const { return files_.contains(name); }
  const std::string& Content(const std::string& name) const { return files_.at(name).content; }
  std::vector<std::string> FileNames() const;  // files, not directories
  int CallCount(Call call) const;
  std::size_t OpenFileCount() const { return open_.size(); }
  // File numbers in the order in which the files were closed.
  const std::vector<FileNumber>& closedFiles() const { return closed_; }
  // Every call, as "OpenForReading FB.DAT" and the like, in order.
  const std::vector<std::string>& calls() const { return callLog_; }
  // From now on calls are neither counted nor written down: for a
  // benchmark, where the record would cost more than the work measured and
  // grow without end.
  void KeepNoRecord() { recording_ = false; }

  // --- FileSystem ---
  platform::Status ListNames(std::string_view directory, std::vector<std::string>* names) override;
  platform::Status LookAt(std::string_view path, platform::EntryLook* look) override;
  platform::Status LookThrough(std::string_view path, platform::EntryLook* look) override;
  platform::Status OpenForReading(std::string_view path, std::unique_ptr<platform::FileBaseFile>* file,
                                  platform::EntryLook* opened) override;
  platform::Status OpenForWriting(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file,
                                  platform::EntryLook* opened) override;
  platform::Status CreateExclusive(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file) override;
  platform::Status LockWorkingDirectory() override;

 private:
  friend class MemoryOpenFile;
  friend class MemoryFileBaseFile;
  friend class MemoryDirectoryFile;

  struct OpenFile {
    std::string name;
  };
  void Log(Call call, std::string text);
  void Store(const std::string& name, MemoryFile file);
  // The file a name reaches: itself, or the target of a hard link.
  std::optional<std::string> ExactLookup(const std::string& name) const;
  platform::EntryLook LookOf(const std::string& name) const;
  // What `path` reaches through symbolic links: the entry's name, or the
  // refusal (ENOENT for a link to nothing, ELOOP for a loop).
  platform::Status Follow(std::string_view path, platform::Operation operation, std::string* reached) const;
  platform::Status NoEntry(platform::Operation operation, std::string_view path) const;
  bool IsDirectory(const std::string& name) const;
  FileNumber Opened(const std::string& name);
  void Closed(FileNumber number);

  std::map<std::string, MemoryFile> files_;
  std::vector<std::map<std::string, MemoryFile>::node_type> removed_;
  std::map<std::string, std::string> hardLinks_;  // link, target
  bool workingDirectoryLockedElsewhere_ = false;
  std::uint64_t nextInode_ = 1;
  std::map<FileNumber, OpenFile> open_;
  FileNumber nextNumber_ = 1;
  std::vector<FileNumber> closed_;
  std::map<Call, int> callCounts_;
  std::vector<std::string> callLog_;
  bool recording_ = true;
};

// The two fakes a whole run needs: its files and its console.
class MemoryPlatform : public MemoryFileSystem, public MemoryConsole {};

// A whole run of the program with `commandTail`, on `fileSystem` (`memory`
// itself, or a double wrapped around it) and the console of `memory`.
int RunProgram(MemoryPlatform& memory, platform::FileSystem& fileSystem, std::string_view commandTail);
inline int RunProgram(MemoryPlatform& memory, std::string_view commandTail) {
  return RunProgram(memory, memory, commandTail);
}

}  // namespace zelvane::testing
