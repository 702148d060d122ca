// File systems that stand between the converter and another file system.
//
// FileSystemWrapper forwards every call, so a test double overrides only
// what it changes. FaultInjectingPlatform makes chosen calls fail with a
// chosen errno, without carrying them out (a refused close still releases
// the file, as a real close does), or lets a write store only its first
// bytes, as a disk that fills up does. It wraps every file it hands out, so
// it sees the calls on files as well as on the file system.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/file_system.h"
#include "support/memory_platform.h"

namespace zelvane::testing {

class FileSystemWrapper : public platform::FileSystem {
 public:
  explicit FileSystemWrapper(platform::FileSystem& target) : target_(target) {}

  platform::Status ListNames(std::string_view directory, std::vector<std::string>* names) override {
    return target_.ListNames(directory, names);
  }
  platform::Status LookAt(std::string_view path, platform::EntryLook* look) override {
    return target_.LookAt(path, look);
  }
  platform::Status LookThrough(std::string_view path, platform::EntryLook* look) override {
    return target_.LookThrough(path, look);
  }
  platform::Status OpenForReading(std::string_view path, std::unique_ptr<platform::FileBaseFile>* file,
                                  platform::EntryLook* opened) override {
    return target_.OpenForReading(path, file, opened);
  }
  platform::Status OpenForWriting(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file,
                                  platform::EntryLook* opened) override {
    return target_.OpenForWriting(path, file, opened);
  }
  platform::Status CreateExclusive(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file) override {
    return target_.CreateExclusive(path, file);
  }
  platform::Status LockWorkingDirectory() override { return target_.LockWorkingDirectory(); }

 private:
  platform::FileSystem& target_;
};

// A refusal to inject: the errno, as Linux gives it (which never says
// whether it is the entry or a directory on the way that is missing).
struct Refusal {
  int errnoValue;
};

class FaultInjectingPlatform : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;

  // Fails the `nth` (from 1) call of any kind.
  void FailNthCall(int nth, Refusal refusal);
  // Fails the `occurrence`-th (from 1) call of the kind `call` that
  // concerns `name` (a file, or the directory listed), spelled as the
  // call spells it. Each of these
  // calls adds a fault; the ones set earlier stay.
  void FailStep(Call call, std::string name, int occurrence, Refusal refusal);
  // The `occurrence`-th (from 1) write hands only its first `stored` bytes
  // on and reports that count, with success: a disk that is now full.
  void StoreOnlyPartOfWrite(int occurrence, std::size_t stored);

  // Called before every call, with its kind and its number (from 1),
  // before the call is made or refused.
  void WatchCalls(std::function<void(Call call, int nth)> watcher) { watcher_ = std::move(watcher); }

  // Takes this moment for the fault (a test that makes the run fail
  // otherwise, say by memory that runs out).
  void NoteFaultNow() { NoteFaultHit(); }

  // How many calls were made, and whether a fault hit.
  int callsMade() const { return callsMade_; }
  bool faultHit() const { return faultHit_; }
  int faultsHit() const { return faultsHit_; }
  // The files still open once the call that met the first fault has
  // returned, in the order they were opened; and the files closed after
  // that call, in the order closed.
  const std::vector<FileNumber>& openAtFault() const { return openAtFault_; }
  const std::vector<FileNumber>& closedAfterFault() const { return closedAfterFault_; }
  std::size_t OpenFileCount() const { return open_.size(); }

  platform::Status OpenForReading(std::string_view path, std::unique_ptr<platform::FileBaseFile>* file,
                                  platform::EntryLook* opened) override;
  platform::Status OpenForWriting(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file,
                                  platform::EntryLook* opened) override;
  platform::Status CreateExclusive(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file) override;
  platform::Status LockWorkingDirectory() override;
  platform::Status ListNames(std::string_view directory, std::vector<std::string>* names) override;
  platform::Status LookAt(std::string_view path, platform::EntryLook* look) override;
  platform::Status LookThrough(std::string_view path, platform::EntryLook* look) override;

 private:
  friend class FaultyFile;
  friend class FaultyDirectoryFile;

  struct Fault {
    std::optional<int> nth;                                   // of all calls
    std::optional<std::tuple<Call, std::string, int>> step;  // of one kind of call on one name
    Refusal refusal;
  };

  // Makes the open or create `call` of `name` through `open`, unless it is
  // refused, and wraps the file it gives in a `Faulty` one.
  template <typename Faulty, typename File, typename Open>
  platform::Status OpenWrapped(Call call, std::string_view name, std::unique_ptr<File>* file, Open open);
  // Counts the call; the refusal to give instead of making it, if any.
  std::optional<platform::Status> Intercept(Call call, const std::string& name);
  // Whether this write stores only part; how much, then.
  std::optional<std::size_t> ShortWrite(std::size_t asked);
  void NoteFaultHit();
  FileNumber Opened();
  void Closed(FileNumber number, bool faultedBefore);

  std::function<void(Call, int)> watcher_;
  int callsMade_ = 0;
  std::map<std::pair<Call, std::string>, int> callsOfStep_;
  int writesMade_ = 0;
  bool faultHit_ = false;
  int faultsHit_ = 0;
  std::vector<Fault> faults_;
  std::optional<std::pair<int, std::size_t>> shortWrite_;  // occurrence, bytes stored
  FileNumber nextNumber_ = 1;
  std::vector<FileNumber> open_;
  std::vector<FileNumber> openAtFault_;
  std::vector<FileNumber> closedAfterFault_;
};

}  // namespace zelvane::testing
