#include "terminal/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <vector>

#include "host/cp437.h"
#include "terminal/attribute_colours.h"
#include "terminal/cursor_report.h"
#include "terminal/key_decoder.h"
#include "terminal/last_picture.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminfo_probe.h"

namespace rlx::terminal {

using host::HostShutdown;
using host::KeyEvent;
using host::ScreenView;

namespace {

constexpr int kEscapeDelayMs = 25;  // unless ESCDELAY says otherwise
constexpr int kPictureRows = 25;
constexpr int kPictureColumns = 80;
// Reads that keep finding the terminal readable but give nothing: its input has failed for good.
constexpr int kFruitlessReadsBeforeGone = 100;
// The longest wait for the terminal's report of its cursor: one that does not answer costs no more.
constexpr int kCursorReportWaitMs = 100;

// The character set is the locale's; C and POSIX (and a locale that is not installed), whose
// ASCII would show every non-ASCII glyph as a blank, draw in UTF-8 instead. Only the character
// type is taken from the environment: numbers keep the C conventions.
void ChooseLocale() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  const bool plain = chosen == nullptr || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0;
  if (plain && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The wait for the rest of an escape sequence: ESCDELAY milliseconds when set to a number.
int EscapeDelayMs() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return kEscapeDelayMs;
  char* end = nullptr;
  const long delay = std::strtol(value, &end, 10);
  if (*end != '\0' || delay < 0 || delay > 10'000) return kEscapeDelayMs;
  return static_cast<int>(delay);
}

std::string DescriptorProblem(int error) {
  return std::string("too many files are open to start (") + std::strerror(error) +
         "); the limit of open files (ulimit -n) is too low.";
}

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += line.empty() ? word : " " + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The terminal's modes for the run: raw (Ctrl+C, Ctrl+Z and Ctrl+S are keys), no echo, CR not
// turned into LF; reads return at once with what has arrived (the waits are poll()).
termios ProgramModes(const termios& shell) {
  termios modes = shell;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  return modes;
}

ColourSupport ColoursOfTheTerminal() {
  const auto present = [](const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1);
  };
  if (!present("setaf") || !present("setab")) return ColourSupport::None;
  const int colours = tigetnum("colors");
  // A direct-colour description takes colour values, never palette numbers, whatever COLORTERM says.
  if (colours >= 0x1000000) return ColourSupport::Direct;
  if (colours >= 256) return ColourSupport::Palette256;
  if (colours >= 16) return ColourSupport::Sixteen;
  if (colours >= 8) return ColourSupport::Eight;
  return ColourSupport::None;
}

}  // namespace

struct Terminal::Impl {
  std::optional<TerminalSignals> signals;
  FILE* in = nullptr;
  FILE* out = nullptr;
  bool ownsStreams = false;
  bool started = false;  // the terminal is in the program's modes and screen
  termios shellModes{};
  ColourSupport support = ColourSupport::None;
  TerminalGlyphs glyphs = TerminalGlyphs::Utf8();
  std::optional<ScreenWriter> writer;
  int screenRows = 0;
  int screenColumns = 0;
  int escapeDelayMs = kEscapeDelayMs;
  std::mbstate_t inputState{};  // of a multibyte character split across reads
  // Where the cursor was before the alternate screen was entered, when the terminal said.
  std::optional<CursorPosition> beforeEnter;

  KeyDecoder decoder;
  std::deque<KeyEvent> keys;

  std::vector<uint8_t> cells;  // the picture last shown, for repainting after a resize and at the end
  ScreenView view;
  bool haveView = false;
  bool tooSmall = false;
  bool gone = false;
  bool closed = false;

  ~Impl() {
    if (started) tcsetattr(fileno(in), TCSADRAIN, &shellModes);
    if (ownsStreams) {
      if (in) std::fclose(in);
      if (out) std::fclose(out);
    }
  }

  // Standard input and output when both are the terminal, else /dev/tty; the problem, or nothing.
  std::string OpenStreams() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
      in = stdin;
      out = stdout;
      return {};
    }
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int second = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (second < 0) {
      const int error = errno;
      if (fd >= 0) close(fd);
      return OutOfDescriptors(error)
                 ? DescriptorProblem(error)
                 : std::string("there is no terminal to run in: standard input or output is redirected and "
                               "/dev/tty cannot be opened (") + std::strerror(error) + ").";
    }
    out = fdopen(fd, "w");
    in = fdopen(second, "r");
    ownsStreams = true;
    if (in == nullptr || out == nullptr) {
      if (in == nullptr) close(second);
      if (out == nullptr) close(fd);
      return "the terminal /dev/tty cannot be used.";
    }
    return {};
  }

  // The terminal in the program's modes and on its screen, the signals armed to give it back.
  void Take() {
    tcgetattr(fileno(in), &shellModes);
    const termios programModes = ProgramModes(shellModes);
    tcsetattr(fileno(in), TCSADRAIN, &programModes);
    started = true;
    // Where the cursor is before the alternate screen: at the end, a terminal that ignored that
    // screen is told by its cursor, which has not gone back there.
    if (writer->alternateScreen()) beforeEnter = AskCursorPosition();
    Send(writer->enter());
    Resized();  // the size is the terminal's own, whatever COLUMNS and LINES say
    if (tooSmall) keys.clear();  // typed ahead, blind
    signals->Arm(fileno(out), shellModes, programModes, writer->Leave(), writer->enter());
  }

  [[noreturn]] void Gone() {
    gone = true;
    throw HostShutdown();
  }

  void Send(const std::string& bytes) {
    const int fd = fileno(out);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
      if (wrote > 0) {
        done += static_cast<size_t>(wrote);
      } else if (wrote < 0 && errno == EINTR) {
        continue;
      } else if (wrote < 0 && errno == EAGAIN) {
        pollfd writable{fd, POLLOUT, 0};
        poll(&writable, 1, 100);
      } else {
        return;  // the terminal is gone: the next read says so
      }
    }
  }

  int NeededRows() const { return haveView ? view.rows : kPictureRows; }
  int NeededColumns() const { return haveView ? view.columns : kPictureColumns; }

  void Paint() {
    std::vector<ShownCell> shown(static_cast<size_t>(view.rows) * static_cast<size_t>(view.columns));
    for (size_t i = 0; i < shown.size(); ++i) {
      CellStyle style = StyleOfAttribute(cells[2 * i + 1], view.monochrome, support);
      const TerminalGlyphs::Glyph& glyph = glyphs.OnScreen(cells[2 * i]);
      // What the terminal will show is compared, not the cell: a blank stays one blank.
      const bool blank = !glyph.lineDrawing && ShowsAsBlank(glyph.character, style, support);
      shown[i] = blank ? ShownCell{' ', BlankStyle(style, support)} : ShownCell{cells[2 * i], style};
    }
    std::string bytes;
    writer->Draw(shown, view.rows, view.columns, view.cursorRow, view.cursorColumn, view.cursorVisible, bytes);
    Send(bytes);
  }

  void ShowNotice() {
    const std::string notice = "The evaluator needs a terminal of at least " + std::to_string(NeededColumns()) +
                               " columns and " + std::to_string(NeededRows()) + " rows; this one has " +
                               std::to_string(screenColumns) + " x " + std::to_string(screenRows) + ".";
    std::string bytes;
    writer->DrawText(WrapWords(notice, std::max(screenColumns, 1)), bytes);
    Send(bytes);
  }

  // After a size change, or at the start: the picture when it fits, else the notice.
  void Layout() {
    tooSmall = screenRows < NeededRows() || screenColumns < NeededColumns();
    if (tooSmall) {
      ShowNotice();
    } else if (haveView) {
      Paint();
    }
  }

  // The terminal's size as it says, else as its description says; the screen is then drawn anew,
  // as the terminal may have rearranged its contents while resizing.
  void Resized() {
    winsize size{};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      screenRows = size.ws_row;
      screenColumns = size.ws_col;
    } else if (screenRows == 0) {
      screenRows = std::max(tigetnum("lines"), 1);
      screenColumns = std::max(tigetnum("cols"), 1);
    }
    writer->SetSize(screenRows, screenColumns);
    Layout();
  }

  // Continued after a stop: the terminal's contents, attributes and cursor are not known.
  void Retake() {
    writer->Forget();
    Resized();
  }

  // What the signals asked for since the last look; an end throws.
  void TakeSignals() {
    if (closed || gone) throw HostShutdown();
    if (signals->EndSignal() != 0) throw HostShutdown();
    if (signals->TakeContinued()) Retake();
    if (signals->TakeResize()) Resized();
  }

  KeyEvent PopKey() {
    const KeyEvent key = keys.front();
    keys.pop_front();
    return key;
  }

  // Decodes everything the terminal has sent so far, without waiting. False when nothing came.
  bool ReadAvailable() {
    bool any = false;
    for (;;) {
      char bytes[256];
      const ssize_t got = read(fileno(in), bytes, sizeof bytes);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EIO || errno == EBADF || errno == ENXIO)) Gone();
      if (got <= 0) return any;
      any = true;
      Decode(bytes, static_cast<size_t>(got));
    }
  }

  // Characters in the locale's encoding; a character cut between two reads is completed by the
  // next, and a byte that is no character of the locale is no key.
  void Decode(const char* bytes, size_t count) {
    for (size_t at = 0; at < count;) {
      wchar_t received = 0;
      const size_t length = std::mbrtowc(&received, bytes + at, count - at, &inputState);
      if (length == static_cast<size_t>(-2)) break;
      if (length == static_cast<size_t>(-1)) {
        inputState = std::mbstate_t{};
        ++at;
        continue;
      }
      at += length == 0 ? 1 : length;
      Accept(TerminalInput::Char(static_cast<char32_t>(received)));
    }
  }

  // Asks the terminal where its cursor is and waits briefly for the answer; keys typed meanwhile
  // are keys as ever. An answer that comes later is still taken as the answer when it comes (by
  // the decoder), so that it never acts as a key.
  std::optional<CursorPosition> AskCursorPosition() {
    if (writer->askCursor().empty() || gone) return std::nullopt;
    Send(writer->askCursor());
    decoder.AwaitCursorReport();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCursorReportWaitMs);
    for (;;) {
      if (const auto answer = decoder.LatestCursorReport()) return answer;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // Once more at the limit: what has arrived by then counts, however late this turn comes.
      const bool last = left.count() <= 0;
      pollfd readable{fileno(in), POLLIN, 0};
      const int ready = poll(&readable, 1, last ? 0 : static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (readable.revents & POLLIN) == 0) return std::nullopt;
      char bytes[256];
      const ssize_t got = read(fileno(in), bytes, sizeof bytes);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return std::nullopt;
      Decode(bytes, static_cast<size_t>(got));
      if (last) return decoder.LatestCursorReport();
    }
  }

  // Whether the program's picture is still on the terminal's screen after leaving the alternate
  // one: the terminal has none, or ignored it (its cursor did not go back to where it was before
  // the program took it, but stayed where the program moved it). A terminal that did not answer
  // in time before is not asked again: its answer could come after the shell has the terminal.
  bool PictureStillShown() {
    if (!writer->alternateScreen()) return true;
    if (!beforeEnter) return false;
    const auto afterLeave = AskCursorPosition();
    return afterLeave && *afterLeave != *beforeEnter;
  }

  // The last picture for the normal screen, the cursor having been left at the top-left corner
  // (or one column past it) before leaving the alternate screen: in place when the picture is
  // still shown, else from the cursor. A terminal that honoured the alternate screen has put its
  // cursor back where it was; one that ignored it without saying so in time has it at the corner,
  // and the picture is then written over the one it shows, not a second time below.
  std::string LastPicture(bool pastTheCorner) {
    const bool inPlace = PictureStillShown();
    std::string text = LastPictureText(view, screenColumns, support, inPlace, glyphs);
    // Back to the corner; changes nothing where the cursor is back at the start of the top row.
    if (!inPlace && pastTheCorner && !text.empty()) text.insert(0, "\r");
    return text;
  }

  void Accept(const TerminalInput& input) {
    std::vector<KeyEvent> decoded;
    decoder.Feed(input, decoded);
    if (tooSmall) return;  // typed blind while the notice is shown: dropped
    keys.insert(keys.end(), decoded.begin(), decoded.end());
  }
};

Terminal::Terminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Terminal::~Terminal() { Close(); }

std::unique_ptr<Terminal> Terminal::Open(std::string& problem) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    problem = ProbeTerminalDescription(term, -1);
    return nullptr;
  }

  auto impl = std::make_unique<Impl>();
  problem = impl->OpenStreams();
  if (!problem.empty()) return nullptr;

  // The one load of the terminal description for the run.
  problem = LoadTerminalDescription(term, std::getenv("COLORTERM"), fileno(impl->out));
  if (!problem.empty()) return nullptr;

  ChooseLocale();
  impl->glyphs = TerminalGlyphs::ForCurrentLocale();
  impl->escapeDelayMs = EscapeDelayMs();
  impl->signals.emplace();
  if (impl->signals->wakeFd() < 0) {
    problem = DescriptorProblem(errno);
    return nullptr;
  }
  impl->support = ColoursOfTheTerminal();
  impl->writer.emplace(impl->support, impl->glyphs);
  impl->Take();
  return std::make_unique<Terminal>(std::move(impl));
}

void Terminal::Show(const ScreenView& view) {
  Impl& t = *impl_;
  if (t.closed) return;
  const size_t needed = static_cast<size_t>(std::max(view.rows, 0)) * std::max(view.columns, 0) * 2;
  if (view.rows <= 0 || view.columns <= 0 || view.cells.size() < needed) return;
  const bool sizeChanged = !t.haveView || view.rows != t.view.rows || view.columns != t.view.columns;
  t.cells.assign(view.cells.begin(), view.cells.begin() + static_cast<std::ptrdiff_t>(needed));
  t.view = view;
  t.view.cells = t.cells;
  t.haveView = true;
  if (sizeChanged) {
    t.Layout();
  } else if (!t.tooSmall) {
    t.Paint();
  }
}

std::optional<KeyEvent> Terminal::NextKey(int timeoutMs) {
  Impl& t = *impl_;
  const auto start = std::chrono::steady_clock::now();
  auto remaining = [&]() -> int {
    if (timeoutMs < 0) return -1;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start).count();
    return static_cast<int>(std::max<long long>(0, timeoutMs - spent));
  };
  int fruitlessReads = 0;
  for (;;) {
    t.TakeSignals();
    if (!t.keys.empty()) return t.PopKey();
    if (t.ReadAvailable()) {
      fruitlessReads = 0;
      continue;
    }

    int wait = remaining();
    if (t.decoder.Pending()) {
      // The rest of an escape sequence, whatever the caller's limit; each byte that arrives
      // starts the wait anew, so a sequence still coming in is never cut short.
      wait = t.escapeDelayMs;
    } else if (wait == 0) {
      return std::nullopt;
    }
    pollfd watched[2] = {{fileno(t.in), POLLIN, 0}, {t.signals->wakeFd(), POLLIN, 0}};
    const int ready = poll(watched, 2, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      t.Gone();
    }
    if (watched[1].revents != 0) t.signals->Drain();
    if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) t.Gone();
    if (ready == 0 && t.decoder.Pending()) t.Accept(TerminalInput::Quiet());
    if ((watched[0].revents & POLLIN) != 0 && ++fruitlessReads > kFruitlessReadsBeforeGone) t.Gone();
  }
}

std::optional<KeyEvent> Terminal::ArrivedKey() {
  Impl& t = *impl_;
  t.TakeSignals();
  if (t.keys.empty()) t.ReadAvailable();
  if (t.keys.empty()) return std::nullopt;
  return t.PopKey();
}

void Terminal::Bell() {
  if (!impl_->closed && !impl_->gone) impl_->Send(impl_->writer->bell());
}

bool Terminal::HasColours() const { return impl_->support != ColourSupport::None; }

int Terminal::ShutdownSignal() const {
  const int received = impl_->signals ? impl_->signals->EndSignal() : 0;
  if (received != 0) return received;
  return impl_->gone ? SIGHUP : 0;
}

void Terminal::Close() {
  Impl& t = *impl_;
  if (t.closed) return;
  t.closed = true;
  if (!t.started) return;
  t.signals->Disarm();
  // Away from where the cursor was before, so that the answers after leaving tell the screens
  // apart: a terminal that ignores the alternate screen leaves it here, one that honours it puts
  // it back.
  const bool pastTheCorner = t.beforeEnter == CursorPosition{0, 0};
  if (t.writer->alternateScreen()) t.Send(t.writer->CursorAt(0, pastTheCorner ? 1 : 0));
  t.Send(t.writer->Leave());
  const std::string picture = t.haveView ? t.LastPicture(pastTheCorner) : std::string();
  tcsetattr(fileno(t.in), TCSADRAIN, &t.shellModes);
  t.started = false;
  tcflush(fileno(t.in), TCIFLUSH);  // keys typed and replies sent after the last read stay out of the shell
  if (!t.gone && !picture.empty()) t.Send(picture);
}

}  // namespace rlx::terminal
