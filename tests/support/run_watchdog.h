// What a test starts ends with the test process, however that ends.
//
// CTest ends a test whose time runs out by killing its process and that
// process's descendants. A tmux server is none of them, nor is a program
// on its terminal once its parent is gone; one that ignores the hang-up of
// its terminal would run on and fill its scratch directory. So each test
// process has a watchdog: a process outside its tree (a session of its
// own, its parent gone) that waits on a pipe only the test process writes
// to. When the pipe closes, that is when the test process has ended by
// whatever means, SIGKILL included, the watchdog kills every process of
// the sessions it was told of and of the sessions led by their children (a
// tmux server's panes), and removes the directories it was told of. What a
// test ends itself in the normal course, it tells the watchdog to forget.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/child_process.h"

namespace zelvane::testing {

// The processes of the session `leader` leads are killed when the test
// process ends, until it is forgotten.
void WatchSession(pid_t leader);
void ForgetSession(pid_t leader);

// The directory is removed, with everything in it, when the test process
// ends, until it is forgotten.
void WatchDirectory(const std::string& path);
void ForgetDirectory(const std::string& path);

// The descriptor a child announces itself on (the watchdog started if need
// be); take it before the fork.
int WatchdogDescriptor();
// In a child between fork and exec, once it leads a session of its own:
// as WatchSession(getpid()), async-signal-safe.
void AnnounceOwnSession(int watchdog);

// A child in a session of its own that the watchdog knows of before it
// runs anything (the watchdog started if need be): the way every test
// starts a child that could outlive it.
ChildSetup WatchedSession();

// Kills every process of the session `session` leads, whatever its process
// group (a shell's jobs have groups of their own); a few rounds, for what
// was being forked during the one before.
void KillSession(pid_t session);

// True while process `pid` exists and is no zombie.
bool IsRunning(pid_t pid);
// True while it waits for something (state S), such as a pipe that takes
// no more.
bool IsWaiting(pid_t pid);

}  // namespace zelvane::testing
