// Whether an entry is there, and, where it is not, what is missing.
//
// Linux says ENOENT both for an entry that is not there and for a
// directory on the way to it that is not (or no longer) there, and a
// missing file (53) is not a path that leads nowhere (76): a missing file
// may be made, a missing directory may not. This is the one place that
// tells the two apart; the existence test, the spelling lookup, both opens
// and the creation of a directory file all take their answer from here.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_system.h"

namespace zelvane::names {

enum class Presence : std::uint8_t {
  kThere,             // with its look
  kAbsent,            // the entry is not there; its directory is
  kDirectoryMissing,  // a directory on the way is missing, named by the refusal
  kRefused,           // the system refused to say, with its refusal
};

// What a look (or a refused call) tells of an entry. The refusal is the
// status to raise where a caller takes the outcome for a failure: ENOENT on
// the entry (absent), ENOENT on the missing directory, marked as one
// (directory missing), or the system's own refusal.
struct EntryPresence {
  Presence presence = Presence::kThere;
  platform::EntryLook look;
  platform::Status refusal;
};

// What is being looked for: an entry in a directory, whose absence leaves
// the directory that would hold it to be looked at; a directory itself,
// whose absence is that directory missing; or one spelling of a name among
// others, where ENOENT is taken for absence without a further look (the
// spelling lookup tries the next spelling, and a missing directory is told
// by the call that is made with the name found).
enum class Sought : std::uint8_t { kEntry, kDirectory, kSpelling };

// How the entry is looked at: the entry itself (a link not followed), or
// what it reaches through links.
enum class Through : std::uint8_t { kNoLink, kLinks };

// Looks at `path` once.
EntryPresence LookUp(platform::FileSystem& fileSystem, std::string_view path, Through through,
                     Sought sought = Sought::kEntry);

// What the refused call `refused` (on `refused.name()`) tells of what it
// concerned. A name that holds a NUL byte leads nowhere. ENOENT on a
// directory itself is that directory missing. ENOENT on an entry is its
// absence while the directory that would hold it is a live directory
// (one removed while in use, the working directory say, can still be
// looked at, but has no links left); else that directory is missing, or,
// where it cannot be looked at, refused as its look was.
EntryPresence PresenceAfter(platform::FileSystem& fileSystem, const platform::Status& refused,
                            Sought sought = Sought::kEntry);

// A directory on the way to an entry, `directory`, that is not there (or
// no directory at all): its refusal, marked as a missing directory.
EntryPresence DirectoryMissing(platform::Operation operation, std::string_view directory);

}  // namespace zelvane::names
