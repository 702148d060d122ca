/*
 * Opens the FileBase by handing names::OpenJudgedEntry two callbacks, one that judges an entry by
 * its kind and one that opens it for reading. The outcome either fills the caller's file and
 * returns its identity, or leaves by an exception located at the FileBase's open.
 */
#include "filebase/file_base_open.h"

#include <cerrno>
#include <optional>

#include "failure/failure.h"
#include "names/judged_open.h"

namespace zelvane::filebase {
namespace {

using failure::FailureLocation;

// Why the entry that `look` shows is not read; none for a regular file.
// A directory is refused in the system's words.
std::optional<failure::Failure> Refusal(const platform::EntryLook& look, const std::string& path) {
  if (look.kind == platform::EntryKind::kRegularFile) return std::nullopt;
  failure::Failure refusal(failure::kAccessDenied, FailureLocation::kFileBaseOpen, path);
  if (look.kind == platform::EntryKind::kDirectory) {
    // No call returned this errno; it is set by hand, with the reason left empty, so that the
    // system's text is shown.
    refusal.systemError = EISDIR;
  } else {
    refusal.reason = failure::OwnRefusal::kNotRegularFile;
  }
  return refusal;
}

}  // namespace

platform::FileIdentity OpenFileBaseFile(platform::FileSystem& fileSystem, const std::string& path,
                                        std::unique_ptr<platform::FileBaseFile>* file) {
  auto opening = names::OpenJudgedEntry<platform::FileBaseFile, failure::Failure>(
      fileSystem, path, names::Through::kLinks,
      [&path](const platform::EntryLook& look) { return Refusal(look, path); },
      [&fileSystem](std::string_view name, std::unique_ptr<platform::FileBaseFile>* opened,
                    platform::EntryLook* look) { return fileSystem.OpenForReading(name, opened, look); });
  switch (opening.outcome) {
    case names::Opened::kOpened:
      *file = std::move(opening.file);
      return opening.identity;
    case names::Opened::kNotReached:
      failure::RaiseRefusal(opening.presence.refusal, FailureLocation::kFileBaseOpen);
    case names::Opened::kRejected:
      // Thrown as Refusal built it, since it already carries the path and either an errno or a
      // reason.
      throw opening.verdict;
    case names::Opened::kReplaced:
    case names::Opened::kBecameLink:
      break;
  }
  // Reached only through the two breaks above; every other outcome has returned or thrown.
  failure::RaiseOwnRefusal(failure::kAccessDenied, FailureLocation::kFileBaseOpen,
                           failure::OwnRefusal::kReplacedWhileOpened, path);
}

}  // namespace zelvane::filebase
