// The refusal of a call on a directory, as Linux gives it.
#pragma once

#include <string_view>

#include "platform/status.h"

namespace zelvane::platform {

// A call on the directory `path` itself was refused with `errnoValue`: a
// directory that is not there is a missing directory, not a missing entry.
Status RefusalForDirectory(int errnoValue, std::string_view path);

}  // namespace zelvane::platform
