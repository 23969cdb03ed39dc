# The game window on the shared Xvfb screen: its own test program, under the
# screen's lock so that no screenshot test sees it.
gv_test(gpu_video_window_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_test/window_thread_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/window_test/video_frames_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/window_test/video_start_failures_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/window_test/edram_resolve_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/window_test/draw_triangle_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/window_test/draw_textured_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/window_test/draw_diagnostics_run_test.cpp LIBS gv_host gv_game_vosk12)
# The host programs and their stand-in game run from the test.
add_dependencies(gpu_video_window_tests vosk12 dravik12)
set_tests_properties(gpu_video_window_tests PROPERTIES RESOURCE_LOCK xvfb_screen TIMEOUT 240)
