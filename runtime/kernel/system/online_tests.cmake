# The kernel tests once more in online mode (VOSK_ONLINE is read once per
# process, so online behaviour needs a process of its own).
add_test(NAME runtime_kernel_online_tests
         COMMAND runtime_kernel_system_tests --gtest_brief=1 --gtest_filter=OnlineMode.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(runtime_kernel_online_tests PROPERTIES ENVIRONMENT "VOSK_ONLINE=1"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
