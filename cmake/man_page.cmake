# The manual page made from the manual, by pandoc (Debian's package):
#   cmake -DPANDOC=path -DMANUAL=doc/manual.md -DFILTER=doc/man.lua -DCHANGELOG=packaging/changelog
#         -DVERSION=x.y.z -DOUTPUT=page [-DCOMPARE=doc/rlx.1] -P man_page.cmake
# writes OUTPUT; with COMPARE, fails when OUTPUT differs from that committed page, so the page
# can never drift from the manual. The page's date is the date of the changelog's latest entry,
# so that the same sources always make the same page.
if(NOT PANDOC)
  message(FATAL_ERROR "pandoc was not found (Debian: pandoc): the manual page cannot be made")
endif()
file(STRINGS ${CHANGELOG} trailer REGEX "^ -- .*  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ ")
list(GET trailer 0 latest)
string(REGEX MATCH "[0-9]+ [A-Z][a-z][a-z] [0-9]+" day "${latest}")
string(REGEX REPLACE "^([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+)$" "\\1;\\2;\\3" fields "${day}")
list(GET fields 0 dd)
list(GET fields 1 month)
list(GET fields 2 year)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${month} mm)
math(EXPR mm "${mm} + 1")
if(mm LESS 10)
  set(mm "0${mm}")
endif()
if(dd LESS 10)
  set(dd "0${dd}")
endif()
execute_process(
  COMMAND ${PANDOC} --standalone --from markdown --to man --lua-filter ${FILTER}
          --metadata title=RLX --metadata section=1 --metadata "header=User Commands"
          --metadata "footer=rlx ${VERSION}" --metadata date=${year}-${mm}-${dd}
          --output ${OUTPUT} ${MANUAL}
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pandoc could not make the manual page (exit ${status}):\n${errors}")
endif()
if(COMPARE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMPARE} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${COMPARE} is not the page doc/manual.md makes: run "
                        "`cmake --build build --target man_page` and commit it")
  endif()
endif()
