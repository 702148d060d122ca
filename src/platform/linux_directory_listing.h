// Reading the names a directory holds.
#pragma once

#include <string>
#include <vector>

#include "platform/dos_status.h"

namespace zelvane::platform {

// The names of the entries of `directory` ("." and ".." among them), in
// byte order. A directory that is not there is error 3; other refusals
// as the errno mapping has them (names then empty). Memory that runs out is
// std::bad_alloc, never a refusal.
DosStatus ListDirectory(const std::string& directory, std::vector<std::string>* names);

}  // namespace zelvane::platform
