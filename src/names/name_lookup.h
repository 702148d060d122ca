// Finding the entry that a name means when letter case does not count.
//
// MS-DOS names know no letter case, Linux names do: "FB.DAT" must find the
// file "fb.dat". Each component of the name (every directory and the last
// part) is looked up in its directory: first spelled exactly, folded to
// upper case and then as given; only where neither is there is the
// directory listed and the folded bytes compared, the first match in byte
// order winning. So a directory that may be entered but not listed still
// gives the entries named exactly. "." and ".." and a leading "/" pass
// unchanged; a component that matches nothing (or whose directory cannot
// be read) stays as given, so that the call made with the name fails as it
// should and names it as typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zelvane::names {

std::string FindSpelling(platform::FileSystem& fileSystem, std::string_view name);

// Whether an entry of that exact name is there (a dangling link is).
bool EntryExists(platform::FileSystem& fileSystem, const std::string& path);

// The spelling of `component` that `directory` (a prefix ending in "/", or
// empty for the current directory) holds exactly: folded to upper case, or
// as given; none where neither is there, and then, where `lastRefusal` is
// given, the refusal of the last look into it.
std::optional<std::string> ExactSpelling(platform::FileSystem& fileSystem, const std::string& directory,
                                         std::string_view component, platform::Status* lastRefusal = nullptr);

}  // namespace zelvane::names
