# cmake -DGROFF=path -DPAGE=rlx.1 -P lint_man_page.cmake: fails on anything groff warns about.
if(NOT GROFF)
  message(FATAL_ERROR "groff was not found (Debian: groff-base): the manual page cannot be checked")
endif()
execute_process(COMMAND ${GROFF} -man -ww -z ${PAGE} RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -man -ww -z ${PAGE} (exit ${status}):\n${warnings}")
endif()
