#include "support/fault_platform.h"

namespace zelvane::testing {

using platform::DosStatus;

void FaultInjectingPlatform::FailNthCall(int nth, DosStatus refusal) {
  failNth_ = nth;
  refusal_ = refusal;
}

void FaultInjectingPlatform::FailCall(Call call, int occurrence, DosStatus refusal) {
  failKind_ = {call, occurrence};
  refusal_ = refusal;
}

std::optional<DosStatus> FaultInjectingPlatform::Intercept(Call call) {
  ++callsMade_;
  const int ofKind = ++callsOfKind_[call];
  const bool hit = (failNth_ && *failNth_ == callsMade_) ||
                   (failKind_ && failKind_->first == call && failKind_->second == ofKind);
  if (!hit) return std::nullopt;
  faultHit_ = true;
  return refusal_;
}

DosStatus FaultInjectingPlatform::Open(std::string_view name, platform::Access access, platform::NameMatch match,
                                       platform::FileHandle* handle) {
  if (auto refusal = Intercept(Call::kOpen)) return *refusal;
  return PlatformWrapper::Open(name, access, match, handle);
}

DosStatus FaultInjectingPlatform::Create(std::string_view name, platform::FileHandle* handle) {
  if (auto refusal = Intercept(Call::kCreate)) return *refusal;
  return PlatformWrapper::Create(name, handle);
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

DosStatus FaultInjectingPlatform::Close(platform::FileHandle handle) {
  const std::optional<DosStatus> refusal = Intercept(Call::kClose);
  const DosStatus closed = PlatformWrapper::Close(handle);  // released either way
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
