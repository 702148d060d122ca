/*
 * Turns the outcome of a look, or of a call already refused, into one of four presences. LookUp
 * makes the look and hands a refusal to PresenceAfter, which settles what it can from the name,
 * the errno and the kind of thing sought, and only then looks at the containing directory.
 */
#include "names/entry_presence.h"

#include <cerrno>
#include <string>
#include <utility>

#include "platform/paths.h"

namespace zelvane::names {
namespace {

using platform::Status;

EntryPresence Missing(Presence presence, Status refusal) { return {presence, {}, std::move(refusal)}; }

bool IsLiveDirectory(const platform::EntryLook& look) {
  return look.kind == platform::EntryKind::kDirectory && look.linkCount > 0;
}

}  // namespace

EntryPresence DirectoryMissing(platform::Operation operation, std::string_view directory) {
  return Missing(Presence::kDirectoryMissing, Status::Refused(ENOENT, operation, directory, true));
}

EntryPresence LookUp(platform::FileSystem& fileSystem, std::string_view path, Through through, Sought sought) {
  EntryPresence found;
  const Status looked =
      through == Through::kLinks ? fileSystem.LookThrough(path, &found.look) : fileSystem.LookAt(path, &found.look);
  if (looked.ok()) return found;
  return PresenceAfter(fileSystem, looked, sought);
}

EntryPresence PresenceAfter(platform::FileSystem& fileSystem, const Status& refused, Sought sought) {
  const std::string& name = refused.name();
  if (platform::HoldsNul(name)) return DirectoryMissing(refused.operation(), name);
  // ENOTDIR on the entry ends here as kRefused, while ENOTDIR from the later look at its directory
  // counts as that directory missing.
  if (refused.errnoValue() != ENOENT) return Missing(Presence::kRefused, refused);
  if (sought == Sought::kDirectory) return DirectoryMissing(refused.operation(), name);
  if (sought == Sought::kSpelling) return Missing(Presence::kAbsent, refused);
  const std::string directory = platform::DirectoryPartOf(name);
  platform::EntryLook look;
  // Links are followed, so a link that leads to a live directory counts as one.
  const Status looked = fileSystem.LookThrough(directory, &look);
  if (looked.ok() && IsLiveDirectory(look)) return Missing(Presence::kAbsent, refused);
  // A directory that cannot be looked at says why.
  if (!looked.ok() && looked.errnoValue() != ENOENT && looked.errnoValue() != ENOTDIR) {
    return Missing(Presence::kRefused, looked);
  }
  // Also reached when the look succeeded but showed something other than a directory, or one
  // without links. The refusal names the directory, not the entry.
  return DirectoryMissing(refused.operation(), directory);
}

}  // namespace zelvane::names
