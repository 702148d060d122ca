// The existence test: whether an entry matches a pattern.
//
// The pattern's last "/" splits it into a directory part (none: the current
// directory; "/" alone: the root) and a last part that may hold "*" and "?".
// The directory part is found without regard to letter case and may hold no
// wildcard. Every kind of entry counts: dot files, directories, links (a
// dangling one too), devices. "." and ".." match no pattern, but a last
// part that is "." or ".." names that directory itself. A last part without
// a wildcard is looked for as the FileBase is (name_lookup.h) before the
// directory is listed. The test only looks: it opens nothing.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace zelvane::names {

// Finding nothing is no refusal; a directory part that holds a wildcard or
// does not exist is ENOENT with the directory missing, one that is no
// directory ENOTDIR, a directory that cannot be listed its refusal.
platform::Status AnyEntryMatches(platform::FileSystem& fileSystem, std::string_view pattern, bool* found);

}  // namespace zelvane::names
