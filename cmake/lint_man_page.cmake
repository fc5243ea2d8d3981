# cmake -DGROFF=path -DPAGE=rlx.1 -DVERSION=x.y.z -P lint_man_page.cmake: fails on anything groff
# warns about, the page set as man sets it for a terminal of 80 columns (UTF-8, lines of 78), and
# on a page that names another version than the project's.
if(NOT GROFF)
  message(FATAL_ERROR "groff was not found (Debian: groff-base): the manual page cannot be checked")
endif()
execute_process(COMMAND ${GROFF} -man -ww -z -Tutf8 -rLL=78n ${PAGE} RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -man -ww -z -Tutf8 -rLL=78n ${PAGE} (exit ${status}):\n${warnings}")
endif()
file(STRINGS ${PAGE} title REGEX "^\\.TH ")
if(NOT title MATCHES "\"rlx ${VERSION}\"")
  message(FATAL_ERROR "${PAGE}: the .TH line names another version than ${VERSION}: ${title}")
endif()
