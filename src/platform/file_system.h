// The seam between the converter and the files of the operating system.
//
// Each call does what one system call does (or one open and the fstat of
// what it opened), and says what the system said: it decides nothing. What
// the program may do with a file (the letter case of names, the existence
// test's patterns, which entries may be overwritten, that the FileBase is
// a regular file) is decided above it, on what these calls report. Each
// file object owns its descriptor and closes it when destroyed, quietly;
// Close() is the closing whose refusal the run reports. LinuxFileSystem
// carries these services out on Linux; the tests substitute an in-memory
// or a fault-injecting one.
//
// Every call that can fail returns a Status (platform/status.h). "Missing"
// is not a special case of the interface: a file that does not exist comes
// back as ENOENT, and it is the caller that decides whether absence is a
// failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace zelvane::platform {

// A file as the system knows it, whatever name or link reached it: two
// files with equal identities are one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
  auto operator<=>(const FileIdentity&) const = default;
};

// What an entry is, as a look at it tells.
enum class EntryKind : std::uint8_t { kRegularFile, kDirectory, kSymbolicLink, kFifo, kSocket, kDevice };

// A look at one entry: what it is, whether its mode grants anyone write
// permission, which file it is and how many names that file has.
struct EntryLook {
  EntryKind kind = EntryKind::kRegularFile;
  bool anyWriteBit = false;
  FileIdentity identity;
  std::uint64_t linkCount = 0;
};

// The FileBase, open for reading.
class FileBaseFile {
 public:
  virtual ~FileBaseFile() = default;
  // The length in bytes, taken when the file was opened.
  virtual std::uint64_t Length() const = 0;
  // Reads up to `into.size()` bytes at `position`, in one request. Fewer
  // bytes than asked (even none) mean the file ends.
  virtual Status ReadAt(std::uint64_t position, std::span<char> into, std::size_t* transferred) = 0;
  // Closes the file; it is released even when the close is refused, and
  // nothing may be asked of it afterwards.
  virtual Status Close() = 0;
  // The name it was found under, as spelled on disk.
  virtual const std::string& Name() const = 0;
};

// A directory file, open for writing at a position of its own.
class DirectoryFile {
 public:
  virtual ~DirectoryFile() = default;
  // Locks the whole file against every other process that asks for a lock
  // on it, until it is closed; never waits. A lock another process holds
  // is a refusal (EWOULDBLOCK), and so is a file system that keeps no
  // locks (ENOLCK, EOPNOTSUPP).
  virtual Status Lock() = 0;
  // Which file this is (see FileIdentity).
  virtual Status Identify(FileIdentity* identity) = 0;
  virtual Status MoveToStart() = 0;
  virtual Status MoveToEnd() = 0;
  // Writes at the position; `stored` tells how many bytes the file system
  // took (fewer than asked: the disk is full).
  virtual Status Write(std::string_view bytes, std::size_t* stored) = 0;
  // Cuts the file at its position.
  virtual Status CutHere() = 0;
  // As FileBaseFile::Close.
  virtual Status Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The names of the entries of `directory` ("." and ".." among them), in
  // byte order (as unsigned bytes), whatever order the directory keeps them
  // in: the first match in a listing is the same on every file system.
  // A directory that is not there is ENOENT. Memory that runs out while
  // listing is std::bad_alloc, never a refusal: a directory must not pass
  // for unreadable, or absent, for want of memory.
  virtual Status ListNames(std::string_view directory, std::vector<std::string>* names) = 0;

  // Looks at the entry `path` itself, a link not followed.
  virtual Status LookAt(std::string_view path, EntryLook* look) = 0;

  // Looks at what `path` reaches, through links.
  virtual Status LookThrough(std::string_view path, EntryLook* look) = 0;

  // Opens `path` for reading, never waiting for a writer (a FIFO is opened
  // at once), and describes what was opened.
  virtual Status OpenForReading(std::string_view path, std::unique_ptr<FileBaseFile>* file, EntryLook* opened) = 0;

  // Opens the existing entry `path` for writing, never through a symbolic
  // link (ELOOP) and never waiting (a FIFO without a reader, or a socket:
  // ENXIO), and describes what was opened.
  virtual Status OpenForWriting(std::string_view path, std::unique_ptr<DirectoryFile>* file, EntryLook* opened) = 0;

  // Creates the new empty file `path` with ordinary permissions. An
  // existing entry of that name, a dangling link included, is refused
  // (EEXIST): creation never goes through a link or empties a file.
  virtual Status CreateExclusive(std::string_view path, std::unique_ptr<DirectoryFile>* file) = 0;

  // Locks the current directory, the one directory files are written into,
  // against every other process that asks for a lock on it, for the rest
  // of the run; never waits. A lock another process holds is a refusal
  // (EWOULDBLOCK, told as a lock's); so is a directory that cannot be
  // opened to be locked (no read permission: EACCES, told as a search's)
  // and a file system that keeps no locks.
  virtual Status LockWorkingDirectory() = 0;
};

}  // namespace zelvane::platform
