# The check of the includes on a small tree of its own (tests/fixtures/layers): it must fail,
# naming each include against the order there and nothing else.
#   cmake -DROOT=<source tree> -P check_layer_includes_test.cmake
set(tree ${ROOT}/tests/fixtures/layers)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DLAYERS=${tree}/layers.txt
                        -P ${ROOT}/cmake/check_layer_includes.cmake
                RESULT_VARIABLE result ERROR_VARIABLE said OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with includes against the order")
endif()
set(expected
    "src/low/low.h includes \"high/high.h\": src/low does not link high"
    "src/low/low_test.cpp includes \"high_support/run.h\": src/low does not link high_support"
    "src/low_support/other.h includes \"high/high.h\": src/low_support does not link high"
    "the tests of src/middle link high_support")
string(REGEX MATCHALL "\n    [^\n]+" found "${said}")
list(TRANSFORM found STRIP)
list(SORT found)
if(NOT found STREQUAL expected)
  list(JOIN expected "\n  " wanted)
  message(FATAL_ERROR "the check said:\n${said}\nwhere it should name exactly:\n  ${wanted}")
endif()
