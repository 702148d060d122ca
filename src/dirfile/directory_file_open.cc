/*
 * Decides whether an existing entry may be overwritten and hands back the opened file. A judging
 * function turns one look at an entry into a failure or nothing, and the shared open routine
 * receives it as a callback together with the call that opens for writing. The outcome then
 * becomes true with a file, false when the name is absent, or a raised failure that ends the
 * attempt.
 */
#include "dirfile/directory_file_open.h"

#include <cerrno>
#include <optional>

#include "failure/failure.h"
#include "names/judged_open.h"

namespace zelvane::dirfile {
namespace {

using failure::FailureLocation;
using failure::OwnRefusal;
using platform::EntryKind;

[[noreturn]] void RaiseRefusedEntry(failure::FailureNumber number, OwnRefusal reason, const std::string& diskName) {
  failure::RaiseOwnRefusal(number, FailureLocation::kDirectoryFileOpen, reason, diskName);
}

// Why the entry that `look` shows may not be overwritten; none where it
// may. A directory is refused in the system's words.
std::optional<failure::Failure> Refusal(const platform::EntryLook& look, const std::string& diskName,
                                        const std::optional<platform::FileIdentity>& fileBase) {
  // Only the directory case passes a system error and no own reason; the others leave systemError
  // at 0.
  const auto refused = [&](std::optional<OwnRefusal> reason, int systemError = 0) {
    failure::Failure refusal(failure::kAccessDenied, FailureLocation::kDirectoryFileOpen, diskName, reason);
    refusal.systemError = systemError;
    return refusal;
  };
  // The order picks the reason reported: a directory without write bits still gives EISDIR, and a
  // read-only FileBase gives kReadOnlyFile.
  if (look.kind == EntryKind::kDirectory) return refused(std::nullopt, EISDIR);
  if (look.kind == EntryKind::kSymbolicLink) return refused(OwnRefusal::kSymbolicLink);
  if (look.kind != EntryKind::kRegularFile) return refused(OwnRefusal::kNotRegularFile);
  if (!look.anyWriteBit) return refused(OwnRefusal::kReadOnlyFile);
  // An empty fileBase equals no identity, so this test then refuses nothing.
  if (look.identity == fileBase) return refused(OwnRefusal::kFileBeingRead);
  return std::nullopt;
}

}  // namespace

bool OpenOverwritableFile(platform::FileSystem& fileSystem, const std::string& diskName,
                          const std::optional<platform::FileIdentity>& fileBase,
                          std::unique_ptr<platform::DirectoryFile>* file) {
  auto opening = names::OpenJudgedEntry<platform::DirectoryFile, failure::Failure>(
      fileSystem, diskName, names::Through::kNoLink,
      [&](const platform::EntryLook& look) { return Refusal(look, diskName, fileBase); },
      [&fileSystem](std::string_view name, std::unique_ptr<platform::DirectoryFile>* opened,
                    platform::EntryLook* look) { return fileSystem.OpenForWriting(name, opened, look); });
  switch (opening.outcome) {
    case names::Opened::kOpened:
      *file = std::move(opening.file);
      return true;
    // False leaves *file unset, and DirectoryFileWriter::Create answers it with an exclusive
    // create.
    case names::Opened::kNotReached:
      // Absent at the look, or gone since: made anew.
      if (opening.presence.presence == names::Presence::kAbsent) return false;
      failure::RaiseRefusal(opening.presence.refusal, FailureLocation::kDirectoryFileOpen);
    case names::Opened::kRejected:
      throw opening.verdict;
    // A link already seen at the look is refused by Refusal with kAccessDenied instead.
    case names::Opened::kBecameLink:
      RaiseRefusedEntry(failure::kPathNotFound, OwnRefusal::kSymbolicLink, diskName);
    case names::Opened::kReplaced:
      break;
  }
  RaiseRefusedEntry(failure::kAccessDenied, OwnRefusal::kReplacedWhileOpened, diskName);
}

}  // namespace zelvane::dirfile
