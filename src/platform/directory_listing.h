// Reading the names a directory holds.
#pragma once

#include <string>
#include <vector>

namespace zelvane::platform {

// The names of the entries of `directory` ("." and ".." among them), in
// byte order. Returns 0, or the errno of the refusal (names then empty);
// when the system has no memory left for the listing, throws std::bad_alloc.
int ListDirectory(const std::string& directory, std::vector<std::string>* names);

}  // namespace zelvane::platform
