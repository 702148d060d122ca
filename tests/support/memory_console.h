// A console device in memory for unit tests: a display that keeps the last
// grid it was shown, and a line log.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_device.h"

namespace zelvane::testing {

// What the program showed on its display.
struct DisplayRecord {
  console::ScreenSize size;
  console::ScreenGrid shown;  // the last grid shown
  int frames = 0;
  int bells = 0;
  bool released = false;
  // A frame that would show this text finds no memory (empty: none does).
  std::string outOfMemoryAt;
  // The display goes away (as a terminal closed under nohup) at the first
  // grid that holds this text: that grid and every later one is not shown.
  std::string goneAtText;
  bool gone = false;
};

class MemoryConsole : public console::ConsoleDevice {
 public:
  MemoryConsole() : display_(std::make_shared<DisplayRecord>()) {}

  // --- Setting up ---
  // No display: the console goes to the line log.
  void SetNoDisplay() { hasDisplay_ = false; }
  void SetScreenSize(int width, int height) { display_->size = {width, height}; }
  // The display finds no memory for a frame that holds `text`.
  void RunOutOfMemoryShowing(std::string text) { display_->outOfMemoryAt = std::move(text); }
  // The display goes away at the first grid that holds `text`.
  void SetGoneAtText(std::string text) { display_->goneAtText = std::move(text); }

  // --- Looking at the outcome ---
  const DisplayRecord& display() const { return *display_; }
  // The screen's lines as text, trailing blanks removed.
  std::vector<std::string> ScreenLines() const;
  const std::string& lineLog() const { return lineLog_; }

  // --- ConsoleDevice ---
  std::unique_ptr<console::Display> OpenDisplay() override;
  void WriteLineLog(std::string_view text) override { lineLog_ += text; }

 private:
  bool hasDisplay_ = true;
  std::shared_ptr<DisplayRecord> display_;
  std::string lineLog_;
};

}  // namespace zelvane::testing
