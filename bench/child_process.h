// Written here: an interrupt must reach the child that runs and still let
// the bench remove its scratch directory.
//
// Runs the programs the bench times, one child at a time, waiting for each.
// An interrupt or a termination of the bench is passed on to the child that
// is running, and ends the bench (Interrupted) once that child is gone, so
// the scratch directory is still removed.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// How the child's standard streams are set.
enum class Streams {
  kInherited,    // all three are ours
  kErrorToOut,   // standard error joins our standard output
  kDetached,     // a session of its own; standard input and error on /dev/null
};

struct Finished {
  int exit_status = 0;  // the exit status, or 128 + the signal
  std::string output;   // what it wrote on standard output, when captured
};

class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signal);
  int signal() const { return signal_; }

 private:
  int signal_;
};

// Makes SIGINT and SIGTERM end the bench through Interrupted.
void PassOnInterrupts();

// Runs ARGV in DIRECTORY with its standard output ours.
int Run(const std::vector<std::string>& argv, const std::filesystem::path& directory,
        Streams streams = Streams::kInherited);

// Runs ARGV in DIRECTORY and keeps what it writes on standard output.
Finished Capture(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                 Streams streams = Streams::kInherited);

}  // namespace bench
