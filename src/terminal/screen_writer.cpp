#include "terminal/screen_writer.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <optional>

namespace rlx::terminal {
namespace {

bool Present(const char* value) { return value != nullptr && value != reinterpret_cast<char*>(-1); }

// A capability's text without its padding ("$<5>"): the pseudo-terminals and emulators this
// runs on need none.
std::string WithoutPadding(const char* value) {
  std::string text;
  if (!Present(value)) return text;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      if (const char* close = std::strchr(p, '>')) {
        p = close;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

std::string Capability(const char* name) { return WithoutPadding(tigetstr(name)); }

std::string WithParameters(const std::string& capability, int first, int second = 0) {
  if (capability.empty()) return {};
  return WithoutPadding(tiparm(capability.c_str(), first, second));
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

// An SGR sequence of plain parameters only: ESC [ digits ; ... m. One with sub-parameters (the
// colon form of direct colour, "ESC [ 38:2::r:g:b m") is not, and is never joined: a terminal
// reads "38:2::r:g:b;48:2::r:g:b" as one colour at best.
bool PlainSgr(const std::string& sequence) {
  if (sequence.size() < 3 || sequence.compare(0, 2, "\x1b[") != 0 || sequence.back() != 'm') return false;
  return sequence.find_first_not_of("0123456789;", 2) == sequence.size() - 1;
}

// Two SGR sequences as one: ESC[38;5;130m ESC[48;5;248m gives ESC[38;5;130;48;5;248m.
std::string Joined(const std::string& first, const std::string& second) {
  if (PlainSgr(first) && PlainSgr(second)) return first.substr(0, first.size() - 1) + ';' + second.substr(2);
  return first + second;
}

// Whether two cells look the same: a blank's foreground does not show, unless it is reversed.
bool SameLook(const ShownCell& a, const ShownCell& b) {
  if (a == b) return true;
  if (a.glyph != ' ' || b.glyph != ' ' || a.style.reverse || b.style.reverse) return false;
  return a.style.background == b.style.background && a.style.underline == b.style.underline;
}

}  // namespace

ScreenWriter::ScreenWriter(ColourSupport support, const TerminalGlyphs& glyphs) : support_(support), glyphs_(glyphs) {
  cup_ = Capability("cup");
  horizontal_ = AxisMoves{Capability("hpa"), Capability("cuf"), Capability("cub"), Capability("cuf1"),
                         Capability("cub1"), Capability("cr")};
  vertical_ = AxisMoves{Capability("vpa"), Capability("cud"), Capability("cuu"), Capability("cud1"),
                        Capability("cuu1"), {}};
  if (vertical_.forward1 == "\n") vertical_.forward1.clear();  // the output modes may make it CR LF
  sgr0_ = Capability("sgr0");
  bold_ = Capability("bold");
  smul_ = Capability("smul");
  rev_ = Capability("rev");
  blink_ = Capability("blink");
  smacs_ = Capability("smacs");
  rmacs_ = Capability("rmacs");
  civis_ = Capability("civis");
  cnorm_ = Capability("cnorm");
  clear_ = Capability("clear");
  setaf_ = Capability("setaf");
  setab_ = Capability("setab");
  const std::string smcup = Capability("smcup");
  const std::string rmcup = Capability("rmcup");
  if (!smcup.empty() && !rmcup.empty()) {
    enter_ = smcup;
    leave_ = rmcup;
  }
  askCursor_ = Capability("u7");
  bell_ = Capability("bel");
  if (bell_.empty()) bell_ = Capability("flash");
  backColourErase_ = Flag("bce");
  autoMargins_ = Flag("am");
  newlineGlitch_ = Flag("xenl");
  moveInStandout_ = Flag("msgr");
  const std::string pairs = smacs_.empty() ? std::string() : Capability("acsc");
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto letter = static_cast<unsigned char>(pairs[i]);
    if (letter < 128) lineDrawing_[letter] = pairs[i + 1];
  }
}

std::string ScreenWriter::Leave() const { return sgr0_ + cnorm_ + leave_; }

std::string ScreenWriter::CursorAt(int row, int column) const { return WithParameters(cup_, row, column); }

void ScreenWriter::SetSize(int rows, int columns) {
  screenRows_ = rows;
  screenColumns_ = columns;
  screenKnown_ = false;
}

void ScreenWriter::Forget() {
  screenKnown_ = false;
  pen_ = Pen{};
  cursorRow_ = cursorColumn_ = -1;
  cursorShown_ = -1;
}

void ScreenWriter::Reset(std::string& out) {
  out += sgr0_;
  pen_ = Pen{};
  pen_.known = true;  // normal attributes, the terminal's own colours
}

void ScreenWriter::SetPen(const CellStyle& style, bool lineDrawing, std::string& out) {
  const CellStyle& now = pen_.style;
  const bool switchedOff = (now.bold && !style.bold) || (now.underline && !style.underline) ||
                           (now.reverse && !style.reverse) || (now.blink && !style.blink);
  if (!pen_.known || switchedOff || (pen_.lineDrawing && !lineDrawing && rmacs_.empty())) Reset(out);
  if (style.bold && !pen_.style.bold) out += bold_;
  if (style.underline && !pen_.style.underline) out += smul_;
  if (style.reverse && !pen_.style.reverse) out += rev_;
  if (style.blink && !pen_.style.blink) out += blink_;
  if (support_ != ColourSupport::None) {
    std::string foreground, background;
    if (!pen_.coloursKnown || pen_.style.foreground != style.foreground) {
      foreground = WithParameters(setaf_, TerminalColour(style.foreground, support_));
    }
    if (!pen_.coloursKnown || pen_.style.background != style.background) {
      background = WithParameters(setab_, TerminalColour(style.background, support_));
    }
    // Direct colour goes out as the description's own setaf and setab, each alone, whatever form
    // they take for a given value.
    out += support_ == ColourSupport::Direct ? foreground + background : Joined(foreground, background);
    pen_.coloursKnown = true;
  }
  if (lineDrawing && !pen_.lineDrawing) out += smacs_;
  if (!lineDrawing && pen_.lineDrawing) out += rmacs_;
  pen_.style = style;
  pen_.lineDrawing = lineDrawing;
}

// The shortest way along one axis, or nothing when the terminal has none.
std::optional<std::string> ScreenWriter::AxisMoves::Shortest(int from, int to) const {
  std::optional<std::string> best;
  const auto consider = [&best](const std::string& candidate) {
    if (!best || candidate.size() < best->size()) best = candidate;
  };
  if (from == to) return std::string();
  if (!absolute.empty()) consider(WithParameters(absolute, to));
  if (to == 0 && !home.empty()) consider(home);
  const std::string& single = to > from ? forward1 : backward1;
  const std::string& several = to > from ? forward : backward;
  const int distance = to > from ? to - from : from - to;
  if (distance == 1 && !single.empty()) consider(single);
  if (!several.empty()) consider(WithParameters(several, distance));
  return best;
}

void ScreenWriter::MoveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  if (!moveInStandout_ && (pen_.style.reverse || pen_.style.underline)) Reset(out);
  std::string move = WithParameters(cup_, row, column);
  if (cursorRow_ >= 0 && cursorColumn_ >= 0) {
    const auto vertical = vertical_.Shortest(cursorRow_, row);
    const auto horizontal = horizontal_.Shortest(cursorColumn_, column);
    if (vertical && horizontal && vertical->size() + horizontal->size() < move.size()) move = *vertical + *horizontal;
  }
  out += move;
  cursorRow_ = row;
  cursorColumn_ = column;
}

// A few unchanged cells before the next change are written again instead of moved over, when
// they show the same in the current attributes and that is shorter than the move.
bool ScreenWriter::RewriteUpTo(const std::vector<ShownCell>& cells, int row, int column, std::string& out) {
  constexpr int kLongestRewrite = 4;
  if (row != cursorRow_ || column <= cursorColumn_ || column - cursorColumn_ > kLongestRewrite) return false;
  if (!pen_.known || pen_.lineDrawing) return false;
  std::string text;
  for (int c = cursorColumn_; c < column; ++c) {
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(shownColumns_) + static_cast<size_t>(c);
    const ShownCell inPen{cells[index].glyph, pen_.style};
    if (!shownKnown_[index] || !SameLook(cells[index], inPen) || glyphs_.OnScreen(cells[index].glyph).lineDrawing) {
      return false;
    }
    text += cells[index].glyph == ' ' ? std::string(" ") : glyphs_.AsText(cells[index].glyph);
  }
  const auto move = horizontal_.Shortest(cursorColumn_, column);
  if (move && move->size() <= text.size()) return false;
  out += text;
  cursorColumn_ = column;
  return true;
}

void ScreenWriter::Clear(int rows, int columns, std::string& out) {
  // Light grey on black, as a PC's screen is cleared, also beyond the picture on a larger terminal.
  const CellStyle blank = BlankStyle(StyleOfAttribute(0x07, false, support_), support_);
  SetPen(blank, false, out);
  out += clear_;
  cursorRow_ = cursorColumn_ = 0;
  // Without back-colour erase the cleared cells are in the terminal's own colours: those of the
  // picture are sent anew, and those beyond it written as blanks.
  const bool cleanBlank = backColourErase_ || support_ == ColourSupport::None;
  shownKnown_.assign(shown_.size(), cleanBlank);
  for (ShownCell& cell : shown_) cell = ShownCell{' ', blank};
  if (clear_.empty()) shownKnown_.assign(shown_.size(), false);
  if (!cleanBlank) FillBeyond(rows, columns, out);
  screenKnown_ = true;
}

// Blanks in the pen's colours right of the picture's rows and below them.
void ScreenWriter::FillBeyond(int rows, int columns, std::string& out) {
  const bool lastCellScrolls = autoMargins_ && !newlineGlitch_;
  for (int row = 0; row < screenRows_; ++row) {
    const int from = row < rows ? columns : 0;
    int to = screenColumns_;
    if (lastCellScrolls && row == screenRows_ - 1) --to;
    if (from >= to) continue;
    MoveTo(row, from, out);
    out.append(static_cast<size_t>(to - from), ' ');
    cursorColumn_ = to;
    if (cursorColumn_ >= screenColumns_) cursorRow_ = cursorColumn_ = -1;  // at the margin: unsure
  }
}

void ScreenWriter::SetCursorShown(bool shown, std::string& out) {
  if (cursorShown_ == static_cast<int>(shown)) return;
  out += shown ? cnorm_ : civis_;
  cursorShown_ = shown ? 1 : 0;
}

bool ScreenWriter::NeedsSending(const std::vector<ShownCell>& cells, int row, int column) const {
  const size_t index = static_cast<size_t>(row) * static_cast<size_t>(shownColumns_) + static_cast<size_t>(column);
  if (shownKnown_[index] && SameLook(cells[index], shown_[index])) return false;
  const bool lastCellScrolls = autoMargins_ && !newlineGlitch_;
  return !(lastCellScrolls && row == screenRows_ - 1 && column == screenColumns_ - 1);
}

// The first cell of the row to send, or -1 when the row is as the terminal shows it.
int ScreenWriter::FirstChange(const std::vector<ShownCell>& cells, int row, int columns) const {
  for (int column = 0; column < columns && column < screenColumns_; ++column) {
    if (NeedsSending(cells, row, column)) return column;
  }
  return -1;
}

// Whether the cell can be written in the attributes the terminal has now.
bool ScreenWriter::InPen(const ShownCell& cell) const {
  if (!pen_.known || (support_ != ColourSupport::None && !pen_.coloursKnown)) return false;
  return cell.style == pen_.style && (DrawnLineCharacter(cell) != 0) == pen_.lineDrawing;
}

// The terminal's line-drawing character for the cell, 0 when it is drawn as text.
char ScreenWriter::DrawnLineCharacter(const ShownCell& cell) const {
  const TerminalGlyphs::Glyph& glyph = glyphs_.OnScreen(cell.glyph);
  const auto letter = static_cast<unsigned char>(glyph.character);
  return glyph.lineDrawing && cell.glyph != ' ' && letter < 128 ? lineDrawing_[letter] : 0;
}

void ScreenWriter::DrawCell(const ShownCell& cell, std::string& out) {
  const TerminalGlyphs::Glyph& glyph = glyphs_.OnScreen(cell.glyph);
  const char drawn = DrawnLineCharacter(cell);
  SetPen(cell.style, drawn != 0, out);
  if (drawn != 0) {
    out += drawn;
  } else if (glyph.lineDrawing && cell.glyph != ' ') {
    out += AsciiOfLineDrawing(static_cast<char>(glyph.character));
  } else if (cell.glyph == ' ') {
    out += ' ';
  } else {
    out += glyphs_.AsText(cell.glyph);
  }
}

void ScreenWriter::DrawRow(const std::vector<ShownCell>& cells, int row, int columns, std::string& out) {
  for (int column = 0; column < columns && column < screenColumns_; ++column) {
    if (!NeedsSending(cells, row, column)) continue;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
    if (!RewriteUpTo(cells, row, column, out)) MoveTo(row, column, out);
    DrawCell(cells[index], out);
    shown_[index] = cells[index];
    shownKnown_[index] = true;
    ++cursorColumn_;
    if (cursorColumn_ >= screenColumns_) cursorRow_ = cursorColumn_ = -1;  // at the margin: unsure
  }
}

// The changed rows, each from its left, in the order that needs the fewest attribute changes:
// next always a row whose first change is in the attributes the terminal has now, when one is.
void ScreenWriter::Draw(const std::vector<ShownCell>& cells, int rows, int columns, int cursorRow,
                        int cursorColumn, bool cursorShown, std::string& out) {
  const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(columns);
  if (cells.size() < count) return;
  if (shown_.size() != count || shownColumns_ != columns) {
    shown_.assign(count, ShownCell{});
    shownColumns_ = columns;
    screenKnown_ = false;
  }
  if (!screenKnown_) Clear(rows, columns, out);
  std::vector<std::pair<int, int>> changed;  // row, first column to send
  for (int row = 0; row < rows && row < screenRows_; ++row) {
    if (const int first = FirstChange(cells, row, columns); first >= 0) changed.emplace_back(row, first);
  }
  while (!changed.empty()) {
    auto next = std::find_if(changed.begin(), changed.end(), [&](const std::pair<int, int>& change) {
      return InPen(cells[static_cast<size_t>(change.first) * static_cast<size_t>(columns) + change.second]);
    });
    if (next == changed.end()) next = changed.begin();
    const int row = next->first;
    changed.erase(next);
    DrawRow(cells, row, columns, out);
  }
  if (cursorShown && cursorRow >= 0 && cursorRow < rows && cursorColumn >= 0 && cursorColumn < columns) {
    MoveTo(cursorRow, cursorColumn, out);
    SetCursorShown(true, out);
  } else {
    SetCursorShown(false, out);
  }
}

void ScreenWriter::DrawText(const std::vector<std::string>& lines, std::string& out) {
  SetCursorShown(false, out);
  Reset(out);
  out += clear_;
  cursorRow_ = cursorColumn_ = 0;
  for (size_t i = 0; i < lines.size() && static_cast<int>(i) < screenRows_; ++i) {
    MoveTo(static_cast<int>(i), 0, out);
    const std::string line = lines[i].substr(0, static_cast<size_t>(screenColumns_));
    out += line;
    cursorColumn_ += static_cast<int>(line.size());
    if (cursorColumn_ >= screenColumns_) cursorRow_ = cursorColumn_ = -1;
  }
  screenKnown_ = false;  // the picture, when it comes back, is drawn whole
}

}  // namespace rlx::terminal
