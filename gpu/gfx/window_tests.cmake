# The swap chain needs a window on the shared Xvfb screen: its own test
# program, under the screen's lock so that no screenshot test sees it.
gv_test(gpu_gfx_window_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_test/swap_chain_test.cpp
        LIBS gv_host gv_game_vosk12)
set_tests_properties(gpu_gfx_window_tests PROPERTIES RESOURCE_LOCK xvfb_screen TIMEOUT 240)
