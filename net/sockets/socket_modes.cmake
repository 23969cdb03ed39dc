# Guest sockets online, each mode in a process of its own (the settings are
# read once per process): the first sockets of a process, the loopback rule
# against the peers of loopback_peer.py, and a copy outside 127/8.
add_test(NAME net_sockets_first_tests
         COMMAND net_sockets_tests --gtest_brief=1 --gtest_filter=FirstSockets.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(net_sockets_first_tests PROPERTIES
                     ENVIRONMENT "VOSK_ONLINE=1;VOSK_NET_IP=127.0.0.2"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
add_test(NAME net_sockets_online_tests
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/loopback_peer.py
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:net_sockets_tests>
                 --gtest_brief=1 --gtest_filter=LoopbackSockets.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(net_sockets_online_tests PROPERTIES
                     ENVIRONMENT "VOSK_ONLINE=1;VOSK_NET_IP=127.0.0.2"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
add_test(NAME net_sockets_no_loopback_tests
         COMMAND net_sockets_tests --gtest_brief=1 --gtest_filter=NoLoopbackSockets.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(net_sockets_no_loopback_tests PROPERTIES
                     ENVIRONMENT "VOSK_ONLINE=1;VOSK_NET_IP=192.168.1.20"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
