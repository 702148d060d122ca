// The seam between the converter and the console of the operating system:
// a text-mode display where there is a terminal, and the line log.
#pragma once

#include <memory>
#include <string_view>

#include "console/screen_grid.h"

namespace zelvane::console {

struct ScreenSize {
  int width = 80;
  int height = 25;
};

// The text-mode display. The console decides what the screen holds; the
// display only makes the physical screen look like that.
class Display {
 public:
  virtual ~Display() = default;
  // The screen's size, fixed when the display was opened: a terminal whose
  // window changes size later shows the part of the screen that fits it.
  virtual ScreenSize Size() const = 0;
  // Makes the screen show `grid`, cursor included.
  virtual void Show(const ScreenGrid& grid) = 0;
  // Sounds the bell (with the next Show, at the latest).
  virtual void Bell() = 0;
  // The program ends: leave the screen and the cursor as they are, restore
  // the terminal's own colours and settings.
  virtual void Release() = 0;
  // The screen went away (the terminal was closed or hung up, as under
  // nohup): it shows nothing more, and console texts must go elsewhere.
  virtual bool Gone() const = 0;
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // The text-mode display, or null where the program has none (no
  // controlling terminal): then console texts go to the line log.
  virtual std::unique_ptr<Display> OpenDisplay() = 0;
  // Appends text to standard error: the line log (UTF-8), and the
  // diagnostic line after it (a name's bytes as they are).
  virtual void WriteLineLog(std::string_view text) = 0;
};

}  // namespace zelvane::console
