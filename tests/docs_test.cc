// The documents' reference tables and lists against the code and the tree
// they describe, so that the two cannot drift apart. Each table sits between
// "<!-- begin NAME -->" and "<!-- end NAME -->" lines; its first row is the
// header, the second the separator, every further row one entry.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "failure/failure_location.h"
#include "failure/failure_number.h"
#include "failure/own_refusal.h"
#include "failure/refusal.h"
#include "filebase/file_base_record.h"
#include "platform/status.h"
#include "support/test_files.h"

namespace zelvane {
namespace {

using Row = std::vector<std::string>;
using testing::ReadFile;

const std::string kReadmePath = std::string(ZELVANE_SOURCE_DIR) + "/README.md";
const std::string kManualPath = std::string(ZELVANE_SOURCE_DIR) + "/docs/zelvane.1.in";
const std::string kArchitecturePath = std::string(ZELVANE_SOURCE_DIR) + "/ARCHITECTURE.md";

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "| a | b |" gives {"a", "b"}. A bar written "\|" belongs to its cell.
Row CellsOf(const std::string& line) {
  Row cells;
  std::string cell;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (line[i] == '|') {
      cells.push_back(Trimmed(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// The entry rows of the table `name`; fails the test when the README has no
// such table or it is not a table.
std::vector<Row> TableRows(const std::string& readme, const std::string& name) {
  const std::string begin = "<!-- begin " + name + " -->";
  const std::string end = "<!-- end " + name + " -->";
  std::istringstream lines(readme);
  std::vector<std::string> tableLines;
  bool inside = false;
  bool closed = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == begin) {
      inside = true;
    } else if (line == end && inside) {
      closed = true;
      break;
    } else if (inside && !line.empty()) {
      tableLines.push_back(line);
    }
  }
  EXPECT_TRUE(closed) << "no table between \"" << begin << "\" and \"" << end << "\"";
  if (!closed) return {};
  for (const std::string& line : tableLines) {
    EXPECT_TRUE(line.starts_with('|') && line.ends_with('|')) << "not a table row: " << line;
  }
  if (tableLines.size() < 2) {
    ADD_FAILURE() << "table " << name << " has no header and separator";
    return {};
  }
  EXPECT_EQ(tableLines[1].find_first_not_of("|- "), std::string::npos) << "not a separator: " << tableLines[1];
  std::vector<Row> rows;
  for (std::size_t i = 2; i < tableLines.size(); ++i) rows.push_back(CellsOf(tableLines[i]));
  return rows;
}

std::vector<Row> ReadmeTable(const std::string& name) {
  const std::string readme = ReadFile(kReadmePath);
  EXPECT_FALSE(readme.empty()) << "cannot read " << kReadmePath;
  return TableRows(readme, name);
}

// The decimal number a cell holds, or -1.
long NumberIn(const std::string& cell) {
  if (cell.empty() || cell.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stol(cell);
}

TEST(Readme, FailureLocationTableListsEveryLocationWithItsStep) {
  std::vector<std::pair<long, std::string>> documented;
  for (const Row& row : ReadmeTable("failure-locations")) {
    ASSERT_GE(row.size(), 2u) << "a location row needs its number and step";
    documented.emplace_back(NumberIn(row[0]), row[1]);
  }

  std::vector<std::pair<long, std::string>> inCode;
  for (const failure::FailureLocationInfo& info : failure::AllFailureLocations()) {
    inCode.emplace_back(static_cast<long>(info.location), std::string(info.step));
  }

  EXPECT_EQ(documented, inCode);
}

// Every number a run can end with: whatever the refusal table gives for any
// errno of any call, and the program's own checks.
std::set<long> ReachableFailureNumbers() {
  std::set<long> numbers;
  constexpr int kBeyondEveryErrno = 200;
  for (const platform::Operation operation : {platform::Operation::kOpen, platform::Operation::kLock}) {
    for (int errnoValue = 1; errnoValue < kBeyondEveryErrno; ++errnoValue) {
      for (const bool directoryMissing : {false, true}) {
        numbers.insert(failure::FailureForRefusal(
            platform::Status::Refused(errnoValue, operation, "NAME", directoryMissing)));
      }
    }
  }
  for (const failure::FailureNumber own :
       {failure::kOutOfMemory, failure::kDiskFull, failure::kBadRecordNumber, failure::kBadFileName}) {
    numbers.insert(own);
  }
  return numbers;
}

TEST(Readme, FailureNumberTableListsExactlyTheNumbersARunCanEndWith) {
  std::set<long> documented;
  for (const Row& row : ReadmeTable("failure-numbers")) {
    ASSERT_GE(row.size(), 3u) << "a failure row needs its number, meaning and cause";
    const long number = NumberIn(row[0]);
    EXPECT_NE(number, -1) << "not a failure number: " << row[0];
    EXPECT_TRUE(documented.insert(number).second) << "failure " << number << " is listed twice";
    EXPECT_FALSE(row[1].empty()) << "failure " << number << " has no meaning";
    EXPECT_FALSE(row[2].empty()) << "failure " << number << " has no typical cause";
  }

  EXPECT_EQ(documented, ReachableFailureNumbers());
}

// The manual page's lines from the one that is exactly `heading` to the
// next heading; fails the test when there is no such heading.
std::vector<std::string> ManualSection(const std::string& heading) {
  const std::string manual = ReadFile(kManualPath);
  EXPECT_FALSE(manual.empty()) << "cannot read " << kManualPath;
  std::istringstream lines(manual);
  std::vector<std::string> section;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == heading) {
      inside = true;
    } else if (inside && (line.starts_with(".SH") || line.starts_with(".SS"))) {
      break;
    } else if (inside) {
      section.push_back(line);
    }
  }
  EXPECT_TRUE(inside) << "the manual page has no \"" << heading << "\"";
  return section;
}

// Each ".TP" entry of a section: its tag (the ".B" line after it, quotes
// removed) and the text below the tag up to the next entry.
std::vector<std::pair<std::string, std::string>> ManualEntries(const std::string& heading) {
  const std::vector<std::string> section = ManualSection(heading);
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t i = 0; i + 1 < section.size(); ++i) {
    if (section[i] != ".TP" || !section[i + 1].starts_with(".B ")) continue;
    std::string tag = section[i + 1].substr(3);
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') tag = tag.substr(1, tag.size() - 2);
    std::string text;
    for (std::size_t j = i + 2; j < section.size() && section[j] != ".TP" && !section[j].starts_with(".PP"); ++j) {
      text += (text.empty() ? "" : " ") + section[j];
    }
    entries.emplace_back(tag, text);
  }
  return entries;
}

// An installed system explains its own messages: the manual page lists
// every location with its step, as the code names it.
TEST(ManualPage, ListsEveryFailureLocationWithItsStep) {
  std::vector<std::pair<long, std::string>> documented;
  for (const auto& [tag, text] : ManualEntries(".SS Failure locations")) documented.emplace_back(NumberIn(tag), text);

  std::vector<std::pair<long, std::string>> inCode;
  for (const failure::FailureLocationInfo& info : failure::AllFailureLocations()) {
    inCode.emplace_back(static_cast<long>(info.location), std::string(info.step));
  }
  EXPECT_EQ(documented, inCode);
}

// The same failure numbers as the README's table ("27, 57" tags several).
TEST(ManualPage, ListsTheFailureNumbersOfTheReadme) {
  std::set<long> documented;
  for (const auto& [tag, text] : ManualEntries(".SS Failure numbers")) {
    std::istringstream numbers(tag);
    for (std::string number; std::getline(numbers, number, ',');) {
      const long value = NumberIn(Trimmed(number));
      EXPECT_NE(value, -1) << "not a failure number: " << tag;
      EXPECT_TRUE(documented.insert(value).second) << "failure " << value << " is listed twice";
    }
  }
  std::set<long> inReadme;
  for (const Row& row : ReadmeTable("failure-numbers")) inReadme.insert(NumberIn(row[0]));
  EXPECT_EQ(documented, inReadme);
}

// The README and the manual page show exactly the reasons the program
// gives of its own, both the same ones.
TEST(ManualPage, ShowsTheDiagnosticReasonsOfTheReadme) {
  std::set<std::string> reasonTexts;
  for (std::uint8_t kind = 0; kind <= static_cast<std::uint8_t>(failure::OwnRefusal::kReplacedWhileOpened); ++kind) {
    reasonTexts.insert(std::string(failure::ReasonText(static_cast<failure::OwnRefusal>(kind))));
  }
  std::set<std::string> inReadme;
  for (const Row& row : ReadmeTable("diagnostic-lines")) {
    ASSERT_GE(row.size(), 3u) << "a diagnostic row needs its failure, line and cause";
    const std::string& line = row[1];
    ASSERT_TRUE(line.starts_with("`zelvane: ") && line.ends_with('`')) << line;
    const std::string reason = line.substr(line.rfind(": ") + 2, line.size() - line.rfind(": ") - 3);
    EXPECT_TRUE(reasonTexts.contains(reason)) << "not a reason the program gives: " << reason;
    inReadme.insert(reason);
  }
  EXPECT_EQ(inReadme, reasonTexts);
  std::set<std::string> inManual;
  for (const auto& [tag, text] : ManualEntries(".SH DIAGNOSTICS")) inManual.insert(tag);
  EXPECT_EQ(inManual, inReadme);
}

// The record table must tile the whole record, and the fields the converter
// reads must stand where the reader takes them from.
TEST(Readme, FileBaseRecordTableMatchesTheRecordLayout) {
  const std::map<std::string, filebase::FieldSpan> fields = {
      {"FileName", filebase::kFileNameField}, {"FileSize", filebase::kFileSizeField},
      {"FileDate", filebase::kFileDateField}, {"IdCode", filebase::kIdCodeField},
      {"Description", filebase::kDescriptionField},
  };
  std::set<std::string> documentedFields;
  long nextOffset = 0;
  for (const Row& row : ReadmeTable("filebase-record")) {
    ASSERT_GE(row.size(), 3u) << "a record row needs offset, width and field";
    const long offset = NumberIn(row[0]);
    const long width = NumberIn(row[1]);
    const std::string& field = row[2];
    SCOPED_TRACE("field " + field);
    EXPECT_EQ(offset, nextOffset) << "a gap or an overlap before this row";
    EXPECT_GT(width, 0);
    nextOffset = offset + width;
    if (field == "(not read)") continue;
    const auto known = fields.find(field);
    ASSERT_NE(known, fields.end()) << "no such field in the record";
    EXPECT_EQ(offset, static_cast<long>(known->second.offset));
    EXPECT_EQ(width, static_cast<long>(known->second.width));
    documentedFields.insert(field);
  }
  EXPECT_EQ(nextOffset, static_cast<long>(filebase::kRecordSize)) << "the rows do not end at the record's end";
  EXPECT_EQ(documentedFields.size(), fields.size()) << "a field the converter reads is missing";
}

// The lines strictly between "<!-- begin NAME -->" and "<!-- end NAME -->".
std::vector<std::string> MarkedLines(const std::string& document, const std::string& name) {
  std::istringstream lines(document);
  std::vector<std::string> marked;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "<!-- begin " + name + " -->") {
      inside = true;
    } else if (line == "<!-- end " + name + " -->") {
      return marked;
    } else if (inside) {
      marked.push_back(line);
    }
  }
  ADD_FAILURE() << "no lines marked " << name;
  return {};
}

// The folders under `parent` of the source tree, by their path from the top
// ("src/names"); the build directories a preset makes there are not the
// project's.
std::set<std::string> SourceFoldersUnder(const std::string& parent) {
  namespace fs = std::filesystem;
  const fs::path top = ZELVANE_SOURCE_DIR;
  std::set<std::string> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(top / parent)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.starts_with('.') || name.starts_with("build")) continue;
    folders.insert(fs::relative(entry.path(), top).string());
  }
  return folders;
}

// Every folder of src/ and every folder at the top of the tree has its row,
// and every row names a folder that is there.
TEST(Architecture, FolderTableNamesEveryFolderOfTheTree) {
  const std::string architecture = ReadFile(kArchitecturePath);
  ASSERT_FALSE(architecture.empty()) << "cannot read " << kArchitecturePath;
  std::set<std::string> named;
  for (const Row& row : TableRows(architecture, "folders")) {
    ASSERT_GE(row.size(), 2u) << "a folder row needs the folder and its job";
    EXPECT_TRUE(row[0].starts_with('`') && row[0].ends_with('`')) << "not a folder: " << row[0];
    const std::string folder = row[0].substr(1, row[0].size() - 2);
    EXPECT_FALSE(row[1].empty()) << folder << " has no job";
    EXPECT_TRUE(std::filesystem::is_directory(std::string(ZELVANE_SOURCE_DIR) + "/" + folder))
        << folder << " is not a folder of the tree";
    named.insert(folder);
  }
  std::set<std::string> expected = SourceFoldersUnder("src");
  const std::set<std::string> top = SourceFoldersUnder(".");
  expected.insert(top.begin(), top.end());
  expected.erase("src");
  expected.insert({"tests/e2e", "tests/support"});
  EXPECT_EQ(named, expected);
}

// "driver -> console, names" gives {"driver", {"console", "names"}}.
std::map<std::string, std::set<std::string>> DocumentedDependencies(const std::string& architecture) {
  static const std::regex line(R"(^(\w+) +-> +(.*)$)");
  static const std::regex word(R"(\w+)");
  std::map<std::string, std::set<std::string>> uses;
  for (const std::string& text : MarkedLines(architecture, "dependencies")) {
    std::smatch parts;
    if (!std::regex_match(text, parts, line)) continue;
    std::set<std::string>& used = uses[parts[1]];
    const std::string list = parts[2];
    if (list == "(nothing)") continue;
    for (std::sregex_iterator it(list.begin(), list.end(), word), end; it != end; ++it) used.insert(it->str());
  }
  return uses;
}

// The folders of src/ that the files of src/`folder` include ("dir/file.h").
std::set<std::string> IncludedFolders(const std::string& folder, const std::set<std::string>& modules) {
  namespace fs = std::filesystem;
  static const std::regex include(R"re(^\s*#\s*include\s+"(\w+)/)re");
  std::set<std::string> included;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(std::string(ZELVANE_SOURCE_DIR) + "/src/" + folder)) {
    if (!entry.is_regular_file()) continue;
    std::istringstream lines(ReadFile(entry.path().string()));
    for (std::string text; std::getline(lines, text);) {
      std::smatch parts;
      if (std::regex_search(text, parts, include) && parts[1] != folder && modules.contains(parts[1])) {
        included.insert(parts[1]);
      }
    }
  }
  return included;
}

// Every folder of src/ has its line in the list of which way dependencies
// go, and includes nothing its line does not allow.
TEST(Architecture, DependencyListAllowsEveryIncludeOfTheSources) {
  const std::string architecture = ReadFile(kArchitecturePath);
  ASSERT_FALSE(architecture.empty()) << "cannot read " << kArchitecturePath;
  const std::map<std::string, std::set<std::string>> allowed = DocumentedDependencies(architecture);
  std::set<std::string> modules;
  for (const std::string& path : SourceFoldersUnder("src")) modules.insert(path.substr(4));
  for (const std::string& module : modules) {
    SCOPED_TRACE("src/" + module);
    const auto line = allowed.find(module);
    ASSERT_NE(line, allowed.end()) << "no line for it in the dependency list";
    for (const std::string& used : IncludedFolders(module, modules)) {
      EXPECT_TRUE(line->second.contains(used)) << "it includes " << used << ", which its line does not allow";
    }
  }
  EXPECT_EQ(allowed.at("platform"), std::set<std::string>{}) << "the platform layer uses no other folder";
}

// The non-hidden configure presets of CMakePresets.json, by name.
std::set<std::string> ConfigurePresets() {
  const std::string presets = ReadFile(std::string(ZELVANE_SOURCE_DIR) + "/CMakePresets.json");
  const std::size_t begin = presets.find("\"configurePresets\"");
  const std::size_t end = presets.find("\"buildPresets\"");
  EXPECT_NE(begin, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  if (begin == std::string::npos || end == std::string::npos) return {};
  const std::string section = presets.substr(begin, end - begin);
  static const std::regex name(R"re("name": *"([^"]+)")re");
  std::set<std::string> names;
  for (std::sregex_iterator it(section.begin(), section.end(), name), last; it != last; ++it) {
    const std::size_t from = static_cast<std::size_t>(it->position());
    const std::size_t next = section.find("\"name\"", from + 1);
    const std::string preset = section.substr(from, next == std::string::npos ? std::string::npos : next - from);
    if (preset.find("\"hidden\": true") == std::string::npos) names.insert((*it)[1]);
  }
  return names;
}

// scripts/install-deps.sh names, for each goal, the presets it serves
// ("(presets dev, demo)"): every configure preset has a goal.
TEST(InstallDeps, EveryConfigurePresetHasAGoal) {
  const std::string script = ReadFile(std::string(ZELVANE_SOURCE_DIR) + "/scripts/install-deps.sh");
  ASSERT_FALSE(script.empty());
  static const std::regex served(R"(\(presets? ([-a-z, ]+)[;)])");
  static const std::regex word(R"([-a-z]+)");
  std::set<std::string> served_presets;
  const std::string header = script.substr(0, script.find("\nset -eu"));
  for (std::sregex_iterator it(header.begin(), header.end(), served), end; it != end; ++it) {
    const std::string list = (*it)[1];
    for (std::sregex_iterator w(list.begin(), list.end(), word), last; w != last; ++w) served_presets.insert(w->str());
  }
  const std::set<std::string> presets = ConfigurePresets();
  ASSERT_FALSE(presets.empty());
  for (const std::string& preset : presets) {
    EXPECT_TRUE(served_presets.contains(preset)) << "no goal of install-deps.sh names the preset " << preset;
  }
}

}  // namespace
}  // namespace zelvane
