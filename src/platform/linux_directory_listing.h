// Reading the names a directory holds.
#pragma once

#include <string>
#include <vector>

#include "platform/status.h"

namespace zelvane::platform {

// The names of the entries of `directory` ("." and ".." among them), in
// byte order. A directory that is not there is ENOENT with the directory
// missing; other refusals as Linux gives them (names then empty). Memory
// that runs out is std::bad_alloc, never a refusal.
Status ListDirectory(const std::string& directory, std::vector<std::string>* names);

}  // namespace zelvane::platform
