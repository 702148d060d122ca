#include "console/terminal_frame.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/terminal_cursor.h"

namespace zelvane::console {
namespace {

// Light grey on black, the normal colours of the PC text display.
constexpr std::string_view kNormalColours = "\x1b[0;37;40m";
// Erases the whole screen in the colours in force, so set them first.
constexpr std::string_view kClearScreen = "\x1b[2J";
// On the bottom line of the scroll region (the whole screen unless set),
// moves its lines up by one, the top one into the scrollback.
constexpr char kLineFeed = '\n';
// Sets the scroll region to the lines between its parameters; without
// them, gives back the whole screen. Either puts the cursor home.
constexpr char kSetScrollRegion = 'r';
constexpr std::string_view kWholeScreenScrolls = "\x1b[r";
constexpr char kBell = '\a';

using Line = std::span<const std::uint8_t>;

// Terminals agree on the width of ASCII only: box drawing and symbols are
// one column on most, two on some. So only after an ASCII glyph is the
// cursor trusted to stand on the next cell; any other glyph is followed by
// an explicit move, which keeps a wide rendering from shifting the line.
bool CursorFollowsGlyph(std::string_view glyph) { return glyph.size() == 1; }

bool Blank(Line line) {
  return std::ranges::all_of(line, [](std::uint8_t cell) { return cell == kBlankCell; });
}

// Builds the bytes of one frame, following the terminal's cursor.
class FrameWriter {
 public:
  FrameWriter(TerminalCursor cursor, bool relativeMoves) : cursor_(cursor), relativeMoves_(relativeMoves) {}

  // Makes terminal line `at`, which shows `shown`, show `wanted`.
  void Cells(Line wanted, Line shown, int at) {
    if (std::equal(wanted.begin(), wanted.end(), shown.begin())) return;  // at memory speed
    const int width = static_cast<int>(wanted.size());
    for (int column = 1; column <= width; ++column) {
      const auto cell = static_cast<std::size_t>(column - 1);
      if (wanted[cell] == shown[cell]) continue;
      ReachCell(wanted, at, column);
      const std::string_view glyph = Cp437Glyph(wanted[cell]);
      bytes_ += glyph;
      Advance(glyph, at, column, width);
    }
  }

  void MoveTo(int line, int column) {
    bytes_ += CursorMove(cursor_, line, column, relativeMoves_);
    cursor_ = {line, column};
  }

  // Lines 1 to `lastLine` up by `lines`: a line feed on the bottom line of
  // the terminal (`bottomLine`, 0 where that would move other lines too)
  // scrolls it, or else the scroll region is set to those lines for the
  // line feeds and then given back.
  void Scroll(int lines, int lastLine, int bottomLine) {
    if (bottomLine > 0) {
      MoveTo(bottomLine, 1);
      bytes_.append(static_cast<std::size_t>(lines), kLineFeed);
      return;
    }
    bytes_ += kControlSequenceIntroducer;
    bytes_ += "1;" + std::to_string(lastLine);
    bytes_ += kSetScrollRegion;
    cursor_ = {};
    MoveTo(lastLine, 1);
    bytes_.append(static_cast<std::size_t>(lines), kLineFeed);
    bytes_ += kControlSequenceIntroducer;
    bytes_ += kSetScrollRegion;
    cursor_ = {};
  }

  void Append(std::string_view bytes) { bytes_ += bytes; }
  bool Empty() const { return bytes_.empty(); }
  std::string Take() { return std::move(bytes_); }

 private:
  // Within a line, the cells up to the next change are written as they
  // are where that is shorter than a move over them.
  void ReachCell(Line wanted, int line, int column) {
    if (cursor_.line == line && cursor_.column > 0 && cursor_.column < column) {
      const std::string move = CursorMove(cursor_, line, column, relativeMoves_);
      std::string through;
      for (int skipped = cursor_.column; skipped < column && through.size() < move.size(); ++skipped) {
        const std::string_view glyph = Cp437Glyph(wanted[static_cast<std::size_t>(skipped - 1)]);
        if (!CursorFollowsGlyph(glyph)) break;
        through += glyph;
      }
      if (through.size() == static_cast<std::size_t>(column - cursor_.column) && through.size() < move.size()) {
        bytes_ += through;
        cursor_.column = column;
        return;
      }
    }
    MoveTo(line, column);
  }

  void Advance(std::string_view glyph, int line, int column, int width) {
    // After the last column the terminal waits to wrap (or wraps, or
    // scrolls at the bottom), and a wide glyph there may have wrapped.
    if (column == width) {
      cursor_ = CursorFollowsGlyph(glyph) ? TerminalCursor{line, 0} : TerminalCursor{};
    } else {
      cursor_ = {line, CursorFollowsGlyph(glyph) ? column + 1 : 0};
    }
  }

  std::string bytes_;
  TerminalCursor cursor_;
  bool relativeMoves_;
};

bool SameShape(const ScreenGrid& a, const ScreenGrid& b) { return a.width == b.width && a.height == b.height; }

bool DrawsInDisplayColours(const FrameTerminal& terminal) { return terminal.colours == FrameColours::kDisplay; }

// Every non-blank cell on a cleared screen. A repaint is rare (the first
// frame, after a resize or a continue) and places its runs absolutely, so
// that it never depends on where a move left the cursor.
std::string Repaint(const ScreenGrid& wanted, bool bell, const FrameTerminal& terminal, bool* coloursSet) {
  FrameWriter frame({}, false);
  // A frame cut short may have left its scroll region set.
  frame.Append(kWholeScreenScrolls);
  if (DrawsInDisplayColours(terminal)) frame.Append(kNormalColours);
  frame.Append(kClearScreen);
  const std::vector<std::uint8_t> blankLine(static_cast<std::size_t>(wanted.width), kBlankCell);
  for (int line = 1; line <= wanted.height; ++line) frame.Cells(wanted.Line(line), blankLine, line);
  frame.MoveTo(wanted.cursorLine, wanted.cursorColumn);
  if (bell) frame.Append(std::string_view(&kBell, 1));
  if (coloursSet != nullptr) *coloursSet = DrawsInDisplayColours(terminal);
  return frame.Take();
}

// The scroll that a trusted frame can send as a scroll: none where the
// grid did not scroll, or its record cannot be followed.
int ScrolledLines(const ScreenGrid& wanted) {
  const GridScroll& scroll = wanted.scroll;
  if (scroll.lines <= 0 || scroll.lastLine < 1 || scroll.lastLine > wanted.height) return 0;
  return std::min(scroll.lines, scroll.lastLine);
}

// The terminal's line on which a line feed scrolls the grid's scrolled
// lines and nothing else: its bottom line, where the grid is as high as the
// terminal and the lines below the scrolled ones are blank; else 0.
int LineFeedLine(const ScreenGrid& shown, const ScreenGrid& wanted, const FrameTerminal& terminal) {
  if (!terminal.gridFillsItsHeight) return 0;
  for (int line = wanted.scroll.lastLine + 1; line <= wanted.height; ++line) {
    if (!Blank(shown.Line(line))) return 0;
  }
  return wanted.height;
}

// Where the grid scrolled: the changed lines that stand on the terminal
// before the scroll are written there first (the line just written,
// mostly, where the cursor already is), then the terminal scrolls, then the
// lines that came in at the bottom are written.
void ScrolledCells(const ScreenGrid& shown, const ScreenGrid& wanted, int lines, int lineFeedLine,
                   FrameWriter& frame) {
  const GridScroll& scroll = wanted.scroll;
  const int last = scroll.lastLine;
  const int first = std::max(scroll.firstChangedLine, 1);
  const int lastChanged = std::min(scroll.lastChangedLine, wanted.height);
  for (int line = first; line <= std::min(lastChanged, last - lines); ++line) {
    frame.Cells(wanted.Line(line), shown.Line(line + lines), line + lines);
  }
  frame.Scroll(lines, last, lineFeedLine);
  const std::vector<std::uint8_t> blankLine(static_cast<std::size_t>(wanted.width), kBlankCell);
  for (int line = std::max(first, last - lines + 1); line <= lastChanged; ++line) {
    frame.Cells(wanted.Line(line), line <= last ? Line(blankLine) : shown.Line(line), line);
  }
}

}  // namespace

std::string BuildFrame(const std::optional<ScreenGrid>& shown, const ScreenGrid& wanted, bool bell,
                       const FrameTerminal& terminal, bool* coloursSet) {
  if (!shown.has_value() || !SameShape(*shown, wanted)) return Repaint(wanted, bell, terminal, coloursSet);

  // The terminal's cursor stands where the last frame put it.
  FrameWriter cells({shown->cursorLine, shown->cursorColumn}, true);
  const int scrolled = ScrolledLines(wanted);
  const int lineFeedLine = scrolled > 0 ? LineFeedLine(*shown, wanted, terminal) : 0;
  // A scroll region needs two lines at least; one line is written anew.
  if (scrolled > 0 && (lineFeedLine > 0 || wanted.scroll.lastLine >= 2)) {
    ScrolledCells(*shown, wanted, scrolled, lineFeedLine, cells);
  } else {
    // Of a trusted screen only the lines marked as changed can differ.
    for (int line = std::max(wanted.firstChangedLine, 1); line <= std::min(wanted.lastChangedLine, wanted.height);
         ++line) {
      cells.Cells(wanted.Line(line), shown->Line(line), line);
    }
  }
  const bool setsColours = !cells.Empty() && DrawsInDisplayColours(terminal) && !terminal.coloursInForce;
  cells.MoveTo(wanted.cursorLine, wanted.cursorColumn);
  if (bell) cells.Append(std::string_view(&kBell, 1));
  std::string frame = setsColours ? std::string(kNormalColours) + cells.Take() : cells.Take();
  if (coloursSet != nullptr) *coloursSet = setsColours;
  // Several scrolls at once are several line feeds, unless drawing the
  // screen anew is shorter.
  if (wanted.scroll.lines > 1) {
    bool repaintSetsColours = false;
    std::string repaint = Repaint(wanted, bell, terminal, &repaintSetsColours);
    if (repaint.size() < frame.size()) {
      if (coloursSet != nullptr) *coloursSet = repaintSetsColours;
      return repaint;
    }
  }
  return frame;
}

std::string BuildReleaseFrame(bool bell) {
  std::string frame(kTerminalGivenBack);
  if (bell) frame += kBell;
  return frame;
}

}  // namespace zelvane::console
