/*
 * Keeps what a console shows in a record the test can read. MemoryConsole and the display it hands
 * out share that record, so it outlives the display. Texts set in the record act as triggers: a
 * frame holding one makes Show throw or marks the display gone.
 */
#include "support/memory_console.h"

#include <new>

namespace zelvane::testing {
namespace {

// Searches line by line, so a text wrapped over two lines is not found.
bool Holds(const console::ScreenGrid& grid, const std::string& text) {
  for (int line = 1; line <= grid.height; ++line) {
    const auto cells = grid.Line(line);
    if (std::string(cells.begin(), cells.end()).find(text) != std::string::npos) return true;
  }
  return false;
}

class MemoryDisplay : public console::Display {
 public:
  explicit MemoryDisplay(std::shared_ptr<DisplayRecord> record) : record_(std::move(record)) {}
  console::ScreenSize Size() const override { return record_->size; }
  void Show(const console::ScreenGrid& grid) override {
    if (!record_->outOfMemoryAt.empty() && Holds(grid, record_->outOfMemoryAt)) throw std::bad_alloc();
    // The frame that triggers this is itself not recorded, nor are later ones while gone stays
    // set.
    if (!record_->goneAtText.empty() && Holds(grid, record_->goneAtText)) record_->gone = true;
    if (record_->gone) return;
    record_->shown = grid;
    ++record_->frames;
  }
  void Bell() override { ++record_->bells; }
  void Release() override { record_->released = true; }
  bool Gone() const override { return record_->gone; }

 private:
  std::shared_ptr<DisplayRecord> record_;
};

}  // namespace

std::vector<std::string> MemoryConsole::ScreenLines() const {
  std::vector<std::string> lines;
  const console::ScreenGrid& grid = display_->shown;
  for (int line = 1; line <= grid.height; ++line) {
    std::string text;
    for (int column = 1; column <= grid.width; ++column) text += static_cast<char>(grid.At(line, column));
    // On a blank line the search gives npos, npos + 1 wraps to 0, and the whole line is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  return lines;
}

std::unique_ptr<console::Display> MemoryConsole::OpenDisplay() {
  if (!hasDisplay_) return nullptr;
  return std::make_unique<MemoryDisplay>(display_);
}

}  // namespace zelvane::testing
