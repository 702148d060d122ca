// The MS-DOS directory search, carried out on a Linux directory.
//
// The pattern's last "/" splits it into a directory part (none: the current
// directory; "/" alone: the root) and a last part that may hold "*" and "?".
// The directory part is found without regard to letter case and may hold no
// wildcard. Every kind of entry is a candidate: dot files, directories,
// links, devices, "." and "..". A name beginning with "." counts as hidden,
// an entry the owner may not write to as read-only. The search only looks:
// it reads the directory and the entries' status, and opens nothing else.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos_status.h"
#include "platform/platform.h"

namespace zelvane::platform {

// Every entry that matches `pattern` and whose hidden, system and directory
// bits `attributeMask` admits, in byte order of the names. An empty list is
// no refusal; a directory part that holds a wildcard, does not exist or is
// no directory gives error 3, one that cannot be read its own refusal.
DosStatus SearchDirectory(std::string_view pattern, std::uint8_t attributeMask, std::vector<DirEntry>* matches);

}  // namespace zelvane::platform
