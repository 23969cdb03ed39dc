# This folder's tests check game B's D3D entry table, so they link game B's build.
set(GV_TEST_LIBS gv_host gv_game_dravik12)
# The trace test again, in a process of its own with the trace switched on
# (the switches are read once per process). The program is made after this
# file is read, so the test is added at the end of the folder.
cmake_language(EVAL CODE "cmake_language(DEFER CALL gv_trace_test_game_b)")
function(gv_trace_test_game_b)
  add_test(NAME gpu_d3d_hooks_game_b_trace
           COMMAND gpu_d3d_hooks_game_b_tests --gtest_brief=1 --gtest_filter=GameBD3dTrace.*
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_tests_properties(gpu_d3d_hooks_game_b_trace PROPERTIES ENVIRONMENT VOSK_D3DTRACE=1)
endfunction()
