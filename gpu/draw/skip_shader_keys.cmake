# VOSK_SKIPSHADER is read once per process: the draws it skips are tested in
# a CTest entry of their own that sets it.
add_test(NAME gpu_draw_skip_shader_keys
         COMMAND gpu_draw_tests --gtest_brief=1 --gtest_filter=GameDraws.ShaderKeysOfTheSkipListAreReasonEleven
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(gpu_draw_skip_shader_keys PROPERTIES ENVIRONMENT VOSK_SKIPSHADER=1A2B,ff
                     PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test"
                     FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]|\\[  SKIPPED \\]")
