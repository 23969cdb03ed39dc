# The XMA call trace reads VOSK_XMATRACE once per process: its test runs in a
# CTest entry of its own that sets it.
add_test(NAME audio_xma_trace
         COMMAND audio_xma_tests --gtest_brief=1 --gtest_filter=XmaTrace.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(audio_xma_trace PROPERTIES ENVIRONMENT VOSK_XMATRACE=1)
