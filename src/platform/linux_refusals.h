// The MS-DOS status for a refused call on a name.
//
// Linux says ENOENT both for a missing file and for a missing directory on
// the way to it; MS-DOS tells them apart: 2 (file not found) when the
// directory is there and the entry is not, 3 (path not found) when the
// directory is not. This is the one place that tells them apart.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_status.h"
#include "platform/errno_map.h"

namespace zelvane::platform {

// A call on the entry `path` was refused with `errnoValue`.
DosStatus RefusalForEntry(int errnoValue, std::string_view path, Transfer transfer = Transfer::kRead);

// A call on the directory `path` itself was refused with `errnoValue`: a
// directory that is not there is "path not found", not "file not found".
DosStatus RefusalForDirectory(int errnoValue);

// Whether `path` is a directory that can still take entries: one removed
// while in use (the working directory, say) can still be looked at, but
// has no links left.
bool IsLiveDirectory(const std::string& path);

}  // namespace zelvane::platform
