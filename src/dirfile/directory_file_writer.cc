#include "dirfile/directory_file_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "failure/failure.h"
#include "console/cp437.h"
#include "dirfile/directory_file_open.h"
#include "names/dos_names.h"
#include "names/entry_presence.h"

namespace zelvane::dirfile {
namespace {

using failure::FailureLocation;

// Wildcards, and the path separator: a name taken from the FileBase must
// not choose a file outside the current directory.
struct RefusedCharacters {
  std::string_view characters;
  failure::OwnRefusal reason;
};
constexpr std::array<RefusedCharacters, 2> kRefusedCharacters = {{
    {"*?", failure::OwnRefusal::kWildcardInName},
    {"/", failure::OwnRefusal::kSlashInName},
}};

void RefuseUnsafeName(const std::string& diskName) {
  if (diskName.empty()) failure::RaiseFailure(failure::kBadFileName, FailureLocation::kDirectoryFileOpen);
  for (const RefusedCharacters& refused : kRefusedCharacters) {
    if (diskName.find_first_of(refused.characters) != std::string::npos) {
      failure::RaiseOwnRefusal(failure::kBadFileName, FailureLocation::kDirectoryFileOpen, refused.reason, diskName);
    }
  }
  // Control bytes (a line end, ESC) in a file name break every script that
  // lists the directory.
  if (std::ranges::any_of(diskName, console::IsControlByte)) {
    failure::RaiseOwnRefusal(failure::kBadFileName, FailureLocation::kDirectoryFileOpen,
                             failure::OwnRefusal::kControlByteInName, diskName);
  }
}

// A lock that cannot be taken at all is no refusal: where the file system
// keeps no locks, or the directory may be written but not read and so
// cannot be opened to be locked, the files are written unlocked. A lock
// another run holds stays a refusal.
platform::Status UnlessNoLockIsKept(platform::Status locked) {
  const int errnoValue = locked.errnoValue();
  const bool keepsNoLocks = errnoValue == ENOLCK || errnoValue == EOPNOTSUPP;
  const bool unreadableDirectory = errnoValue == EACCES && locked.operation() != platform::Operation::kLock;
  return keepsNoLocks || unreadableDirectory ? platform::Status() : locked;
}

}  // namespace

std::string DiskNameOf(std::string_view name) { return names::FileNameUpperCase(name); }

DirectoryFileWriter::~DirectoryFileWriter() {
  if (file_ && cutWhenClosed_) file_->CutHere();  // the file closes itself
}

void DirectoryFileWriter::Create(std::string_view name) {
  const std::string diskName = DiskNameOf(name);
  RefuseUnsafeName(diskName);
  diskName_ = diskName;
  // Closing cuts a directory file at its position. Until the file is
  // locked and the position is where the writing goes on, a failure must
  // close it without a cut: the file may hold entries gathered earlier in
  // the run, or be another run's, written while the lock was not ours.
  cutWhenClosed_ = false;
  const bool absent = !OpenOverwritableFile(fileSystem_, diskName, fileBase_, &file_);
  if (absent) {
    if (const platform::Status created = fileSystem_.CreateExclusive(diskName, &file_); !created.ok()) {
      failure::RaiseRefusal(names::PresenceAfter(fileSystem_, created).refusal, FailureLocation::kDirectoryFileCreate);
    }
  }
  writes_ = platform::DirectoryFileWrites(*file_);
  failure::CheckCall(UnlessNoLockIsKept(file_->Lock()), FailureLocation::kDirectoryFileLock);
  const bool writtenBefore = !writtenThisRun_.insert(IdentityOfTheFile()).second;
  if (!absent) MoveToWhereWritingGoesOn(writtenBefore);
  cutWhenClosed_ = true;
}

void DirectoryFileWriter::LockDirectory() {
  const platform::Status locked = UnlessNoLockIsKept(fileSystem_.LockWorkingDirectory());
  if (!locked.ok()) {
    // The directory itself: not there is a missing directory.
    failure::RaiseRefusal(names::PresenceAfter(fileSystem_, locked, names::Sought::kDirectory).refusal,
                          FailureLocation::kDirectoryLock);
  }
}

platform::FileIdentity DirectoryFileWriter::IdentityOfTheFile() {
  platform::FileIdentity identity;
  failure::CheckCall(file_->Identify(&identity), FailureLocation::kDirectoryFileIdentify);
  return identity;
}

// A file that this run wrote already (by this name or another) goes on at
// its end; an old one is emptied.
void DirectoryFileWriter::MoveToWhereWritingGoesOn(bool writtenBefore) {
  if (writtenBefore) {
    failure::CheckCall(file_->MoveToEnd(), FailureLocation::kDirectoryFileAppend);
  } else {
    // An old file of that name: reuse it, empty.
    failure::CheckCall(file_->MoveToStart(), FailureLocation::kDirectoryFileRewind);
    failure::CheckCall(file_->CutHere(), FailureLocation::kDirectoryFileEmpty);
  }
}

void DirectoryFileWriter::CompleteShortWrite(std::string_view bytes, std::size_t stored, FailureLocation location) {
  if (stored == platform::DirectoryFileWrites::kRefused) stored = writes_.AfterRefusal(bytes);
  if (stored == platform::DirectoryFileWrites::kRefused) failure::RaiseRefusal(writes_.refusal(), location);
  // Linux stores less than asked of a regular file when the room runs out
  // midway, on the device or under the file size limit; which, only a
  // second write would tell.
  if (stored < bytes.size()) {
    failure::RaiseOwnRefusal(failure::kDiskFull, location, failure::OwnRefusal::kPartlyWritten, diskName_);
  }
}

void DirectoryFileWriter::WriteEntry(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) {
    WritePiece(line, FailureLocation::kDirectoryFileWriteLine);
    WritePiece(kLineEnd, FailureLocation::kDirectoryFileWriteLineEnd);
  }
}

void DirectoryFileWriter::Close() {
  failure::CheckCall(file_->CutHere(), FailureLocation::kDirectoryFileCut);
  writes_ = platform::DirectoryFileWrites();
  const std::unique_ptr<platform::DirectoryFile> file = std::move(file_);
  failure::CheckCall(file->Close(), FailureLocation::kDirectoryFileClose);
}

}  // namespace zelvane::dirfile
