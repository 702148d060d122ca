// Platforms that stand between the converter and another platform.
//
// PlatformWrapper forwards every call, so a test double overrides only what
// it changes. FaultInjectingPlatform makes chosen file or directory calls
// fail with a chosen refusal, without carrying them out (a refused Close
// still releases the handle, as a real close does), or lets a write store
// only its first bytes, as a disk that fills up does.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "support/memory_platform.h"

namespace zelvane::testing {

class PlatformWrapper : public platform::Platform {
 public:
  explicit PlatformWrapper(platform::Platform& target) : target_(target) {}

  std::string CommandTail() const override { return target_.CommandTail(); }
  int DosMajorVersion() const override { return target_.DosMajorVersion(); }
  platform::DosStatus Open(std::string_view name, platform::Access access, platform::NameMatch match,
                           platform::FileHandle* handle) override {
    return target_.Open(name, access, match, handle);
  }
  platform::DosStatus Create(std::string_view name, platform::FileHandle* handle) override {
    return target_.Create(name, handle);
  }
  platform::DosStatus Length(platform::FileHandle handle, std::uint64_t* length) override {
    return target_.Length(handle, length);
  }
  platform::DosStatus ReadAt(platform::FileHandle handle, std::uint64_t position, char* into, std::size_t count,
                             std::size_t* transferred) override {
    return target_.ReadAt(handle, position, into, count, transferred);
  }
  platform::DosStatus Write(platform::FileHandle handle, std::string_view bytes, std::size_t* transferred) override {
    return target_.Write(handle, bytes, transferred);
  }
  platform::DosStatus SetPosition(platform::FileHandle handle, std::int64_t offset, platform::SeekOrigin origin,
                                  std::uint64_t* position) override {
    return target_.SetPosition(handle, offset, origin, position);
  }
  platform::DosStatus Truncate(platform::FileHandle handle) override { return target_.Truncate(handle); }
  platform::DosStatus Lock(platform::FileHandle handle) override { return target_.Lock(handle); }
  platform::DosStatus Identify(platform::FileHandle handle, platform::FileIdentity* identity) override {
    return target_.Identify(handle, identity);
  }
  platform::DosStatus LockWorkingDirectory() override { return target_.LockWorkingDirectory(); }
  platform::DosStatus Close(platform::FileHandle handle) override { return target_.Close(handle); }
  platform::DosStatus FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                                platform::DirEntry* found) override {
    return target_.FindFirst(pattern, attributeMask, found);
  }
  platform::DosStatus FindNext(platform::DirEntry* found) override { return target_.FindNext(found); }
  std::unique_ptr<platform::Display> OpenDisplay() override { return target_.OpenDisplay(); }
  void WriteLineLog(std::string_view text) override { target_.WriteLineLog(text); }

 private:
  platform::Platform& target_;
};

class FaultInjectingPlatform : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;

  // Fails the `nth` (from 1) file or directory call of any kind.
  void FailNthCall(int nth, platform::DosStatus refusal);
  // Fails the `occurrence`-th (from 1) call of the kind `call`. Each of
  // these calls adds a fault; the ones set earlier stay.
  void FailCall(Call call, int occurrence, platform::DosStatus refusal);
  // The `occurrence`-th (from 1) Write hands only its first `stored` bytes
  // on and reports that count, with success: a disk that is now full.
  void StoreOnlyPartOfWrite(int occurrence, std::size_t stored);

  // Called before every file or directory call, with its kind and its
  // number (from 1), before the call is made or refused.
  void WatchCalls(std::function<void(Call call, int nth)> watcher) { watcher_ = std::move(watcher); }

  // How many file and directory calls were made, and whether a fault hit.
  int callsMade() const { return callsMade_; }
  bool faultHit() const { return faultHit_; }
  int faultsHit() const { return faultsHit_; }
  // The handles still open once the call that met the first fault has
  // returned, in the order they were opened; and the handles closed after
  // that call, in the order closed.
  const std::vector<platform::FileHandle>& openAtFault() const { return openAtFault_; }
  const std::vector<platform::FileHandle>& closedAfterFault() const { return closedAfterFault_; }

  platform::DosStatus Open(std::string_view name, platform::Access access, platform::NameMatch match,
                           platform::FileHandle* handle) override;
  platform::DosStatus Create(std::string_view name, platform::FileHandle* handle) override;
  platform::DosStatus Length(platform::FileHandle handle, std::uint64_t* length) override;
  platform::DosStatus ReadAt(platform::FileHandle handle, std::uint64_t position, char* into, std::size_t count,
                             std::size_t* transferred) override;
  platform::DosStatus Write(platform::FileHandle handle, std::string_view bytes, std::size_t* transferred) override;
  platform::DosStatus SetPosition(platform::FileHandle handle, std::int64_t offset, platform::SeekOrigin origin,
                                  std::uint64_t* position) override;
  platform::DosStatus Truncate(platform::FileHandle handle) override;
  platform::DosStatus Lock(platform::FileHandle handle) override;
  platform::DosStatus Identify(platform::FileHandle handle, platform::FileIdentity* identity) override;
  platform::DosStatus LockWorkingDirectory() override;
  platform::DosStatus Close(platform::FileHandle handle) override;
  platform::DosStatus FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                                platform::DirEntry* found) override;
  platform::DosStatus FindNext(platform::DirEntry* found) override;

 private:
  struct Fault {
    std::optional<int> nth;                     // of all calls
    std::optional<std::pair<Call, int>> ofKind;  // of one kind of call
    platform::DosStatus refusal;
  };

  // Counts the call; the refusal to give instead of making it, if any.
  std::optional<platform::DosStatus> Intercept(Call call);
  void NoteFaultHit();
  // Keeps track of which handles are open.
  platform::DosStatus Opened(platform::DosStatus status, const platform::FileHandle* handle);

  std::function<void(Call, int)> watcher_;
  int callsMade_ = 0;
  std::map<Call, int> callsOfKind_;
  bool faultHit_ = false;
  int faultsHit_ = 0;
  std::vector<Fault> faults_;
  std::optional<std::pair<int, std::size_t>> shortWrite_;  // occurrence, bytes stored
  std::vector<platform::FileHandle> openHandles_;
  std::vector<platform::FileHandle> openAtFault_;
  std::vector<platform::FileHandle> closedAfterFault_;
};

}  // namespace zelvane::testing
