// Which existing entry a directory file may overwrite: only a regular file
// that someone may write and that is not the FileBase by any name.
//  - a symbolic link, whatever it points to (a file, a directory, nothing,
//    a loop), is never written through: writing goes to the entry named;
//  - a FIFO, socket or device is never opened: opening one can wait or act
//    on it;
//  - a file whose mode grants write permission to no one is read-only for
//    every user, root included (who passes every permission check);
//  - the FileBase is never overwritten while it is read.
// The entry is looked at before it is opened, so that a link is never
// followed and a FIFO or device never opened; what was opened is then
// judged again, so that the file judged is the file written: it must be
// that very entry, and still one that may be overwritten.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace zelvane::dirfile {

// Opens the existing entry `diskName` for writing if it may be
// overwritten; false where there is none (or it went since the look).
// Any other entry of that name ends the run at the directory file's open:
// a directory in the system's words (EISDIR), the rest with the program's
// reason (75; 76 for a link put there between the look and the open).
bool OpenOverwritableFile(platform::FileSystem& fileSystem, const std::string& diskName,
                          const std::optional<platform::FileIdentity>& fileBase,
                          std::unique_ptr<platform::DirectoryFile>* file);

}  // namespace zelvane::dirfile
