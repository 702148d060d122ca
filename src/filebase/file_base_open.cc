/*
 * Opens the FileBase between two looks at it: the entry is judged by its path, then opened, and
 * what was opened is compared with the first look and judged again. Every refusal raises a
 * failure, so a normal return means an open regular file.
 */
#include "filebase/file_base_open.h"

#include <cerrno>

#include "failure/failure.h"
#include "names/name_lookup.h"

namespace zelvane::filebase {
namespace {

using failure::FailureLocation;

[[noreturn]] void RaiseRefusedEntry(failure::OwnRefusal reason, const std::string& path) {
  failure::RaiseOwnRefusal(failure::kAccessDenied, FailureLocation::kFileBaseOpen, reason, path);
}

void RefuseUnlessRegularFile(const platform::EntryLook& look, const std::string& path) {
  if (look.kind == platform::EntryKind::kRegularFile) return;
  if (look.kind == platform::EntryKind::kDirectory) {
    // No call was refused here; the status is made by hand so that a directory takes the usual
    // path: the table gives 75, and EISDIR is kept for the system's words.
    failure::RaiseRefusal(platform::Status::Refused(EISDIR, platform::Operation::kOpen, path),
                          FailureLocation::kFileBaseOpen);
  }
  RaiseRefusedEntry(failure::OwnRefusal::kNotRegularFile, path);
}

}  // namespace

platform::FileIdentity OpenFileBaseFile(platform::FileSystem& fileSystem, const std::string& path,
                                        std::unique_ptr<platform::FileBaseFile>* file) {
  platform::EntryLook look;
  failure::CheckCall(names::NamingWhatIsMissing(fileSystem, fileSystem.LookThrough(path, &look)),
                     FailureLocation::kFileBaseOpen);
  RefuseUnlessRegularFile(look, path);
  platform::EntryLook opened;
  // The status is held back from CheckCall until ENXIO has been tested, which the refusal table
  // would otherwise report as 71, device not ready.
  const platform::Status status = fileSystem.OpenForReading(path, file, &opened);
  // A regular file's open never says ENXIO: a socket took its place.
  if (status.errnoValue() == ENXIO) RaiseRefusedEntry(failure::OwnRefusal::kReplacedWhileOpened, path);
  failure::CheckCall(names::NamingWhatIsMissing(fileSystem, status), FailureLocation::kFileBaseOpen);
  // Another file may have taken over the name between the look and the open.
  if (opened.identity != look.identity) {
    // The pointer is the caller's, so the throw alone would not close the file on leaving this
    // function.
    file->reset();
    RaiseRefusedEntry(failure::OwnRefusal::kReplacedWhileOpened, path);
  }
  // Nothing is read through a descriptor that is refused.
  if (opened.kind != platform::EntryKind::kRegularFile) file->reset();
  RefuseUnlessRegularFile(opened, path);
  return opened.identity;
}

}  // namespace zelvane::filebase
