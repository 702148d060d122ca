// The converter, counting its heap allocations: runs exactly as `zelvane`
// does and, when the run is over, prints "allocations=N" on standard output
// (which the converter itself never writes to). The converter keeps its
// buffers from record to record, so N must not grow with the FileBase; the
// end-to-end tests and `make bench` check that with FileBases of different
// sizes.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "driver/program_entry.h"

namespace {

// Single-threaded, like the converter.
unsigned long long allocations = 0;

void* Allocate(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

int main(int argc, char** argv) {
  const int exitStatus = zelvane::driver::StartOnLinux(argc, argv);
  std::printf("allocations=%llu\n", allocations);
  return exitStatus;
}
