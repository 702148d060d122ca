// What a refused call tells of what it concerned: the entry absent, a
// directory on the way missing (named), or a refusal to pass on as it is.
#include "names/entry_presence.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/case_name.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"

namespace zelvane::names {
namespace {

using platform::Operation;
using platform::Status;

// Each case hands PresenceAfter a ready-made refusal, without making the call that would have
// failed, and a small in-memory disk on which it can look at directories. Describe then flattens
// the resulting presence and refusal into one line, so a single string comparison checks the
// verdict, the name now blamed, the errno and the directory marking together.
struct PresenceCase {
  const char* name;
  Status refused;
  // Says whether the refused name is an entry inside a directory or the directory itself.
  Sought sought;
  std::string answer;  // presence, then the refusal's name, errno and marking
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PresenceCase& c, std::ostream* out) { *out << c.name; }

std::string Describe(const EntryPresence& found) {
  // Indexed by the numeric value of the presence, so the order here must follow the enumerators;
  // reordering them would mislabel answers.
  static constexpr const char* kPresence[] = {"there", "absent", "directory missing", "refused"};
  return std::string(kPresence[static_cast<int>(found.presence)]) + ": " + found.refusal.name() + ": " +
         std::strerror(found.refusal.errnoValue()) + (found.refusal.directoryMissing() ? " (marked)" : "");
}

class PresenceAfterTest : public ::testing::TestWithParam<PresenceCase> {};

// Layout: FB.DAT, the directory SUB, and the directory LOCKED that cannot
// be looked at.
TEST_P(PresenceAfterTest, TellsAMissingEntryFromAMissingDirectory) {
  const PresenceCase& c = GetParam();
  testing::MemoryPlatform memory;
  memory.AddFile("FB.DAT", "");
  memory.AddDirectory("SUB");
  memory.AddDirectory("LOCKED");
  testing::FaultInjectingPlatform fileSystem(memory);
  // Set for every case, but it only takes effect when LOCKED itself is looked at, for the first
  // time.
  fileSystem.FailStep(testing::Call::kLook, "LOCKED", 1, testing::Refusal{EACCES});
  EXPECT_EQ(Describe(PresenceAfter(fileSystem, c.refused, c.sought)), c.answer);
}

// For NODIR/DEEPER/A. the answer names NODIR/DEEPER, the whole directory part, not the first
// missing piece. SUB exists on the disk, yet as the directory sought its ENOENT still gives
// "directory missing". The strings holding a NUL need explicit lengths, or they would end at it:
// 19 characters of "directory missing: ", 3 of name, 2 of ": ", 25 of error text and 9 of "
// (marked)" make 58.
INSTANTIATE_TEST_SUITE_P(
    Refusals, PresenceAfterTest,
    ::testing::Values(
        PresenceCase{"EntryAbsentInTheCurrentDirectory", Status::Refused(ENOENT, Operation::kOpen, "A."),
                     Sought::kEntry, "absent: A.: No such file or directory"},
        PresenceCase{"EntryAbsentInASubdirectory", Status::Refused(ENOENT, Operation::kOpen, "SUB/A."),
                     Sought::kEntry, "absent: SUB/A.: No such file or directory"},
        PresenceCase{"DirectoryOnTheWayMissing", Status::Refused(ENOENT, Operation::kOpen, "NODIR/DEEPER/A."),
                     Sought::kEntry, "directory missing: NODIR/DEEPER: No such file or directory (marked)"},
        // Its look says ENOTDIR: a file now stands where the directory was.
        PresenceCase{"DirectoryOnTheWayNoLongerADirectory", Status::Refused(ENOENT, Operation::kOpen, "FB.DAT/SUB/A."),
                     Sought::kEntry, "directory missing: FB.DAT/SUB: No such file or directory (marked)"},
        PresenceCase{"DirectoryOnTheWayAFile", Status::Refused(ENOENT, Operation::kCreate, "FB.DAT/A."),
                     Sought::kEntry, "directory missing: FB.DAT: No such file or directory (marked)"},
        PresenceCase{"DirectoryThatCannotBeLookedAt", Status::Refused(ENOENT, Operation::kOpen, "LOCKED/A."),
                     Sought::kEntry, "refused: LOCKED: Permission denied"},
        PresenceCase{"TheDirectoryItselfMissing", Status::Refused(ENOENT, Operation::kSearch, "SUB"),
                     Sought::kDirectory, "directory missing: SUB: No such file or directory (marked)"},
        PresenceCase{"ANameHoldingNul", Status::Refused(ENOENT, Operation::kOpen, std::string("A\0B", 3)),
                     Sought::kEntry, std::string("directory missing: A\0B: No such file or directory (marked)", 58)},
        PresenceCase{"AnotherRefusalAsItIs", Status::Refused(EACCES, Operation::kOpen, "SUB/A."), Sought::kEntry,
                     "refused: SUB/A.: Permission denied"}),
    testing::CaseName());

}  // namespace
}  // namespace zelvane::names
