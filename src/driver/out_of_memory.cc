#include "driver/out_of_memory.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <string_view>

#include "console/line_log_console.h"
#include "console/linux_console_device.h"
#include "driver/diagnostic_line.h"
#include "driver/failure_message.h"
#include "failure/failure.h"
#include "failure/own_refusal.h"
#include "platform/linux_process_environment.h"

namespace zelvane::driver {
namespace {

std::terminate_handler runtimeHandler = nullptr;

// With no exception at hand, this program reaches std::terminate only where
// the runtime found no memory to throw one; a bad_alloc that meets a
// function that may not throw is the same want of memory.
bool IsWantOfMemory(const std::exception_ptr& current) {
  if (!current) return true;
  try {
    std::rethrow_exception(current);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

// What a run that finds no memory shows on the line log, and its status;
// nothing here allocates: neither the console device, nor the failure,
// its message and its diagnostic line, nor the line log's writing of plain
// text.
[[noreturn]] void ShowFailure7AndEnd() {
  const failure::Failure outOfMemory = failure::OutOfMemoryFailure();
  console::LinuxConsoleDevice consoleDevice;
  console::LineLogConsole lineLog(consoleDevice);
  ShowFailure(lineLog, outOfMemory);
  lineLog.ConsoleFinish();
  for (const std::string_view piece : DiagnosticLinePieces(failure::ReasonText(*outOfMemory.reason))) {
    consoleDevice.WriteLineLog(piece);
  }
  platform::EndProcessNow(outOfMemory.number);
}

[[noreturn]] void OnTerminate() {
  if (IsWantOfMemory(std::current_exception())) ShowFailure7AndEnd();
  // Any other fault keeps the runtime's own account of it.
  if (runtimeHandler != nullptr) runtimeHandler();
  std::abort();
}

}  // namespace

void EndWithFailure7WhereNothingCanBeThrown() { runtimeHandler = std::set_terminate(OnTerminate); }

}  // namespace zelvane::driver
