/*
 * Keeps a file system in maps and answers platform calls from them with errno values. A path is
 * normalised and looked up, through symbolic links where the call follows them, and the entry
 * reached is described by LookOf or wrapped in a file object. File objects refer to the stored
 * entry, so what one writes is seen by later reads; they also refer to the file system, which must
 * outlive them. Each object takes a number when opened and hands it back once when closed.
 */
#include "support/memory_platform.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <set>

#include "driver/run_converter.h"

namespace zelvane::testing {

using platform::Operation;
using platform::Status;

namespace {

std::string ParentOf(const std::string& name) {
  // A name without a slash lies in the current directory, whose name is empty: "A/B.DAT" gives
  // "A", and "B.DAT" gives "".
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string LastPartOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The name as the map keeps it: no "./" in front, no "/" behind, and the
// current directory empty.
std::string Normalised(std::string_view path) {
  // "././A//" becomes "A", and both "." and "./" become empty. The size check keeps "/" itself
  // from vanishing.
  std::string name(path);
  while (name.starts_with("./")) name.erase(0, 2);
  while (name.size() > 1 && name.ends_with('/')) name.pop_back();
  return name == "." ? std::string() : name;
}

}  // namespace

// A file of the memory platform: its number, the file it stands for, and
// whether it is still open. It holds the file itself, as a descriptor
// holds its inode: a file removed while open is still read and written
// (MemoryFileSystem::Remove keeps it), and no read looks its name up.
class MemoryOpenFile {
 protected:
  // The members are initialised in the order of their declaration, so name_ is filled before
  // Opened and the lookup use it. The name must be a key of files_, as a lookup returns it,
  // because at() throws for any other.
  MemoryOpenFile(MemoryFileSystem& owner, std::string name)
      : owner_(owner), name_(std::move(name)), number_(owner.Opened(name_)), file_(owner.files_.at(name_)) {}
  // An object dropped without a Close still leaves the open files and enters the closing order.
  ~MemoryOpenFile() { CloseFile(); }

  Status CloseFile() {
    // A second close, such as the destructor's after an explicit Close, does nothing, so a number
    // is listed as closed only once.
    if (!open_) return Status();
    owner_.Log(Call::kClose, "Close " + name_);
    open_ = false;
    owner_.Closed(number_);
    return Status();
  }
  std::string& Content() { return file_.content; }

  MemoryFileSystem& owner_;
  std::string name_;
  FileNumber number_;
  MemoryFile& file_;
  bool open_ = true;
};

// The length is taken once at opening, while ReadAt goes by the content of the moment. Length()
// therefore stays the same when the file grows or shrinks later.
class MemoryFileBaseFile : public platform::FileBaseFile, MemoryOpenFile {
 public:
  MemoryFileBaseFile(MemoryFileSystem& owner, std::string name)
      : MemoryOpenFile(owner, std::move(name)), length_(Content().size()) {}

  std::uint64_t Length() const override { return length_; }
  Status ReadAt(std::uint64_t position, std::span<char> into, std::size_t* transferred) override {
    // Log would drop the text anyway when recording is off; asking first also saves building it on
    // each read.
    if (owner_.recording_) {
      owner_.Log(Call::kRead, "Read " + std::to_string(position) + " " + std::to_string(into.size()));
    }
    const std::string& content = Content();
    // A position past the end is pulled back to the end, so the read succeeds with 0 bytes. With
    // 10 bytes of content, position 8 and room for 5, start is 8 and 2 bytes are transferred.
    const auto start = static_cast<std::size_t>(std::min<std::uint64_t>(position, content.size()));
    *transferred = std::min(into.size(), content.size() - start);
    std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(start), *transferred, into.begin());
    return Status();
  }
  Status Close() override { return CloseFile(); }
  const std::string& Name() const override { return name_; }

 private:
  std::uint64_t length_;
};

class MemoryDirectoryFile : public platform::DirectoryFile, MemoryOpenFile {
 public:
  MemoryDirectoryFile(MemoryFileSystem& owner, std::string name) : MemoryOpenFile(owner, std::move(name)) {}

  Status Lock() override {
    owner_.Log(Call::kLock, "Lock " + name_);
    // Only the flag set by LockElsewhere brings a refusal; a lock that succeeds leaves no state
    // behind.
    if (file_.lockedElsewhere) return Status::Refused(EWOULDBLOCK, Operation::kLock, name_);
    return Status();
  }
  Status Identify(platform::FileIdentity* identity) override {
    owner_.Log(Call::kIdentify, "Identify " + name_);
    *identity = {1, file_.inode};
    return Status();
  }
  Status MoveToStart() override {
    owner_.Log(Call::kMoveToStart, "MoveToStart " + name_);
    position_ = 0;
    return Status();
  }
  Status MoveToEnd() override {
    owner_.Log(Call::kMoveToEnd, "MoveToEnd " + name_);
    position_ = Content().size();
    return Status();
  }
  Status Write(std::string_view bytes, std::size_t* stored) override {
    owner_.Log(Call::kWrite, "Write " + std::to_string(bytes.size()));
    std::string& content = Content();
    // The position can lie past the end if the file was cut through another object; the gap is
    // filled with zero bytes.
    if (content.size() < position_) content.resize(position_, '\0');
    // Overwrites what is there and appends the rest: with 10 bytes of content, position 8 and 5
    // bytes to write, the last 2 are replaced by 5, which gives 13.
    content.replace(position_, std::min(bytes.size(), content.size() - position_), bytes);
    position_ += bytes.size();
    *stored = bytes.size();
    return Status();
  }
  Status CutHere() override {
    owner_.Log(Call::kCut, "Cut " + name_);
    // The position becomes the end of the file: what lies behind it is dropped, or zero bytes are
    // added if the content is shorter.
    Content().resize(position_, '\0');
    return Status();
  }
  Status Close() override { return CloseFile(); }

 private:
  std::size_t position_ = 0;
};

// Every file stored anew is a file of its own, with an inode never given before.
void MemoryFileSystem::Remove(const std::string& name) {
  // A map node keeps its element where it is: a file object of it, open or
  // closed, goes on holding it.
  auto node = files_.extract(name);
  // The kept nodes live as long as the file system, so references to them stay valid. An unknown
  // name gives an empty node and changes nothing.
  if (!node.empty()) removed_.push_back(std::move(node));
}

void MemoryFileSystem::Store(const std::string& name, MemoryFile file) {
  // The inode is given here whatever the caller put in, so storing under an existing name shows up
  // as a change of identity.
  file.inode = nextInode_++;
  files_[name] = std::move(file);
}

void MemoryFileSystem::AddFile(const std::string& name, std::string content, bool readOnly) {
  MemoryFile file;
  file.content = std::move(content);
  file.readOnly = readOnly;
  Store(name, std::move(file));
}

void MemoryFileSystem::AddDirectory(const std::string& name) {
  MemoryFile directory;
  directory.directory = true;
  Store(name, std::move(directory));
}

void MemoryFileSystem::AddSymbolicLink(const std::string& name, const std::string& target) {
  MemoryFile link;
  link.linkTarget = target;
  Store(name, std::move(link));
}

void MemoryFileSystem::AddFifo(const std::string& name) {
  MemoryFile fifo;
  fifo.fifo = true;
  Store(name, std::move(fifo));
}

Status MemoryFileSystem::Follow(std::string_view path, Operation operation, std::string* reached) const {
  constexpr int kMostLinks = 40;  // as Linux follows
  std::string name = Normalised(path);
  // The count allows 41 lookups: a chain of 40 links still reaches its file in the last one, while
  // a 41st link ends the loop with ELOOP.
  for (int links = 0; links <= kMostLinks; ++links) {
    // The current directory has no entry in files_, so it must be answered before the lookup.
    if (name.empty()) {
      *reached = name;
      return Status();
    }
    const std::optional<std::string> found = ExactLookup(name);
    // The refusal carries the path the caller gave, not the link target at which the search ended.
    if (!found) return NoEntry(operation, path);
    const MemoryFile& file = files_.at(*found);
    if (file.linkTarget.empty()) {
      *reached = *found;
      return Status();
    }
    const std::string parent = ParentOf(*found);
    // A target is relative to the directory that holds the link: "A/L" pointing to "B" goes on at
    // "A/B".
    name = parent.empty() ? file.linkTarget : parent + "/" + file.linkTarget;
  }
  return Status::Refused(ELOOP, operation, path);
}

std::vector<std::string> MemoryFileSystem::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, file] : files_) {
    if (!file.directory) names.push_back(name);
  }
  return names;
}

int MemoryFileSystem::CallCount(Call call) const {
  const auto found = callCounts_.find(call);
  return found == callCounts_.end() ? 0 : found->second;
}

void MemoryFileSystem::Log(Call call, std::string text) {
  if (!recording_) return;
  ++callCounts_[call];
  callLog_.push_back(std::move(text));
}

bool MemoryFileSystem::IsDirectory(const std::string& name) const {
  if (name.empty()) return true;  // the current directory
  const auto found = files_.find(name);
  return found != files_.end() && found->second.directory;
}

std::optional<std::string> MemoryFileSystem::ExactLookup(const std::string& name) const {
  if (files_.contains(name)) return name;
  // One step is enough, since a hard link is stored with the name of the file itself. An entry of
  // its own under the same name wins.
  if (const auto link = hardLinks_.find(name); link != hardLinks_.end()) return link->second;
  return std::nullopt;
}

// The name must be empty or a key of files_, so callers resolve a path first.
platform::EntryLook MemoryFileSystem::LookOf(const std::string& name) const {
  platform::EntryLook look;
  if (name.empty()) {
    look.kind = platform::EntryKind::kDirectory;
    look.anyWriteBit = true;
    // On Linux a directory without subdirectories commonly has two links: its name and its own
    // ".".
    look.linkCount = 2;
    return look;
  }
  const MemoryFile& file = files_.at(name);
  look.kind = file.directory ? platform::EntryKind::kDirectory : platform::EntryKind::kRegularFile;
  if (!file.linkTarget.empty()) look.kind = platform::EntryKind::kSymbolicLink;
  if (file.fifo) look.kind = platform::EntryKind::kFifo;
  look.anyWriteBit = !file.readOnly;
  look.identity = {1, file.inode};
  // One for the file's own name and one for each hard link to it: two hard links give 3.
  look.linkCount = 1 + static_cast<std::uint64_t>(std::ranges::count_if(
                           hardLinks_, [&](const auto& link) { return link.second == name; }));
  return look;
}

FileNumber MemoryFileSystem::Opened(const std::string& name) {
  // Numbers only go up and are not reused, unlike descriptors, so their order is the order of
  // opening.
  open_[nextNumber_] = OpenFile{name};
  return nextNumber_++;
}

void MemoryFileSystem::Closed(FileNumber number) {
  open_.erase(number);
  closed_.push_back(number);
}

Status MemoryFileSystem::ListNames(std::string_view directory, std::vector<std::string>* names) {
  Log(Call::kList, "List " + std::string(directory));
  // Cleared before the checks, so a refusal leaves no names from an earlier call.
  names->clear();
  const std::string wanted = Normalised(directory);
  if (!IsDirectory(wanted)) {
    if (ExactLookup(wanted)) return Status::Refused(ENOTDIR, Operation::kSearch, directory);
    return Status::Refused(ENOENT, Operation::kSearch, directory);
  }
  // The set sorts the names and drops duplicates; "." and ".." are included, as a directory read
  // on Linux gives them.
  std::set<std::string> found = {".", ".."};
  for (const auto& [name, file] : files_) {
    // Only direct entries match: "A/B/C" has the parent "A/B" and is not listed under "A".
    if (ParentOf(name) == wanted) found.insert(LastPartOf(name));
  }
  for (const auto& [link, target] : hardLinks_) {
    if (ParentOf(link) == wanted) found.insert(LastPartOf(link));
  }
  names->assign(found.begin(), found.end());
  return Status();
}

// Describes a symbolic link itself, while LookThrough describes the entry the link leads to.
Status MemoryFileSystem::LookAt(std::string_view path, platform::EntryLook* look) {
  Log(Call::kLook, "Look " + std::string(path));
  const std::string wanted = Normalised(path);
  if (wanted.empty()) {
    *look = LookOf(wanted);
    return Status();
  }
  const std::optional<std::string> found = ExactLookup(wanted);
  if (!found) return NoEntry(Operation::kSearch, path);
  *look = LookOf(*found);
  return Status();
}

Status MemoryFileSystem::LookThrough(std::string_view path, platform::EntryLook* look) {
  Log(Call::kLook, "Look " + std::string(path));
  std::string reached;
  if (Status status = Follow(path, Operation::kSearch, &reached); !status.ok()) return status;
  *look = LookOf(reached);
  return Status();
}

// A refusal of a call on `path` that names no entry: ENOENT where the
// directory that would hold it is there or missing, ENOTDIR where that is
// a file; the directory is reached through links, as Linux does (ENOENT
// behind a dangling link, ELOOP behind a loop).
Status MemoryFileSystem::NoEntry(Operation operation, std::string_view path) const {
  const std::string parent = ParentOf(Normalised(path));
  std::string reached;
  // Follow and NoEntry call each other, each time with a shorter path, until the empty name ends
  // it. For "A/B/C" where "A" is a file, the ENOTDIR found for "A/B" is passed on under the full
  // path.
  if (const Status followed = Follow(parent, operation, &reached); !followed.ok()) {
    return Status::Refused(followed.errnoValue(), operation, path);
  }
  if (!IsDirectory(reached)) return Status::Refused(ENOTDIR, operation, path);
  return Status::Refused(ENOENT, operation, path);
}

Status MemoryFileSystem::OpenForReading(std::string_view path, std::unique_ptr<platform::FileBaseFile>* file,
                                      platform::EntryLook* opened) {
  Log(Call::kOpenForReading, "OpenForReading " + std::string(path));
  std::string reached;
  if (Status status = Follow(path, Operation::kOpen, &reached); !status.ok()) return status;
  // The current directory has no MemoryFile that a file object could hold. An added directory does
  // open, and the kind in `opened` tells the caller what it is.
  if (reached.empty()) return Status::Refused(EISDIR, Operation::kOpen, path);  // no content to read
  *opened = LookOf(reached);
  *file = std::make_unique<MemoryFileBaseFile>(*this, reached);
  return Status();
}

Status MemoryFileSystem::OpenForWriting(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file,
                                      platform::EntryLook* opened) {
  Log(Call::kOpenForWriting, "OpenForWriting " + std::string(path));
  const std::string wanted = Normalised(path);
  if (wanted.empty()) return Status::Refused(EISDIR, Operation::kOpen, path);
  // Looked up without Follow, so that a symbolic link is found as itself and can be refused below.
  const std::optional<std::string> found = ExactLookup(wanted);
  if (!found) return NoEntry(Operation::kOpen, path);
  const MemoryFile& entry = files_.at(*found);
  if (entry.directory) return Status::Refused(EISDIR, Operation::kOpen, path);
  if (!entry.linkTarget.empty()) return Status::Refused(ELOOP, Operation::kOpen, path);  // never followed
  if (entry.fifo) return Status::Refused(ENXIO, Operation::kOpen, path);                 // no reader: never waits
  *opened = LookOf(*found);
  *file = std::make_unique<MemoryDirectoryFile>(*this, *found);
  return Status();
}

Status MemoryFileSystem::CreateExclusive(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file) {
  Log(Call::kCreateExclusive, "CreateExclusive " + std::string(path));
  const std::string wanted = Normalised(path);
  // Any entry of that name refuses the call, even a symbolic link to nothing, as with O_EXCL. ".."
  // always exists but has no entry, so it is named here.
  if (wanted.empty() || wanted == ".." || ExactLookup(wanted)) return Status::Refused(EEXIST, Operation::kCreate, path);
  if (!IsDirectory(ParentOf(wanted))) return NoEntry(Operation::kCreate, path);
  // The entry must be stored first, because the file object looks it up when it is built.
  Store(wanted, MemoryFile{});
  *file = std::make_unique<MemoryDirectoryFile>(*this, wanted);
  return Status();
}

Status MemoryFileSystem::LockWorkingDirectory() {
  Log(Call::kLockWorkingDirectory, "LockWorkingDirectory");
  if (workingDirectoryLockedElsewhere_) return Status::Refused(EWOULDBLOCK, Operation::kLock, ".");
  return Status();
}

int RunProgram(MemoryPlatform& memory, platform::FileSystem& fileSystem, std::string_view commandTail) {
  // `memory` is handed over as the console and the files go through `fileSystem`, so a double
  // wrapped around `memory` sees the file calls first.
  return driver::ConvertAndReport(fileSystem, memory, commandTail);
}

}  // namespace zelvane::testing
