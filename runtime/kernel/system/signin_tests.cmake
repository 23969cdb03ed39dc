# The notification tests once more with the user signed in from the start
# (VOSK_AUTOSIGNIN is read once per process).
add_test(NAME runtime_kernel_signed_in_tests
         COMMAND runtime_kernel_system_tests --gtest_brief=1 --gtest_filter=SignedIn.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(runtime_kernel_signed_in_tests PROPERTIES ENVIRONMENT "VOSK_AUTOSIGNIN=1"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
