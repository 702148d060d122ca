#include "dirfile/directory_file_open.h"

#include <cerrno>
#include <optional>

#include "failure/failure.h"
#include "failure/refusal.h"
#include "names/name_lookup.h"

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
  const auto refused = [&](std::optional<OwnRefusal> reason, int systemError = 0) {
    failure::Failure refusal(failure::kAccessDenied, FailureLocation::kDirectoryFileOpen, diskName, reason);
    refusal.systemError = systemError;
    return refusal;
  };
  if (look.kind == EntryKind::kDirectory) return refused(std::nullopt, EISDIR);
  if (look.kind == EntryKind::kSymbolicLink) return refused(OwnRefusal::kSymbolicLink);
  if (look.kind != EntryKind::kRegularFile) return refused(OwnRefusal::kNotRegularFile);
  if (!look.anyWriteBit) return refused(OwnRefusal::kReadOnlyFile);
  if (look.identity == fileBase) return refused(OwnRefusal::kFileBeingRead);
  return std::nullopt;
}

}  // namespace

bool OpenOverwritableFile(platform::FileSystem& fileSystem, const std::string& diskName,
                          const std::optional<platform::FileIdentity>& fileBase,
                          std::unique_ptr<platform::DirectoryFile>* file) {
  platform::EntryLook look;
  const platform::Status looked = names::NamingWhatIsMissing(fileSystem, fileSystem.LookAt(diskName, &look));
  if (failure::IsAbsence(looked)) return false;
  failure::CheckCall(looked, FailureLocation::kDirectoryFileOpen);
  if (const std::optional<failure::Failure> refusal = Refusal(look, diskName, fileBase)) throw *refusal;
  platform::EntryLook opened;
  const platform::Status status = fileSystem.OpenForWriting(diskName, file, &opened);
  // The name has no directory part: ELOOP is a link put there since the
  // look, which the open does not follow; ENXIO, which a regular file's
  // open never gives, a FIFO or socket.
  if (status.errnoValue() == ELOOP) RaiseRefusedEntry(failure::kPathNotFound, OwnRefusal::kSymbolicLink, diskName);
  if (status.errnoValue() == ENXIO) {
    RaiseRefusedEntry(failure::kAccessDenied, OwnRefusal::kReplacedWhileOpened, diskName);
  }
  const platform::Status named = names::NamingWhatIsMissing(fileSystem, status);
  if (failure::IsAbsence(named)) return false;  // gone since the look: made anew
  failure::CheckCall(named, FailureLocation::kDirectoryFileOpen);
  if (opened.identity != look.identity) {
    file->reset();
    RaiseRefusedEntry(failure::kAccessDenied, OwnRefusal::kReplacedWhileOpened, diskName);
  }
  // Nothing is written through a descriptor that is refused: it is closed
  // before the refusal is raised.
  if (const std::optional<failure::Failure> refusal = Refusal(opened, diskName, fileBase)) {
    file->reset();
    throw *refusal;
  }
  return true;
}

}  // namespace zelvane::dirfile
