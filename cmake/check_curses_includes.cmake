# Fails when a curses header is included outside the terminal's files: the emulated PC, the
# program and every other part of the host stay free of the terminal library.
#   cmake -DROOT=<source tree> -P check_curses_includes.cmake
file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
     ${ROOT}/bench/*.cpp ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
set(terminal_files "^src/terminal/[a-z_]+\\.(cpp|h)$")
set(offenders "")
foreach(source ${sources})
  file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](n?cursesw?/)?(n?curses|term|termcap|unctrl)\\.h[>\"]")
  if(includes AND NOT source MATCHES "${terminal_files}")
    list(APPEND offenders ${source})
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "curses headers included outside the terminal's files:\n  ${listed}")
endif()
