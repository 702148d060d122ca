/*
 * Stands in front of another file system, counts the calls made through it, and refuses or
 * shortens the ones a test picked. Opens, looks, listings and locks go through Intercept, and a
 * successful open or create returns its file inside a wrapper that sends its own calls back to the
 * same Intercept. One sequence of numbers therefore covers calls on the file system and on its
 * files. The wrappers also report their opening and closing, from which the injector keeps the
 * lists of files open at the first fault and closed after it. They hold a reference to the
 * injector, so it must outlive them.
 */
#include "support/fault_platform.h"

#include <algorithm>

namespace zelvane::testing {

using platform::Operation;
using platform::Status;

namespace {

// Gives a refusal the operation it is reported under. Several calls share one: a refused Identify
// is reported as an open, and a listing and a look both as a search.
Operation OperationOf(Call call) {
  switch (call) {
    case Call::kOpenForReading:
    case Call::kOpenForWriting:
      return Operation::kOpen;
    case Call::kCreateExclusive:
      return Operation::kCreate;
    case Call::kList:
    case Call::kLook:
      return Operation::kSearch;
    case Call::kRead:
      return Operation::kRead;
    case Call::kLock:
    case Call::kLockWorkingDirectory:
      return Operation::kLock;
    case Call::kIdentify:
      return Operation::kOpen;
    case Call::kMoveToStart:
    case Call::kMoveToEnd:
      return Operation::kPosition;
    case Call::kWrite:
      return Operation::kWrite;
    case Call::kCut:
      return Operation::kCut;
    case Call::kClose:
      return Operation::kClose;
  }
  // Reached only by a value that is no enumerator; with no default case, a compiler can still warn
  // when a new Call is left out of the switch.
  return Operation::kOpen;
}

}  // namespace

// What the files handed out share: the injector, the name, the number, and
// a close that is seen whether the run asks for it or the file is dropped.
class FaultyFile {
 protected:
  FaultyFile(FaultInjectingPlatform& injector, std::string name)
      : injector_(injector), name_(std::move(name)), number_(injector.Opened()) {}

  Status CloseThrough(auto& inner) {
    // A file closed by the run is closed again by its destructor; this keeps the second close from
    // being counted or recorded.
    if (closed_) return Status();
    closed_ = true;
    // Taken before Intercept, which may set faultHit_ during this very close. Closed needs to tell
    // the close that met the first fault from a later one.
    const bool faultedBefore = injector_.faultHit_;
    const std::optional<Status> refusal = injector_.Intercept(Call::kClose, name_);
    const Status status = inner.Close();  // released either way
    injector_.Closed(number_, faultedBefore);
    return refusal ? *refusal : status;
  }
  std::optional<Status> Intercept(Call call) { return injector_.Intercept(call, name_); }

  FaultInjectingPlatform& injector_;
  std::string name_;
  FileNumber number_;
  bool closed_ = false;
};

class FaultyFileBaseFile final : public platform::FileBaseFile, FaultyFile {
 public:
  FaultyFileBaseFile(FaultInjectingPlatform& injector, std::string name, std::unique_ptr<FileBaseFile> inner)
      : FaultyFile(injector, std::move(name)), inner_(std::move(inner)) {}
  // The close has to happen here, while inner_ still exists; by the time the FaultyFile base is
  // destroyed, inner_ is gone. The status is dropped, but the close still counts as a call and can
  // use up a fault.
  ~FaultyFileBaseFile() override { CloseThrough(*inner_); }

  std::uint64_t Length() const override { return inner_->Length(); }
  Status ReadAt(std::uint64_t position, std::span<char> into, std::size_t* transferred) override {
    if (auto refusal = Intercept(Call::kRead)) return *refusal;
    return inner_->ReadAt(position, into, transferred);
  }
  Status Close() override { return CloseThrough(*inner_); }
  const std::string& Name() const override { return inner_->Name(); }

 private:
  std::unique_ptr<FileBaseFile> inner_;
};

class FaultyDirectoryFile final : public platform::DirectoryFile, FaultyFile {
 public:
  FaultyDirectoryFile(FaultInjectingPlatform& injector, std::string name, std::unique_ptr<DirectoryFile> inner)
      : FaultyFile(injector, std::move(name)), inner_(std::move(inner)) {}
  ~FaultyDirectoryFile() override { CloseThrough(*inner_); }

  Status Lock() override { return Forward(Call::kLock, [&] { return inner_->Lock(); }); }
  Status Identify(platform::FileIdentity* identity) override {
    return Forward(Call::kIdentify, [&] { return inner_->Identify(identity); });
  }
  Status MoveToStart() override { return Forward(Call::kMoveToStart, [&] { return inner_->MoveToStart(); }); }
  Status MoveToEnd() override { return Forward(Call::kMoveToEnd, [&] { return inner_->MoveToEnd(); }); }
  Status Write(std::string_view bytes, std::size_t* stored) override {
    if (auto refusal = Intercept(Call::kWrite)) return *refusal;
    // Must follow Intercept, which has already counted this write in writesMade_. The inner file
    // sees only the shortened bytes, so the count it stores is the short one.
    if (const std::optional<std::size_t> part = injector_.ShortWrite(bytes.size())) bytes = bytes.substr(0, *part);
    return inner_->Write(bytes, stored);
  }
  Status CutHere() override { return Forward(Call::kCut, [&] { return inner_->CutHere(); }); }
  Status Close() override { return CloseThrough(*inner_); }

 private:
  Status Forward(Call call, auto carryOut) {
    if (auto refusal = Intercept(call)) return *refusal;
    return carryOut();
  }

  std::unique_ptr<DirectoryFile> inner_;
};

void FaultInjectingPlatform::FailNthCall(int nth, Refusal refusal) {
  faults_.push_back(Fault{nth, std::nullopt, refusal});
}

void FaultInjectingPlatform::FailStep(Call call, std::string name, int occurrence, Refusal refusal) {
  faults_.push_back(Fault{std::nullopt, std::tuple{call, std::move(name), occurrence}, refusal});
}

void FaultInjectingPlatform::StoreOnlyPartOfWrite(int occurrence, std::size_t stored) {
  shortWrite_ = {occurrence, stored};
}

void FaultInjectingPlatform::NoteFaultHit() {
  ++faultsHit_;
  // Later faults raise faultsHit_ only; the snapshot of open files belongs to the first.
  if (faultHit_) return;
  faultHit_ = true;
  openAtFault_ = open_;
}

std::optional<Status> FaultInjectingPlatform::Intercept(Call call, const std::string& name) {
  ++callsMade_;
  if (call == Call::kWrite) ++writesMade_;
  if (watcher_) watcher_(call, callsMade_);
  // Counted per kind and exact spelling of the name, so "A" and "./A" have separate counts. It is
  // counted even when an nth fault refuses the call.
  const int ofStep = ++callsOfStep_[{call, name}];
  for (const Fault& fault : faults_) {
    const bool hit = (fault.nth && *fault.nth == callsMade_) ||
                     (fault.step && fault.step == std::tuple{call, name, ofStep});
    if (!hit) continue;
    NoteFaultHit();
    // The first matching fault in the order they were set answers, and one call hits at most one
    // fault even if two match it.
    return Status::Refused(fault.refusal.errnoValue, OperationOf(call), name);
  }
  return std::nullopt;
}

std::optional<std::size_t> FaultInjectingPlatform::ShortWrite(std::size_t asked) {
  // Writes are numbered across all files, refused ones included. With occurrence 2 and 5 bytes to
  // store, a second write of 12 bytes is cut to 5, while one of 5 or fewer passes whole and notes
  // no fault.
  if (!shortWrite_ || shortWrite_->first != writesMade_ || shortWrite_->second >= asked) return std::nullopt;
  NoteFaultHit();
  return shortWrite_->second;
}

FileNumber FaultInjectingPlatform::Opened() {
  // Numbers are never reused, and appending them keeps open_ in opening order. A refused or failed
  // open takes no number, since no wrapper is built for it.
  open_.push_back(nextNumber_);
  return nextNumber_++;
}

void FaultInjectingPlatform::Closed(FileNumber number, bool faultedBefore) {
  std::erase(open_, number);
  if (faultedBefore) {
    closedAfterFault_.push_back(number);
  } else if (faultHit_) {
    // NoteFaultHit took its snapshot while this file still counted as open. If files 1 and 2 are
    // open and the close of 2 is refused, the snapshot goes from {1, 2} to {1}.
    openAtFault_ = open_;  // this close met the fault: what is left open
  }
}

template <typename Faulty, typename File, typename Open>
Status FaultInjectingPlatform::OpenWrapped(Call call, std::string_view name, std::unique_ptr<File>* file, Open open) {
  if (auto refusal = Intercept(call, std::string(name))) return *refusal;
  std::unique_ptr<File> inner;
  Status status = open(&inner);
  // On failure the caller's pointer is left as it was.
  if (status.ok()) *file = std::make_unique<Faulty>(*this, std::string(name), std::move(inner));
  return status;
}

Status FaultInjectingPlatform::OpenForReading(std::string_view path, std::unique_ptr<platform::FileBaseFile>* file,
                                              platform::EntryLook* opened) {
  return OpenWrapped<FaultyFileBaseFile>(Call::kOpenForReading, path, file, [&](auto* inner) {
    // The qualified name calls the forwarding version directly; an unqualified call would come
    // back to this override and recurse without end.
    return FileSystemWrapper::OpenForReading(path, inner, opened);
  });
}

Status FaultInjectingPlatform::OpenForWriting(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file,
                                              platform::EntryLook* opened) {
  return OpenWrapped<FaultyDirectoryFile>(Call::kOpenForWriting, path, file, [&](auto* inner) {
    return FileSystemWrapper::OpenForWriting(path, inner, opened);
  });
}

Status FaultInjectingPlatform::CreateExclusive(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file) {
  return OpenWrapped<FaultyDirectoryFile>(Call::kCreateExclusive, path, file, [&](auto* inner) {
    return FileSystemWrapper::CreateExclusive(path, inner);
  });
}

Status FaultInjectingPlatform::LockWorkingDirectory() {
  // The call has no path, so a FailStep for it must give "." as the name.
  if (auto refusal = Intercept(Call::kLockWorkingDirectory, ".")) return *refusal;
  return FileSystemWrapper::LockWorkingDirectory();
}

Status FaultInjectingPlatform::ListNames(std::string_view directory, std::vector<std::string>* names) {
  if (auto refusal = Intercept(Call::kList, std::string(directory))) return *refusal;
  return FileSystemWrapper::ListNames(directory, names);
}

Status FaultInjectingPlatform::LookAt(std::string_view path, platform::EntryLook* look) {
  if (auto refusal = Intercept(Call::kLook, std::string(path))) return *refusal;
  return FileSystemWrapper::LookAt(path, look);
}

Status FaultInjectingPlatform::LookThrough(std::string_view path, platform::EntryLook* look) {
  // Shares Call::kLook with LookAt, so looks of both sorts at one path advance the same occurrence
  // count.
  if (auto refusal = Intercept(Call::kLook, std::string(path))) return *refusal;
  return FileSystemWrapper::LookThrough(path, look);
}

}  // namespace zelvane::testing
