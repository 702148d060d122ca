// Paths on this platform, as pure text rules (nothing here asks the host).
#pragma once

#include <string>
#include <string_view>

namespace zelvane::platform {

// Separates the directories of a path. A name that ends in it stands for a
// directory, as "C:" and "DIR\" did.
inline constexpr char kPathSeparator = '/';

// Linux names end at a NUL byte, so a name holding one would reach some
// other file: it names nothing.
bool HoldsNul(std::string_view name);

struct PathParts {
  std::string directory;     // "." when the path has no separator, "/" for the root
  std::string_view lastPart;  // behind the last separator; empty when the path ends in one
};

// Splits `path` at its last separator.
PathParts SplitAtLastSeparator(std::string_view path);

// The directory that holds the last component of `path`, whatever
// separators trail behind it.
std::string DirectoryPartOf(std::string_view path);

// `name` inside `directory`.
std::string JoinPath(const std::string& directory, std::string_view name);

}  // namespace zelvane::platform
