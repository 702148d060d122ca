/*
 * Cuts and joins paths as plain text; DirectoryPartOf drops trailing separators, then leaves the
 * cut to SplitAtLastSeparator.
 */
#include "platform/paths.h"

namespace zelvane::platform {
namespace {

constexpr std::string_view kCurrentDirectory = ".";
constexpr std::string_view kRoot = "/";

}  // namespace

bool HoldsNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

PathParts SplitAtLastSeparator(std::string_view path) {
  const std::size_t separator = path.rfind(kPathSeparator);
  if (separator == std::string_view::npos) return {std::string(kCurrentDirectory), path};
  // Steps back over a run of separators: "a//b" gives "a" and "b".
  const std::size_t directoryEnd = path.find_last_not_of(kPathSeparator, separator);
  // Separators in front and nowhere else: the root itself.
  std::string directory = directoryEnd == std::string_view::npos ? std::string(kRoot)
                                                                  : std::string(path.substr(0, directoryEnd + 1));
  // The last part still points into the caller's text, which must outlive it.
  return {std::move(directory), path.substr(separator + 1)};
}

std::string DirectoryPartOf(std::string_view path) {
  const std::size_t lastEnd = path.find_last_not_of(kPathSeparator);
  if (lastEnd == std::string_view::npos) return std::string(path.empty() ? kCurrentDirectory : kRoot);
  // "a/b/" is cut to "a/b" first, so the answer is "a", not "a/b".
  return SplitAtLastSeparator(path.substr(0, lastEnd + 1)).directory;
}

std::string JoinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  // Keeps "/" and "x" from becoming "//x"; an empty directory yields "/x", under the root.
  if (!path.ends_with(kPathSeparator)) path += kPathSeparator;
  path += name;
  return path;
}

}  // namespace zelvane::platform
