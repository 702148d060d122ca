// The seam between the converter and the operating system.
//
// The converter was designed for MS-DOS and still thinks in its terms: file
// handles, MS-DOS error codes, a directory search with attribute masks, a
// text-mode screen. `Platform` offers exactly those services; LinuxPlatform
// carries them out on Linux, and the tests substitute an in-memory or a
// fault-injecting platform. No code outside src/platform calls the host, and
// inside it only the files named linux_*; the others hold pure rules (code
// page 437, the MS-DOS name fold and wildcards, paths, the errno table, the
// frames sent to a terminal) that tests check without touching the system.
//
// Every call that can fail returns a DosStatus. "Missing" is not a special
// case of the interface: a file that does not exist comes back as MS-DOS
// error 2 (file not found), a missing directory part as 3 (path not found),
// and it is the caller that decides whether absence is a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_status.h"
#include "platform/screen_grid.h"

namespace zelvane::platform {

using FileHandle = int;

enum class Access { kReadOnly, kWriteOnly, kReadWrite };

// How a name is looked up in its directory. MS-DOS names know no letter
// case; Linux names do. kFoldCase finds an entry whatever its case (the
// spelling given wins where several entries match); kExact takes the name
// exactly as given.
enum class NameMatch { kExact, kFoldCase };

enum class SeekOrigin { kStart, kCurrent, kEnd };

// Attribute bits of a directory entry and of a search mask.
namespace attribute {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolumeLabel = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
}  // namespace attribute

// A file as the system knows it, whatever name or link reached it: two
// handles with equal identities are one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
  auto operator<=>(const FileIdentity&) const = default;
};

struct DirEntry {
  std::string name;
  std::uint8_t attributes = 0;
};

struct ScreenSize {
  int width = 80;
  int height = 25;
};

// The text-mode display. The console decides what the screen holds; the
// display only makes the physical screen look like that.
class Display {
 public:
  virtual ~Display() = default;
  // The screen's size, fixed when the display was opened: a terminal whose
  // window changes size later shows the part of the screen that fits it.
  virtual ScreenSize Size() const = 0;
  // Makes the screen show `grid`, cursor included.
  virtual void Show(const ScreenGrid& grid) = 0;
  // Sounds the bell (with the next Show, at the latest).
  virtual void Bell() = 0;
  // The program ends: leave the screen and the cursor as they are, restore
  // the terminal's own colours and settings.
  virtual void Release() = 0;
  // The screen went away (the terminal was closed or hung up, as under
  // nohup): it shows nothing more, and console texts must go elsewhere.
  virtual bool Gone() const = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- The program's environment ---
  // The command tail: everything typed behind the command name, one text.
  virtual std::string CommandTail() const = 0;
  // The major MS-DOS version whose error conventions the platform follows.
  virtual int DosMajorVersion() const = 0;

  // --- Files ---
  // Opens an existing file. Error 2 when there is none of that name.
  // For writing, only a file that can safely be overwritten is opened; any
  // other entry of that name is refused with error 5 (access denied), and
  // one that is not a regular file is refused without being opened:
  //  - a symbolic link, whatever it points to (a file, a directory,
  //    nothing, a loop): writing goes to the entry named, never elsewhere;
  //  - a FIFO, socket or device: opening one can wait or act on it;
  //  - a file whose mode grants write permission to no one: read-only for
  //    every user, root included;
  //  - a file that this program holds open for reading (by any name: the
  //    same device and inode), so that no file is overwritten while it is
  //    read.
  // For reading, only a regular file is opened: anything else (a FIFO, a
  // pipe, a device, a directory) is refused with error 5 without being
  // opened, as it has no length to count records by and cannot be read
  // twice.
  virtual DosStatus Open(std::string_view name, Access access, NameMatch match, FileHandle* handle) = 0;
  // Creates a new empty file with ordinary attributes, opened for writing.
  // An existing entry of that name, a dangling link included, is refused
  // (error 5): creation never goes through a link or empties a file.
  virtual DosStatus Create(std::string_view name, FileHandle* handle) = 0;
  // The length of the file in bytes; 0 for anything but a disk file.
  virtual DosStatus Length(FileHandle handle, std::uint64_t* length) = 0;
  // Sets the position and reads up to `count` bytes there, in one request.
  // Fewer bytes than asked (even none) mean the file ends.
  virtual DosStatus ReadAt(FileHandle handle, std::uint64_t position, char* into, std::size_t count,
                           std::size_t* transferred) = 0;
  // Writes at the current position; `transferred` tells how many bytes the
  // file system stored (fewer than asked: the disk is full).
  virtual DosStatus Write(FileHandle handle, std::string_view bytes, std::size_t* transferred) = 0;
  virtual DosStatus SetPosition(FileHandle handle, std::int64_t offset, SeekOrigin origin,
                                std::uint64_t* position) = 0;
  // Cuts the file at its current position.
  virtual DosStatus Truncate(FileHandle handle) = 0;
  // Locks the whole file against every other process that asks for a lock
  // on it, until the handle is closed; never waits. Error 33 (lock
  // violation) when another process holds a lock on it. Where the file
  // system keeps no locks, the call succeeds without one.
  virtual DosStatus Lock(FileHandle handle) = 0;
  // Which file the handle reaches (see FileIdentity).
  virtual DosStatus Identify(FileHandle handle, FileIdentity* identity) = 0;
  // Locks the current directory, the one directory files are written into,
  // against every other process that asks for a lock on it, for the rest
  // of the run; never waits. Error 33 (lock violation) when another
  // process holds it. Where the file system keeps no locks, or the
  // directory cannot be opened to be locked (no read permission), the call
  // succeeds without one.
  virtual DosStatus LockWorkingDirectory() = 0;
  // Closes the handle; it is released even when the close is refused.
  virtual DosStatus Close(FileHandle handle) = 0;

  // --- Directory search ---
  // Starts a search: the pattern's directory part says where, its last part
  // may hold "*" and "?". Entries whose attributes are not admitted by the
  // mask (ordinary files always are) are passed over. Error 2 or 18 when
  // nothing matches, 3 when the directory part does not exist.
  virtual DosStatus FindFirst(std::string_view pattern, std::uint8_t attributeMask, DirEntry* found) = 0;
  // The next match of the search begun last; error 18 when none is left.
  virtual DosStatus FindNext(DirEntry* found) = 0;

  // --- Console ---
  // The text-mode display, or null where the program has none (no
  // controlling terminal): then console texts go to the line log.
  virtual std::unique_ptr<Display> OpenDisplay() = 0;
  // Appends text to standard error: the line log (UTF-8), and the
  // diagnostic line after it (a name's bytes as they are).
  virtual void WriteLineLog(std::string_view text) = 0;
};

}  // namespace zelvane::platform
