#include "terminal/terminfo_probe.h"

// term.h defines capability names such as "columns" and "lines" as macros; it stays in this file.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cstring>
#include <strings.h>

namespace rlx::host {

std::string ProbeTerminalDescription(const char* term, int fd) {
  if (term == nullptr || *term == '\0') {
    return "TERM is not set; the evaluator needs a terminal that can place the cursor "
           "(for example TERM=xterm-256color).";
  }
  const std::string name = term;
  if (name == "dumb") {
    return "TERM=dumb describes a terminal that cannot place the cursor; the evaluator needs one "
           "that can (for example TERM=xterm-256color).";
  }
  int status = 0;
  TERMINAL* previous = cur_term;
  if (setupterm(term, fd, &status) != OK) {
    if (status == -1) return "the terminal database (terminfo) cannot be found, so TERM=" + name + " cannot be used.";
    return "TERM=" + name + " is not a terminal known here or too generic to place the cursor; "
           "the evaluator needs one that can (for example TERM=xterm-256color).";
  }
  const char* cursorAddress = tigetstr("cup");
  const bool addressable = cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  set_curterm(previous);
  if (!addressable) {
    return "TERM=" + name + " describes a terminal that cannot place the cursor; the evaluator "
           "needs one that can (for example TERM=xterm-256color).";
  }
  return {};
}

namespace {

bool HasDirectColour(const std::string& name, int fd) {
  int status = 0;
  TERMINAL* previous = cur_term;
  if (setupterm(name.c_str(), fd, &status) != OK) return false;
  const int colours = tigetnum("colors");
  const char* cursorAddress = tigetstr("cup");
  const bool addressable = cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  set_curterm(previous);
  return addressable && colours >= 0x1000000;
}

}  // namespace

std::string DirectColourDescription(const char* term, const char* colorterm, int fd) {
  if (term == nullptr || colorterm == nullptr) return {};
  if (strcasecmp(colorterm, "truecolor") != 0 && strcasecmp(colorterm, "24bit") != 0) return {};
  std::string name = term;
  if (HasDirectColour(name, fd)) return name;
  for (const char* suffix : {"-256color", "-88color", "-16color", "-color"}) {
    const size_t length = std::strlen(suffix);
    if (name.size() > length && name.compare(name.size() - length, length, suffix) == 0) {
      name.erase(name.size() - length);
      break;
    }
  }
  name += "-direct";
  return HasDirectColour(name, fd) ? name : std::string();
}

}  // namespace rlx::host
