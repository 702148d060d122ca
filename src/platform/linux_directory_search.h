// The existence test, carried out on a Linux directory.
//
// The pattern's last "/" splits it into a directory part (none: the current
// directory; "/" alone: the root) and a last part that may hold "*" and "?".
// The directory part is found without regard to letter case and may hold no
// wildcard. Every kind of entry counts: dot files, directories, links (a
// dangling one too), devices; "." and ".." do not. The test only looks: it
// reads the directory and the entries' status, and opens nothing else.
#pragma once

#include <string_view>

#include "platform/status.h"

namespace zelvane::platform {

// Whether an entry matches `pattern` (see FileSystem::AnyEntryMatches).
Status AnyEntryMatches(std::string_view pattern, bool* found);

}  // namespace zelvane::platform
