// Written here, not taken from a tool: no tool makes exactly another
// program's system calls and nothing else.
//
// floor FILEBASE
//
// The physical limit of the converter's design on this machine: makes
// exactly the system calls that a run of the converter on FILEBASE, in the
// current directory and without a terminal, makes from the opening of the
// FileBase to the end (the same opens, the same 338-byte positioned reads in
// the same order, the same writes of the same bytes, the same creates,
// positionings, cuts and closes), and nothing else.
//
// How: first the converter's own code runs against a platform that carries
// nothing out but writes down every call (serving the FileBase from a
// mapping of the file and the directory's state as it is now). That list is
// turned into the system calls that the Linux platform makes for each call.
// Only then does the clock start, and the calls go out one after the other,
// their results checked only so far as to notice a directory that is not
// the one the plan was made for.
//
// Standard output: a line "plan ..." before the calls go out and a line
// "floor_ns=... reads=... writes=... floor_cpu_ns=..." after (the CPU time
// of the calls, user and system); scripts/floor_check.sh compares
// what lies between with the converter's calls under strace. Exits 1 with a
// message on stderr when the plan cannot be made or carried out.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_device.h"
#include "driver/run_converter.h"
#include "names/dos_names.h"
#include "platform/file_system.h"
#include "platform/linux_file_system.h"
#include "platform/linux_flags.h"
#include "platform/paths.h"

namespace {

namespace console = zelvane::console;
namespace platform = zelvane::platform;
using platform::Status;

constexpr int kFailed = 1;

// What the Linux platform asks of the system for each service, taken from
// the platform itself; scripts/floor_check.sh verifies the calls one by one.
using namespace platform::linux_flags;
using platform::kPathSeparator;
// Room for the largest read; the converter reads 338 bytes at a time.
constexpr std::size_t kReadBuffer = 4096;

class PlanError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class CallKind : std::uint8_t { kLstat, kStat, kOpen, kCreate, kFstat, kReadRun, kWrite, kSeek, kTruncate, kLock, kClose };

// One system call, or for kReadRun a run of positioned reads of `count`
// bytes at `position`, `position` + `count`, ... (`repeat` of them).
struct SystemCall {
  CallKind kind;
  bool succeeds = true;  // what the plan expects of an open or a look-up
  int slot = 0;          // the descriptor's place in the descriptor table
  int flags = 0;         // open flags, or the seek origin
  std::uint32_t count = 0;
  std::uint32_t repeat = 0;
  std::uint64_t position = 0;  // read position, seek offset, byte or path index
};

struct Plan {
  std::vector<SystemCall> calls;
  std::vector<std::string> paths;
  std::string bytes;  // everything written, one piece after the other
  int slotCount = 0;
  std::uint64_t reads = 0;
  std::uint64_t fileWrites = 0;
  std::uint64_t lineLogWrites = 0;
};

// The slot of standard error, which the line log writes to.
constexpr int kLineLogSlot = 0;

// The FileBase as the converter sees it while the plan is made.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw PlanError("cannot open " + path + ": " + std::strerror(errno));
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      close(fd);
      throw PlanError(path + " is not a plain file");
    }
    size_ = static_cast<std::size_t>(status.st_size);
    if (size_ > 0) {
      void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (mapped == MAP_FAILED) {
        close(fd);
        throw PlanError("cannot map " + path);
      }
      data_ = static_cast<const char*>(mapped);
    }
    close(fd);
  }
  ~MappedFile() {
    if (data_ != nullptr) munmap(const_cast<char*>(data_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::size_t size() const { return size_; }
  std::size_t CopyAt(std::uint64_t position, char* into, std::size_t count) const {
    if (position >= size_) return 0;
    const std::size_t available = std::min<std::size_t>(count, size_ - static_cast<std::size_t>(position));
    std::memcpy(into, data_ + position, available);
    return available;
  }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

bool Exists(const std::string& path, bool* isRegular) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return false;
  *isRegular = S_ISREG(status.st_mode);
  return true;
}

// Carries out no call: answers as the Linux file system would in this
// directory, and writes down what it would ask of the system. The
// existence test is real; it comes before the lookup of the FileBase's
// spelling, where the comparison with the converter starts.
class PlanningPlatform : public platform::FileSystem, public console::ConsoleDevice {
 public:
  PlanningPlatform(Plan& plan, std::string fileBaseName) : plan_(plan), fileBaseName_(std::move(fileBaseName)) {
    plan_.slotCount = kLineLogSlot + 1;
  }

  // The spelling on disk is the common case, and the only one the floor
  // follows: a listing while the plan is made means another spelling.
  Status ListNames(std::string_view directory, std::vector<std::string>* names) override {
    if (recording_) {
      throw PlanError("a listing of " + std::string(directory) +
                      "; name the FileBase as it is spelt on disk, in capitals");
    }
    return linux_.ListNames(directory, names);
  }

  // A directory file this run created is there, though the plan creates
  // nothing; a directory file is known by its path (as Identify tells it).
  Status LookAt(std::string_view path, platform::EntryLook* look) override {
    const std::string name(path);
    if (name == fileBaseName_) recording_ = true;  // the lookup of its spelling begins
    Status status;
    if (created_.contains(name)) {
      *look = {platform::EntryKind::kRegularFile, true, {}, 1};
    } else {
      status = linux_.LookAt(path, look);
    }
    if (status.ok() && name != fileBaseName_) look->identity = IdentityOf(name);
    Add({.kind = CallKind::kLstat, .succeeds = status.ok(), .position = PathIndex(name)});
    return status;
  }

  Status LookThrough(std::string_view path, platform::EntryLook* look) override {
    const Status status = linux_.LookThrough(path, look);
    Add({.kind = CallKind::kStat, .succeeds = status.ok(), .position = PathIndex(std::string(path))});
    return status;
  }

  Status OpenForReading(std::string_view name, std::unique_ptr<platform::FileBaseFile>* file,
                        platform::EntryLook* opened) override {
    recording_ = true;
    const std::string path(name);
    if (!linux_.LookThrough(path, opened).ok()) throw PlanError("no file " + path);
    const int slot = NewSlot();
    Add({.kind = CallKind::kOpen, .succeeds = true, .slot = slot, .flags = kFileBaseOpenFlags,
         .position = PathIndex(path)});
    Add({.kind = CallKind::kFstat, .slot = slot});
    fileBase_ = std::make_unique<MappedFile>(path);
    fileBaseSlot_ = slot;
    *file = std::make_unique<FileBaseFile>(*this, slot, path);
    return Status();
  }

  // Asked only of an entry the look found: it opens.
  Status OpenForWriting(std::string_view name, std::unique_ptr<platform::DirectoryFile>* file,
                        platform::EntryLook* opened) override {
    const std::string path(name);
    if (!created_.contains(path)) {
      bool isRegular = false;
      if (!Exists(path, &isRegular) || !isRegular) throw PlanError(path + " is not a plain file");
    }
    const int slot = NewSlot();
    Add({.kind = CallKind::kOpen, .succeeds = true, .slot = slot, .flags = kDirectoryFileOpenFlags,
         .position = PathIndex(path)});
    Add({.kind = CallKind::kFstat, .slot = slot});
    *opened = {platform::EntryKind::kRegularFile, true, IdentityOf(path), 1};
    files_[slot] = {path, 0};
    *file = std::make_unique<DirectoryFile>(*this, slot);
    return Status();
  }

  Status CreateExclusive(std::string_view name, std::unique_ptr<platform::DirectoryFile>* file) override {
    const std::string path(name);
    const int slot = NewSlot();
    Add({.kind = CallKind::kCreate, .slot = slot, .flags = kCreateFlags, .position = PathIndex(path)});
    created_.insert(path);
    sizes_[path] = 0;
    files_[slot] = {path, 0};
    *file = std::make_unique<DirectoryFile>(*this, slot);
    return Status();
  }

  Status LockWorkingDirectory() override {
    const int slot = NewSlot();
    lockedDirectorySlot_ = slot;
    Add({.kind = CallKind::kOpen, .slot = slot, .flags = kDirectoryLockOpenFlags, .position = PathIndex(kLockedDirectory)});
    Add({.kind = CallKind::kLock, .slot = slot});
    return Status();
  }

  // The program ends: the file system gives up the lock on the directory.
  void EndOfProgram() {
    if (lockedDirectorySlot_ >= 0) Add({.kind = CallKind::kClose, .slot = lockedDirectorySlot_});
  }

  // No terminal: the console is the line log.
  std::unique_ptr<console::Display> OpenDisplay() override { return nullptr; }

  void WriteLineLog(std::string_view text) override {
    if (!recording_) return;  // the banner: start-up, before the comparison starts
    AddWrite(kLineLogSlot, text);
    ++plan_.lineLogWrites;
  }

 private:
  struct OpenFile {
    std::string path;
    std::uint64_t position;
  };

  // The files it hands out write down their calls through it.
  class FileBaseFile : public platform::FileBaseFile {
   public:
    FileBaseFile(PlanningPlatform& planner, int slot, std::string name)
        : planner_(planner), slot_(slot), name_(std::move(name)) {}
    std::uint64_t Length() const override { return planner_.fileBase_->size(); }
    Status ReadAt(std::uint64_t position, std::span<char> into, std::size_t* transferred) override {
      return planner_.ReadAt(slot_, position, into, transferred);
    }
    Status Close() override { return planner_.Close(slot_); }
    const std::string& Name() const override { return name_; }

   private:
    PlanningPlatform& planner_;
    int slot_;
    std::string name_;
  };

  class DirectoryFile : public platform::DirectoryFile {
   public:
    DirectoryFile(PlanningPlatform& planner, int slot) : planner_(planner), slot_(slot) {}
    Status Lock() override {
      planner_.Add({.kind = CallKind::kLock, .slot = slot_});
      return Status();
    }
    Status Identify(platform::FileIdentity* identity) override { return planner_.Identify(slot_, identity); }
    Status MoveToStart() override { return planner_.MoveTo(slot_, SEEK_SET); }
    Status MoveToEnd() override { return planner_.MoveTo(slot_, SEEK_END); }
    Status Write(std::string_view bytes, std::size_t* stored) override { return planner_.Write(slot_, bytes, stored); }
    Status CutHere() override { return planner_.Cut(slot_); }
    Status Close() override { return planner_.Close(slot_); }

   private:
    PlanningPlatform& planner_;
    int slot_;
  };

  Status ReadAt(int slot, std::uint64_t position, std::span<char> into, std::size_t* transferred) {
    if (slot != fileBaseSlot_) throw PlanError("a read of a file other than the FileBase");
    if (into.size() > kReadBuffer) throw PlanError("a read of " + std::to_string(into.size()) + " bytes");
    AddRead(slot, position, static_cast<std::uint32_t>(into.size()));
    *transferred = fileBase_->CopyAt(position, into.data(), into.size());
    return Status();
  }

  Status Write(int slot, std::string_view bytes, std::size_t* stored) {
    AddWrite(slot, bytes);
    ++plan_.fileWrites;
    OpenFile& file = files_.at(slot);
    file.position += bytes.size();
    sizes_[file.path] = std::max(sizes_[file.path], file.position);
    *stored = bytes.size();
    return Status();
  }

  // The floor's cases hold no hard links: a file is its name.
  Status Identify(int slot, platform::FileIdentity* identity) {
    Add({.kind = CallKind::kFstat, .slot = slot});
    *identity = IdentityOf(files_.at(slot).path);
    return Status();
  }

  platform::FileIdentity IdentityOf(const std::string& path) {
    const auto [known, added] = inodes_.emplace(path, inodes_.size() + 1);
    return {0, known->second};
  }

  Status MoveTo(int slot, int whence) {
    Add({.kind = CallKind::kSeek, .slot = slot, .flags = whence, .position = 0});
    OpenFile& file = files_.at(slot);
    file.position = whence == SEEK_END ? SizeOf(slot) : 0;
    return Status();
  }

  Status Cut(int slot) {
    Add({.kind = CallKind::kTruncate, .slot = slot});
    const OpenFile& file = files_.at(slot);
    sizes_[file.path] = file.position;
    return Status();
  }

  Status Close(int slot) {
    Add({.kind = CallKind::kClose, .slot = slot});
    files_.erase(slot);
    return Status();
  }

  std::uint64_t SizeOf(int slot) {
    const std::string& path = files_.at(slot).path;
    if (const auto known = sizes_.find(path); known != sizes_.end()) return known->second;
    struct stat status {};
    const std::uint64_t size = stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    sizes_[path] = size;
    return size;
  }

  void Add(SystemCall call) {
    if (recording_) plan_.calls.push_back(call);
  }

  void AddRead(int slot, std::uint64_t position, std::uint32_t count) {
    ++plan_.reads;
    if (!plan_.calls.empty()) {
      SystemCall& last = plan_.calls.back();
      if (last.kind == CallKind::kReadRun && last.slot == slot && last.count == count &&
          last.position + std::uint64_t{last.repeat} * count == position) {
        ++last.repeat;
        return;
      }
    }
    Add({.kind = CallKind::kReadRun, .slot = slot, .count = count, .repeat = 1, .position = position});
  }

  void AddWrite(int slot, std::string_view bytes) {
    Add({.kind = CallKind::kWrite, .slot = slot, .count = static_cast<std::uint32_t>(bytes.size()),
         .position = plan_.bytes.size()});
    plan_.bytes.append(bytes);
  }

  std::uint64_t PathIndex(const std::string& path) {
    plan_.paths.push_back(path);
    return plan_.paths.size() - 1;
  }

  int NewSlot() { return plan_.slotCount++; }

  platform::LinuxFileSystem linux_;
  Plan& plan_;
  std::string fileBaseName_;
  bool recording_ = false;
  std::unique_ptr<MappedFile> fileBase_;
  int fileBaseSlot_ = -1;
  std::map<int, OpenFile> files_;
  std::map<std::string, std::uint64_t> sizes_;  // of the files written in this run
  std::set<std::string> created_;
  std::map<std::string, std::uint64_t> inodes_;  // by path, as Identify gives them
  int lockedDirectorySlot_ = -1;
};

Plan MakePlan(const std::string& fileBaseName) {
  Plan plan;
  PlanningPlatform planner(plan, fileBaseName);
  const int status = zelvane::driver::ConvertAndReport(planner, planner, fileBaseName);
  planner.EndOfProgram();
  if (status != 0) throw PlanError("the conversion of " + fileBaseName + " ends in failure " + std::to_string(status));
  if (plan.calls.empty()) throw PlanError("the converter never opened " + fileBaseName);
  return plan;
}

[[noreturn]] void Abandon(const SystemCall& call, const Plan& plan) {
  std::fprintf(stderr, "floor: call %zu (kind %d) did not go as planned (%s): is this the directory the plan was made for?\n",
               static_cast<std::size_t>(&call - plan.calls.data()), static_cast<int>(call.kind), std::strerror(errno));
  std::exit(kFailed);
}

// The timed part: nothing but the calls, in order.
void CarryOut(const Plan& plan) {
  std::vector<int> descriptors(static_cast<std::size_t>(plan.slotCount), -1);
  descriptors[kLineLogSlot] = kStandardError;
  std::array<char, kReadBuffer> buffer{};
  struct stat status {};
  for (const SystemCall& call : plan.calls) {
    int& fd = descriptors[static_cast<std::size_t>(call.slot)];
    switch (call.kind) {
      case CallKind::kLstat:
        if ((lstat(plan.paths[call.position].c_str(), &status) == 0) != call.succeeds) Abandon(call, plan);
        break;
      case CallKind::kStat:
        if (stat(plan.paths[call.position].c_str(), &status) != 0) Abandon(call, plan);
        break;
      case CallKind::kOpen:
        fd = open(plan.paths[call.position].c_str(), call.flags);
        if ((fd >= 0) != call.succeeds) Abandon(call, plan);
        break;
      case CallKind::kCreate:
        fd = open(plan.paths[call.position].c_str(), call.flags, kOrdinaryFileMode);
        if (fd < 0) Abandon(call, plan);
        break;
      case CallKind::kFstat:
        if (fstat(fd, &status) != 0) Abandon(call, plan);
        break;
      case CallKind::kReadRun:
        for (std::uint64_t i = 0, position = call.position; i < call.repeat; ++i, position += call.count) {
          if (pread(fd, buffer.data(), call.count, static_cast<off_t>(position)) < 0) Abandon(call, plan);
        }
        break;
      case CallKind::kWrite:
        if (write(fd, plan.bytes.data() + call.position, call.count) != static_cast<ssize_t>(call.count)) {
          Abandon(call, plan);
        }
        break;
      case CallKind::kSeek:
        if (lseek(fd, static_cast<off_t>(call.position), call.flags) < 0) Abandon(call, plan);
        break;
      case CallKind::kTruncate: {
        const off_t end = lseek(fd, 0, SEEK_CUR);
        if (end < 0 || ftruncate(fd, end) != 0) Abandon(call, plan);
        break;
      }
      case CallKind::kLock:
        if (flock(fd, kLockOperation) != 0) Abandon(call, plan);
        break;
      case CallKind::kClose:
        if (close(fd) != 0) Abandon(call, plan);
        fd = -1;
        break;
    }
  }
}

std::int64_t Nanoseconds(const timespec& from, const timespec& to) {
  return (static_cast<std::int64_t>(to.tv_sec) - from.tv_sec) * 1'000'000'000 + (to.tv_nsec - from.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor FILEBASE\n");
    return kFailed;
  }
  Plan plan;
  try {
    plan = MakePlan(argv[1]);
  } catch (const PlanError& error) {
    std::fprintf(stderr, "floor: %s\n", error.what());
    return kFailed;
  }
  std::printf("plan calls=%zu reads=%llu writes=%llu line_log_writes=%llu\n", plan.calls.size(),
              static_cast<unsigned long long>(plan.reads), static_cast<unsigned long long>(plan.fileWrites),
              static_cast<unsigned long long>(plan.lineLogWrites));
  std::fflush(stdout);

  timespec start{};
  timespec end{};
  timespec cpuStart{};
  timespec cpuEnd{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  clock_gettime(CLOCK_MONOTONIC, &start);
  CarryOut(plan);
  clock_gettime(CLOCK_MONOTONIC, &end);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);

  std::printf("floor_ns=%lld reads=%llu writes=%llu floor_cpu_ns=%lld\n", static_cast<long long>(Nanoseconds(start, end)),
              static_cast<unsigned long long>(plan.reads), static_cast<unsigned long long>(plan.fileWrites),
              static_cast<long long>(Nanoseconds(cpuStart, cpuEnd)));
  return 0;
}
