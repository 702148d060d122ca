// The refusal of a call on a name, as the layers above need it told.
//
// Linux says ENOENT both for a missing entry and for a missing directory on
// the way to it; the run tells them apart (a missing file, or a path that
// leads nowhere). This is the one place that tells them apart.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace zelvane::platform {

// A call on the entry `path` was refused with `errnoValue`; where the
// directory on the way to it is missing, the refusal names that directory.
Status RefusalForEntry(int errnoValue, Operation operation, std::string_view path);

// A call on the directory `path` itself was refused with `errnoValue`: a
// directory that is not there is a missing directory, not a missing entry.
Status RefusalForDirectory(int errnoValue, std::string_view path);

// Whether `path` is a directory that can still take entries: one removed
// while in use (the working directory, say) can still be looked at, but
// has no links left.
bool IsLiveDirectory(const std::string& path);

}  // namespace zelvane::platform
