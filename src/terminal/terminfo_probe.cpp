/*
 * Loads a terminfo description as the current terminal of ncurses and reports the outcome as a
 * string: empty for success, otherwise the reason to show the user. Everything works through the
 * global cur_term, which the capability queries read too, so each path must leave it pointing at a
 * live description or at none. A probe runs the same load and then puts the caller's description
 * back.
 */
#include "terminal/terminfo_probe.h"

// term.h defines capability names such as "columns" and "lines" as macros; it stays in this file.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace rlx::terminal {

namespace {

std::string Refusal(const std::string& name) {
  return "TERM=" + name + " is not a terminal known here or too generic to place the cursor; "
         "the evaluator needs one that can (for example TERM=xterm-256color).";
}

// Loads the description as the current one when it is known; false, the current one kept, if not.
bool Load(const std::string& name, int fd, int& status) {
  // With a status address given, setupterm returns on failure instead of printing a message and
  // exiting. On success the previous description is not freed here; that is left to the caller.
  status = 0;
  TERMINAL* previous = cur_term;
  if (setupterm(name.c_str(), fd, &status) == OK) return true;
  set_curterm(previous);
  return false;
}

bool Addressable() {
  // tigetstr gives null for a missing capability and -1 for a name that is not a string
  // capability.
  const char* cursorAddress = tigetstr("cup");
  return cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
}

}  // namespace

std::string LoadTerminalDescription(const char* term, const char* colorterm, int fd) {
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
  // Cleared so that an EMFILE left over from an earlier call is not taken for the cause of this
  // failure.
  errno = 0;
  if (!Load(name, fd, status)) {
    if (errno == EMFILE || errno == ENFILE) {
      return std::string("too many files are open to start (") + std::strerror(errno) +
             "); the limit of open files (ulimit -n) is too low.";
    }
    if (status == -1) return "the terminal database (terminfo) cannot be found, so TERM=" + name + " cannot be used.";
    return Refusal(name);
  }
  if (!Addressable()) {
    del_curterm(cur_term);
    return "TERM=" + name + " describes a terminal that cannot place the cursor; the evaluator "
           "needs one that can (for example TERM=xterm-256color).";
  }
  const bool askedForDirect = colorterm != nullptr &&
                              (strcasecmp(colorterm, "truecolor") == 0 || strcasecmp(colorterm, "24bit") == 0);
  if (!askedForDirect || tigetnum("colors") >= 0x1000000) return {};
  // The direct-colour sibling: "xterm-256color" gives "xterm-direct".
  std::string direct = name;
  // The leading hyphen keeps "-color" from matching "xterm-256color", and a name that is nothing
  // but a suffix is left whole. Without a suffix, "xterm" simply becomes "xterm-direct".
  for (const char* suffix : {"-256color", "-88color", "-16color", "-color"}) {
    const size_t length = std::strlen(suffix);
    if (direct.size() > length && direct.compare(direct.size() - length, length, suffix) == 0) {
      direct.erase(direct.size() - length);
      break;
    }
  }
  direct += "-direct";
  TERMINAL* plain = cur_term;
  // A missing sibling is no error: Load has made the plain description current again, and it
  // already passed the checks.
  if (!Load(direct, fd, status)) return {};
  if (Addressable() && tigetnum("colors") >= 0x1000000) {
    del_curterm(plain);
    return {};
  }
  // The sibling fell short in addressing or in its 0x1000000 (16777216) colours, so it is freed
  // and the plain one returns.
  del_curterm(cur_term);
  set_curterm(plain);
  return {};
}

void UnloadTerminalDescription() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::string ProbeTerminalDescription(const char* term, int fd) {
  // Detaching the caller's description first keeps the load from touching it; it is restored on
  // success and failure alike.
  TERMINAL* previous = set_curterm(nullptr);
  const std::string problem = LoadTerminalDescription(term, nullptr, fd);
  if (problem.empty()) del_curterm(cur_term);
  set_curterm(previous);
  return problem;
}

}  // namespace rlx::terminal
