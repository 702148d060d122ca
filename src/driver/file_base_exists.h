// Whether anything of the given name exists, by a directory search: the
// name may be a pattern with "*" and "?", and a name ending in the path
// separator stands for every entry of that directory. Files of every kind
// and subdirectories count; "." and ".." do not. The test only looks.
//
// A search that fails for any other reason than finding nothing (a missing
// directory part, an unreadable directory) ends the run with its failure.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace zelvane::driver {

bool FileBaseExists(platform::Platform& platform, std::string_view name);

}  // namespace zelvane::driver
