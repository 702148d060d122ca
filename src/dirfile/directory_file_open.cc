#include "dirfile/directory_file_open.h"

#include <cerrno>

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

void RefuseUnlessOverwritable(const platform::EntryLook& look, const std::string& diskName,
                              const std::optional<platform::FileIdentity>& fileBase) {
  if (look.kind == EntryKind::kDirectory) {
    failure::RaiseRefusal(platform::Status::Refused(EISDIR, platform::Operation::kOpen, diskName),
                          FailureLocation::kDirectoryFileOpen);
  }
  if (look.kind == EntryKind::kSymbolicLink) {
    RaiseRefusedEntry(failure::kAccessDenied, OwnRefusal::kSymbolicLink, diskName);
  }
  if (look.kind != EntryKind::kRegularFile) {
    RaiseRefusedEntry(failure::kAccessDenied, OwnRefusal::kNotRegularFile, diskName);
  }
  if (!look.anyWriteBit) RaiseRefusedEntry(failure::kAccessDenied, OwnRefusal::kReadOnlyFile, diskName);
  if (look.identity == fileBase) RaiseRefusedEntry(failure::kAccessDenied, OwnRefusal::kFileBeingRead, diskName);
}

}  // namespace

bool OpenOverwritableFile(platform::FileSystem& fileSystem, const std::string& diskName,
                          const std::optional<platform::FileIdentity>& fileBase,
                          std::unique_ptr<platform::DirectoryFile>* file) {
  platform::EntryLook look;
  const platform::Status looked = names::NamingWhatIsMissing(fileSystem, fileSystem.LookAt(diskName, &look));
  if (failure::IsAbsence(looked)) return false;
  failure::CheckCall(looked, FailureLocation::kDirectoryFileOpen);
  RefuseUnlessOverwritable(look, diskName, fileBase);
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
  try {
    RefuseUnlessOverwritable(opened, diskName, fileBase);
  } catch (...) {
    file->reset();
    throw;
  }
  return true;
}

}  // namespace zelvane::dirfile
