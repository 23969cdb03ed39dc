# net_online_test(NAME TEST_PROGRAM FILTER ENVIRONMENT [PEERS]): the network
# tests once more in a process with the given variables (the online settings
# are read once per process); PEERS runs the program through
# sockets/loopback_peer.py, which starts the loopback peers first.
function(net_online_test name program filter environment)
  set(_run ${program} --gtest_brief=1 --gtest_filter=${filter})
  if(ARGV4 STREQUAL "PEERS")
    set(_run python3 ${CMAKE_SOURCE_DIR}/net/sockets/loopback_peer.py ${CMAKE_SOURCE_DIR}/tools/winrun
             $<TARGET_FILE:${program}> --gtest_brief=1 --gtest_filter=${filter})
  endif()
  add_test(NAME ${name} COMMAND ${_run} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}"
                       SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
endfunction()
