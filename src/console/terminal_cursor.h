// The cheapest bytes that move a terminal's cursor from one cell to another.
//
// A small cost model: the absolute position is always right but costs up
// to 10 bytes; from a cursor whose place is known, a carriage return, a
// next line, a reverse index or a relative move is mostly 1 to 4. The
// margins are the whole screen while cursors move, and no move goes below
// the last line of the grid being drawn, so none of them scrolls.
#pragma once

#include <string>
#include <string_view>

namespace zelvane::console {

// Opens every control sequence of a frame.
inline constexpr std::string_view kControlSequenceIntroducer = "\x1b[";

// Where the terminal's cursor stands while a frame is built, lines and
// columns from 1; 0 where it is not known (after a glyph whose width the
// terminal decides, after the last column, at the start of a repaint).
struct TerminalCursor {
  int line = 0;
  int column = 0;
  bool At(int l, int c) const { return line == l && column == c; }
};

// The bytes of the cheapest move from `from` to (line, column); with
// `relative` false, or from a line not known, the absolute position.
std::string CursorMove(TerminalCursor from, int line, int column, bool relative);

// The absolute position, the one form a frame trusts from anywhere.
void AppendCursorPosition(std::string& bytes, int line, int column);

}  // namespace zelvane::console
