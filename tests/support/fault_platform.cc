#include "support/fault_platform.h"

#include <algorithm>

namespace zelvane::testing {

using platform::DosStatus;

void FaultInjectingPlatform::FailNthCall(int nth, DosStatus refusal) {
  faults_.push_back(Fault{nth, std::nullopt, refusal});
}

void FaultInjectingPlatform::FailCall(Call call, int occurrence, DosStatus refusal) {
  faults_.push_back(Fault{std::nullopt, std::pair{call, occurrence}, refusal});
}

void FaultInjectingPlatform::StoreOnlyPartOfWrite(int occurrence, std::size_t stored) {
  shortWrite_ = {occurrence, stored};
}

void FaultInjectingPlatform::NoteFaultHit() {
  ++faultsHit_;
  if (faultHit_) return;
  faultHit_ = true;
  openAtFault_ = openHandles_;
}

std::optional<DosStatus> FaultInjectingPlatform::Intercept(Call call) {
  ++callsMade_;
  if (watcher_) watcher_(call, callsMade_);
  const int ofKind = ++callsOfKind_[call];
  for (const Fault& fault : faults_) {
    const bool hit = (fault.nth && *fault.nth == callsMade_) ||
                     (fault.ofKind && fault.ofKind->first == call && fault.ofKind->second == ofKind);
    if (!hit) continue;
    NoteFaultHit();
    return fault.refusal;
  }
  return std::nullopt;
}

DosStatus FaultInjectingPlatform::Opened(DosStatus status, const platform::FileHandle* handle) {
  if (status.ok()) openHandles_.push_back(*handle);
  return status;
}

DosStatus FaultInjectingPlatform::Open(std::string_view name, platform::Access access, platform::NameMatch match,
                                       platform::FileHandle* handle) {
  if (auto refusal = Intercept(Call::kOpen)) return *refusal;
  return Opened(PlatformWrapper::Open(name, access, match, handle), handle);
}

DosStatus FaultInjectingPlatform::Create(std::string_view name, platform::FileHandle* handle) {
  if (auto refusal = Intercept(Call::kCreate)) return *refusal;
  return Opened(PlatformWrapper::Create(name, handle), handle);
}

DosStatus FaultInjectingPlatform::Length(platform::FileHandle handle, std::uint64_t* length) {
  if (auto refusal = Intercept(Call::kLength)) return *refusal;
  return PlatformWrapper::Length(handle, length);
}

DosStatus FaultInjectingPlatform::ReadAt(platform::FileHandle handle, std::uint64_t position, char* into,
                                         std::size_t count, std::size_t* transferred) {
  if (auto refusal = Intercept(Call::kReadAt)) return *refusal;
  return PlatformWrapper::ReadAt(handle, position, into, count, transferred);
}

DosStatus FaultInjectingPlatform::Write(platform::FileHandle handle, std::string_view bytes,
                                        std::size_t* transferred) {
  if (auto refusal = Intercept(Call::kWrite)) return *refusal;
  if (shortWrite_ && shortWrite_->first == callsOfKind_[Call::kWrite] && shortWrite_->second < bytes.size()) {
    NoteFaultHit();
    bytes = bytes.substr(0, shortWrite_->second);
  }
  return PlatformWrapper::Write(handle, bytes, transferred);
}

DosStatus FaultInjectingPlatform::SetPosition(platform::FileHandle handle, std::int64_t offset,
                                              platform::SeekOrigin origin, std::uint64_t* position) {
  if (auto refusal = Intercept(Call::kSetPosition)) return *refusal;
  return PlatformWrapper::SetPosition(handle, offset, origin, position);
}

DosStatus FaultInjectingPlatform::Truncate(platform::FileHandle handle) {
  if (auto refusal = Intercept(Call::kTruncate)) return *refusal;
  return PlatformWrapper::Truncate(handle);
}

DosStatus FaultInjectingPlatform::Lock(platform::FileHandle handle) {
  if (auto refusal = Intercept(Call::kLock)) return *refusal;
  return PlatformWrapper::Lock(handle);
}

DosStatus FaultInjectingPlatform::Identify(platform::FileHandle handle, platform::FileIdentity* identity) {
  if (auto refusal = Intercept(Call::kIdentify)) return *refusal;
  return PlatformWrapper::Identify(handle, identity);
}

DosStatus FaultInjectingPlatform::LockWorkingDirectory() {
  if (auto refusal = Intercept(Call::kLockWorkingDirectory)) return *refusal;
  return PlatformWrapper::LockWorkingDirectory();
}

DosStatus FaultInjectingPlatform::Close(platform::FileHandle handle) {
  const bool faultedBefore = faultHit_;
  const std::optional<DosStatus> refusal = Intercept(Call::kClose);
  const DosStatus closed = PlatformWrapper::Close(handle);  // released either way
  std::erase(openHandles_, handle);
  if (faultedBefore) {
    closedAfterFault_.push_back(handle);
  } else if (faultHit_) {
    openAtFault_ = openHandles_;  // this close met the fault: what is left open
  }
  return refusal ? *refusal : closed;
}

DosStatus FaultInjectingPlatform::FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                                            platform::DirEntry* found) {
  if (auto refusal = Intercept(Call::kFindFirst)) return *refusal;
  return PlatformWrapper::FindFirst(pattern, attributeMask, found);
}

DosStatus FaultInjectingPlatform::FindNext(platform::DirEntry* found) {
  if (auto refusal = Intercept(Call::kFindNext)) return *refusal;
  return PlatformWrapper::FindNext(found);
}

}  // namespace zelvane::testing
