# XNet online, in a process of its own: the settings are read once per process.
add_test(NAME net_xnet_online_tests
         COMMAND net_xnet_tests --gtest_brief=1 --gtest_filter=OnlineXNet.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(net_xnet_online_tests PROPERTIES
                     ENVIRONMENT "VOSK_ONLINE=1;VOSK_NET_IP=127.0.0.2;VOSK_TULSK_HOST=10.0.0.5"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
