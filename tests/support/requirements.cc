/*
 * Tells a test whether a tool it needs can be run, giving an empty string or a reason to show, and
 * whether it runs as root.
 */
#include "support/requirements.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace zelvane::testing {
namespace {

bool IsExecutableFile(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

// A name with a slash is a path and is checked as it stands, without PATH.
std::string MissingTool(const std::string& tool) {
  if (tool.find('/') != std::string::npos) {
    return IsExecutableFile(tool) ? "" : "needs " + tool + ", which is not there";
  }
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = directories.find(':');
    // An empty entry is the current directory.
    std::string candidate(colon == 0 ? std::string_view(".") : directories.substr(0, colon));
    candidate += '/';
    candidate += tool;
    if (IsExecutableFile(candidate)) return "";
    if (colon == std::string_view::npos) break;
    // With "/a:/b" the colon is at 2, so 3 characters go and "/b" is tried next.
    directories.remove_prefix(colon + 1);
  }
  return "needs " + tool + ", which is not installed (not found on PATH; scripts/install-deps.sh test installs it)";
}

bool RunningAsRoot() { return geteuid() == 0; }

}  // namespace zelvane::testing
