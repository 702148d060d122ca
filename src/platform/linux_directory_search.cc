#include "platform/linux_directory_search.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/linux_directory_listing.h"
#include "platform/linux_name_resolver.h"
#include "platform/linux_refusals.h"
#include "platform/linux_retry.h"
#include "platform/paths.h"

namespace zelvane::platform {
namespace {

Status CheckIsDirectory(const std::string& directory) {
  struct stat status {};
  if (RetryOnInterrupt([&] { return stat(directory.c_str(), &status); }) != 0) return RefusalForDirectory(errno, directory);
  if (!S_ISDIR(status.st_mode)) return Status::Refused(ENOTDIR, Operation::kSearch, directory);
  return Status();
}

bool IsDirectoryItself(std::string_view name) { return name == "." || name == ".."; }

// An entry that vanished since the listing is no longer a match.
bool StillThere(const std::string& path) {
  struct stat status {};
  return RetryOnInterrupt([&] { return lstat(path.c_str(), &status); }) == 0;
}

}  // namespace

Status AnyEntryMatches(std::string_view pattern, bool* found) {
  *found = false;
  // A wildcard in a directory, or a NUL byte anywhere: the path leads
  // nowhere.
  if (HoldsNul(pattern)) return Status::Refused(ENOENT, Operation::kSearch, pattern, true);
  const PathParts parts = SplitAtLastSeparator(pattern);
  if (HasWildcard(parts.directory)) return Status::Refused(ENOENT, Operation::kSearch, parts.directory, true);
  const std::string directory = ResolveFoldedName(parts.directory);
  if (Status status = CheckIsDirectory(directory); !status.ok()) return status;

  // "." and ".." match no pattern, but name the directory itself.
  if (IsDirectoryItself(parts.lastPart)) {
    *found = true;
    return Status();
  }
  // A name without a wildcard is looked for before the directory is
  // listed, which a directory that may be entered but not read refuses.
  if (!parts.lastPart.empty() && !HasWildcard(parts.lastPart) &&
      ExactSpelling(JoinPath(directory, ""), parts.lastPart)) {
    *found = true;
    return Status();
  }
  std::vector<std::string> names;
  if (Status status = ListDirectory(directory, &names); !status.ok()) return status;
  for (const std::string& name : names) {
    if (IsDirectoryItself(name) || !DosWildcardMatch(parts.lastPart, name)) continue;
    if (StillThere(JoinPath(directory, name))) {
      *found = true;
      return Status();
    }
  }
  return Status();
}

}  // namespace zelvane::platform
