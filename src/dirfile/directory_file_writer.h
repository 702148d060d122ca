// Writes directory files, one at a time: named after an IdCode, in the
// current directory, every line ended by CR LF, every piece handed to the
// file system at once (no buffer of our own), so a failure leaves in the
// file everything written before it.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "failure/failure_location.h"
#include "platform/directory_file_writes.h"
#include "platform/file_system.h"

namespace zelvane::dirfile {

inline constexpr std::string_view kLineEnd = "\r\n";

class DirectoryFileWriter {
 public:
  // `fileBase`: the file the run reads, which is never overwritten, by any
  // name (none: no file is read).
  explicit DirectoryFileWriter(platform::FileSystem& fileSystem,
                               std::optional<platform::FileIdentity> fileBase = std::nullopt)
      : fileSystem_(fileSystem), fileBase_(fileBase) {}
  // A file still open (the run failed) is closed quietly: cut at its
  // position first once the lock is held and the position is where the
  // writing goes on, else as it is.
  ~DirectoryFileWriter();
  DirectoryFileWriter(const DirectoryFileWriter&) = delete;
  DirectoryFileWriter& operator=(const DirectoryFileWriter&) = delete;

  // Locks the current directory against other runs, for the rest of the
  // run; called before the first Create. A directory that another run
  // holds ends the run (failure 70) before any file in it is touched.
  void LockDirectory();

  // Opens the directory file `name` (an IdCode and "."), empty. The name
  // reaches the file system with a-z as A-Z. A name that could leave the
  // current directory, that holds a wildcard or a control byte is refused.
  // An existing entry of that name is overwritten only where that is safe
  // (directory_file_open.h); where there is none, the file is created.
  // A file written earlier in the run, whatever name reached it then
  // (IdCodes that differ only in letter case, a hard link, a file system
  // that folds or normalises names), is opened again at its end, so it
  // gathers the entries of all of them rather than losing the earlier
  // ones: files are told apart by their identity, not by their names. The
  // file is locked against other runs before anything in it changes, until
  // it is closed; one that another run holds is left as it is.
  void Create(std::string_view name);

  // Appends each line and its CR LF, each as it stands.
  void WriteEntry(std::span<const std::string_view> lines);

  // Cuts the file at its position (its end) and closes it.
  void Close();

 private:
  platform::FileIdentity IdentityOfTheFile();
  void MoveToWhereWritingGoesOn(bool writtenBefore);
  // Inline: two for every line; what is not a whole piece stored is out of
  // line.
  void WritePiece(std::string_view bytes, failure::FailureLocation location) {
    const std::size_t stored = writes_.Write(bytes);
    if (stored != bytes.size()) [[unlikely]] CompleteShortWrite(bytes, stored, location);
  }
  void CompleteShortWrite(std::string_view bytes, std::size_t stored, failure::FailureLocation location);

  platform::FileSystem& fileSystem_;
  std::optional<platform::FileIdentity> fileBase_;
  std::unique_ptr<platform::DirectoryFile> file_;
  platform::DirectoryFileWrites writes_;  // of file_
  std::string diskName_;  // of the open file
  // Whether closing the open file cuts it at its position.
  bool cutWhenClosed_ = false;
  std::set<platform::FileIdentity> writtenThisRun_;
};

// The name as it reaches the file system, folded as it folds the names it
// stores (names/dos_names.h): a-z to A-Z, nothing else.
std::string DiskNameOf(std::string_view name);

}  // namespace zelvane::dirfile
