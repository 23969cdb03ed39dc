# VOSK_SNAPRESOLVE is read once per process: the snapshot it asks for is
# tested in a CTest entry of its own that sets it.
add_test(NAME gpu_targets_snap_resolve
         COMMAND gpu_targets_tests --gtest_brief=1
                 --gtest_filter=Resolve.SnapshotOfTheNumberedResolveIsShownOverTheFront
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(gpu_targets_snap_resolve PROPERTIES ENVIRONMENT VOSK_SNAPRESOLVE=3
                     PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test"
                     FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]|\\[  SKIPPED \\]")
