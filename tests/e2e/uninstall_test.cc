// make uninstall removes what make install put there and nothing else,
// whatever bytes the prefix holds and whatever happened to the tree or to
// the record since. Every install and uninstall here runs as an ordinary
// user in a scratch tree of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/install_steps.h"
#include "support/run_builder.h"
#include "support/sample_conversion.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRecord = "share/doc/zelvane/installed-files";
const std::set<std::string> kInstalledFiles = {"bin/zelvane", "share/man/man1/zelvane.1.gz",
                                               "share/doc/zelvane/copyright", "share/doc/zelvane/changelog.gz",
                                               kRecord};

// The record's first line, its path (the binary's) replaced by `path`: a
// hand edit in whatever form the record is written.
std::string RecordLineNaming(const std::string& record, const std::string& binary, const std::string& path) {
  std::string line = record.substr(0, record.find('\n') + 1);
  const std::size_t at = line.find(binary);
  EXPECT_NE(at, std::string::npos) << line;
  if (at != std::string::npos) line.replace(at, binary.size(), path);
  return line;
}

struct PrefixCase {
  const char* name;
  const char* prefix;  // in the user's tree
  // Another program's file beside it, "" for none: where the prefix read
  // as a pattern would match its directories.
  const char* neighbour = "";
};

// Installed into a fresh prefix, then uninstalled: the tree is as it was,
// with another program's file beside the prefix kept.
TEST(Uninstall, TakesAwayExactlyWhatTheInstallPutThereWhateverBytesThePrefixHolds) {
  const std::vector<PrefixCase> cases = {
      {"a blank", "with blank/usr/local"},
      {"u with diaeresis", "\xc3\xbc/usr/local"},
      {"a Latin-1 byte that is not UTF-8", "latin\xfc/usr/local"},
      {"a semicolon", "semi;colon/usr/local"},
      {"a star", "star*/usr/local", "starry/usr/local/bin/other"},
      {"a bracket", "bracket[1]/usr/local", "bracket1/usr/local/bin/other"},
      {"a newline", "new\nline/usr/local"},
      {"a trailing slash", "trailing/usr/local/"},
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UserTree tree;
    tree.PutFile("other/bin/other", "another program's file");
    if (*c.neighbour != '\0') tree.PutFile(c.neighbour, "another program's file");
    const std::set<std::string> before = EntriesUnder(tree.path());
    const std::string prefix = tree / c.prefix;
    const std::vector<std::string> variables = {"BUILD=" + BuildDirectory(), "PREFIX=" + prefix};

    const ProcessRun install = tree.Step("install", variables);
    ASSERT_EQ(install.exitStatus, 0) << install.stdoutBytes << install.stderrBytes;
    std::set<std::string> installed;
    for (const std::string& entry : EntriesUnder(prefix)) {
      if (!fs::is_directory(fs::path(prefix) / entry)) installed.insert(entry);
    }
    ASSERT_EQ(installed, kInstalledFiles);

    const ProcessRun uninstall = tree.Step("uninstall", variables);
    EXPECT_EQ(uninstall.exitStatus, 0) << uninstall.stderrBytes;
    EXPECT_EQ(uninstall.stderrBytes.find("warning"), std::string::npos) << uninstall.stderrBytes;
    EXPECT_EQ(EntriesUnder(tree.path()), before);
  }
}

// Directories the install made, which the user has since put files into,
// stay with those files; the rest goes. A bracket in the prefix makes a
// glob see an empty directory where there is none.
TEST(Uninstall, KeepsTheDirectoriesTheUserPutFilesIntoWithTheirFiles) {
  for (const char* prefixName : {"usr/local", "bracket[1]/usr/local"}) {
    SCOPED_TRACE(prefixName);
    const UserTree tree;
    const std::string prefix = tree / prefixName;
    const std::vector<std::string> variables = {"BUILD=" + BuildDirectory(), "PREFIX=" + prefix};
    const ProcessRun install = tree.Step("install", variables);
    ASSERT_EQ(install.exitStatus, 0) << install.stdoutBytes << install.stderrBytes;
    tree.PutFile(std::string(prefixName) + "/share/man/man1/mine.1", "the user's page");
    tree.PutFile(std::string(prefixName) + "/share/doc/zelvane/notes/todo", "the user's notes");

    const ProcessRun uninstall = tree.Step("uninstall", variables);

    EXPECT_EQ(uninstall.exitStatus, 0) << uninstall.stderrBytes;
    ASSERT_TRUE(fs::is_directory(prefix)) << "the prefix went, with the user's files";
    EXPECT_EQ(EntriesUnder(prefix),
              (std::set<std::string>{"share", "share/man", "share/man/man1", "share/man/man1/mine.1", "share/doc",
                                     "share/doc/zelvane", "share/doc/zelvane/notes",
                                     "share/doc/zelvane/notes/todo"}));
    EXPECT_EQ(ReadFile(prefix + "/share/man/man1/mine.1"), "the user's page");
    EXPECT_NE(uninstall.stderrBytes.find("uninstall: kept " + prefix + "/share/man/man1/"), std::string::npos)
        << uninstall.stderrBytes;
  }
}

// Installed again over itself (an upgrade), the directories the first
// install made are still the install's: the uninstall takes them away.
TEST(Uninstall, AfterASecondInstallStillRemovesTheDirectoriesTheFirstMade) {
  const UserTree tree;
  const std::vector<std::string> variables = {"BUILD=" + BuildDirectory(), "PREFIX=" + tree / "usr/local"};
  for (int round = 1; round <= 2; ++round) {
    const ProcessRun install = tree.Step("install", variables);
    ASSERT_EQ(install.exitStatus, 0) << install.stdoutBytes << install.stderrBytes;
  }
  const ProcessRun uninstall = tree.Step("uninstall", variables);
  EXPECT_EQ(uninstall.exitStatus, 0) << uninstall.stderrBytes;
  EXPECT_EQ(EntriesUnder(tree.path()), std::set<std::string>{});
}

// A record edited by hand, or one that cannot be read, refuses the whole
// uninstall: not one file goes, not even the install's own.
TEST(Uninstall, RefusesARecordNamingAnythingOutsideThePrefixOrThatCannotBeReadAndRemovesNothing) {
  struct RecordCase {
    const char* name;
    // The record as the install wrote it, the tree, the prefix, the
    // binary's path: the record to write instead ("" to leave it as it
    // is, made unreadable).
    std::string (*edit)(const std::string& record, const UserTree& tree, const std::string& prefix,
                        const std::string& binary);
  };
  const std::vector<RecordCase> cases = {
      {"a path outside the prefix",
       [](const std::string& record, const UserTree& tree, const std::string&, const std::string& binary) {
         return record + RecordLineNaming(record, binary, tree / "outside/victim");
       }},
      {"a sibling link leading out of the prefix",
       [](const std::string& record, const UserTree& tree, const std::string& prefix, const std::string& binary) {
         tree.PutLink("usr/local2", "../outside");
         return record + RecordLineNaming(record, binary, prefix + "2/victim");
       }},
      {"a path that climbs out with ..",
       [](const std::string& record, const UserTree&, const std::string& prefix, const std::string& binary) {
         return record + RecordLineNaming(record, binary, prefix + "/../../outside/victim");
       }},
      {"a record reached through a link out of the prefix",
       [](const std::string& record, const UserTree& tree, const std::string& prefix, const std::string&) {
         fs::rename(prefix + "/share/doc/zelvane", tree / "outside/doc");
         tree.PutLink("usr/local/share/doc/zelvane", tree / "outside/doc");
         return record;
       }},
      {"a record cut short in its first line",
       [](const std::string& record, const UserTree&, const std::string&, const std::string& binary) {
         return record.substr(0, record.find(binary) + binary.size() - 3);
       }},
      {"a record that cannot be read",
       [](const std::string&, const UserTree&, const std::string&, const std::string&) { return std::string(); }},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UserTree tree;
    tree.PutFile("outside/victim", "another's file");
    const std::string prefix = tree / "usr/local";
    const std::vector<std::string> variables = {"BUILD=" + BuildDirectory(), "PREFIX=" + prefix};
    const ProcessRun install = tree.Step("install", variables);
    ASSERT_EQ(install.exitStatus, 0) << install.stdoutBytes << install.stderrBytes;
    const std::string record = prefix + "/" + kRecord;
    const std::string edited = c.edit(ReadFile(record), tree, prefix, prefix + "/bin/zelvane");
    if (edited.empty()) {
      fs::permissions(record, fs::perms::none);
    } else {
      WriteFile(record, edited);
    }
    const std::set<std::string> before = EntriesUnder(tree.path());

    const ProcessRun uninstall = tree.Step("uninstall", variables);

    EXPECT_NE(uninstall.exitStatus, 0);
    EXPECT_NE(uninstall.stderrBytes.find("uninstall: refused: " + record), std::string::npos) << uninstall.stderrBytes;
    EXPECT_NE(uninstall.stderrBytes.find("nothing was removed"), std::string::npos) << uninstall.stderrBytes;
    EXPECT_EQ(EntriesUnder(tree.path()), before);
    EXPECT_EQ(ReadFile(tree / "outside/victim"), "another's file");
  }
}

// What stands where the install put a file may have changed since: a link
// or a directory in its place, or a link on its way out of the prefix. It
// is left, never followed, and named; the rest goes; the uninstall fails,
// and its record stays for another run.
TEST(Uninstall, LeavesAndNamesWhatIsNoLongerWhatTheInstallPutThereAndFollowsNoLink) {
  struct ChangeCase {
    const char* name;
    const char* changed;  // under the prefix, what the uninstall must leave
    void (*change)(const UserTree& tree, const std::string& prefixName);
  };
  const std::vector<ChangeCase> cases = {
      {"the binary replaced by a link out of the prefix", "bin/zelvane",
       [](const UserTree& tree, const std::string& prefixName) {
         fs::remove(tree / (prefixName + "/bin/zelvane"));
         tree.PutLink(prefixName + "/bin/zelvane", tree / "outside/zelvane");
       }},
      {"the page's directory replaced by a link out of the prefix", "share/man/man1",
       [](const UserTree& tree, const std::string& prefixName) {
         fs::remove_all(tree / (prefixName + "/share/man/man1"));
         tree.PutLink(prefixName + "/share/man/man1", tree / "outside");
       }},
      {"the licence replaced by a directory", "share/doc/zelvane/copyright",
       [](const UserTree& tree, const std::string& prefixName) {
         fs::remove(tree / (prefixName + "/share/doc/zelvane/copyright"));
         tree.PutFile(prefixName + "/share/doc/zelvane/copyright/kept", "the user's");
       }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UserTree tree;
    tree.PutFile("outside/zelvane", "another's file");
    tree.PutFile("outside/zelvane.1.gz", "another's page");
    const std::string prefixName = "usr/local";
    const std::string prefix = tree / prefixName;
    const std::vector<std::string> variables = {"BUILD=" + BuildDirectory(), "PREFIX=" + prefix};
    const ProcessRun install = tree.Step("install", variables);
    ASSERT_EQ(install.exitStatus, 0) << install.stdoutBytes << install.stderrBytes;
    c.change(tree, prefixName);
    const std::set<std::string> outside = EntriesUnder(tree / "outside");

    const ProcessRun uninstall = tree.Step("uninstall", variables);

    EXPECT_NE(uninstall.exitStatus, 0);
    EXPECT_NE(uninstall.stderrBytes.find("uninstall: warning: left " + prefix + "/" + c.changed),
              std::string::npos)
        << uninstall.stderrBytes;
    EXPECT_TRUE(fs::exists(fs::symlink_status(prefix + "/" + c.changed))) << "it was removed";
    EXPECT_EQ(EntriesUnder(tree / "outside"), outside);
    EXPECT_EQ(ReadFile(tree / "outside/zelvane"), "another's file");
    EXPECT_EQ(ReadFile(tree / "outside/zelvane.1.gz"), "another's page");
    EXPECT_FALSE(fs::exists(prefix + "/share/doc/zelvane/changelog.gz")) << "the rest was not removed";
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + kRecord)) << "the record went";
  }
}

// CMake's install step takes a backslash for a slash: such a prefix is
// refused before anything is made.
TEST(Uninstall, APrefixWithABackslashIsRefusedBeforeAnythingIsInstalled) {
  const UserTree tree;
  const ProcessRun install = tree.Step("install", {"BUILD=" + BuildDirectory(), "PREFIX=" + tree / "back\\slash"});
  EXPECT_NE(install.exitStatus, 0);
  EXPECT_NE(install.stderrBytes.find("holds a backslash"), std::string::npos) << install.stderrBytes;
  EXPECT_EQ(EntriesUnder(tree.path()), std::set<std::string>{});
}

// The record holds any byte a Linux path may: a path of every byte but NUL
// and the slash (a backslash and a newline among them) is read back as it
// was written, on one line.
TEST(Uninstall, TheRecordGivesBackEveryByteOfAPath) {
  TemporaryDirectory scratch;
  std::string path = "/";
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '/') path += static_cast<char>(byte);
  }
  path += "/end";
  WriteFile(scratch / "path", path);
  WriteFile(scratch / "round_trip.cmake",
            "include(\"" ZELVANE_SOURCE_DIR "/cmake/install_record.cmake\")\n"
            "file(READ \"${DIR}/path\" path)\n"
            "zelvane_record_line(line file \"${path}\")\n"
            "file(WRITE \"${DIR}/record\" \"${line}\")\n"
            "zelvane_read_install_record(\"${DIR}/record\" files directories problem)\n"
            "zelvane_take_entry(\"${files}\" back rest escapes)\n"
            "file(WRITE \"${DIR}/back\" \"${problem}${escapes}${rest}${back}\")\n");
  const ProcessRun run =
      RunWithoutTerminal(RunOf("cmake").With({"-DDIR=" + scratch.path(), "-P", scratch / "round_trip.cmake"}));
  ASSERT_EQ(run.exitStatus, 0) << run.stderrBytes;
  EXPECT_EQ(ReadFile(scratch / "back"), path);
  const std::string record = ReadFile(scratch / "record");
  EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 1) << "the path was not kept on one line";
}

// A relative prefix is taken from the directory the install is run from,
// and the uninstall finds it the same way; neither can hang.
TEST(Uninstall, ARelativePrefixIsTakenFromTheWorkingDirectory) {
  struct RelativeCase {
    const char* name;
    std::vector<std::string> install;  // cmake's arguments, run in the scratch directory
  };
  const std::vector<RelativeCase> cases = {
      {"cmake --install", {"--install", BuildDirectory(), "--prefix", "relstage"}},
      {"make install's step",
       {"-DBUILD=" + BuildDirectory(), "-DPREFIX=relstage", "-P", ZELVANE_SOURCE_DIR "/cmake/install_step.cmake"}},
  };
  for (const RelativeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory scratch;
    const RunBuilder cmake = RunOf("cmake").In(scratch).Within(30);
    const ProcessRun installed = RunWithoutTerminal(RunBuilder(cmake).With(c.install));
    ASSERT_EQ(installed.exitStatus, 0) << installed.stdoutBytes << installed.stderrBytes;
    EXPECT_TRUE(fs::is_regular_file(scratch / "relstage/bin/zelvane"));
    EXPECT_NE(ReadFile(scratch / (std::string("relstage/") + kRecord)).find(scratch / "relstage/bin/zelvane\n"),
              std::string::npos)
        << "the record does not name the absolute path";

    const ProcessRun uninstalled = RunWithoutTerminal(
        RunBuilder(cmake).With({"-DPREFIX=relstage", "-P", ZELVANE_SOURCE_DIR "/cmake/uninstall.cmake"}));
    EXPECT_EQ(uninstalled.exitStatus, 0) << uninstalled.stderrBytes;
    EXPECT_TRUE(fs::is_empty(scratch.path()));
  }
}

}  // namespace
}  // namespace zelvane::testing
