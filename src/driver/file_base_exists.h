// Whether anything of the given name exists: the name may be a pattern with
// "*" and "?", and a name ending in the path separator stands for every
// entry of that directory. Files of every kind and subdirectories count;
// "." and ".." do not. The test only looks.
//
// A test that fails for any other reason than finding nothing (a missing
// directory part, an unreadable directory) ends the run with its failure.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace zelvane::driver {

bool FileBaseExists(platform::FileSystem& fileSystem, std::string_view name);

}  // namespace zelvane::driver
