# The dump of a depth resolve needs VOSK_DUMPRESOLVE, read once per process:
# its test runs in a CTest entry of its own that sets it.
add_test(NAME gpu_targets_depth_resolve_dump
         COMMAND gpu_targets_tests --gtest_brief=1 --gtest_filter=DepthResolve.DumpOfADepthResolve
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(gpu_targets_depth_resolve_dump PROPERTIES ENVIRONMENT VOSK_DUMPRESOLVE=64x64
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
