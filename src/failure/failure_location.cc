/*
 * Holds the text for each failure location in one constant table and hands that table out whole.
 * Nothing is looked up here: a caller that wants one location's text searches the rows itself.
 */
#include "failure/failure_location.h"

#include <array>

namespace zelvane::failure {
namespace {

// The rows stand in ascending order of their numbers, as the header promises, and nothing here
// sorts them, so a new row must be put in its place by hand. The array takes its length from the
// rows: a location left out still compiles and is simply not found. The numbers have gaps (1101 is
// followed by 1103), so a location cannot serve as an index into the table.
constexpr std::array kFailureLocations = {
    FailureLocationInfo{FailureLocation::kExistenceTest, "looking for the FileBase (directory search)"},
    FailureLocationInfo{FailureLocation::kEndOfRunClose, "closing the FileBase at the end of the run"},
    FailureLocationInfo{FailureLocation::kFileBaseOpen, "opening the FileBase"},
    FailureLocationInfo{FailureLocation::kRecordNumber, "checking a record number"},
    FailureLocationInfo{FailureLocation::kRecordRead, "reading a FileBase record"},
    FailureLocationInfo{FailureLocation::kFileBaseChanged, "comparing the records of a pass with those of the first pass"},
    FailureLocationInfo{FailureLocation::kDirectoryFileOpen, "opening an existing directory file"},
    FailureLocationInfo{FailureLocation::kDirectoryFileCreate, "creating a directory file"},
    FailureLocationInfo{FailureLocation::kDirectoryFileRewind, "rewinding an existing directory file"},
    FailureLocationInfo{FailureLocation::kDirectoryFileEmpty, "emptying an existing directory file"},
    FailureLocationInfo{FailureLocation::kDirectoryFileAppend, "moving to the end of a directory file made earlier in the run"},
    FailureLocationInfo{FailureLocation::kDirectoryFileWriteLine, "writing a line of a directory file"},
    FailureLocationInfo{FailureLocation::kDirectoryFileWriteLineEnd, "writing the CR LF of a line of a directory file"},
    FailureLocationInfo{FailureLocation::kDirectoryFileCut, "cutting a directory file at its end before closing it"},
    FailureLocationInfo{FailureLocation::kDirectoryFileClose, "closing a directory file"},
    FailureLocationInfo{FailureLocation::kDirectoryFileLock, "locking a directory file against other runs"},
    FailureLocationInfo{FailureLocation::kDirectoryFileIdentify, "telling which file a directory file's name reaches"},
    FailureLocationInfo{FailureLocation::kDirectoryLock, "locking the current directory against other runs"},
    FailureLocationInfo{FailureLocation::kMemory, "building a text in memory"},
};

}  // namespace

// The span and its texts refer to static storage, so both stay valid for the whole run.
std::span<const FailureLocationInfo> AllFailureLocations() { return kFailureLocations; }

}  // namespace zelvane::failure
