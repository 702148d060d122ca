#include "names/entry_search.h"

#include <cerrno>
#include <string>
#include <vector>

#include "names/dos_names.h"
#include "names/entry_presence.h"
#include "names/name_lookup.h"
#include "platform/paths.h"

namespace zelvane::names {
namespace {

using platform::Operation;
using platform::Status;

Status CheckIsDirectory(platform::FileSystem& fileSystem, const std::string& directory) {
  const EntryPresence found = LookUp(fileSystem, directory, Through::kLinks, Sought::kDirectory);
  if (found.presence != Presence::kThere) return found.refusal;
  if (found.look.kind != platform::EntryKind::kDirectory) return Status::Refused(ENOTDIR, Operation::kSearch, directory);
  return Status();
}

// A name the system refuses as too long can be no entry's name, nor can a
// listing show one: the test ends as it does for a directory part too long.
bool IsNameTooLong(const Status& refusal) { return refusal.errnoValue() == ENAMETOOLONG; }

bool IsDirectoryItself(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

Status AnyEntryMatches(platform::FileSystem& fileSystem, std::string_view pattern, bool* found) {
  *found = false;
  // A wildcard in a directory, or a NUL byte anywhere: the path leads
  // nowhere.
  if (platform::HoldsNul(pattern)) return DirectoryMissing(Operation::kSearch, pattern).refusal;
  const platform::PathParts parts = platform::SplitAtLastSeparator(pattern);
  if (HasWildcard(parts.directory)) return DirectoryMissing(Operation::kSearch, parts.directory).refusal;
  const std::string directory = FindSpelling(fileSystem, parts.directory);
  if (Status status = CheckIsDirectory(fileSystem, directory); !status.ok()) return status;

  // "." and ".." match no pattern, but name the directory itself.
  if (IsDirectoryItself(parts.lastPart)) {
    *found = true;
    return Status();
  }
  // A name without a wildcard is looked for before the directory is
  // listed, which a directory that may be entered but not read refuses.
  if (!parts.lastPart.empty() && !HasWildcard(parts.lastPart)) {
    Status refusal;
    if (ExactSpelling(fileSystem, platform::JoinPath(directory, ""), parts.lastPart, &refusal)) {
      *found = true;
      return Status();
    }
    if (IsNameTooLong(refusal)) return Status::Refused(refusal.errnoValue(), Operation::kSearch, pattern);
  }
  std::vector<std::string> names;
  if (Status status = fileSystem.ListNames(directory, &names); !status.ok()) {
    return PresenceAfter(fileSystem, status, Sought::kDirectory).refusal;
  }
  for (const std::string& name : names) {
    if (IsDirectoryItself(name) || !DosWildcardMatch(parts.lastPart, name)) continue;
    // An entry that vanished since the listing is no longer a match.
    if (EntryExists(fileSystem, platform::JoinPath(directory, name))) {
      *found = true;
      return Status();
    }
  }
  return Status();
}

}  // namespace zelvane::names
