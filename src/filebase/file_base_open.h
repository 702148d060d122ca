// Opening the FileBase: only a regular file is read. A FIFO or a pipe
// (process substitution, /dev/stdin) has no length to count records by and
// cannot be read twice, and opening one could wait for a writer; opening a
// device can act on it. So the entry is looked at first (through links: the
// FileBase may be reached by one), and nothing but a regular file is
// opened; what was opened is then judged again, being that very file.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace zelvane::filebase {

// Opens the FileBase `path`, spelled as on disk, and gives which file it
// is. A directory is refused in the system's words (EISDIR), anything else
// but a regular file as not one, another entry found in its place once it
// was opened as replaced: failure 75 at the FileBase's open, as is every
// refusal of the system there.
platform::FileIdentity OpenFileBaseFile(platform::FileSystem& fileSystem, const std::string& path,
                                        std::unique_ptr<platform::FileBaseFile>* file);

}  // namespace zelvane::filebase
