// Opening the entry that was judged, and no other.
//
// A name may reach another entry at any moment: between a look at it and
// its open, another process may remove it, put a link, a FIFO or another
// file in its place, or change its mode. So an entry is looked at, judged
// on that look (what a caller may use is its own rule: the FileBase only a
// regular file, a directory file only one that may be overwritten), opened
// only if the judgement allows it, and the file opened is then checked to
// be that very entry and judged again on what its descriptor shows.
#pragma once

#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#include "names/entry_presence.h"
#include "platform/file_system.h"

namespace zelvane::names {

enum class Opened : std::uint8_t {
  kOpened,       // `file` open, with `identity`
  kNotReached,   // the name reached no entry (`presence`: absent, a directory missing, refused)
  kRejected,     // the judgement's `verdict`, on the look or on the open file
  kReplaced,     // another entry took the judged one's place (never opened, or closed again)
  kBecameLink,   // a symbolic link took its place, where links are not followed
};

template <typename File, typename Verdict>
struct JudgedOpening {
  Opened outcome = Opened::kOpened;
  std::unique_ptr<File> file;
  platform::FileIdentity identity;
  EntryPresence presence;  // kNotReached: why
  Verdict verdict{};       // kRejected: why
};

// Looks at `path` (through links or not), asks `judge` (the look ->
// std::optional<Verdict>, none where the entry may be used), opens it with
// `open` (path, file, look of what was opened -> Status), checks that the
// file opened is the entry looked at, and judges what was opened. A file
// that is not handed back is closed before this returns: nothing is done
// through a descriptor that is refused.
template <typename File, typename Verdict, typename Judge, typename Open>
JudgedOpening<File, Verdict> OpenJudgedEntry(platform::FileSystem& fileSystem, std::string_view path, Through through,
                                             Judge judge, Open open) {
  JudgedOpening<File, Verdict> opening;
  const auto rejected = [&opening](Opened outcome) {
    opening.outcome = outcome;
    opening.file.reset();
    return std::move(opening);
  };
  opening.presence = LookUp(fileSystem, path, through);
  if (opening.presence.presence != Presence::kThere) return rejected(Opened::kNotReached);
  if (std::optional<Verdict> verdict = judge(opening.presence.look)) {
    opening.verdict = *std::move(verdict);
    return rejected(Opened::kRejected);
  }
  platform::EntryLook opened;
  const platform::Status status = open(path, &opening.file, &opened);
  // The look allowed nothing but a regular file, whose open never says
  // ENXIO: a FIFO or socket took its place. Where links are not followed,
  // ELOOP is a link put there.
  if (status.errnoValue() == ENXIO) return rejected(Opened::kReplaced);
  if (status.errnoValue() == ELOOP && through == Through::kNoLink) return rejected(Opened::kBecameLink);
  if (!status.ok()) {
    opening.presence = PresenceAfter(fileSystem, status);
    return rejected(Opened::kNotReached);
  }
  if (opened.identity != opening.presence.look.identity) return rejected(Opened::kReplaced);
  if (std::optional<Verdict> verdict = judge(opened)) {
    opening.verdict = *std::move(verdict);
    return rejected(Opened::kRejected);
  }
  opening.identity = opened.identity;
  return opening;
}

}  // namespace zelvane::names
