# The workers' own test waits for their first 10-second report, with
# VOSK_XMALOG set: it runs in a CTest entry of its own, beside the others.
add_test(NAME audio_xma_decoding_workers
         COMMAND audio_xma_decoding_tests --gtest_brief=1 --gtest_filter=XmaWorkers.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(audio_xma_decoding_workers PROPERTIES ENVIRONMENT VOSK_XMALOG=1)
